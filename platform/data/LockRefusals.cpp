/*
 * Builds the messages that tell a person why a database is refused or may only be read. Each
 * refuse function composes its text and throws a DataError of EngineError::FileInUse, so none
 * returns. readOnlyOnShare, readOnlyWithoutMark and openSince return text to the caller.
 * shownStaleOn returns a DataError of EngineError::Damaged rather than throwing it. The sentence
 * helpers split on Holder::runsBesideUs: a holder beside this program is named by its process and
 * mount, and one of another computer by that computer's name, with a word on whether it showed
 * that it runs.
 */
#include "platform/data/LockRefusals.h"

#include "platform/data/FileShare.h"
#include "platform/data/MarkHolder.h"
#include "platform/data/MarkKeeper.h"
#include "platform/runtime/Runtime.h"

#include <QLatin1String>
#include <chrono>
#include <cstring>

namespace LockMarks {

namespace {

// The source that every DataError built in this file carries.
const QString source = QStringLiteral("DatabaseLock");

// Blames the share by its FileShare::description. refuseInUse uses it when this program's own
// share keeps locks local, and refuseShared and refuseUnknown use it always.
QString shareSentence(const FileShare &share)
{
    return QStringLiteral("The database is on %1, whose file locks reach neither other computers "
                          "nor other mounts of the folder, so Tessivo lets one program at a time "
                          "use it there, and none by any other way while it does. A database "
                          "that several computers use at once belongs on a share that passes "
                          "locks (see \"Where to keep the database\" in the help).")
        .arg(share.description());
}

/// The refusal's first sentence: who holds the database at `databasePath`, where and since
/// when, as this program `me` can tell.
QString heldSentence(const QString &databasePath, const Holder &holder, const Holder &me)
{
    // The mark stores `since` in UTC, so it is shown in local time. For a holder of another
    // computer that instant came from its own clock, which is why the text there adds "by that
    // computer's clock".
    const QString since = rt::shortDateText(holder.since.toLocalTime());
    // Only a holder beside this program can be named by pid and mount, because only its process
    // can be looked for from here. Any other holder is named by the computer its mark gave.
    if (holder.runsBesideUs(me)) {
        // An empty mount leaves the clause out entirely, and a mount of "/mnt/db" adds ", through
        // /mnt/db".
        const QString through =
            holder.mount.isEmpty() ? QString() : QStringLiteral(", through %1").arg(holder.mount);
        return QStringLiteral("Could not use '%1'; file already in use: %2 has had it open in "
                              "Tessivo on this computer since %3 (process %4%5).")
            .arg(databasePath, holder.person(), since, QString::number(holder.pid), through);
    }
    return QStringLiteral("Could not use '%1'; file already in use on the computer \"%2\": %3 "
                          "has had it open there since %4 (by that computer's clock).")
        .arg(databasePath, holder.computer, holder.person(), since);
}

/// Whether the program `holder` of another computer runs, as its mark showed while this program
/// watched it (`liveness`), and what that means: a person must tell a sleeping computer from a
/// switched-off one. Nothing for a program of this computer, whose process is looked for.
QString aliveSentence(const Holder &holder, const Holder &me, Liveness liveness)
{
    // The empty text fills the alive slot of the message with nothing, so the held sentence runs
    // straight on to the blank line.
    if (holder.runsBesideUs(me))
        return {};
    // Unknown breaks out of the switch to the last return, as would any value the switch does not
    // name.
    switch (liveness) {
    case Liveness::Running:
        return QStringLiteral(" That program is running: it showed so while Tessivo watched its "
                              "lock file just now.");
    // The watch span is cut down to whole seconds by duration_cast. aliveEvery is printed by its
    // raw count.
    case Liveness::Silent:
        return QStringLiteral(
                   " That program did not show that it runs while Tessivo watched its lock file "
                   "for %1 seconds (a program that runs shows it every %2 seconds): that computer "
                   "sleeps, or the program was stopped or ended without closing the database. A "
                   "sleeping computer is not a switched-off one: its program goes on when it "
                   "wakes. Deleting the file lets you in all the same without harm to the "
                   "database: that program then saves nothing more, and tells its user that what "
                   "he had not saved is lost.")
            .arg(QString::number(
                     std::chrono::duration_cast<std::chrono::seconds>(watchSpan).count()),
                 QString::number(aliveEvery.count()));
    case Liveness::Unknown:
        break;
    }
    return QStringLiteral(" That program does not show whether it runs (an earlier version of "
                          "Tessivo made the file). A sleeping computer is not a switched-off one: "
                          "its program goes on when it wakes.");
}

/// What to do about a mark (`mark`) whose program may have stopped without closing: nothing but
/// waiting while it runs (`liveness`).
QString clearingSentence(const Holder &holder, const Holder &me, const QString &mark,
                         Liveness liveness)
{
    // This is checked before liveness: a program on this computer is simply asked to close,
    // whatever its count showed.
    if (holder.runsBesideUs(me))
        return QStringLiteral("Close the database in that program and try again.");
    // A holder that showed it runs is never offered the deletion of its mark. Only Silent and
    // Unknown get that advice, naming the mark file.
    if (liveness == Liveness::Running)
        return QStringLiteral("Try again when it has been closed there, or ask %1 to close it.")
            .arg(holder.person());
    return QStringLiteral("Try again when it has been closed there. If Tessivo no longer runs "
                          "there (the computer was switched off, or the program stopped without "
                          "closing the database), delete \"%1\" and open the database again.")
        .arg(mark);
}

/// The way to a share that lets people write, for the messages of those that do not.
const QString writableWays =
    QStringLiteral("To work in the database, open it through a share that writes in place: "
                   "the system's SMB client (mount -t cifs), NFS, sshfs or smbnetfs, or on the "
                   "server's own disk (see \"Where to keep the database\" in the help).");

} // namespace

[[noreturn]] void refuseInUse(const QString &databasePath, const QString &lock,
                              const Holder &holder, const Holder &me, const FileShare &share,
                              Liveness liveness)
{
    QString why;
    // When this program's share keeps locks local, that share is the reason. Otherwise the
    // holder's share, as its mark names it, is the reason, and a general phrase is used when the
    // mark names none.
    if (!share.locksTravel) {
        why = shareSentence(share);
    } else {
        const QString through = holder.share.isEmpty()
                                    ? QStringLiteral("a share whose file locks do not travel")
                                    : holder.share;
        why = QStringLiteral("That program reaches the database through %1, whose file locks "
                             "reach neither other computers nor other mounts of the folder, so "
                             "while it has the database open no other program may use it, "
                             "not even on the server's own disk or through a share that passes "
                             "locks.")
                  .arg(through);
    }
    // The message is laid out as the held and alive sentences, a blank line, the reason, a blank
    // line, and then what to do. For a holder beside this program the alive part is empty.
    throw DataError(EngineError::FileInUse, source,
                    QStringLiteral("%1%2\n\n%3\n\n%4")
                        .arg(heldSentence(databasePath, holder, me),
                             aliveSentence(holder, me, liveness), why,
                             clearingSentence(holder, me, lock, liveness)));
}

// This is spoken as of this computer, by pid and optional mount, matching judge(), which gives
// Verdict::LetGo only for a holder beside this program.
[[noreturn]] void refuseLetGo(const QString &databasePath, const QString &mark,
                              const Holder &holder)
{
    const QString through =
        holder.mount.isEmpty() ? QString() : QStringLiteral(", through %1").arg(holder.mount);
    throw DataError(
        EngineError::FileInUse, source,
        QStringLiteral("Could not use '%1' yet: the file \"%2\" keeps it out, but the program "
                       "that made it no longer has the database open. Tessivo of %3 on this "
                       "computer (process %4%5) had it open from %6 until the share it reached "
                       "the database through dropped, which kept that program from deleting the "
                       "file.\n\nThat program deletes the file by itself within seconds of the "
                       "share coming back; quitting that program clears it as well. Try again "
                       "then.")
            .arg(databasePath, mark, holder.person(), QString::number(holder.pid), through,
                 rt::shortDateText(holder.since.toLocalTime())));
}

[[noreturn]] void refuseShared(const QString &databasePath,
                               const QList<std::pair<QString, Holder>> &holders, const Holder &me,
                               const FileShare &share, Liveness liveness)
{
    // Only the first holder is named in full, so the list must not be empty.
    const auto &[mark, holder] = holders.first();
    const QString way =
        holder.share.isEmpty() ? QStringLiteral("a way whose file locks work") : holder.share;
    // With three holders this reads ", and 2 other programs the same way". With one holder it is
    // empty.
    const QString others =
        holders.size() > 1
            ? QStringLiteral(", and %1 other programs the same way").arg(holders.size() - 1)
            : QString();
    // Here the holders share the file by its locks, so the share blamed is this program's, which
    // passes none. That is why the text ends by pointing to their way of opening it.
    throw DataError(EngineError::FileInUse, source,
                    QStringLiteral("%1 That program reaches it through %2, where programs share "
                                   "the file by its locks%3.%4\n\n%5\n\n%6 Or open the database "
                                   "the way they do.")
                        .arg(heldSentence(databasePath, holder, me), way, others,
                             aliveSentence(holder, me, liveness), shareSentence(share),
                             clearingSentence(holder, me, mark, liveness)));
}

[[noreturn]] void refuseUnknown(const QString &databasePath, const QString &lock,
                                const FileShare &share)
{
    // %2 appears twice and the multi-argument arg() fills both, so the lock file is named where it
    // is introduced and again in the deletion advice.
    throw DataError(EngineError::FileInUse, source,
                    QStringLiteral("Could not use '%1'; file already in use: its lock file \"%2\" "
                                   "does not tell who has it open.\n\n%3\n\nTry again in a moment. "
                                   "If this stays so while nobody has the database open, delete "
                                   "\"%2\" and open the database again.")
                        .arg(databasePath, lock, shareSentence(share)));
}

[[noreturn]] void refuseStillShown(const QString &databasePath, const QString &lock,
                                   const FileShare &share)
{
    // The lock file is already gone on the server. The message says nothing needs deleting, only
    // waiting until the share stops showing the file.
    throw DataError(EngineError::FileInUse, source,
                    QStringLiteral("Could not use '%1' yet: the program that had it open closed "
                                   "it a moment ago and its lock file \"%2\" is gone, but %3 "
                                   "still shows that file for a few seconds. Try again in a "
                                   "moment: nothing needs to be deleted.")
                        .arg(databasePath, lock, share.description()));
}

[[noreturn]] void refuseTurnTaken(const QString &databasePath)
{
    throw DataError(EngineError::FileInUse, source,
                    QStringLiteral("Could not use '%1'; another program of this computer is "
                                   "taking it just now. Try again in a moment.")
                        .arg(databasePath));
}

// The check is an exact match on the mount type. Every other share that reaches this function gets
// the explanation about copies and late or unseen files.
QString readOnlyOnShare(const QString &databasePath, const FileShare &share)
{
    // The desktop's network places read what is on the server, but write no file in place.
    if (share.type == QLatin1String("fuse.gvfsd-fuse"))
        return QStringLiteral("You may only read \"%1\" here: it is on %2, which opens a file only "
                              "to read it or to write it anew, never to change it in place as "
                              "saving in a database does, so Tessivo opens it for reading only. "
                              "%3")
            .arg(databasePath, share.description(), writableWays);
    return QStringLiteral("You may only read \"%1\" here: it is on %2, which keeps a copy of the "
                          "files it opens and sends changes to the server later, or is not known "
                          "to show at once the files that others make. Tessivo cannot keep two "
                          "programs from writing the database at once there, which would damage "
                          "it and lose saves, so it opens it for reading only. Reading changes "
                          "nothing, but what you see is this share's copy, which may be behind "
                          "what others have saved. %3")
        .arg(databasePath, share.description(), writableWays);
}

QString readOnlyWithoutMark(const QString &databasePath, const QString &mark,
                            const FileShare &share, int error)
{
    // The errno value `error` becomes the system's own text through strerror, read in the local
    // 8-bit encoding.
    return QStringLiteral("You may only read \"%1\" here: %2 does not let Tessivo make the file "
                          "\"%3\" (%4) that keeps other programs away while this one has the "
                          "database open, though your account may write the folder. Without it "
                          "Tessivo cannot keep two programs from writing the database at once, "
                          "which would damage it and lose saves, so it opens it for reading "
                          "only. %5")
        .arg(databasePath, share.description(), mark, QString::fromLocal8Bit(std::strerror(error)),
             writableWays);
}

// This repeats the two cases of heldSentence without the "Could not use" frame or the mount, for
// callers that build their own sentence around it.
QString openSince(const Holder &holder, const Holder &me)
{
    const QString since = rt::shortDateText(holder.since.toLocalTime());
    return holder.runsBesideUs(me)
               ? QStringLiteral("%1 has had it open in Tessivo on this computer since %2 "
                                "(process %3)")
                     .arg(holder.person(), since, QString::number(holder.pid))
               : QStringLiteral("%1 has had it open on the computer \"%2\" since %3 (by that "
                                "computer's clock)")
                     .arg(holder.person(), holder.computer, since);
}

// This returns rather than throws, so the caller decides when the damaged-read error is raised.
DataError shownStaleOn(const QString &databasePath, const QString &detail, const FileShare &share)
{
    return DataError(
        EngineError::Damaged, source,
        QStringLiteral("\"%1\" reads as damaged or cut short (%2) through %3. That share keeps "
                       "copies of files and may show one that is behind the file on the server, "
                       "so the database itself is most likely sound: do not repair it from here. "
                       "Close it and open it through a share that writes in place, or on the "
                       "server's own disk, where it reads as it is (see \"Where to keep the "
                       "database\" in the help).")
            .arg(databasePath, detail, share.description()));
}

} // namespace LockMarks
