#pragma once

#include "platform/data/Transaction.h"

#include <QString>
#include <memory>
#include <optional>

class Connection;

/// One write transaction over the user data set and the session's database that commits all
/// or nothing also when they are two files: the session's file is then attached to the user
/// data set's connection for as long as the transaction lasts, and the engine commits both
/// files in one step (through a super-journal). Every write goes through connection(); rows
/// of the session's file are named by sessionTable(). With one file it is a plain Transaction.
///
/// A file cannot be attached inside a transaction: the user data set's connection must have
/// none open, and no write may go through the session's own connection meanwhile (it would
/// wait for the lock this transaction holds on the session's file).
class UserSaveTransaction
{
public:
    UserSaveTransaction(std::shared_ptr<Connection> users,
                        const std::shared_ptr<Connection> &session);
    /// Rolls back unless committed, and lets go of the session's file.
    ~UserSaveTransaction();
    UserSaveTransaction(const UserSaveTransaction &) = delete;
    UserSaveTransaction &operator=(const UserSaveTransaction &) = delete;

    /// The connection that writes both files.
    Connection &connection() const { return *m_users; }
    /// `table` of the session's database, as connection() names it.
    QString sessionTable(const QString &table) const;

    void commit();

private:
    std::shared_ptr<Connection> m_users;
    bool m_attached = false;
    std::optional<Transaction> m_transaction;
};
