/*
 * Reads a column's declared size from the schema layout; a missing table, missing column or
 * non-text field gives 0.
 */
#include "app/common/ColumnSizes.h"

#include "platform/data/FieldInfo.h"
#include "platform/schema/SchemaDefinition.h"

int ColumnSize(const QString &table, const QString &column)
{
    const TableDefinition *definition = SchemaDefinition::table(table);
    const FieldInfo *field = definition ? definition->field(column) : nullptr;
    return field && field->type == FieldType::Text ? field->size : 0;
}
