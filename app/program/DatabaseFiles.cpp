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
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/StatusPanels.h"
#include "platform/ui/Trash.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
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

/// Runs `run`, long file work, showing a failure. True when the work was done.
bool shownFailure(Program &program, const std::function<bool()> &run)
{
    try {
        return run();
    } catch (const DataError &e) {
        // Another session holding the file is a refusal, not a fault.
        program.messages().inform(e.description(), e.number() == EngineError::FileInUse
                                                       ? MsgIcon::Exclamation
                                                       : MsgIcon::Critical);
    } catch (const std::exception &e) {
        program.messages().inform(ErrorDescription(e), MsgIcon::Critical);
    }
    return false;
}

/// Runs `work` on a file as long file work (RunFileWork: it owns what it uses); a failure is
/// shown. True when it was done.
bool runShown(Program &program, const QString &text, const std::function<void()> &work)
{
    return shownFailure(program, [&] { return RunFileWork(program, text, work); });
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
/// the old one: its place counts as checked, so that its next opening does not read it all again.
void rememberChecked(Program &program, const QString &path)
{
    CheckedPlaces(program.settings()).remember(path);
}

/// Compaction and repair of a file the user chooses: `work` of Vantry on its path, with `text`
/// shown, then `tell` of its result. With `recognized`, only a file that the opening would
/// recognise as a database is worked on; a damaged file, which repair is for, may fail the
/// version tests. The result is told before this program's own file is opened again, whose
/// login would tell the note the work kept otherwise.
bool maintainFile(Program &program, const QString &text,
                  const std::function<void(const QString &)> &work, bool recognized,
                  const std::function<void(const QString &)> &tell)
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
    const bool done = runShown(program, text, [work, path] { work(path); });
    if (done) {
        rememberChecked(program, path);
        tell(path);
    }
    if (ownFile) {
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
    const QString aside = vuvIVUDataBase::GetBackupFileName(files::followLinks(path));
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
    const QString backup = vuvIVUDataBase::GetBackupFileName(files::followLinks(path));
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
    if (!runShown(program, QStringLiteral("Converting Database . . ."),
                  [path, name, password] { vuvIVUDataBase().ConvertToZAD2(path, name, password); }))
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
    const bool done = runShown(program, QStringLiteral("Updating Database . . ."), [path, notices] {
        vuvIVUDataBase().ConvertToNewZADFile(
            path, [notices](const QString &notice) { notices->append(notice); });
    });
    for (const QString &notice : std::as_const(*notices))
        program.messages().inform(notice.trimmed());
    if (done)
        rememberChecked(program, path);
    return done;
}

bool CompactDatabase(Program &program)
{
    return maintainFile(
        program, QStringLiteral("Compacting Database . . ."),
        [](const QString &path) { vuvIVUDataBase().Compact(path); }, true,
        [&program](const QString &path) {
            program.messages().inform(QStringLiteral("Compaction Completed"), MsgIcon::Information);
            forgetTold(program, path, MaintenanceNote::Step::Compaction);
        });
}

bool RepairDatabase(Program &program)
{
    const auto result = std::make_shared<vuvIVUDataBase::RepairResult>();
    return maintainFile(
        program, QStringLiteral("Repairing Database . . ."),
        [result](const QString &path) { *result = vuvIVUDataBase().Repair(path); }, false,
        [&program, result](const QString &path) { tellRepair(program, path, *result); });
}

bool CheckNewPlace(Program &program, const QString &path)
{
    CheckedPlaces places(program.settings());
    if (places.checked(path))
        return true;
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
        places.remember(path);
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
    if (!runShown(program, QStringLiteral("Repairing Database . . ."),
                  [path, result] { *result = vuvIVUDataBase().Repair(path); }))
        return false;
    tellRepair(program, path, *result);
    places.remember(path);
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
    return repairTold;
}
