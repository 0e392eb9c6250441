#include "app/program/DatabaseFiles.h"

#include "app/common/ErrorText.h"
#include "app/common/FileChoosers.h"
#include "app/common/Program.h"
#include "app/common/ProgramEnd.h"
#include "app/common/ToldList.h"
#include "app/common/WindowHelpers.h"
#include "app/program/CheckedPlaces.h"
#include "app/program/DatabaseCommands.h"
#include "app/program/FileWork.h"
#include "app/program/frmLogin.h"
#include "app/program/frmPersonal.h"
#include "app/reports/ReportFiles.h"
#include "dataserver/vuvIVU.h"
#include "dbadmin/MaintenanceNote.h"
#include "dbadmin/StoppedStep.h"
#include "dbadmin/vuvIVUDataBase.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/DatabaseLock.h"
#include "platform/data/WorkstationLock.h"
#include "platform/files/FileError.h"
#include "platform/files/FileOps.h"
#include "platform/files/PathParts.h"
#include "platform/files/ShareWait.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/StatusPanels.h"
#include "platform/ui/Trash.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <QtDebug>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

const QString settings = QStringLiteral("Settings");

/// The main window's wait cursor and status text while a database is created or converted;
/// both are put back when the work is over.
class MainWindowBusy
{
public:
    MainWindowBusy(const Program &program, const QString &text)
        : m_window(frmPersonal::loaded(program))
    {
        if (!m_window)
            return;
        m_window->setCursor(Qt::WaitCursor);
        m_previous = m_window->statusPanels()->text(1);
        SetStatusText(m_window->statusPanels(), text, 1);
    }
    ~MainWindowBusy()
    {
        if (!m_window)
            return;
        m_window->unsetCursor();
        m_window->statusPanels()->setText(1, m_previous);
    }
    MainWindowBusy(const MainWindowBusy &) = delete;
    MainWindowBusy &operator=(const MainWindowBusy &) = delete;

private:
    QPointer<frmPersonal> m_window;
    QString m_previous;
};

/// `path` with the database extension when the name typed has none.
QString withDatabaseSuffix(const QString &path)
{
    if (path.trimmed().isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".tdb");
}

/// True when something is at `path`, a link that leads nowhere too.
bool taken(const QString &path)
{
    const QFileInfo file(path);
    return file.exists() || file.isSymLink();
}

/// Refuses (DataError) a file that another program has open: New Database would take it from
/// under that program. Only a file that a database's lock file stands beside can be open.
void refuseInUse(const QString &path)
{
    if (QFileInfo::exists(DatabaseLock::lockPath(path)))
        DatabaseLock(path, DatabaseLock::Mode::Exclusive);
}

/// The path of a new database, chosen in the save dialog; empty on Cancel. A file there is
/// replaced (`replacing`) only when the user agrees, and one that another program has open is
/// told, and the user chooses again. Nothing is moved yet.
QString chooseNewFile(Program &program, bool &replacing)
{
    for (;;) {
        const QString path = withDatabaseSuffix(BrowseSaveFile(program, DatabaseFilter()));
        if (path.trimmed().isEmpty())
            return {};
        replacing = taken(path);
        if (!replacing)
            return path;
        // No is the default: Enter keeps the file there.
        if (program.messages().askDefaultNo(QStringLiteral("Replace the file ") + path +
                                            QLatin1Char('?')) != MsgAnswer::Yes)
            continue;
        try {
            refuseInUse(path);
            return path;
        } catch (const DataError &e) {
            program.messages().inform(e.description(), MsgIcon::Information);
        }
    }
}

/// Asks, in the login window, for the name and password of the first user of a database
/// being created or converted. False when the window was cancelled or closed.
bool askFirstUser(Program &program, QString &name, QString &password)
{
    frmLogin &login = LoginWindow(program);
    login.Canceled = false;
    login.prepare(QString(), QString());
    const bool answered =
        program.services().dialogs.exec(login) == QDialog::Accepted && !login.Canceled;
    name = login.userName();
    password = login.takePassword();
    UnloadForm(program, &login);
    return answered;
}

/// Copies the program's report files beside the database at `path`; a failure is shown and
/// the database is kept.
void copyReportFilesBeside(Program &program, const QString &path)
{
    try {
        CopyReportFiles(program, path);
    } catch (const std::exception &e) {
        program.messages().inform(ErrorDescription(e), MsgIcon::Information);
    }
}

/// Marks `path` as a database just made, whose report files are recorded at its first login.
void markNewDatabase(Program &program, const QString &path)
{
    program.bNewDatabase = true;
    program.newDatabasePath = path;
}

/// Shows `e`, which ended long file work on a database: the work stopped as asked, refused as
/// another session holds the file, or failed; what stands behind its words in the details.
void showFailure(Program &program, const DataError &e)
{
    MsgIcon icon = MsgIcon::Critical;
    if (e.number() == vuvIVUDataBase::StepStopped)
        icon = MsgIcon::Information;
    else if (e.number() == EngineError::FileInUse) // a refusal, not a fault
        icon = MsgIcon::Exclamation;
    program.messages().show({e.description(), icon, MsgButtons::OK, 0, {}, e.details()});
}

/// The backup name of the database at `path` (vuvIVUDataBase::GetBackupFileName), beside the
/// file the path leads to, looked for away from the window. Throws FileError when its share
/// did not answer.
QString backupNameOf(const QString &path)
{
    const std::optional<QString> name = ShareWait::run<QString>(
        path, [path] { return vuvIVUDataBase::GetBackupFileName(files::followLinks(path)); });
    if (!name)
        throw FileError::failed(QStringLiteral("Cannot reach"), path, ECANCELED);
    return *name;
}

/// Keeps `stopped`, a step on the database at `path` that a logout cut, for the next login of a
/// super user; on the step's thread, where its calls are followed. A note that cannot be kept is
/// written to the log: the program is ending.
void keepStopped(const QString &path, const StoppedStep &stopped)
{
    try {
        ShareWait::runHere(path, [&] { StoppedStep::keep(path, stopped); });
    } catch (const FileError &e) {
        qWarning().noquote() << "A step a logout cut is not told:" << e.description();
    }
}

/// A maintenance step of Vantry on the database at its path, told how far it got and asked
/// whether to go on (vuvIVUDataBase::Progress).
using Step = std::function<void(const QString &path, const vuvIVUDataBase::Progress &progress)>;

/// What becomes of a maintenance step given up as its share did not answer, after
/// `reached`, the share of it done when it was (1 once its new file was being put in place).
QString givenUpText(const QString &step, const QString &path, double reached)
{
    if (reached < 1)
        return QStringLiteral("The %1 of \"%2\" was stopped, as the share that holds it did not "
                              "answer: the database is as it was before it.")
            .arg(step, path);
    return QStringLiteral("The %1 of \"%2\" was stopped while its new file was being put in "
                          "place, as the share that holds it did not answer: the database is "
                          "either as it was before it or its new file, sound either way.")
        .arg(step, path);
}

/// Runs `work`, the maintenance step `step` ("compaction") on the database at `path`, as long
/// file work that shows how far it got and can be stopped (its Cancel, a request to end the
/// program), with `text` shown; its failure, its stop and a wait given up are told, each in one
/// sentence with what became of the database. A step that a logout cut is kept for the next
/// login of a super user (StoppedStep): nobody may have seen it stop. True when it was done;
/// `answered` false when the share did not answer.
bool runStep(Program &program, const QString &text, const QString &step, const QString &path,
             const Step &work, bool &answered)
{
    answered = true;
    const auto reached = std::make_shared<std::atomic<double>>(0);
    try {
        return RunFileWork(program, text, [=](const FileWorkProgress &progress) {
            try {
                work(path, [&](double done) {
                    *reached = done;
                    return progress(done);
                });
            } catch (const DataError &e) {
                if (e.number() == vuvIVUDataBase::StepStopped && ShareWait::ending())
                    keepStopped(
                        path, {step, QDateTime::currentDateTimeUtc(), StoppedStep::Cause::Logout});
                throw;
            }
        });
    } catch (const FileWorkGivenUp &) {
        answered = false;
        // Nobody may be there to read it as the program ends: it is told at the next opening.
        if (!program.endRequested)
            program.messages().inform(givenUpText(step, path, *reached), MsgIcon::Exclamation);
    } catch (const DataError &e) {
        // A stop as the program ends is kept for a super user.
        if (e.number() != vuvIVUDataBase::StepStopped || !program.endRequested)
            showFailure(program, e);
    } catch (const std::exception &e) {
        program.messages().inform(ErrorDescription(e), MsgIcon::Critical);
    }
    return false;
}

/// Deletes the newest note of `step` that the database at `path` keeps, which the program has
/// just told; one the person was not shown, as the program ends on a request, stays for the
/// next login of a super user.
void forgetTold(Program &program, const QString &path, MaintenanceNote::Step step)
{
    if (program.endRequested)
        return;
    try {
        MaintenanceNote::forgetNewest(path, step);
    } catch (const std::exception &e) {
        program.messages().inform(ErrorDescription(e) +
                                      QStringLiteral("\n\nWhat was told above is told again at "
                                                     "the next login of a super user."),
                                  MsgIcon::Information);
    }
}

/// The file at `path` was just made by a step that checked it whole before it took the place of
/// the old one: its place counts as checked, so that its next opening does not read it all
/// again. A place that cannot be looked at is checked at the next opening.
void rememberChecked(Program &program, const QString &path)
{
    try {
        CheckedPlaces(program.settings()).remember(path);
    } catch (const FileError &e) {
        qWarning().noquote() << "The place of a database just checked is not kept:"
                             << e.description();
    }
}

/// Compaction and repair of a file the user chooses: the step `step` ("compaction") of Vantry on
/// its path, with `text` shown, then `tell` of its result. With `recognized`, only a file that
/// the opening would recognise as a database is worked on; a damaged file, which repair is for,
/// may fail the version tests. The result is told before this program's own file is opened
/// again, whose login would tell the note the work kept otherwise; a file whose share did not
/// answer, or a program that ends, opens nothing again.
bool maintainFile(Program &program, const QString &text, const QString &step, const Step &work,
                  bool recognized, const std::function<void(const QString &)> &tell)
{
    if (program.fileWorkBusy) {
        program.messages().beep();
        return false;
    }
    const QString path = BrowseOpenFile(program, DatabaseFilter());
    if (path.isEmpty())
        return false;
    if (recognized && RecognizeDatabase(program, path) == DatabaseKind::None)
        return false;
    // This program's own session would keep the file from being worked on.
    const bool ownFile = program.oZAD && files::isSameFile(path, program.cDatabasePath);
    if (ownFile)
        CloseDatabase(program);
    bool answered = true;
    const bool done = runStep(program, text, step, path, work, answered);
    if (done) {
        rememberChecked(program, path);
        tell(path);
    }
    if (ownFile && answered && !program.endRequested) {
        QString reopen = path;
        OpenDatabaseFile(program, reopen);
    }
    return done;
}

/// `count` followed by `word`, with an "s" unless the count is one.
QString counted(qint64 count, const QString &word)
{
    return QString::number(count) + QLatin1Char(' ') + word +
           (count == 1 ? QString() : QStringLiteral("s"));
}

/// What the user calls the rows of a table of the layout; empty for a table without a name of
/// its own (the action system's), which is named by the table alone.
QString tableContents(const QString &table)
{
    static const QHash<QString, QString> contents = {
        {"ZADGroups", "workgroups and their rights"},
        {"ZADProfiles", "users' workgroups and settings"},
        {"Users", "users"},
        {"Documents", "documents"},
        {"Revisions", "revisions"},
        {"Manuals", "manuals"},
        {"ApprovalRouting", "revisions' approval lists"},
        {"Routing", "documents' approvers"},
        {"Owners", "documents' owners"},
        {"Personals", "released copies and personal lists"},
        {"ManualContents", "manuals' contents"},
        {"ZADConfig", "database settings"},
        {"ZADReporting", "report list"},
        {"ZADKeywords", "keyword lists"},
        {"UserKeywords", "keyword lists of users"},
        {"DocumentQuerys", "stored queries of documents"},
        {"ManualQuerys", "stored queries of manuals"},
        {"UserQuerys", "stored queries of users"},
        {"DocumentConfig", "field captions of documents"},
        {"ManualConfig", "field captions of manuals"},
        {"RevisionConfig", "field captions of revisions"},
        {"UserConfig", "field captions of users"},
    };
    return contents.value(table);
}

/// One table that lost rows in a repair: what it holds, its name, and how many rows it lost.
QString lostRowsText(const vuvIVUDataBase::LostRows &lost)
{
    const QString contents = tableContents(lost.table);
    const QString table =
        contents.isEmpty() ? lost.table : QStringLiteral("%1 (%2)").arg(contents, lost.table);
    if (!lost.held)
        return QStringLiteral("%1: an unknown number of rows, %2 kept").arg(table).arg(lost.kept);
    return QStringLiteral("%1: %2 of %3 rows")
        .arg(table)
        .arg(*lost.held - lost.kept)
        .arg(*lost.held);
}

/// The tables of `lost`, workgroups and users' workgroups first: they decide what everybody may
/// do.
QStringList lostTables(QList<vuvIVUDataBase::LostRows> lost)
{
    const auto rank = [](const vuvIVUDataBase::LostRows &rows) {
        return rows.table == QLatin1String("ZADGroups")     ? 0
               : rows.table == QLatin1String("ZADProfiles") ? 1
                                                            : 2;
    };
    std::stable_sort(lost.begin(), lost.end(),
                     [&](const auto &a, const auto &b) { return rank(a) < rank(b); });
    QStringList texts;
    for (const auto &rows : lost)
        texts << lostRowsText(rows);
    return texts;
}

/// What the user is told when the repair of `path` is done: that a sound file was left alone,
/// or what the repaired file holds of the records that matter, the rows it could not keep, the
/// users left without a workgroup and what to do for them, and where the damaged original was
/// kept. A file left with no user nobody can log in to, and the user is told so. The whole of
/// a long list is in the message's details.
Message repairReport(const QString &path, const vuvIVUDataBase::RepairResult &result)
{
    if (result.backup.isEmpty())
        return {QStringLiteral("Repair Completed\n\n\"%1\" has no damage; it was left unchanged.")
                    .arg(path),
                MsgIcon::Information,
                MsgButtons::OK,
                0,
                {}};
    QStringList saved = {counted(result.documents, QStringLiteral("document")),
                         counted(result.revisions, QStringLiteral("revision")),
                         counted(result.manuals, QStringLiteral("manual"))};
    if (result.users)
        saved << counted(*result.users, QStringLiteral("user"));
    const QString last = saved.takeLast();
    const QString elsewhere =
        result.users ? QString() : QStringLiteral(" (its users are kept in another file)");
    QStringList paragraphs = {QStringLiteral("Repair Completed"),
                              QStringLiteral("\"%1\" now holds what could be saved: %2 and %3%4.")
                                  .arg(path, saved.join(QStringLiteral(", ")), last, elsewhere)};
    const LostRecords &records = result.lostRecords;
    const QList<ToldList> told = {
        tellList(QStringLiteral("Rows that could not be saved"), lostTables(result.lost)),
        tellList(QStringLiteral("Documents lost (known by their identifiers only)"),
                 records.documents),
        tellList(QStringLiteral("Revisions lost"), records.revisions),
        tellList(QStringLiteral("Users lost"), records.users),
        tellList(QStringLiteral("Manuals lost (known by their identifiers only)"), records.manuals),
        tellList(QStringLiteral("Rows that named what was lost"), records.settled),
    };
    for (const ToldList &list : told) {
        if (!list.text.isEmpty())
            paragraphs << list.text;
    }
    if (records.documentsWithoutCurrentRevision > 0)
        paragraphs << QStringLiteral("A document that lost its current revision has none now: "
                                     "make the revision again (New Revision) and set it as "
                                     "current. The damaged original keeps what could not be "
                                     "read, for a specialist to recover.");
    const UsersWithoutWorkgroup users = usersWithoutWorkgroupText(result.usersWithoutWorkgroup);
    if (!users.text.isEmpty())
        paragraphs << users.text;
    const QString nobody = result.users == 0
                               ? QStringLiteral("Nobody can log in to it: no user could be saved. ")
                               : QString();
    paragraphs << nobody +
                      QStringLiteral("The damaged original was kept as \"%1\".").arg(result.backup);
    const bool warned = result.users == 0 || !result.lost.isEmpty() || !records.isEmpty();
    return {paragraphs.join(QStringLiteral("\n\n")),
            warned ? MsgIcon::Exclamation : MsgIcon::Information,
            MsgButtons::OK,
            0,
            {},
            QStringList{joinedDetails(told), users.details}.join(QStringLiteral("\n\n")).trimmed()};
}

/// Tells the repair of `path` that ended with `result`, and forgets the note it kept.
void tellRepair(Program &program, const QString &path, const vuvIVUDataBase::RepairResult &result)
{
    program.messages().show(repairReport(path, result));
    // A sound file was left as it was, without a note.
    if (!result.backup.isEmpty())
        forgetTold(program, path, MaintenanceNote::Step::Repair);
}

/// What the person is told at login of what the note `note` of the database at `path` keeps.
Message noteTold(const QString &path, const MaintenanceNote &note)
{
    const QString when = QLocale().toString(note.finished.toLocalTime(), QLocale::ShortFormat);
    if (note.step == MaintenanceNote::Step::Compaction)
        return {QStringLiteral("Compaction Completed\n\nThe compaction of \"%1\" on %2 was "
                               "completed; Tessivo ended before it could tell so.")
                    .arg(path, when),
                MsgIcon::Information,
                MsgButtons::OK,
                0,
                {}};
    Message told = repairReport(path, vuvIVUDataBase::RepairResult::fromJson(note.content));
    told.text = QStringLiteral("Tessivo ended before it could tell what the repair of \"%1\" on "
                               "%2 found:\n\n")
                    .arg(path, when) +
                told.text;
    return told;
}

/// What becomes of the database at `path` that a new one replaces, when the trash refused it
/// (`refusal` tells why): kept beside the new one under the backup name, or deleted for good,
/// as the user chooses; nothing (an empty function) when the user creates no new database
/// after all. Enter keeps it.
vuvIVUDataBase::MoveAside oldFileChoice(Program &program, const QString &path,
                                        const QString &refusal)
{
    const QString aside = backupNameOf(path);
    const MsgAnswer answer = program.messages().show(
        {refusal + QStringLiteral("\n\nKeep the old database beside the new one as \"%1\"?\n\n"
                                  "Yes keeps it there, No deletes it for good, Cancel creates no "
                                  "new database and leaves the old one as it is.")
                       .arg(aside),
         MsgIcon::Exclamation,
         MsgButtons::YesNoCancel,
         0,
         {}});
    if (answer == MsgAnswer::Yes) {
        return [aside](const QString &file) {
            // A file that appeared under that name meanwhile is never replaced.
            if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink())
                throw FileError::failed(QStringLiteral("Cannot keep the old database as"), aside,
                                        EEXIST);
            if (::rename(QFile::encodeName(file).constData(), QFile::encodeName(aside).constData()))
                throw FileError::failed(QStringLiteral("Cannot keep the old database as"), aside,
                                        errno);
        };
    }
    if (answer == MsgAnswer::No) {
        return [](const QString &file) {
            if (::unlink(QFile::encodeName(file).constData()) != 0)
                throw FileError::failed(QStringLiteral("Cannot delete"), file, errno);
        };
    }
    return {};
}

/// Asks, after `why` (a check stopped or failed), whether the database at `path` opens without
/// the check of its new place; it is then checked at its next opening. True for Yes.
bool openUnchecked(Program &program, const QString &path, const QString &why, MsgIcon icon)
{
    return program.messages().ask(why + QStringLiteral("\n\nOpen \"%1\" without the check? It "
                                                       "is checked at its next opening.")
                                            .arg(path),
                                  MsgButtons::YesNo, icon) == MsgAnswer::Yes;
}

} // namespace

QString CreateNewDatabase(Program &program)
{
    const MainWindowBusy busy(program, QStringLiteral("Creating New Database . . ."));
    program.messages().inform(
        QStringLiteral("Tessivo will now create a new database file.  You will asked for a Login "
                       "Name and Password(Optional).  The login name should be the name you "
                       "want to use when logging into this new database."));
    bool replacing = false;
    const QString path = chooseNewFile(program, replacing);
    if (path.isEmpty())
        return {};
    QString name, password;
    if (!askFirstUser(program, name, password) || name.trimmed().isEmpty())
        return {};
    program.saveSetting(settings, QStringLiteral("DefaultLogin"), name);
    // The file there goes to the trash only once the new one is complete, and only while no
    // program has it open. Where the trash refuses it, the user chooses what becomes of it, and
    // the creation starts again with that choice.
    QString trashRefusal;
    vuvIVUDataBase::MoveAside moveAside;
    if (replacing) {
        moveAside = [&program, &trashRefusal](const QString &file) {
            try {
                program.services().trash.moveToTrash(file);
            } catch (const std::exception &e) {
                trashRefusal = ErrorDescription(e);
                throw;
            }
        };
    }
    for (;;) {
        try {
            vuvIVUDataBase().NewDatabase(path, name, password, true, moveAside);
            break;
        } catch (const DataError &e) {
            program.messages().inform(e.description(), e.number() == EngineError::FileInUse
                                                           ? MsgIcon::Exclamation
                                                           : MsgIcon::Critical);
            return {};
        } catch (const std::exception &e) {
            if (trashRefusal.isEmpty()) {
                program.messages().inform(ErrorDescription(e), MsgIcon::Critical);
                return {};
            }
            moveAside = oldFileChoice(program, path, trashRefusal);
            if (!moveAside)
                return {};
            trashRefusal.clear();
        }
    }
    copyReportFilesBeside(program, path);
    markNewDatabase(program, path);
    return path;
}

bool ConvertToVersion2(Program &program, QString &path)
{
    if (program.messages().ask(
            QStringLiteral("Tessivo has determined this database to be a\nTessivo 1 database "
                           "file.  Would you like to convert this database\ninto a Tessivo 2 "
                           "database file?")) != MsgAnswer::Yes)
        return false;
    const MainWindowBusy busy(program, QStringLiteral("Converting Database . . ."));
    // The name under which the conversion keeps the old file: the library's own choice, beside
    // the file that the path leads to.
    const QString backup = backupNameOf(path);
    program.messages().inform(
        QStringLiteral("Tessivo will make a backup of your database file named:\n%1\n\nYou will "
                       "be prompted to enter your name and a password for yourself.\nPlease try "
                       "to enter your name as it appears in the custodian list within\nTessivo 1.")
            .arg(backup),
        MsgIcon::Information);
    QString name, password;
    if (!askFirstUser(program, name, password))
        return false;
    if (name.trimmed().isEmpty()) {
        program.messages().inform(
            QStringLiteral("Tessivo is unable to convert this database without a User Name."),
            MsgIcon::Exclamation);
        return false;
    }
    bool answered = true;
    if (!runStep(
            program, QStringLiteral("Converting Database . . ."), QStringLiteral("conversion"),
            path,
            [name, password](const QString &file, const vuvIVUDataBase::Progress &progress) {
                vuvIVUDataBase().ConvertToZAD2(file, name, password, progress);
            },
            answered))
        return false;
    rememberChecked(program, path);
    // The login that follows proposes the user just made, as after New Database.
    program.saveSetting(settings, QStringLiteral("DefaultLogin"), name);
    copyReportFilesBeside(program, path);
    markNewDatabase(program, path);
    return true;
}

bool UpdateDatabaseFile(Program &program, QString &path)
{
    if (program.messages().ask(QStringLiteral("The database file you are opening needs to be "
                                              "updated.\n\nWould you like to update it now?"),
                               MsgButtons::YesNo, MsgIcon::None) != MsgAnswer::Yes) {
        program.messages().inform(QStringLiteral("You will need to convert this file at some time "
                                                 "to be able to open it with this version of "
                                                 "Tessivo."));
        return false;
    }
    // The rebuild's notices come from the worker thread; they are shown when it is done.
    const auto notices = std::make_shared<QStringList>();
    bool answered = true;
    const bool done = runStep(
        program, QStringLiteral("Updating Database . . ."), QStringLiteral("update"), path,
        [notices](const QString &file, const vuvIVUDataBase::Progress &progress) {
            vuvIVUDataBase().ConvertToNewZADFile(
                file, [notices](const QString &notice) { notices->append(notice); }, progress);
        },
        answered);
    for (const QString &notice : std::as_const(*notices))
        program.messages().inform(notice.trimmed());
    if (done)
        rememberChecked(program, path);
    return done;
}

bool CompactDatabase(Program &program)
{
    return maintainFile(
        program, QStringLiteral("Compacting Database . . ."), QStringLiteral("compaction"),
        [](const QString &path, const vuvIVUDataBase::Progress &progress) {
            vuvIVUDataBase().Compact(path, progress);
        },
        true,
        [&program](const QString &path) {
            program.messages().inform(QStringLiteral("Compaction Completed"), MsgIcon::Information);
            forgetTold(program, path, MaintenanceNote::Step::Compaction);
        });
}

bool RepairDatabase(Program &program)
{
    const auto result = std::make_shared<vuvIVUDataBase::RepairResult>();
    return maintainFile(
        program, QStringLiteral("Repairing Database . . ."), QStringLiteral("repair"),
        [result](const QString &path, const vuvIVUDataBase::Progress &progress) {
            *result = vuvIVUDataBase().Repair(path, progress);
        },
        false, [&program, result](const QString &path) { tellRepair(program, path, *result); });
}

bool CheckNewPlace(Program &program, const QString &path)
{
    CheckedPlaces places(program.settings());
    try {
        if (places.checked(path))
            return true;
    } catch (const FileError &e) {
        // Its share did not answer: nothing opens.
        program.messages().inform(ErrorDescription(e), MsgIcon::Exclamation);
        return false;
    }
    const auto checked = std::make_shared<std::optional<QStringList>>();
    const QString text = QStringLiteral("Checking \"%1\", opened here for the first time . . .")
                             .arg(GetFileNamePart(path));
    try {
        if (!RunFileWork(program, text, [path, checked](const FileWorkProgress &progress) {
                *checked = vuvIVUDataBase::QuickCheck(path, progress);
            }))
            return false;
    } catch (const DataError &e) {
        // A share that cannot be reached and a file another program holds keep the login out
        // as well.
        if (e.number() == EngineError::Unreachable || e.number() == EngineError::FileInUse) {
            program.messages().inform(e.description(), MsgIcon::Exclamation);
            return false;
        }
        return openUnchecked(program, path, e.description(), MsgIcon::Exclamation);
    } catch (const std::exception &e) {
        return openUnchecked(program, path, ErrorDescription(e), MsgIcon::Exclamation);
    }
    // A check stopped as the program ends opens nothing: nobody may be there to answer.
    if (!*checked && program.endRequested)
        return false;
    if (!*checked) {
        return openUnchecked(program, path,
                             QStringLiteral("The check of \"%1\" was stopped.").arg(path),
                             MsgIcon::Question);
    }
    const QStringList &found = **checked;
    if (found.isEmpty()) {
        rememberChecked(program, path);
        return true;
    }
    const QString damage = found.mid(0, 5).join(QLatin1Char('\n'));
    if (const std::optional<DataError> stale = WorkstationLock::shownStale(path, damage)) {
        program.messages().inform(stale->description(), MsgIcon::Exclamation);
        return true;
    }
    const QString more =
        found.size() > 5 ? QStringLiteral(" (the whole list is in the details)") : QString();
    const MsgAnswer answer = program.messages().show(
        {QStringLiteral("\"%1\" is damaged: the check at its first opening here found this in "
                        "it%2:\n\n%3\n\nA database copied or moved while a session was saving in "
                        "it, or kept on a disk or share that failed, is damaged so. Repair saves "
                        "what can still be read into a new file and keeps the damaged one beside "
                        "it.\n\nRepair the database now? Yes repairs it and opens the repaired "
                        "file; No opens it as it is; Cancel opens nothing.")
             .arg(path, more, damage),
         MsgIcon::Exclamation,
         MsgButtons::YesNoCancel,
         0,
         {},
         found.size() > 5 ? found.join(QLatin1Char('\n')) : QString()});
    if (answer == MsgAnswer::No)
        return true;
    if (answer != MsgAnswer::Yes)
        return false;
    // This program's own session on the same file would keep it from being repaired.
    if (program.oZAD && files::isSameFile(path, program.cDatabasePath))
        CloseDatabase(program);
    const auto result = std::make_shared<vuvIVUDataBase::RepairResult>();
    bool answered = true;
    if (!runStep(
            program, QStringLiteral("Repairing Database . . ."), QStringLiteral("repair"), path,
            [result](const QString &file, const vuvIVUDataBase::Progress &progress) {
                *result = vuvIVUDataBase().Repair(file, progress);
            },
            answered))
        return false;
    tellRepair(program, path, *result);
    rememberChecked(program, path);
    return true;
}

UsersWithoutWorkgroup usersWithoutWorkgroupText(const QStringList &names)
{
    const ToldList users = tellList(QStringLiteral("Users left without a workgroup"), names);
    if (users.text.isEmpty())
        return {};
    return {users.text +
                QStringLiteral(" They hold none of the database's rights, so they find the "
                               "Document, Manual and User List unavailable. Log in as a super "
                               "user, make their workgroups again with their rights (File > "
                               "Administrative Tools > Workgroup Maintenance) and put each of "
                               "these users into one (the Workgroup box of User Maintenance)."),
            users.details};
}

bool TellMaintenanceNotes(Program &program)
{
    const std::shared_ptr<Connection> database =
        program.oZAD->DataServer()->Connection()->database();
    bool repairTold = false;
    for (const MaintenanceNote &note : MaintenanceNote::kept(*database)) {
        program.messages().show(noteTold(program.cDatabasePath, note));
        repairTold = repairTold || note.step == MaintenanceNote::Step::Repair;
        if (!program.endRequested)
            MaintenanceNote::forget(*database, note.id);
    }
    // The steps stopped before they were done left the file as it was: their notes lie beside
    // it.
    const QString path = program.cDatabasePath;
    const QList<StoppedStep> stopped = ShareWait::run<QList<StoppedStep>>(path, [path] {
                                           return StoppedStep::kept(path);
                                       }).value_or(QList<StoppedStep>());
    for (const StoppedStep &step : std::as_const(stopped))
        program.messages().inform(step.told(path), MsgIcon::Information);
    if (!stopped.isEmpty() && !program.endRequested)
        ShareWait::runOnFile(path, [stopped, path] { StoppedStep::forget(path, stopped); });
    return repairTold;
}
