/*
 * Reads, tests, adds and removes keywords kept per field name in one table, checking the current
 * profile's rights before each change. The table name is quoted once at construction. The profile
 * is fetched through the callback at each call, so a later login takes effect without rebuilding
 * the list.
 */
#include "outside/redoda/KeywordList.h"

#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/SqlName.h"
#include "platform/data/CaseFolding.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/runtime/GeneralOrder.h"

namespace {

// The user right that allows adding keywords (a number of the rights strings).
constexpr int AddKeywordsRight = 114;

} // namespace

KeywordList::KeywordList(std::shared_ptr<Connection> database, QString table,
                         std::function<std::shared_ptr<LoginProfile>()> profile)
    : m_database(std::move(database)), m_table(SqlName::quoted(table)),
      m_profile(std::move(profile))
{
}

std::shared_ptr<::Recordset> KeywordList::Recordset(const QString &fieldName)
{
    // Keywords come back sorted by GeneralOrder's ordering of the Keyword column.
    return m_database->openRecordset(
        QStringLiteral("SELECT Keyword FROM %1 WHERE FieldName = ? ORDER BY %2")
            .arg(m_table, GeneralOrder::ordered("Keyword")),
        {fieldName});
}

bool KeywordList::Contains(const QString &fieldName, const QString &keyword)
{
    // The keyword is compared through CaseFolding's collation of the column, not by plain
    // equality.
    return m_database->exists(QStringLiteral("SELECT 1 FROM %1 WHERE FieldName = ? AND %2 = ?")
                                  .arg(m_table, CaseFolding::collated("Keyword")),
                              {fieldName, keyword});
}

bool KeywordList::AddKeyword(const QString &fieldName, const QString &keyword)
{
    const std::shared_ptr<LoginProfile> profile = m_profile();
    // A null profile is refused in the same way as one without the right.
    if (!profile || !profile->HasAccess(AddKeywordsRight))
        throw LoginProfile::refusal(profile.get(), QStringLiteral("AddKeyword"),
                                    QStringLiteral("You do not have the right to add keywords."));
    // The test and the insert run within one transaction. A keyword already present returns false
    // before the commit, and nothing is inserted.
    Transaction transaction(*m_database);
    if (Contains(fieldName, keyword))
        return false;
    m_database->execute(
        QStringLiteral("INSERT INTO %1 (FieldName, Keyword) VALUES (?, ?)").arg(m_table),
        {fieldName, keyword});
    transaction.commit();
    return true;
}

void KeywordList::DeleteKeyword(const QString &fieldName, const QString &keyword, bool allKeywords)
{
    LoginProfile::requireAdministrator(
        m_profile().get(), QStringLiteral("DeleteKeyword"),
        QStringLiteral("Only a super user or an administrator may remove keywords."));
    // With allKeywords the keyword argument is ignored, and every keyword of the field is removed.
    if (allKeywords) {
        m_database->execute(QStringLiteral("DELETE FROM %1 WHERE FieldName = ?").arg(m_table),
                            {fieldName});
    } else {
        m_database->execute(QStringLiteral("DELETE FROM %1 WHERE FieldName = ? AND %2 = ?")
                                .arg(m_table, CaseFolding::collated("Keyword")),
                            {fieldName, keyword});
    }
}
