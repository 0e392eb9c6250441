/*
 * Turns names into text that can go into SQL: identifiers are double-quoted, and names a caller
 * gives are matched without regard to case against the columns the connection reports for the
 * table. sortOrder uses the other functions: it splits the text, resolves each name through
 * column(), quotes it and lets sortTerm() wrap text columns in the general order.
 */
#include "outside/redoda/SqlName.h"

#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/runtime/GeneralOrder.h"

#include <QStringList>

namespace SqlName {

QString quoted(const QString &name)
{
    QString text = name;
    // Each double quote inside the name is doubled, so a"b becomes "a""b" and cannot end the
    // identifier early.
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString find(Connection &database, const QString &table, const QString &name)
{
    for (const FieldInfo &field : database.fields(table)) {
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return field.name;
    }
    return {};
}

QString column(Connection &database, const QString &table, const QString &name,
               const QString &source)
{
    QStringList columns;
    for (const FieldInfo &field : database.fields(table))
        columns.append(field.name);
    // Reads the table's columns once and hands them to the list overload, which throws when none
    // matches.
    return column(columns, name, source);
}

QString column(const QStringList &columns, const QString &name, const QString &source)
{
    for (const QString &found : columns) {
        if (found.compare(name, Qt::CaseInsensitive) == 0)
            return found;
    }
    throw DataError(EngineError::ItemNotFound, source,
                    QStringLiteral("Item cannot be found in the collection corresponding to the "
                                   "requested name or ordinal: %1")
                        .arg(name));
}

bool isText(Connection &database, const QString &table, const QString &name)
{
    for (const FieldInfo &field : database.fields(table)) {
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return field.type == FieldType::Text || field.type == FieldType::Memo;
    }
    return false;
}

QString sortTerm(Connection &database, const QString &table, const QString &name,
                 const QString &term)
{
    return isText(database, table, name) ? GeneralOrder::ordered(term) : term;
}

QString sortOrder(Connection &database, const QString &table, const QString &text,
                  const QString &source)
{
    QStringList terms;
    for (const QString &part : text.split(QLatin1Char(','))) {
        // simplified() collapses runs of blanks, so " Name   desc " gives the two words Name and
        // desc, which end as the quoted column followed by DESC.
        const QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString name = column(database, table, words.first(), source);
        QString term = sortTerm(database, table, name, quoted(name));
        if (words.size() == 2 && (words.at(1).compare("ASC", Qt::CaseInsensitive) == 0 ||
                                  words.at(1).compare("DESC", Qt::CaseInsensitive) == 0)) {
            term += QLatin1Char(' ') + words.at(1).toUpper();
        } else if (words.size() != 1) {
            throw DataError(EngineError::ItemNotFound, source,
                            QStringLiteral("Not a sort order: %1").arg(part.trimmed()));
        }
        terms << term;
    }
    return terms.join(", ");
}

} // namespace SqlName
