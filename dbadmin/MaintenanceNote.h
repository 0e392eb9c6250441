#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

class Connection;

/// What a maintenance step that replaced a database file has to tell whoever looks after the
/// database, kept in the new file itself (the table `MaintenanceNotes`, which is no part of the
/// layout and is made by the first step that keeps a note).
///
/// The step writes its note into its new file before that file takes the database's place, so
/// the note is there exactly when the database was replaced: a program ended by a logout or
/// killed after the replacement, before it told what it had done, leaves it for the next
/// login of a super user, and a step cut short leaves none. Being a part of the file, a note
/// goes wherever the database is copied or moved, may be read and deleted by every account
/// that may write the database, and leaves nothing beside it. The program deletes a note once
/// it has told it.
struct MaintenanceNote
{
    enum class Step { Compaction, Repair };

    qint64 id = 0;
    Step step = Step::Compaction;
    /// When the step wrote its new file.
    QDateTime finished;
    /// What the step found (a repair's result: vuvIVUDataBase::RepairResult::toJson()).
    QJsonObject content;

    /// Adds a note of `step` to the new file attached as `schema` on `db`, making its table
    /// there where it is missing.
    static void keep(Connection &db, const QString &schema, Step step,
                     const QJsonObject &content = {});
    /// The notes that the database open on `db` keeps, oldest first; none where no step left
    /// one. A note that cannot be read (written by a later version) is left out.
    static QList<MaintenanceNote> kept(Connection &db);
    /// Deletes the note `id` of the database open on `db`.
    static void forget(Connection &db, qint64 id);
    /// Deletes the newest note of `step` of the database at `path`, which this program's step
    /// has just left and told; nothing when there is none. Opens the database for it.
    static void forgetNewest(const QString &path, Step step);
};
