/*
 * Keeps notes of finished maintenance steps in a MaintenanceNotes table. keep creates the table
 * when needed in the given schema and adds a row with the step's name, the finish time in UTC in
 * ISO form and the content as compact JSON. kept reads main's notes back in NoteID order, and
 * forget and forgetNewest delete one note. Reading and deleting work only on main and do nothing
 * when main has no such table.
 */
#include "dbadmin/MaintenanceNote.h"

#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"
#include "platform/runtime/Runtime.h"

#include <QJsonDocument>
#include <optional>

namespace {

const QString table = QStringLiteral("MaintenanceNotes");

QString stepName(MaintenanceNote::Step step)
{
    return step == MaintenanceNote::Step::Repair ? QStringLiteral("Repair")
                                                 : QStringLiteral("Compaction");
}

// An unknown name gives nothing, and kept then skips that row.
std::optional<MaintenanceNote::Step> stepNamed(const QString &name)
{
    for (const MaintenanceNote::Step step :
         {MaintenanceNote::Step::Compaction, MaintenanceNote::Step::Repair}) {
        if (name == stepName(step))
            return step;
    }
    return std::nullopt;
}

bool hasNotes(Connection &db)
{
    // Looks only in main's schema, the one that kept and forget read.
    return db.exists(
        QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = ?"),
        {table});
}

} // namespace

void MaintenanceNote::keep(Connection &db, const QString &schema, Step step,
                           const QJsonObject &content)
{
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (NoteID INTEGER PRIMARY KEY, "
                              "Step TEXT NOT NULL, Finished TEXT NOT NULL, Content TEXT NOT NULL)")
                   .arg(schema, table));
    db.execute(QStringLiteral("INSERT INTO %1.%2 (Step, Finished, Content) VALUES (?, ?, ?)")
                   .arg(schema, table),
               {stepName(step), rt::now().toUTC().toString(Qt::ISODate),
                QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact))});
}

QList<MaintenanceNote> MaintenanceNote::kept(Connection &db)
{
    QList<MaintenanceNote> notes;
    if (!hasNotes(db))
        return notes;
    const auto rows = db.openRecordset(
        QStringLiteral("SELECT NoteID, Step, Finished, Content FROM main.%1 ORDER BY NoteID")
            .arg(table));
    for (; !rows->Eof(); rows->MoveNext()) {
        const std::optional<Step> step = stepNamed(rows->value(QStringLiteral("Step")).toString());
        const QJsonDocument content =
            QJsonDocument::fromJson(rows->value(QStringLiteral("Content")).toString().toUtf8());
        // Rows whose step or content cannot be read are left out instead of failing the whole
        // list.
        if (!step || !content.isObject())
            continue;
        notes.append(
            {rows->value(QStringLiteral("NoteID")).toLongLong(), *step,
             QDateTime::fromString(rows->value(QStringLiteral("Finished")).toString(), Qt::ISODate),
             content.object()});
    }
    return notes;
}

void MaintenanceNote::forget(Connection &db, qint64 id)
{
    if (hasNotes(db))
        db.execute(QStringLiteral("DELETE FROM main.%1 WHERE NoteID = ?").arg(table), {id});
}

void MaintenanceNote::forgetNewest(const QString &path, Step step)
{
    const auto db = Connection::open(path);
    // When no note of the step exists, max gives NULL, NoteID = NULL matches nothing, and no row
    // is deleted.
    if (hasNotes(*db))
        db->execute(QStringLiteral("DELETE FROM main.%1 WHERE NoteID = (SELECT max(NoteID) FROM "
                                   "main.%1 WHERE Step = ?)")
                        .arg(table),
                    {stepName(step)});
}
