#pragma once

#include <QString>
#include <functional>
#include <memory>

class Connection;
class LoginProfile;
class Recordset;

/// The keyword lists of validated fields (`ZADKeywords`, `UserKeywords`): rows of a field
/// name and one keyword. The lists compare keywords without regard to the case of any letter
/// (`UNICODE_NOCASE`), and a list holds each keyword once.
class KeywordList
{
public:
    /// `profile` gives the logged-in user at each call.
    KeywordList(std::shared_ptr<Connection> database, QString table,
                std::function<std::shared_ptr<LoginProfile>()> profile);

    /// The keywords of `fieldName`, in the column "Keyword", sorted.
    std::shared_ptr<::Recordset> Recordset(const QString &fieldName);

    /// True when the list of `fieldName` holds `keyword`.
    bool Contains(const QString &fieldName, const QString &keyword);

    /// Adds `keyword` to the list of `fieldName` unless the list holds it already, tested in
    /// the transaction that adds it, so that two sessions adding one keyword at once store it
    /// once; true when it was added. Needs the user right to add keywords to the validated
    /// fields (114; LoginProfile::AccessDenied).
    bool AddKeyword(const QString &fieldName, const QString &keyword);

    /// Removes `keyword` from the list of `fieldName`, or the whole list when `allKeywords`.
    /// Needs a super user or administrator (LoginProfile::AccessDenied).
    void DeleteKeyword(const QString &fieldName, const QString &keyword, bool allKeywords);

private:
    std::shared_ptr<Connection> m_database;
    QString m_table;
    std::function<std::shared_ptr<LoginProfile>()> m_profile;
};
