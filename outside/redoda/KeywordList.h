#pragma once

#include <QString>
#include <memory>

class Connection;
class Recordset;

/// The keyword lists of validated fields (`ZADKeywords`, `UserKeywords`): rows of a field
/// name and one keyword. A keyword may occur twice in a list.
class KeywordList
{
public:
    KeywordList(std::shared_ptr<Connection> database, QString table);

    /// The keywords of `fieldName`, in the column "Keyword", sorted.
    std::shared_ptr<::Recordset> Recordset(const QString &fieldName);

    void AddKeyword(const QString &fieldName, const QString &keyword);

    /// Removes `keyword` from the list of `fieldName`, or the whole list when `allKeywords`.
    void DeleteKeyword(const QString &fieldName, const QString &keyword, bool allKeywords);

private:
    std::shared_ptr<Connection> m_database;
    QString m_table;
};
