#pragma once

#include <QString>

// What a window offers to the list windows that it opens to pick records: a list window given
// a caller in pick mode hands each chosen record to the caller's member, the identifier first
// and the display name second. A window implements those it accepts; the list finds them with
// dynamic_cast, so a caller that does not implement one receives nothing.

class DocumentPickCallback
{
public:
    virtual ~DocumentPickCallback() = default;
    virtual void AddToDocuments(const QString &DocumentID, const QString &title) = 0;
};

class ManualPickCallback
{
public:
    virtual ~ManualPickCallback() = default;
    virtual void AddToManuals(const QString &ManualID, const QString &ManualName) = 0;
};

/// Unlike the other two, the user callback tells what it did: a user may well be handed over
/// twice on purpose (a second hard copy), so the list shows each outcome to make a repeat a
/// choice rather than a slip of the key.
class UserPickCallback
{
public:
    virtual ~UserPickCallback() = default;
    /// What was done for the user, as a sentence that names them (for the list's status line);
    /// empty when nothing was done (a refusal is told by the receiving window itself).
    virtual QString AddToUsers(const QString &UserID, const QString &UserName) = 0;
};

/// A list window that shows the rows of a stored query: a query writer hands it the query the
/// user applied.
class QueryTarget
{
public:
    virtual ~QueryTarget() = default;
    virtual void SetQuery(const QString &QueryName, qint32 QueryID) = 0;
};

/// A window that opens the user query writer: the writer's Apply hands it the query applied.
class UserQueryTarget
{
public:
    virtual ~UserQueryTarget() = default;
    virtual void SetUserQuery(qint32 &QueryID) = 0;
};

/// The user list: reads the stored user queries into its list again after the user query
/// writer made, copied or deleted one.
class UserQueryList
{
public:
    virtual ~UserQueryList() = default;
    virtual void LoadUserQueries() = 0;
};
