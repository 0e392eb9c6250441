#pragma once

#include <QString>
#include <memory>

class LoginProfile;
class riRozaVaroze;
class vuvIVU;

/// What the document, manual and revision objects share: the session they belong to, and a
/// data server of their own on the session's database that serves their configuration row
/// and stored queries.
class RecordObject
{
public:
    virtual ~RecordObject();

    /// The session; set by the session when it creates the object, valid while it lives.
    vuvIVU *oZAD = nullptr;

    /// The object's own data server.
    riRozaVaroze *DataServer() const { return m_dataServer.get(); }

    /// Opens the data server (an empty `ConnectionString` means the database of `oProfile`)
    /// and names the object's tables.
    void OpenConnection(const QString &ConnectionString,
                        const std::shared_ptr<LoginProfile> &oProfile);

    /// Called when a user has logged in, after the data server received the user's profile.
    /// There is nothing to prepare.
    void Login() {}

protected:
    /// `configTable` and `queriesTable` ("" for none) are the object's tables.
    RecordObject(QString configTable, QString queriesTable);

private:
    std::unique_ptr<riRozaVaroze> m_dataServer;
    QString m_configTable;
    QString m_queriesTable;
};
