#pragma once

#include "platform/data/Transaction.h"

#include <memory>
#include <optional>

class Connection;

/// Write transactions on the user data set and on the session's database: one when both are
/// the same database. With two files the user data set commits first, so that a failure in
/// between leaves, at worst, rows of a user who is gone (a repeated delete clears them) or a
/// new user without what was to be given to it, never a user who has lost what belonged to
/// them. Inside transactions of the caller on the same connections each part is a savepoint.
class UserAndSessionTransaction
{
public:
    UserAndSessionTransaction(const std::shared_ptr<Connection> &users,
                              const std::shared_ptr<Connection> &session)
        : m_users(users)
    {
        if (session != users)
            m_session.emplace(session);
    }

    void commit()
    {
        m_users.commit();
        if (m_session)
            m_session->commit();
    }

private:
    Transaction m_users;
    std::optional<Transaction> m_session;
};
