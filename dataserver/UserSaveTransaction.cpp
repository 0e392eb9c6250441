/*
 * Attaches the session's file to the user data set's connection when the two connections differ.
 * It then opens one transaction on that connection. On destruction it ends the transaction first
 * and only then detaches, since the engine cannot detach a file while a transaction is open.
 */
#include "dataserver/UserSaveTransaction.h"

#include "platform/data/Connection.h"
#include "platform/data/DataError.h"

#include <QtDebug>

namespace {

/// The name under which the session's file is attached.
const QString sessionSchema = QStringLiteral("tessivo_session");

} // namespace

UserSaveTransaction::UserSaveTransaction(std::shared_ptr<Connection> users,
                                         const std::shared_ptr<Connection> &session)
    : m_users(std::move(users))
{
    if (session != m_users) {
        m_users->execute(QStringLiteral("ATTACH DATABASE ? AS %1").arg(sessionSchema),
                         {session->path()});
        m_attached = true;
    }
    // The attach is done before the transaction begins, because a file cannot be attached inside
    // one.
    try {
        m_transaction.emplace(*m_users);
    } catch (...) {
        // The attach is undone here because the destructor never runs for a constructor that
        // threw.
        if (m_attached)
            m_users->execute(QStringLiteral("DETACH DATABASE %1").arg(sessionSchema));
        throw;
    }
}

UserSaveTransaction::~UserSaveTransaction()
{
    // Resetting ends the transaction, rolling it back if it was not committed, so the detach that
    // follows can succeed.
    m_transaction.reset();
    if (!m_attached)
        return;
    try {
        m_users->execute(QStringLiteral("DETACH DATABASE %1").arg(sessionSchema));
    } catch (const DataError &e) {
        // The file stays attached until the connection closes; the save itself has ended.
        qWarning().noquote() << "The session's file stays attached:" << e.description();
    }
}

QString UserSaveTransaction::sessionTable(const QString &table) const
{
    // With one file the table is named in the main schema: sessionTable("Users") gives
    // "main.Users", or "tessivo_session.Users" when the file is attached.
    return (m_attached ? sessionSchema : QStringLiteral("main")) + QLatin1Char('.') + table;
}

void UserSaveTransaction::commit()
{
    m_transaction->commit();
}
