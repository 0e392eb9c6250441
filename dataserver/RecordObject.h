#pragma once

#include "dataserver/Rights.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class Connection;
class DataConnection;
class LoginProfile;
class Recordset;
class riRozaVaroze;
class vuvIVU;

/// A record made together with its relations: its identifier, and the descriptions of the
/// relations that their rules refused and that were left out.
struct CreatedRecord
{
    QString id;
    QStringList refusals;
};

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

    /// The owners' way to a right: the logged-in user owns the document `DocumentID`
    /// (vuvIvuUser::UserIsOwner) and the database grants owners `right` (vuvIVU::OwnerAccess).
    /// `OwnershipAlone` as `right` asks for ownership only.
    struct OwnerPath
    {
        eOwnerRight right;
        QString DocumentID;
    };
    static constexpr eOwnerRight OwnershipAlone = eOwnerRight(0);

protected:
    /// `configTable` and `queriesTable` ("" for none) are the object's tables; `name` is the
    /// source of the errors its members raise.
    RecordObject(QString name, QString configTable, QString queriesTable);

    /// The connection of the object's data server; DataError 3704 before the object is opened.
    DataConnection &connection() const;
    Connection &database() const;
    /// Opens a recordset on one of the object's own statements.
    std::shared_ptr<Recordset> open(const QString &sql, const QVariantList &params = {}) const;

    /// Uses a selection as the object's working recordset for the length of one member: a
    /// pending edit that a failure left behind is dropped, so that no later move or release
    /// stores it, and a selection the member opened itself (not the caller's `callers`) is
    /// closed.
    class WorkingScope
    {
    public:
        WorkingScope(std::shared_ptr<Recordset> &working, std::shared_ptr<Recordset> callers)
            : m_working(working), m_callers(std::move(callers))
        {
        }
        ~WorkingScope();
        WorkingScope(const WorkingScope &) = delete;
        WorkingScope &operator=(const WorkingScope &) = delete;

    private:
        std::shared_ptr<Recordset> &m_working;
        std::shared_ptr<Recordset> m_callers;
    };

    /// Refuses the operation `source` with LoginProfile::AccessDenied and `text` unless the
    /// logged-in user holds the user right `right` (super users hold every one) or, when
    /// given, passes `owners`. Before the object is opened it throws DataError 3704.
    void requireRight(eUserRight right, const QString &source, const QString &text,
                      const std::optional<OwnerPath> &owners = std::nullopt) const;

    /// Makes one relation of a record being created, through the member `change` that decides
    /// it. A refusal by the relation's rules (DataError 2506 .. 2533, raised before anything
    /// changed) is added to `refusals` instead of ending the creation; any other error is
    /// raised. True when the relation went in.
    static bool tryRelation(const std::function<void()> &change, QStringList &refusals);

private:
    std::unique_ptr<riRozaVaroze> m_dataServer;
    QString m_name;
    QString m_configTable;
    QString m_queriesTable;
};
