#include "outside/redoda/KeywordList.h"

#include "outside/redoda/SqlName.h"
#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"

KeywordList::KeywordList(std::shared_ptr<Connection> database, QString table)
    : m_database(std::move(database)), m_table(SqlName::quoted(table))
{
}

std::shared_ptr<::Recordset> KeywordList::Recordset(const QString &fieldName)
{
    return m_database->openRecordset(
        QStringLiteral("SELECT Keyword FROM %1 WHERE FieldName = ? ORDER BY Keyword").arg(m_table),
        {fieldName});
}

void KeywordList::AddKeyword(const QString &fieldName, const QString &keyword)
{
    m_database->execute(
        QStringLiteral("INSERT INTO %1 (FieldName, Keyword) VALUES (?, ?)").arg(m_table),
        {fieldName, keyword});
}

void KeywordList::DeleteKeyword(const QString &fieldName, const QString &keyword, bool allKeywords)
{
    if (allKeywords) {
        m_database->execute(QStringLiteral("DELETE FROM %1 WHERE FieldName = ?").arg(m_table),
                            {fieldName});
    } else {
        m_database->execute(
            QStringLiteral("DELETE FROM %1 WHERE FieldName = ? AND Keyword = ?").arg(m_table),
            {fieldName, keyword});
    }
}
