/*
 * Keeps an open database and a logged-in profile, and uses them to number, store and complete rows
 * of the Actions table. OpenConnection and Login must both come before any send or completion.
 * Every send or completion reaches the database through database(), which throws while none is
 * open, and the user through user(), which throws while nobody is logged in. Each send opens a
 * transaction, reads the next free ActionNumber and inserts one or more rows. The insert uses a
 * column list built once from the table's fields and cached for the object's lifetime.
 */
#include "outside/actions/ActionServer.h"

#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/SqlName.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/runtime/Runtime.h"

#include <QStringList>

namespace {

const QString ActionsTable = QStringLiteral("Actions");

} // namespace

void ActionServer::OpenConnection(const QString &connectionString,
                                  const std::shared_ptr<LoginProfile> &profile)
{
    // A connection string of only spaces counts as empty and falls back to the profile's own
    // database. With neither a string nor a profile, nothing is opened.
    if (connectionString.trimmed().isEmpty()) {
        if (!profile)
            throw DataError(EngineError::InvalidArgument, "OpenConnection",
                            "A connection string or a login profile is required.");
        m_database = profile->database();
    } else {
        m_database = Connection::open(Connection::pathFromConnectionString(connectionString));
    }
    // The check runs on whichever database was chosen, so a database without an Actions table is
    // refused here rather than at the first send.
    if (!m_database->hasTable(ActionsTable))
        throw DataError(EngineError::TableNotFound, "OpenConnection",
                        "The database holds no action tables.");
}

void ActionServer::Login(const std::shared_ptr<LoginProfile> &profile)
{
    if (!profile || profile->UserID().isEmpty())
        throw DataError(EngineError::InvalidArgument, "Login", "Nobody is logged in.");
    // A refused profile leaves any earlier login in place.
    m_profile = profile;
}

::Connection &ActionServer::database(const QString &source) const
{
    if (!m_database)
        throw DataError(EngineError::InvalidArgument, source,
                        "The action system is not connected.");
    return *m_database;
}

const LoginProfile &ActionServer::user(const QString &source) const
{
    if (!m_profile)
        throw DataError(EngineError::InvalidArgument, source,
                        "The action system has no logged-in user.");
    return *m_profile;
}

const QString &ActionServer::insertStatement(::Connection &db)
{
    // Built once: the column list and m_insertColumns come from the first connection asked, and
    // both are reused for every later insert.
    if (m_insertStatement.isEmpty()) {
        // ActionNumber always leads and ActionID is skipped, because the number is passed
        // separately and ActionID is never taken from the row. For example, fields ActionID,
        // ActionNumber, Subject and AssigneeID give columns ActionNumber, Subject, AssigneeID and
        // the placeholders "?" plus ", ?" twice.
        QStringList quoted{QStringLiteral("ActionNumber")};
        for (const FieldInfo &field : db.fields(ActionsTable)) {
            const bool numbered = field.name.compare("ActionID", Qt::CaseInsensitive) == 0 ||
                                  field.name.compare("ActionNumber", Qt::CaseInsensitive) == 0;
            if (numbered)
                continue;
            m_insertColumns << field.name;
            quoted << SqlName::quoted(field.name);
        }
        m_insertStatement =
            QStringLiteral("INSERT INTO Actions (%1) VALUES (?%2)")
                .arg(quoted.join(", "), QStringLiteral(", ?").repeated(m_insertColumns.size()));
    }
    return m_insertStatement;
}

void ActionServer::SendActions(Recordset &actions)
{
    ::Connection &db = database(QStringLiteral("SendActions"));
    // The number and the row are made in one transaction, so two senders never share a number.
    Transaction transaction(db);
    insertAction(db, actions, nextActionNumber(db));
    transaction.commit();
}

void ActionServer::SendActions(Recordset &actions, Recordset &users)
{
    ::Connection &db = database(QStringLiteral("SendActions"));
    Transaction transaction(db);
    // The numbers run on consecutively: with 41 as the highest number and three users, the rows
    // get 42, 43 and 44. With no users nothing is inserted, but the login check in
    // nextActionNumber still runs.
    qint32 number = nextActionNumber(db);
    for (users.MoveFirst(); !users.Eof(); users.MoveNext()) {
        // The caller's actions row is overwritten for each user, so after the loop it holds the
        // last user's assignee.
        actions.setValue("AssigneeID", users.value("UserID"));
        actions.setValue("Assignee", users.value("UserName"));
        insertAction(db, actions, number++);
    }
    transaction.commit();
}

qint32 ActionServer::nextActionNumber(::Connection &db) const
{
    // Called only for its throw: sending needs a logged-in user, even though the user's values are
    // not written here.
    user(QStringLiteral("SendActions"));
    // COALESCE makes an empty table start at 1.
    return db.scalar("SELECT COALESCE(MAX(ActionNumber), 0) + 1 FROM Actions").toInt();
}

void ActionServer::insertAction(::Connection &db, Recordset &actions, qint32 number)
{
    const QString &statement = insertStatement(db);
    QVariantList values{number};
    // The values follow m_insertColumns in order, after the number, so they match the placeholders
    // of the cached statement.
    for (const QString &column : std::as_const(m_insertColumns))
        values << actions.value(column);
    db.execute(statement, values);
}

void ActionServer::CompleteAction(qint32 actionNumber)
{
    const QString source = QStringLiteral("CompleteAction");
    ::Connection &db = database(source);
    const LoginProfile &profile = user(source);
    const QVariant assignee =
        db.scalar("SELECT AssigneeID FROM Actions WHERE ActionNumber = ?", {actionNumber});
    // An invalid scalar result is taken to mean that no row has this number.
    if (!assignee.isValid())
        throw DataError(EngineError::NoCurrentRecord, source,
                        QStringLiteral("There is no action number %1.").arg(actionNumber));
    // The user ID comparison ignores letter case, and a super user passes whoever the assignee is.
    if (assignee.toString().compare(profile.UserID(), Qt::CaseInsensitive) != 0 &&
        !profile.SuperUser())
        throw LoginProfile::refusal(&profile, source,
                                    "Only the assignee may complete this action.");
    // One timestamp is taken so that completion and closing carry the same time.
    const QDateTime now = rt::now();
    db.execute("UPDATE Actions SET DateCompleted = ?, DateClosed = ? WHERE ActionNumber = ?",
               {now, now, actionNumber});
}

std::shared_ptr<Recordset> ActionServer::GetRecordset(const QString &sql,
                                                      const QVariantList &params)
{
    return database("GetRecordset").openRecordset(sql, params);
}
