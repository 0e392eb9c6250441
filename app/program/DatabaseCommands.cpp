#include "app/program/DatabaseCommands.h"
#include "platform/data/Connection.h"

#include "app/common/DesktopCommands.h"
#include "app/common/ErrorText.h"
#include "app/common/FileChoosers.h"
#include "app/common/Program.h"
#include "app/common/ProgramEnd.h"
#include "app/common/ToldList.h"
#include "app/documents/SetCurrentRevision.h"
#include "app/program/DatabaseFiles.h"
#include "app/program/frmLogin.h"
#include "app/program/frmPersonal.h"
#include "app/reports/ReportFiles.h"
#include "app/reports/ReportWindows.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuUser.h"
#include "dbadmin/vuvIVUDataBase.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/ReportList.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/DataError.h"
#include "platform/data/OpeningHold.h"
#include "platform/data/WorkstationLock.h"
#include "platform/files/FileError.h"
#include "platform/files/FileOps.h"
#include "platform/files/PathParts.h"
#include "platform/files/ShareWait.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace {

const QString settings = QStringLiteral("Settings");
const QString demoUser = QStringLiteral("Pat Sample");
constexpr int newDatabaseHelpTopic = 500;
/// The session's refusal of a file whose stored version is older than the program's.
constexpr qint32 needsConversion = DataError::appError(2501);

/// Runs `test` of Vantry on the file at `path`; see IsVersion1Database.
bool versionTest(Program &program, const QString &path, qint32 &errorNumber,
                 bool (vuvIVUDataBase::*test)(const QString &))
{
    errorNumber = 0;
    try {
        // A share that dropped fails the lookup itself, which is told; a file in a folder this
        // account may not enter is there all the same, and the test tells that it may not be
        // read. The lookup waits for the share away from the window.
        const std::optional<bool> there =
            ShareWait::run<bool>(path, [path] { return Connection::fileExists(path); });
        if (!there)
            throw unreachableDatabase(path, ECANCELED, QStringLiteral("Tessivo"));
        if (!*there)
            return false;
        vuvIVUDataBase database;
        return (database.*test)(path);
    } catch (const DataError &e) {
        errorNumber = e.number();
        if (errorNumber != EngineError::TableNotFound)
            program.messages().inform(e.description(), MsgIcon::Information);
    } catch (const std::exception &e) {
        errorNumber = EngineError::EngineFailure;
        program.messages().inform(ErrorDescription(e), MsgIcon::Information);
    }
    return false;
}

/// The refusal of the file at `path`, which is no database of the system: it names the file,
/// says whether it is missing, and what to do.
QString notRecognized(const QString &path)
{
    const QString refusal = QStringLiteral("That file is not recognized as a Tessivo Database");
    const QString file = QDir::toNativeSeparators(path);
    // Looked at away from the window; a share that does not answer counts as neither there.
    const std::optional<std::pair<bool, bool>> found =
        ShareWait::run<std::pair<bool, bool>>(path, [path] {
            return std::pair{QFileInfo::exists(path), QFileInfo(path).absoluteDir().exists()};
        });
    const bool fileThere = found && found->first;
    const bool folderThere = found && found->second;
    if (!fileThere) {
        // Without its folder the file is most often on a disk or share not connected now: it
        // comes back when the share is connected where it was, with every document's path.
        const QString folderGone =
            QStringLiteral(", nor its folder: its disk or share may not be connected.  Ask the "
                           "administrator to connect it where it was, then open the database "
                           "again");
        return refusal + QStringLiteral(": there is no file \"%1\"%2.  If the database was "
                                        "moved or renamed, open it where it is now (File > Open "
                                        "Database).")
                             .arg(file, folderThere ? QString() : folderGone);
    }
    return refusal + QStringLiteral(": \"%1\" holds no Tessivo database.  Choose the "
                                    "database file (*.tdb) of your company (File > Open "
                                    "Database).")
                         .arg(file);
}

/// What the login window ended with.
enum class LoginResult { LoggedIn, Canceled, Updated };

/// Shows the login window for `path` until a login succeeds (the session is in `session`),
/// the user cancels, or the file has been updated and must be opened again. Each try opens the
/// file under `hold`, the opening's hold of it.
LoginResult logIn(Program &program, QString &path, OpeningHold &hold,
                  std::unique_ptr<vuvIVU> &session)
{
    frmLogin &login = LoginWindow(program);
    const bool demo = IsDemoDatabase(path);
    const QString notice = demo ? QStringLiteral("* * * Demo Database:  Please log in as Pat "
                                                 "Sample with no password * * *")
                                : QString();
    // After a refused try the window offers the name typed, for the password to be typed again.
    QString offered =
        demo ? demoUser : program.getSetting(settings, QStringLiteral("DefaultLogin"));
    for (;;) {
        login.Canceled = false;
        login.prepare(offered, notice);
        if (program.services().dialogs.exec(login) != QDialog::Accepted || login.Canceled)
            return LoginResult::Canceled;
        const QString name = login.userName();
        offered = name;
        const QString password = login.takePassword();
        // A session whose version check failed cannot be used again, so each try has its own.
        session = std::make_unique<vuvIVU>();
        hold.renew(); // the person may have been away at the window
        const ShareWait::Step step(
            QStringLiteral("logging in to %1 as %2").arg(GetFileNamePart(path), name));
        try {
            session->Login(name, password, ConnectionStringOf(path));
            program.saveSetting(settings, QStringLiteral("DefaultLogin"), name);
            return LoginResult::LoggedIn;
        } catch (const DataError &e) {
            session.reset(); // lets go of the file before it is updated
            if (e.number() == needsConversion && UpdateDatabaseFile(program, path)) {
                program.messages().inform(QStringLiteral("The database file has been converted.  "
                                                         "You will need to login again."));
                return LoginResult::Updated;
            }
            program.messages().inform(e.description(), MsgIcon::Information);
        } catch (const std::exception &e) {
            session.reset();
            program.messages().inform(ErrorDescription(e), MsgIcon::Information);
        }
    }
}

/// Runs one step of the work after a login, which a wait for the share names as `what`
/// ("reading your documents"). A failure is shown, and the steps after it still run; false when
/// it failed.
bool afterLoginStep(Program &program, const QString &what, const std::function<void()> &step)
{
    const ShareWait::Step named(what);
    try {
        step();
        return true;
    } catch (const std::exception &e) {
        program.messages().tellError(e, ErrorDescription(e), MsgIcon::Critical);
        return false;
    }
}

/// Tells a super user who logged in which users name a workgroup that the database lacks
/// (a repair may have lost it), and what to do: nobody else can mend it. Any other user in such
/// a workgroup is told that he holds none of the database's rights, and whom to ask.
void tellUsersWithoutWorkgroup(Program &program)
{
    vuvIVU &session = *program.oZAD;
    const LoginProfile &profile = *session.DataServer()->Profile();
    if (!profile.SuperUser()) {
        if (!session.User()->InLostWorkgroup(profile.UserID()))
            return;
        const QStringList superUsers = session.User()->SuperUserNames();
        const QString whom = superUsers.isEmpty()
                                 ? QStringLiteral("an administrator")
                                 : QStringLiteral("a super user of the database (%1)")
                                       .arg(superUsers.join(QStringLiteral(", ")));
        program.messages().inform(
            QStringLiteral("Your workgroup in \"%1\" is missing from the database (a repair "
                           "of the damaged file may have lost it), so you hold none of its "
                           "rights: the Document, Manual and User List are unavailable to "
                           "you. Ask %2 to put you into a workgroup (the Workgroup box of User "
                           "Maintenance), then log in again.")
                .arg(program.cDatabasePath, whom),
            MsgIcon::Exclamation);
        return;
    }
    const UsersWithoutWorkgroup users =
        usersWithoutWorkgroupText(session.User()->UsersInLostWorkgroups());
    if (users.text.isEmpty())
        return;
    program.messages().informWithDetails(
        QStringLiteral("Some users of \"%1\" belong to a workgroup that the database does not "
                       "have (a repair of the damaged file may have lost it).\n\n%2")
            .arg(program.cDatabasePath, users.text),
        users.details, MsgIcon::Exclamation);
}

/// The key under which this account's settings keep `what` of the report files beside the
/// database at `path`.
QString reportFilesKey(const QString &what, const QString &path)
{
    return what + QString::fromLatin1(
                      QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex());
}

/// The versions of the program's report files a super user saw beside a database at his last
/// login, as kept in the settings: "name=sha256|...", by name.
QHash<QString, QByteArray> seenVersions(const QString &kept)
{
    QHash<QString, QByteArray> versions;
    for (const QString &entry : kept.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const qsizetype equals = entry.lastIndexOf(QLatin1Char('='));
        if (equals > 0)
            versions.insert(entry.left(equals), entry.mid(equals + 1).toLatin1());
    }
    return versions;
}

/// `versions` as the settings keep them (seenVersions()).
QString versionsText(const QHash<QString, QByteArray> &versions)
{
    QStringList entries;
    for (auto version = versions.cbegin(); version != versions.cend(); ++version)
        entries << version.key() + QLatin1Char('=') + QString::fromLatin1(version.value());
    entries.sort();
    return entries.join(QLatin1Char('|'));
}

/// What a super user is told of the report files the company changed (`update.kept`), against
/// the versions of the program's files seen beside the database at the last login (`seen`):
/// that they are kept, and whether to compare them with the program's, which lie in
/// `reporting`. A file whose program version is the one seen then brings nothing new; one seen
/// in another version has a newer file to compare with; for one never seen here that cannot be
/// told, and the comparison is offered where it was changed from an earlier version's file.
/// The lists go to `lists`, for the message's details.
QStringList keptReportFilesText(const ReportFilesUpdate &update,
                                const QHash<QString, QByteArray> &seen, const QString &reporting,
                                QList<ToldList> &lists)
{
    QStringList newer;
    bool unknown = false;
    for (const QString &name : update.kept) {
        if (!seen.contains(name))
            unknown = true;
        else if (seen.value(name) != update.versions.value(name))
            newer << name;
    }
    lists << tellList(QStringLiteral("Report files your company changed, kept as they are"),
                      update.kept);
    QStringList paragraphs = {lists.last().text};
    const QString folder = QDir::toNativeSeparators(reporting);
    if (!newer.isEmpty()) {
        lists << tellList(QStringLiteral("This version brings newer report files for some of them"),
                          newer);
        paragraphs << lists.last().text
                   << QStringLiteral("This version's report files are in \"%1\": compare those "
                                     "with yours and carry your changes over where you want what "
                                     "the newer reports show.")
                          .arg(folder);
    } else if (unknown) {
        paragraphs << QStringLiteral("This version's report files are in \"%1\". Where yours "
                                     "were changed from the files of an earlier version, compare "
                                     "them and carry your changes over where you want what this "
                                     "version's reports show.")
                          .arg(folder);
    }
    return paragraphs;
}

/// Brings the report files beside the database at `path` up to date (UpdateReportFiles) where
/// this session may change its folder, and tells a super user what was replaced and which
/// files the company changed are kept; the latter only when they or the program's versions of
/// them changed since this account last logged in to it on this computer, so that a company
/// that keeps its own reports is not told at every login.
void updateReportFiles(Program &program, const QString &path)
{
    if (program.oZAD->ReadOnly())
        return;
    // Nothing where the folder may not be written.
    auto updated = std::make_shared<std::optional<ReportFilesUpdate>>();
    ReadBesideDatabase(program, path, [updated, reporting = ReportingFolder(program), path] {
        if (QFileInfo(GetPathPart(path)).isWritable())
            *updated = UpdateReportFiles(reporting, path);
    });
    if (!*updated)
        return;
    const ReportFilesUpdate &update = **updated;
    if (!program.oZAD->DataServer()->Profile()->SuperUser())
        return;
    const QString toldKey = reportFilesKey(QStringLiteral("OlderReports"), path);
    const QString seenKey = reportFilesKey(QStringLiteral("ReportVersions"), path);
    const QString kept = update.kept.join(QLatin1Char('|'));
    const QHash<QString, QByteArray> seen = seenVersions(program.getSetting(settings, seenKey));
    const bool keptTold =
        program.getSetting(settings, toldKey) == kept &&
        std::all_of(update.kept.cbegin(), update.kept.cend(), [&](const QString &name) {
            return seen.value(name) == update.versions.value(name);
        });
    program.saveSetting(settings, seenKey, versionsText(update.versions));
    if (update.replaced.isEmpty() && keptTold)
        return;
    program.saveSetting(settings, toldKey, kept);
    QList<ToldList> lists = {tellList(
        QStringLiteral("The report files beside \"%1\" that came with an earlier version of "
                       "Tessivo are now this version's")
            .arg(QDir::toNativeSeparators(path)),
        update.replaced)};
    QStringList paragraphs;
    if (!update.replaced.isEmpty())
        paragraphs << lists.first().text;
    if (!update.kept.isEmpty())
        paragraphs << keptReportFilesText(
            update, seen, program.programFolder() + QStringLiteral("/Reporting"), lists);
    program.messages().informWithDetails(paragraphs.join(QStringLiteral("\n\n")),
                                         joinedDetails(lists), MsgIcon::Information);
}

/// Closes the program's session (CloseDatabase, which tells it) when its database can no longer
/// be reached.
void closeUnreachableSession(Program &program)
{
    if (UnreachableDatabase(program))
        CloseDatabase(program);
}

/// True when the report list of the session's database never held a definition, as a program
/// ended between the creation or conversion of the file and its first login leaves it, and this
/// session may fill it.
bool reportListLeftEmpty(Program &program)
{
    riRozaVaroze &data = *program.oZAD->DataServer();
    const LoginProfile &profile = *data.Profile();
    return !program.oZAD->ReadOnly() && (profile.SuperUser() || profile.Administrator()) &&
           data.Reporting()->NeverFilled();
}

/// Makes `session` the program's session for the database at `path`; `readOnlyTold` when the
/// person was told before the login that the database may only be read there.
void takeSession(Program &program, std::unique_ptr<vuvIVU> session, const QString &path,
                 bool readOnlyTold)
{
    afterLoginStep(program, QStringLiteral("closing the database open before"), [&] {
        if (program.oZAD)
            CloseDatabase(program);
    });
    program.oZAD = std::move(session);
    program.cDatabasePath = path;
    program.cDatabaseFolder = GetPathPart(path);
    program.saveSetting(settings, QStringLiteral("MRUFile"), path);
    // A revision's file step that a killed process left part way is ended as the database has
    // it, before anybody reads the document's file.
    afterLoginStep(program, QStringLiteral("ending a revision's step that was cut short"),
                   [&] { SetCurrentRevision::settleInterrupted(*program.oZAD); });
    // Over a slow link the report files take several round trips: they are looked at away from
    // the window, which tells what it waits for. Whoever may now read the database may read the
    // reports beside it.
    const QString reportFiles = QStringLiteral("updating the report files");
    afterLoginStep(program, reportFiles,
                   [&] { ReadBesideDatabase(program, path, [path] { ShareReportFiles(path); }); });
    afterLoginStep(program, reportFiles, [&] { updateReportFiles(program, path); });
    afterLoginStep(program, QStringLiteral("closing the other windows"),
                   [&] { UnloadOtherForms(program); });
    // The report files are recorded once, for the file that was created or converted; a
    // failure leaves them to be recorded at the next login into it. A list that a program
    // ended before that login left empty is filled as that login would have filled it.
    const bool created = program.bNewDatabase && files::isSameFile(program.newDatabasePath, path);
    bool leftEmpty = false;
    const QString reportList = QStringLiteral("filling the report list");
    afterLoginStep(program, reportList,
                   [&] { leftEmpty = !created && reportListLeftEmpty(program); });
    if (leftEmpty)
        afterLoginStep(program, reportList, [&] {
            ReadBesideDatabase(program, path, [reporting = ReportingFolder(program), path] {
                CopyReportFiles(reporting, path);
            });
        });
    if ((created || leftEmpty) &&
        afterLoginStep(program, reportList, [&] { LoadReports(program, path); }) && created) {
        program.bNewDatabase = false;
        program.newDatabasePath.clear();
        ShowHelpContext(program, &frmPersonal::instance(program), newDatabaseHelpTopic);
    }
    afterLoginStep(program, QStringLiteral("reading your documents for the main window"),
                   [&] { frmPersonal::instance(program).Setup(); });
    // A repair's note names the users it left without a workgroup already.
    bool repairTold = false;
    if (program.oZAD->DataServer()->Profile()->SuperUser() && !program.oZAD->ReadOnly())
        afterLoginStep(program, QStringLiteral("reading what maintenance left to tell"),
                       [&] { repairTold = TellMaintenanceNotes(program); });
    if (!repairTold)
        afterLoginStep(program, QStringLiteral("looking for users without a workgroup"),
                       [&] { tellUsersWithoutWorkgroup(program); });
    // Said once at login, so that nobody starts work that cannot be stored.
    if (program.oZAD->ReadOnly() && !readOnlyTold)
        program.messages().inform(readOnlyDatabase(path, {}).description(), MsgIcon::Information);
}

} // namespace

bool DatabaseCommand(Program &program, qint16 command, QString &path)
{
    switch (command) {
    case DatabaseCommands::Open:
        OpenDatabaseFile(program, path);
        return false;
    case DatabaseCommands::New: {
        QString created = CreateNewDatabase(program);
        if (!created.isEmpty())
            OpenDatabaseFile(program, created);
        return false;
    }
    case DatabaseCommands::Close:
        CloseDatabase(program);
        return false;
    case DatabaseCommands::Repair:
        return RepairDatabase(program);
    case DatabaseCommands::Compact:
        return CompactDatabase(program);
    default:
        return false;
    }
}

void OpenDatabaseFile(Program &program, QString &path)
{
    // A session whose database can no longer be reached is closed, and that told, before
    // another database is chosen: told after, it would read as the new database's.
    closeUnreachableSession(program);
    if (path.trimmed().isEmpty()) {
        path = BrowseOpenFile(program, DatabaseFilter());
        if (path.trimmed().isEmpty())
            return;
    }

    const ShareWait::Step step(QStringLiteral("opening %1").arg(GetFileNamePart(path)));
    // The share may not answer from the first look at the file on: a wait for it that is given
    // up is told once, as the database that did not answer, and nothing opens, since every step
    // after would meet it again.
    const auto toldNotAnswered = [&program, &path] {
        program.messages().inform(
            unreachableDatabase(path, ECANCELED, Program::title()).description(),
            MsgIcon::Exclamation);
    };
    // A share where the database can only be read is told before anything else, and nothing is
    // written there.
    const std::optional<std::optional<DataError>> refusal =
        ShareWait::run<std::optional<DataError>>(
            path, [path] { return WorkstationLock::writeRefusal(path); });
    if (!refusal) {
        toldNotAnswered();
        return;
    }
    const std::optional<DataError> &readOnlyHere = *refusal;
    if (readOnlyHere)
        program.messages().inform(readOnlyHere->description(), MsgIcon::Exclamation);

    // The steps below each open the file: they share one hold of its marks.
    OpeningHold hold(path);
    // What maintenance of the file that was cut short left beside it is ended first; a failure
    // to do so is told, and the file, sound either way, is opened all the same.
    try {
        if (!readOnlyHere)
            ShareWait::runOnFile(path,
                                 [path] { vuvIVUDataBase::settleInterruptedMaintenance(path); });
    } catch (const FileError &e) {
        if (e.osError() == ECANCELED) {
            toldNotAnswered();
            return;
        }
        program.messages().inform(ErrorDescription(e), MsgIcon::Information);
    } catch (const std::exception &e) {
        program.messages().inform(ErrorDescription(e), MsgIcon::Information);
    }

    switch (RecognizeDatabase(program, path)) {
    case DatabaseKind::Version2:
        break;
    case DatabaseKind::Version1:
        if (!ConvertToVersion2(program, path))
            return;
        break;
    case DatabaseKind::None:
        return;
    }
    // A database copied, moved or put back is checked before anybody works in it.
    if (!CheckNewPlace(program, path))
        return;

    // The share may have dropped while the file was chosen and checked.
    closeUnreachableSession(program);
    std::unique_ptr<vuvIVU> session;
    switch (logIn(program, path, hold, session)) {
    case LoginResult::Canceled:
        return;
    case LoginResult::Updated:
        OpenDatabaseFile(program, path);
        return;
    case LoginResult::LoggedIn:
        takeSession(program, std::move(session), path, readOnlyHere.has_value());
        return;
    }
}

void CloseDatabase(Program &program)
{
    const ShareWait::Step step(QStringLiteral("closing the database"));
    // A database that cannot be reached any more can store nothing: its windows go without
    // storing or asking anything, that is told once, and the session ends all the same.
    std::optional<DataError> unreachable = UnreachableDatabase(program);
    if (!unreachable) {
        UnloadOtherForms(program);
        // A share that dropped while the windows stored what they held leaves the windows
        // that could not store it: they go all the same.
        unreachable = UnreachableDatabase(program);
    }
    if (unreachable)
        DropOtherForms(program);
    // The previews, and the last report, hold rows of the session: they would keep its file
    // open after the session closed.
    program.services().reports.closePreviews();
    program.oReport.reset();
    QString failure;
    if (std::unique_ptr<vuvIVU> session = std::move(program.oZAD)) {
        try {
            session->CloseSession();
        } catch (const std::exception &e) {
            // The session goes with its object whatever its end met.
            failure = ErrorDescription(e);
        }
    }
    frmPersonal::instance(program).Setup();
    // A loss told as it happened is not told again.
    const bool told = std::exchange(program.lossTold, false);
    if (unreachable && !told)
        program.messages().inform(ClosedUnreachable(*unreachable), MsgIcon::Exclamation);
    else if (!failure.isEmpty() && !unreachable)
        program.messages().inform(failure, MsgIcon::Exclamation);
}

DatabaseKind RecognizeDatabase(Program &program, const QString &path)
{
    qint32 error = 0;
    if (IsVersion2Database(program, path, error))
        return DatabaseKind::Version2;
    // A test that failed for another reason than a missing table has shown why (a lock file
    // that cannot be made, a file that is no database): that is the whole story.
    if (error != 0 && error != EngineError::TableNotFound)
        return DatabaseKind::None;
    if (IsVersion1Database(program, path, error))
        return DatabaseKind::Version1;
    if (error == 0 || error == EngineError::TableNotFound)
        program.messages().inform(notRecognized(path), MsgIcon::Exclamation);
    return DatabaseKind::None;
}

bool IsVersion2Database(Program &program, const QString &path, qint32 &errorNumber)
{
    return versionTest(program, path, errorNumber, &vuvIVUDataBase::IsVersion2ZAD);
}

bool IsVersion1Database(Program &program, const QString &path, qint32 &errorNumber)
{
    return versionTest(program, path, errorNumber, &vuvIVUDataBase::IsVersion1ZAD);
}

QString ConnectionStringOf(const QString &path)
{
    return Connection::connectionString(path);
}

QString DemoDatabasePath(const Program &program)
{
    return program.programFolder() + QStringLiteral("/Demo/Tessivo Demo.tdb");
}

QString UserDemoDatabase(const QString &demoPath, const QString &userDataFolder)
{
    const QString folder = userDataFolder + QStringLiteral("/Demo/");
    const QString copy = folder + GetFileNamePart(demoPath);
    if (QFileInfo::exists(copy))
        return copy;
    if (!QDir().mkpath(folder))
        throw FileError(folder, QStringLiteral("Cannot create the folder \"%1\"").arg(folder));
    // The database goes last: once it is there, the copy is complete. The copy is the user's
    // own, with the access the umask gives.
    const QString logo = ReportLogoIn(GetPathPart(demoPath));
    if (QFileInfo::exists(logo))
        files::copyFile(logo, ReportLogoIn(folder), true, {});
    files::copyFile(demoPath, copy, false, {});
    return copy;
}

bool IsDemoDatabase(const QString &path)
{
    return GetFileNamePart(path).compare(QLatin1String("Tessivo Demo.tdb"), Qt::CaseInsensitive) ==
           0;
}
