#pragma once

#include <memory>

class Connection;

/// A write transaction, rolled back unless committed:
///
///     Transaction t(connection);
///     connection->execute(...);
///     t.commit();
///
/// It starts with BEGIN IMMEDIATE, so it takes the file's write lock at once
/// (waiting up to the busy timeout) rather than failing halfway. Inside
/// another transaction on the same connection it becomes a savepoint, so
/// the layer's own writes can run inside a caller's transaction.
class Transaction
{
public:
    /// When the transaction takes the write locks of the connection's files.
    enum class Start {
        /// At once, on every file of the connection (BEGIN IMMEDIATE).
        Immediate,
        /// On each file when the transaction first writes it (BEGIN). A change that reads one
        /// attached file and writes another then commits as a change of one file, without the
        /// super-journal that a commit over several files leaves beside the first if it is cut
        /// short. For a connection that already holds its file exclusively (maintenance).
        Deferred,
    };

    explicit Transaction(Connection &connection, Start start = Start::Immediate);
    explicit Transaction(const std::shared_ptr<Connection> &connection) : Transaction(*connection)
    {
    }
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    /// Makes the changes permanent; throws DataError (for instance when the
    /// file stays locked), leaving the transaction to be rolled back.
    void commit();

private:
    Connection &m_connection;
    bool m_nested;
    bool m_open = true;
};

/// A read transaction over several reads, so that they see one state of the
/// file and take its shared lock once instead of once each. It starts with
/// a deferred BEGIN and ends when it goes out of scope; inside another
/// transaction on the same connection it does nothing. Only reads run in it.
class ReadTransaction
{
public:
    explicit ReadTransaction(Connection &connection);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    Connection &m_connection;
    bool m_own;
};
