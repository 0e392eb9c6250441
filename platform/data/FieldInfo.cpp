/*
 * Builds FieldInfo records, each holding a type code with the size and kind that type implies.
 * make gives each fixed-width type its byte size and marks Text, Memo and LongBinary as variable.
 * fromDeclaredType maps a declared SQL column type onto those codes by its leading word, then by
 * whether it mentions CHAR or TEXT.
 */
#include "platform/data/FieldInfo.h"

#include <QRegularExpression>

FieldInfo FieldInfo::make(const QString &name, int type, int textSize)
{
    // Starts as Fixed with size 0. A Text field takes textSize, Memo and LongBinary stay at size
    // 0, and an unknown code such as Variant clears the attributes to 0.
    FieldInfo f{name, type, 0, FieldAttribute::Fixed};
    switch (type) {
    case FieldType::Boolean:
        f.size = 1;
        break;
    case FieldType::Integer:
        f.size = 2;
        break;
    case FieldType::Long:
    case FieldType::Single:
        f.size = 4;
        break;
    case FieldType::Double:
    case FieldType::DateTime:
        f.size = 8;
        break;
    case FieldType::Text:
        f.size = textSize;
        f.attributes = FieldAttribute::Variable;
        break;
    case FieldType::LongBinary:
    case FieldType::Memo:
        f.attributes = FieldAttribute::Variable;
        break;
    default:
        f.attributes = 0;
        break;
    }
    return f;
}

FieldInfo FieldInfo::fromDeclaredType(const QString &name, const QString &declaredType,
                                      bool autoIncrement)
{
    // An autoincrement column is a Long whose attributes are replaced by Counter (17), whatever
    // type was declared.
    if (autoIncrement) {
        FieldInfo f = make(name, FieldType::Long);
        f.attributes = FieldAttribute::Counter;
        return f;
    }
    static const QRegularExpression sized(QStringLiteral(R"(\(\s*(\d+)\s*\))"));
    const QString decl = declaredType.trimmed().toUpper();
    const auto startsWith = [&decl](const char *word) {
        return decl.startsWith(QLatin1String(word));
    };
    // Tests run in order on the upper-cased, trimmed text. "BOOLEAN" matches "BOOL", "INTEGER"
    // matches "INT", and "REAL" gives Double, not Single. "BIGINT" and "DATE" match none of the
    // prefixes and end as Variant.
    if (startsWith("BOOL"))
        return make(name, FieldType::Boolean);
    if (startsWith("SMALLINT"))
        return make(name, FieldType::Integer);
    if (startsWith("INT"))
        return make(name, FieldType::Long);
    if (startsWith("FLOAT"))
        return make(name, FieldType::Single);
    if (startsWith("DOUBLE") || startsWith("REAL"))
        return make(name, FieldType::Double);
    if (startsWith("DATETIME"))
        return make(name, FieldType::DateTime);
    if (startsWith("LONGBLOB") || startsWith("BLOB"))
        return make(name, FieldType::LongBinary);
    // A CHAR or TEXT type with a size in parentheses is Text of that size: "VARCHAR(50)" gives
    // size 50. Without one, as in "LONGTEXT", it is Memo.
    if (decl.contains(QLatin1String("CHAR")) || decl.contains(QLatin1String("TEXT"))) {
        const auto m = sized.match(decl);
        return m.hasMatch() ? make(name, FieldType::Text, m.captured(1).toInt())
                            : make(name, FieldType::Memo);
    }
    return make(name, FieldType::Variant);
}
