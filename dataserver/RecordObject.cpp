/*
 * Base of the record objects. Each object owns a data server, created at construction and
 * connected by OpenConnection. Its members reach the database only through connection(), which
 * refuses while the server has no connection. requireRight checks the session's rights before a
 * member acts. WorkingScope cleans up the member's working recordset as the member leaves.
 * tryRelation turns a relation rule's refusal into a listed note, so the creation goes on.
 */
#include "dataserver/RecordObject.h"

#include "dataserver/Module1.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"

#include <QtDebug>

RecordObject::RecordObject(QString name, QString configTable, QString queriesTable)
    : m_dataServer(std::make_unique<riRozaVaroze>()), m_name(std::move(name)),
      m_configTable(std::move(configTable)), m_queriesTable(std::move(queriesTable))
{
}

DataConnection &RecordObject::connection() const
{
    return connectionOf(*m_dataServer, m_name);
}

Connection &RecordObject::database() const
{
    return *connection().database();
}

std::shared_ptr<Recordset> RecordObject::open(const QString &sql, const QVariantList &params) const
{
    return connection().OpenRecordset(sql, params);
}

RecordObject::~RecordObject() = default;

void RecordObject::OpenConnection(const QString &ConnectionString,
                                  const std::shared_ptr<LoginProfile> &oProfile)
{
    m_dataServer->OpenConnection(ConnectionString, oProfile);
    // The table names are set only after the connection opens. The groups and profiles table names
    // and the two empty strings are the same for every object.
    m_dataServer->SetTables(m_configTable, "ZADGroups", m_queriesTable, "", "", "ZADProfiles");
}

void RecordObject::requireRight(eUserRight right, const QString &source, const QString &text,
                                const std::optional<OwnerPath> &owners) const
{
    // An object that is not open yet has no session to ask: it refuses as closed.
    connectionOf(*m_dataServer, source);
    // A user right suffices on its own; ownership is asked only when that right is missing.
    if (oZAD->UserAccess(right))
        return;
    // With OwnershipAlone, OwnerAccess is never consulted. The ownership check still compares the
    // profile's user id with the document's owners.
    if (owners && (owners->right == OwnershipAlone || oZAD->OwnerAccess(owners->right)) &&
        oZAD->User()->UserIsOwner(oZAD->DataServer()->Profile()->UserID(), owners->DocumentID))
        return;
    throw LoginProfile::refusal(oZAD->DataServer()->Profile().get(), source, text);
}

RecordObject::WorkingScope::~WorkingScope()
{
    if (!m_working)
        return;
    // A destructor must not throw, so a DataError from cancelling or closing is only logged;
    // exceptions of other types are not caught here.
    try {
        if (m_working->isOpen() && m_working->isEditing())
            m_working->CancelUpdate();
        // The two are compared as pointers: the caller's own selection stays open for the caller.
        if (m_working != m_callers && m_working->isOpen())
            m_working->Close();
    } catch (const DataError &error) {
        qWarning().noquote() << "Closing a working selection failed:" << error.description();
    }
    // m_working refers to the object's own slot, so the reset leaves the next member with no
    // working recordset.
    m_working.reset();
}

bool RecordObject::tryRelation(const std::function<void()> &change, QStringList &refusals)
{
    try {
        change();
        return true;
    } catch (const DataError &error) {
        // The bounds are inclusive: 2506 and 2533 are listed as refusals, while 2505 or 2534 is
        // rethrown unchanged.
        if (error.number() < DataError::appError(2506) ||
            error.number() > DataError::appError(2533))
            throw;
        refusals.append(error.description());
        return false;
    }
}
