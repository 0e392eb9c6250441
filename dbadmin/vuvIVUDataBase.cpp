#include "vuvIVUDataBase.h"

#include "dbadmin/CheckCopy.h"
#include "dbadmin/LostRecords.h"
#include "dbadmin/MaintenanceNote.h"
#include "dbadmin/ReplacementFile.h"
#include "dbadmin/StoppedStep.h"
#include "dbadmin/Version1Conversion.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/DatabaseLock.h"
#include "platform/data/MarkKeeper.h"
#include "platform/data/Recordset.h"
#include "platform/data/Statement.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"
#include "platform/files/FileError.h"
#include "platform/files/FileOps.h"
#include "platform/files/ShareWait.h"
#include "platform/runtime/GeneralOrder.h"
#include "platform/runtime/Runtime.h"
#include "platform/schema/SchemaDefinition.h"
#include "platform/schema/SchemaSql.h"
#include "platform/security/PasswordHash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtDebug>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sqlite3.h>

namespace {

const QString source = QStringLiteral("NewDatabase");

DataError databaseExists(const QString &name)
{
    return DataError(EngineError::DatabaseExists, source,
                     QStringLiteral("Database '%1' already exists.").arg(name));
}

/// A name beside `name` for the file while it is being built. The random part keeps two
/// creations in one folder apart and never meets a file left by an interrupted one.
QString buildingNameBeside(const QString &name)
{
    return QStringLiteral("%1.%2.new")
        .arg(name)
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

/// Moves the finished file to `name`, never over a file that appeared there meanwhile.
void moveIntoPlace(const QString &building, const QString &name)
{
    QFile file(building);
    if (file.rename(name))
        return;
    if (QFileInfo::exists(name))
        throw databaseExists(name);
    throw DataError(EngineError::PathFileAccess, source,
                    QStringLiteral("Could not move the new database to '%1': %2")
                        .arg(name, file.errorString()));
}

/// The file that `path` leads to. Maintenance replaces that file, never a link to it, so that
/// every path to the file leads to the new one afterwards.
QString fileLedTo(const QString &path)
{
    try {
        return files::followLinks(path);
    } catch (const FileError &e) {
        throw fileSystemError(e.osError(), QStringLiteral("vuvIVUDataBase"),
                              QStringLiteral("Cannot follow the links of"), path);
    }
}

/// Puts the finished file `building` in place of the file at `name`: `moveAside` takes that
/// file away while it is held alone, then the new file takes its name.
void replaceWithBuilt(const QString &building, const QString &name,
                      const vuvIVUDataBase::MoveAside &moveAside)
{
    // Held until the new file is in place: no session opens the file being replaced meanwhile.
    const DatabaseLock alone(name, DatabaseLock::Mode::Exclusive);
    // The engine would take a journal left beside the name for one of the new file.
    const QString journal = name + QLatin1String("-journal");
    if (QFileInfo::exists(journal))
        throw DataError(EngineError::PathFileAccess, source,
                        QStringLiteral("Cannot replace \"%1\": a change to it was cut short and "
                                       "waits in \"%2\" to be undone. Open that database once, "
                                       "so that the change is undone, then create the new "
                                       "database again.")
                            .arg(name, journal));
    moveAside(name);
    moveIntoPlace(building, name);
}

/// Removes what building a file left beside it: the lock file, and on failure the
/// unfinished file with its journal. This runs on the way out of a failure, so a file
/// that cannot be removed does not hide the error being reported.
void removeBuildFiles(const QString &building, bool unfinished)
{
    QFile::remove(DatabaseLock::lockPath(building));
    if (unfinished) {
        QFile::remove(building + QLatin1String("-journal"));
        QFile::remove(building);
    }
}

} // namespace

void vuvIVUDataBase::NewDatabase(const QString &name, const QString &username,
                                 const QString &password, bool bIncludeDefaultData,
                                 const MoveAside &moveAside)
{
    clearUnfinishedCreations(name);
    // A link that leads nowhere is there, too.
    const auto there = [&name] { return QFileInfo(name).exists() || QFileInfo(name).isSymLink(); };
    if (!moveAside && there())
        throw databaseExists(name);

    const QString building = buildingNameBeside(name);
    try {
        buildFile(*Connection::create(building), username, password, bIncludeDefaultData);
        if (moveAside && there())
            replaceWithBuilt(building, name, moveAside);
        else
            moveIntoPlace(building, name);
    } catch (const DataError &e) {
        removeBuildFiles(building, true);
        // The name the file has while it is built is nobody's business: the error names the
        // file asked for.
        throw DataError(e.number(), e.source(),
                        QString(e.description()).replace(building, name) +
                            QStringLiteral(" No database was created."));
    } catch (...) {
        removeBuildFiles(building, true);
        throw;
    }
    removeBuildFiles(building, false);
}

void vuvIVUDataBase::clearUnfinishedCreations(const QString &name)
{
    const QFileInfo file(name);
    const QDir folder = file.absoluteDir();
    static const QRegularExpression building(QStringLiteral("^\\.[0-9a-f]{8}\\.new$"));
    static const QRegularExpression besideFile(
        QStringLiteral("(\\.lock|\\.inuse|\\.shared\\.[0-9a-f]+)$"));
    QSet<QString> unfinished;
    for (const QString &entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // The lock file outlives the others, and so does the mark of a killed creation: a
        // creation is known by them too.
        const QString stem = QString(entry).remove(besideFile);
        if (stem.startsWith(file.fileName()) &&
            building.match(stem.mid(file.fileName().size())).hasMatch())
            unfinished.insert(folder.filePath(stem));
    }
    for (const QString &path : unfinished) {
        try {
            // A creation holds the lock of its file while it runs.
            const DatabaseLock held(path, DatabaseLock::Mode::Exclusive);
            removeBuildFiles(path, true);
        } catch (const DataError &e) {
            if (e.number() != EngineError::FileInUse)
                throw;
        }
    }
}

void vuvIVUDataBase::buildFile(Connection &db, const QString &username, const QString &password,
                               bool defaultRows)
{
    Transaction transaction(db);
    createTables(db);
    if (defaultRows)
        writeDefaultRows(db, username, password);
    transaction.commit();
}

void vuvIVUDataBase::createTables(Connection &db)
{
    for (const QString &statement : SchemaSql::createStatements())
        db.execute(statement);
}

void vuvIVUDataBase::writeDefaultRows(Connection &db, const QString &username,
                                      const QString &password)
{
    const QString dbid = QLatin1String("ZAD") + rt::formatStamp(rt::now());

    db.execute(QStringLiteral("Insert Into Userconfig(DBID,DatasetName,Version,UserName,Alias,"
                              "Title,Password,Email) Values(?,'Tessivo','1.003.006','Name',"
                              "'Alias','Title','Password','E-mail')"),
               {dbid});
    db.execute(QStringLiteral(
        "Insert Into RevisionConfig(Revision,RevisionLevel,RevisionLevelType,EffectiveDate,"
        "EffectiveDateType,RevUser1,RevUser1Type,RevUser2,RevUser2Type,ChangeDescription,"
        "ChangeDescriptionType,Location,LocationType) Values('Revision','Revision Level',0,"
        "'Effective Date',2,'Requested By',0,'Due',0,'Change Description',0,'Location',0)"));
    db.execute(QStringLiteral(
        "Insert Into ManualConfig(Manual,ManualName,ManualNameType,ManUser1,ManUser1Type,"
        "ManUser2,ManUser2Type,ManUser3,ManUser3Type,ManUser4,ManUser4Type,ManUserMemo,"
        "ManUserMemoType) Values('Manual','Manual Name',0,'Department',3,'Category',3,"
        "'Reference',0,'Keywords',0,'Notes',0)"));
    db.execute(QStringLiteral(
        "Insert into DocumentConfig(Document,DocumentNumber,DocumentNumberType,DocumentTitle,"
        "DocumentTitleType,DocUser1,DocUser1Type,DocUser2,DocUser2Type,DocUser3,DocUser3Type,"
        "DocUser4,DocUser4Type,DocumentNotes,DocumentNotesType,Secured,SecuredType,Owner,"
        "Approver) Values('Document','Document Number',0,'Document Title',0,'Department',3,"
        "'Category',3,'Reference',0,'Keywords',0,'Notes',0,'Secured',0,'Owner','Approver')"));
    db.execute(QStringLiteral("Insert into ZADConfig(DatabaseVersion,CompanyName,DBID,"
                              "ProgramOptions,ExternalActionSystem,UserDBLocation,Originator,"
                              "OriginatorID,OwnerRights) Values('02.01',null,?,'1111111111',"
                              "False,null,null,null,'0000000000000000000000000000000')"),
               {dbid});
    db.execute(
        QStringLiteral(
            "Insert into ActionConfig(DBID,DatasetName,Version,CompanyName,Action,ActionNumber,"
            "Originator,Assignee,Category,Priority,Reference,DateOpened,DateDue,DateCompleted,"
            "DateClosed,Subject,Description,Result,UseUserConnection,UserConnection,"
            "DetailReportID,EventLogging,ArchiveDeleted,Archive) Values(?,'Tessivo','1.003',"
            "null,'Action','Action Number','Originator','Assignee','Category','Priority',"
            "'Reference','Date Opened','Date Due','Date Completed','Date Closed','Subject',"
            "'Description','Result',false,null,0,0,0,Null)"),
        {dbid});
    db.execute(QStringLiteral("Insert into DocumentQuerys(QueryName, DocType, AvailableTo, "
                              "GroupID) Values('All Documents',2,2,-1)"));
    db.execute(QStringLiteral("Insert into ManualQuerys(QueryName, AvailableTo, GroupID) "
                              "Values('All Manuals',2,-1)"));
    db.execute(
        QStringLiteral("Insert into UserQueries(QueryName,AvailableTo) Values('All Users',1)"));

    // The name is stored as given; the table refuses an empty one and one over 50 characters.
    const QVariant storedPassword =
        password.isEmpty() ? nullValue() : QVariant(PasswordHash::hashPassword(password));
    db.execute(QStringLiteral("Insert Into Users(UserName,Password,UserID) Values(?,?,'User1')"),
               {username, storedPassword});
    db.execute(QStringLiteral("Insert Into ZADProfiles(UserID,GroupID,UserOptions) "
                              "Values('User1',-1,'1111110')"));
}

namespace {

/// The name under which a new file is attached to the connection on the original.
const QString newSchema = QStringLiteral("newdb");

/// What maintenance adds to a database's path to name the file it builds.
const QString compactSuffix = QStringLiteral(".temp.compact");
const QString repairSuffix = QStringLiteral(".temp.repair");
const QString convertSuffix = QStringLiteral(".temp.convert");
const QString rebuildSuffix = QStringLiteral(".temp.rebuild");
const QStringList maintenanceSuffixes = {compactSuffix, repairSuffix, convertSuffix, rebuildSuffix};

/// How many failed reads the repair spends on one table before it gives up the rest of the
/// damaged part of that table.
constexpr int maxFailedReadsPerTable = 10000;

QString quoteIdentifier(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

QString quotedList(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted << quoteIdentifier(name);
    return quoted.join(QLatin1String(", "));
}

/// `DatabaseVersion` of the first row of `table`. A missing file, table, row or field raises
/// the engine's error; Null gives the empty text.
QString versionText(const QString &path, const QString &table)
{
    const auto db = Connection::open(path);
    const QVariant version =
        db->scalar(QStringLiteral("SELECT DatabaseVersion FROM %1 LIMIT 1").arg(table));
    if (isEmpty(version))
        throw DataError(EngineError::NoCurrentRecord, table, QStringLiteral("No current record."));
    return isNull(version) ? QString() : version.toString();
}

/// True for the tables of the system that a rebuild copies: names beginning with "acti",
/// "user", "prob", "manu", "revi", "zad" or "doc", and four more, letter case aside.
bool isSystemTable(const QString &table)
{
    const QString name = table.toLower();
    for (const char *prefix : {"acti", "user", "prob", "manu", "revi", "zad", "doc"}) {
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    }
    for (const char *exact : {"owners", "approvalrouting", "personals", "routing"}) {
        if (name == QLatin1String(exact))
            return true;
    }
    return false;
}

/// Refuses, naming the file at `path` and that it was not `done` ("compacted"), a file whose
/// `tables` hold neither version's configuration table: the engine reads an empty file as an
/// empty database, and a file of another program is none of the system's.
void refuseForeignFile(const QStringList &tables, const QString &path, const QString &done)
{
    if (!tables.contains(QStringLiteral("ZADConfig"), Qt::CaseInsensitive) &&
        !tables.contains(QStringLiteral("Configuration"), Qt::CaseInsensitive))
        throw DataError(
            EngineError::EngineFailure, QStringLiteral("vuvIVUDataBase"),
            QStringLiteral("\"%1\" is not a Tessivo database; it was not %2.").arg(path, done));
}

/// `error`, a failure of the file system during maintenance of the database at `path` that
/// left it as it was, saying so. Other errors say what they need to already.
DataError leftUnchanged(const DataError &error, const QString &path)
{
    switch (error.number()) {
    case EngineError::DiskFull:
    case EngineError::PermissionDenied:
    case EngineError::ReadOnlyDatabase:
    case EngineError::PathFileAccess:
        break;
    default:
        return error;
    }
    if (error.description().contains(QLatin1String("left unchanged")))
        return error;
    return DataError(error.number(), error.source(),
                     error.description() +
                         QStringLiteral(" The database \"%1\" was left unchanged.").arg(path));
}

/// The source of stoppedByDrop()'s errors, which are not told again.
const QString stopSource = QStringLiteral("Maintenance");

/// How messages name maintenance of `suffix`: the step, what it made of the database, and the
/// file it keeps of the database it replaces (empty where it keeps none).
struct StepWords
{
    QString step;
    QString done;
    QString original;
};

StepWords wordsOf(const QString &suffix)
{
    if (suffix == repairSuffix)
        return {QStringLiteral("repair"), QStringLiteral("repaired"),
                QStringLiteral("the damaged original")};
    if (suffix == convertSuffix)
        return {QStringLiteral("conversion"), QStringLiteral("converted"),
                QStringLiteral("the version-1 file")};
    if (suffix == rebuildSuffix)
        return {QStringLiteral("update"), QStringLiteral("updated"),
                QStringLiteral("the file of the older layout")};
    return {QStringLiteral("compaction"), QStringLiteral("compacted"), QString()};
}

/// The stop of maintenance of `suffix` on the database at `path` because the share or disk that
/// holds it could no longer be reached (EngineError::Unreachable), with the state it left the
/// database in: as it was, or `replaced` by the new file already. It names the database alone:
/// the step's own files beside it may never have reached the share. A lock file of this program
/// found gone or another's (LockMarks::markTaken: it was taken while this computer slept) is told
/// as that, since the share itself answers.
DataError stoppedByDrop(const QString &path, const QString &suffix, bool replaced)
{
    const StepWords words = wordsOf(suffix);
    const QString lock = WorkstationLock::lockPath(path);
    const bool taken = LockMarks::markTaken(lock);
    const QString why =
        taken ? QStringLiteral("this program no longer had it to itself: its lock file \"%1\", "
                               "which kept other programs away, was deleted, or another "
                               "program's stands there now. That happened while this computer "
                               "was away (asleep, or the program stopped)")
                    .arg(lock)
              : QStringLiteral("the database could no longer be reached (the network share or "
                               "disk that holds it dropped, or the file or its folder was moved)");
    const QString again =
        taken ? QStringLiteral("Once no other program has it open, run the %1 again: what it "
                               "left beside the database is cleared then.")
                    .arg(words.step)
              : QStringLiteral("Once the share is back, open the database or run the %1 again: "
                               "what it left beside the database is cleared then.")
                    .arg(words.step);
    if (!replaced)
        return DataError(EngineError::Unreachable, stopSource,
                         QStringLiteral("The %1 of \"%2\" stopped: %3. The database was left as "
                                        "it was: the %4 file had not taken its place. %5")
                             .arg(words.step, path, why, words.done, again));
    QString text = QStringLiteral("The %1 of \"%2\" stopped after the %3 file had taken the "
                                  "database's place: %4. The database is %3.")
                       .arg(words.step, path, words.done, why);
    if (!words.original.isEmpty())
        text += QStringLiteral(" Once the share is back, the next opening of the database keeps "
                               "%1 beside it under its backup name.")
                    .arg(words.original);
    if (suffix == repairSuffix)
        text += QStringLiteral(" What the repair could not save is told at the next login of a "
                               "super user.");
    return DataError(EngineError::Unreachable, stopSource, text);
}

/// Keeps `cut`, a step on the database at `path` that the program's end cut off, for the next
/// login of a super user (StoppedStep), unless the logout that cut it kept it already. A note
/// that cannot be kept keeps nothing else from being done: it is written to the log.
void keepCutOff(const QString &path, const StoppedStep &cut)
{
    // A logout keeps its note after the step stopped writing its files.
    constexpr qint64 sameStop = 120; // seconds
    try {
        for (const StoppedStep &kept : StoppedStep::kept(path)) {
            if (kept.step == cut.step && kept.cause == StoppedStep::Cause::Logout &&
                std::abs(cut.when.secsTo(kept.when)) < sameStop)
                return;
        }
        StoppedStep::keep(path, cut);
    } catch (const FileError &e) {
        qWarning().noquote() << "A step cut off is not told:" << e.description();
    }
}

/// The stop of maintenance of `suffix` on the database at `path` that its caller asked for.
DataError stepStopped(const QString &path, const QString &suffix)
{
    return DataError(vuvIVUDataBase::StepStopped, stopSource,
                     QStringLiteral("The %1 of \"%2\" was stopped: the database is as it was "
                                    "before it.")
                         .arg(wordsOf(suffix).step, path));
}

/// The engine's refusal `error` of maintenance of `suffix` on the database at `path`, which left
/// it as it was: one sentence that says so, the engine's own words in the details.
DataError refusedByEngine(const DataError &error, const QString &path, const QString &suffix)
{
    const StepWords words = wordsOf(suffix);
    const QString why = error.source() == ReplacementFile::checkSource
                            ? QStringLiteral("the %1 file did not pass the engine's check of "
                                             "its pages and indexes")
                                  .arg(words.done)
                            : QStringLiteral("the database engine refused it");
    return DataError(error.number(), stopSource,
                     QStringLiteral("The %1 of \"%2\" failed, as %3: the database is as it was "
                                    "before it (the engine's words are in the details).")
                         .arg(words.step, path, why))
        .withDetails(error.details().isEmpty() ? error.description() : error.details());
}

/// `error`, a full disk met by maintenance of the database at `path`: on a share short of room,
/// told with the room the step needs, about the database's size for the new file it writes
/// beside it, rather than the piece whose write failed.
DataError roomForStep(const DataError &error, const QString &path)
{
    const std::optional<Room> room = roomShort(ENOSPC, path, QFileInfo(path).size());
    return room ? roomShortError(path, *room, error.source(), QStringLiteral("try again")) : error;
}

/// `error`, which ended maintenance of `suffix` on the database at `path`, as it is told: with
/// the state the step left the database in, where that is not said already.
DataError maintenanceFailure(const DataError &error, const QString &path, const QString &suffix,
                             bool replaced)
{
    if (error.source() == stopSource)
        return error;
    if (error.number() == EngineError::Unreachable)
        return stoppedByDrop(path, suffix, replaced);
    if (replaced)
        return error;
    if (error.number() == EngineError::EngineFailure)
        return refusedByEngine(error, path, suffix);
    if (error.number() == EngineError::DiskFull)
        return leftUnchanged(roomForStep(error, path), path);
    return leftUnchanged(error, path);
}

/// True while the step of this thread was asked to stop (vuvIVUDataBase::StepWatch): the
/// engine's refusals are its interruptions then, no damage.
thread_local bool stepStopping = false;

/// True for an error of a read that stops a repair instead of showing damage: another
/// program's lock, a share that dropped, or a stop asked for.
bool stopsRepair(const DataError &error)
{
    return error.number() == EngineError::Locked || error.number() == EngineError::Unreachable ||
           stepStopping;
}

/// The refusal of a repair that found nothing it could save from the file at `path`.
DataError nothingToSave(const QString &path)
{
    return DataError(EngineError::Damaged, QStringLiteral("Repair"),
                     QStringLiteral("Nothing could be saved from \"%1\": it is damaged beyond "
                                    "repair. It was left unchanged.")
                         .arg(path));
}

/// The tables to salvage of the damaged file open on `db`. A file whose list of tables can be
/// read whole must be one of the system's (refuseForeignFile()); of a list damaged itself, the
/// tables that the engine could read are salvaged, and `wholeList` is set false. Without the
/// list nothing can be saved.
QStringList tablesToSalvage(Connection &db, bool &wholeList)
{
    wholeList = true;
    try {
        const QStringList tables = db.tables();
        refuseForeignFile(tables, db.path(), QStringLiteral("repaired"));
        return tables;
    } catch (const DataError &e) {
        if (e.number() != EngineError::Damaged)
            throw;
    }
    wholeList = false;
    try {
        return db.readableTables();
    } catch (const DataError &e) {
        if (e.number() == EngineError::Damaged)
            throw nothingToSave(db.path());
        throw;
    }
}

/// How many rows the table `table` of the damaged file (`main`) holds; none when the damage
/// keeps them from being counted. The engine counts through the table's smallest index where
/// it has one, which may be whole where the table's own pages are not, and the other way
/// round.
std::optional<qint64> countedRows(Connection &db, const QString &table)
{
    for (const char *how : {"", " NOT INDEXED"}) {
        try {
            return db
                .scalar(QStringLiteral("SELECT count(*) FROM main.%1%2")
                            .arg(quoteIdentifier(table), QLatin1String(how)))
                .toLongLong();
        } catch (const DataError &e) {
            if (stopsRepair(e))
                throw;
        }
    }
    return std::nullopt;
}

/// The users of the new file (`newdb`) whose profile names a workgroup that the file lacks,
/// by name where one is kept; neither the super users' workgroup (-1) nor "none" (0, Null) is
/// one a file holds a row of.
QStringList usersInLostWorkgroups(Connection &db)
{
    const auto rows = db.openRecordset(
        QStringLiteral("SELECT coalesce(u.UserName, p.UserName, p.UserID) AS Name FROM "
                       "%1.ZADProfiles AS p LEFT JOIN %1.Users AS u ON u.UserID = p.UserID "
                       "WHERE p.GroupID NOT IN (-1, 0) AND NOT EXISTS (SELECT 1 FROM "
                       "%1.ZADGroups AS g WHERE g.GroupID = p.GroupID) ORDER BY %2")
            .arg(newSchema, GeneralOrder::ordered(QStringLiteral("Name"))));
    QStringList names;
    for (; !rows->Eof(); rows->MoveNext())
        names << rows->value(QStringLiteral("Name")).toString();
    return names;
}

/// True when the file passes the engine's integrity check. A check that stumbles on the
/// damage itself counts as failed.
bool isSound(Connection &db)
{
    try {
        return db.scalar(QStringLiteral("PRAGMA main.integrity_check")).toString() ==
               QLatin1String("ok");
    } catch (const DataError &e) {
        if (stopsRepair(e))
            throw;
        return false;
    }
}

/// True when the new file (`newdb`) of a repair keeps its own users: its configuration may
/// point to another file for them. A configuration row that was lost counts as the file's own
/// users, the default.
bool keepsOwnUsers(Connection &db)
{
    return !db.scalar(QStringLiteral("SELECT ExternalActionSystem FROM %1.ZADConfig LIMIT 1")
                          .arg(newSchema))
                .toBool();
}

/// What the new file (`newdb`) of a repair holds of the records that matter to its users; the
/// users only where it keeps its own.
vuvIVUDataBase::RepairResult savedRecords(Connection &db)
{
    const auto rows = [&db](const QString &table) {
        return db.scalar(QStringLiteral("SELECT count(*) FROM %1.%2").arg(newSchema, table))
            .toLongLong();
    };
    vuvIVUDataBase::RepairResult saved;
    saved.documents = rows(QStringLiteral("Documents"));
    saved.revisions = rows(QStringLiteral("Revisions"));
    saved.manuals = rows(QStringLiteral("Manuals"));
    if (keepsOwnUsers(db))
        saved.users = rows(QStringLiteral("Users"));
    return saved;
}

/// How many instructions of the engine pass between two looks at a step's progress: a stop is
/// heard within a millisecond or so.
constexpr int instructionsPerLook = 20000;

/// The pages the engine reads for each page of the database in a step: the copy into the new
/// file, and the check of the new file. The share done is told from it, and never as done before
/// it is.
constexpr double readsPerPage = 2.2;

} // namespace

/// Tells a step's Progress the share done, from the pages the engine has read from the files of
/// the connection it watches, and interrupts the engine there once the Progress asks to stop.
class vuvIVUDataBase::StepWatch
{
public:
    explicit StepWatch(const Progress &progress) : m_progress(progress) {}
    ~StepWatch() { stepStopping = false; }
    StepWatch(const StepWatch &) = delete;
    StepWatch &operator=(const StepWatch &) = delete;

    /// Follows the step's work on `db`, the connection on the database, until it closes.
    void watch(Connection &db)
    {
        if (!m_progress)
            return;
        m_pages =
            std::max<qint64>(1, db.scalar(QStringLiteral("PRAGMA main.page_count")).toLongLong());
        sqlite3 *handle = db.handle();
        db.setProgress(instructionsPerLook, [this, handle] {
            int read = 0, highest = 0;
            sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_MISS, &read, &highest, 0);
            if (!tell(std::min(0.99, read / (double(m_pages) * readsPerPage))))
                sqlite3_interrupt(handle);
        });
    }

    /// Asks the Progress whether the step goes on, telling it `done`; false once it asked to
    /// stop.
    bool tell(double done)
    {
        if (!m_stopped && m_progress && !m_progress(done))
            m_stopped = stepStopping = true;
        return !m_stopped;
    }

    /// True once the Progress asked the step to stop.
    bool stopped() const { return m_stopped; }

private:
    const Progress m_progress;
    qint64 m_pages = 1;
    bool m_stopped = false;
};

bool vuvIVUDataBase::IsVersion1ZAD(const QString &databasename)
{
    const QString version = versionText(databasename, QStringLiteral("Configuration"));
    return version.startsWith(QLatin1String("Document"), Qt::CaseInsensitive) &&
           version.at(version.size() - 2) == QLatin1Char('1');
}

bool vuvIVUDataBase::IsVersion2ZAD(const QString &databasename)
{
    try {
        return versionText(databasename, QStringLiteral("ZADConfig"))
            .startsWith(QLatin1String("02"));
    } catch (const DataError &) {
        // Whatever keeps the file from being read, it is not a version-2 file.
        return false;
    }
}

void vuvIVUDataBase::ConvertToZAD2(const QString &databasename, const QString &username,
                                   const QString &password, const Progress &progress)
{
    const QString file = fileLedTo(databasename);
    // A conversion cut short after it replaced the file has converted it: it is not run again,
    // so that the file keeps the one backup of its version-1 form.
    if (ReplacementFile::hasLeftovers(file, convertSuffix)) {
        bool converted = false;
        openForMaintenance(file, convertSuffix, &converted);
        if (converted)
            return;
    }
    if (!IsVersion1ZAD(file))
        return;
    // The watch outlives the connection it watches.
    StepWatch watch(progress);
    auto old = openForMaintenance(file);
    replaceFile(
        old, convertSuffix, watch, [&](Connection &db) { buildFile(db, username, password, true); },
        [](Connection &db) {
            Transaction transaction(db, Transaction::Start::Deferred);
            Version1Conversion(db).run();
            transaction.commit();
        });
}

void vuvIVUDataBase::Compact(const QString &cDatabaseName, const Progress &progress)
{
    const QString file = fileLedTo(cDatabaseName);
    // The watch outlives the connection it watches.
    StepWatch watch(progress);
    auto db = openForMaintenance(file);
    refuseForeignFile(db->tables(), file, QStringLiteral("compacted"));
    std::optional<ReplacementFile> compacted;
    try {
        watch.watch(*db);
        compacted.emplace(file, compactSuffix);
        db->execute(QStringLiteral("VACUUM INTO ?"), {compacted->path()});
        db->execute(QStringLiteral("ATTACH DATABASE ? AS %1").arg(newSchema), {compacted->path()});
        // A file made by an earlier build gets the indexes that this one reads lists through.
        for (const QString &index : SchemaSql::speedIndexStatements(newSchema))
            db->execute(index);
        MaintenanceNote::keep(*db, newSchema, MaintenanceNote::Step::Compaction);
        compacted->commit(db, newSchema, [&watch] { return watch.tell(1); });
    } catch (const DataError &e) {
        const bool replaced = compacted && compacted->committed();
        if (watch.stopped() && !replaced)
            throw stepStopped(cDatabaseName, compactSuffix);
        // The new file goes before the failure is told, which counts the room it held as free.
        if (!replaced)
            compacted.reset();
        throw maintenanceFailure(e, cDatabaseName, compactSuffix, replaced);
    }
}

std::optional<QStringList> vuvIVUDataBase::QuickCheck(const QString &path,
                                                      const CheckProgress &progress)
{
    // The engine reads about this many pages for each page of the file as it checks it: every
    // page once as it walks the trees, and the pages of the tables again as it reads their rows
    // (by bench_quick_check). The share done is told from it, and never as done before it is.
    constexpr double checkReadsPerPage = 1.6;
    const CheckProgress told = progress ? progress : [](double) { return true; };
    const auto share = [&](double read, qint64 filePages) {
        return told(
            std::min(0.99, read / (std::max(1.0, double(filePages)) * (1 + checkReadsPerPage))));
    };
    try {
        // What checks of programs that are gone left goes first.
        CheckCopy::clearLeftBehind();
        const QTemporaryDir folder(QDir::tempPath() + QLatin1Char('/') +
                                   QLatin1String(CheckCopy::folderPattern));
        CheckCopy copy(path, folder);
        const std::optional<qint64> pages =
            copy.take([&](qint64 copied, qint64 filePages) { return share(copied, filePages); });
        if (!pages)
            return std::nullopt;
        const std::optional<QStringList> found = copy.check(
            [&](qint64 read, qint64 filePages) { return share(filePages + read, filePages); });
        if (found)
            told(1);
        return found;
    } catch (const DataError &e) {
        if (e.number() != EngineError::Damaged)
            throw;
        // The error's own text sends a session's user to Repair; the caller offers it itself.
        return QStringList{
            QStringLiteral("the check had to stop at a part of the file that cannot be "
                           "read: it is damaged or cut short")};
    }
}

vuvIVUDataBase::RepairResult vuvIVUDataBase::Repair(QString cDatabaseName, const Progress &progress)
{
    StepWatch watch(progress);
    try {
        bool there = false;
        // A look at a share, as every other call of the step: a window that waits for the step
        // tells one that does not answer.
        ShareWait::runHere(cDatabaseName, [&] { there = Connection::fileExists(cDatabaseName); });
        ShareWait::requireGoingOn(cDatabaseName);
        if (!there)
            return {};
        return repairFile(fileLedTo(cDatabaseName), watch);
    } catch (const DataError &e) {
        if (watch.stopped())
            throw stepStopped(cDatabaseName, repairSuffix);
        // The errors of the work on the new file say already in what state it left the file.
        if (e.number() == EngineError::Unreachable && e.source() != stopSource)
            throw stoppedByDrop(cDatabaseName, repairSuffix, false);
        throw;
    }
}

vuvIVUDataBase::RepairResult vuvIVUDataBase::repairFile(const QString &cDatabaseName,
                                                        StepWatch &watch)
{
    auto damaged = Connection::openForSalvage(cDatabaseName);
    clearMaintenanceLeftovers(cDatabaseName);
    bool wholeList = true;
    const QStringList tables = tablesToSalvage(*damaged, wholeList);
    watch.watch(*damaged);
    if (isSound(*damaged))
        return {};
    RepairResult result;
    const auto salvage = [&](Connection &db) {
        // Every salvaged range is stored on its own, so that a range that cannot be read takes
        // nothing else with it; the file is written to disk before it is used.
        db.execute(QStringLiteral("PRAGMA %1.synchronous = OFF").arg(newSchema));
        QList<LostRows> lost;
        if (salvageTables(db, tables, wholeList, lost) == 0)
            throw nothingToSave(cDatabaseName);
        const LostRecords records = LostRecords::settle(db, newSchema, keepsOwnUsers(db));
        result = savedRecords(db);
        result.lost = lost;
        result.lostRecords = records;
        result.usersWithoutWorkgroup = usersInLostWorkgroups(db);
        // The note names the backup as the commit names it: the first free name, which
        // nothing of the program takes while the repair holds the file alone.
        RepairResult noted = result;
        noted.backup = GetBackupFileName(cDatabaseName);
        MaintenanceNote::keep(db, newSchema, MaintenanceNote::Step::Repair, noted.toJson());
    };
    result.backup = replaceFile(
        damaged, repairSuffix, watch, [](Connection &db) { buildFile(db); }, salvage);
    return result;
}

bool vuvIVUDataBase::ConvertToNewZADFile(const QString &databasename,
                                         const MessageCallback &showMessage,
                                         const Progress &progress)
{
    const QString file = fileLedTo(databasename);
    // A rebuild cut short after it replaced the file has rebuilt it: it is not run again, so
    // that the file keeps the one backup of its older layout.
    bool rebuilt = false;
    // The watch outlives the connection it watches.
    StepWatch watch(progress);
    auto old = openForMaintenance(file, rebuildSuffix, &rebuilt);
    if (rebuilt)
        return true;
    replaceFile(
        old, rebuildSuffix, watch, [](Connection &db) { buildFile(db); },
        [&showMessage](Connection &db) {
            Transaction transaction(db, Transaction::Start::Deferred);
            CopyTables(db, showMessage);
            SetVersionStamps(db);
            transaction.commit();
        });
    return true;
}

QString vuvIVUDataBase::GetBackupFileName(const QString &databasePath)
{
    if (databasePath.size() < 3) {
        throw DataError(EngineError::InvalidArgument, QStringLiteral("GetBackupFileName"),
                        QStringLiteral("Invalid procedure call or argument: the path '%1' is "
                                       "too short for a backup name.")
                            .arg(databasePath));
    }
    const QString stem = databasePath.chopped(3);
    QString free;
    // Looks at the database's folder, perhaps a share: the work that waits for it tells a look
    // that does not answer.
    ShareWait::runHere(databasePath, [&] {
        for (int n = 0; n <= 999 && free.isEmpty(); ++n) {
            const QString name = stem + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
            if (!QFileInfo::exists(name))
                free = name;
        }
    });
    ShareWait::requireGoingOn(databasePath);
    return free;
}

QString vuvIVUDataBase::FixQuotes(const QString &text)
{
    return QString(text).replace(QLatin1Char('\''), QLatin1String("''"));
}

QString vuvIVUDataBase::replaceFile(std::shared_ptr<Connection> &original, const QString &suffix,
                                    StepWatch &watch,
                                    const std::function<void(Connection &)> &build,
                                    const std::function<void(Connection &)> &fill)
{
    const QString path = original->path();
    std::optional<ReplacementFile> replacement;
    try {
        watch.watch(*original);
        replacement.emplace(path, suffix, [&path] { return GetBackupFileName(path); });
        build(*Connection::open(replacement->path()));
        original->execute(QStringLiteral("ATTACH DATABASE ? AS %1").arg(newSchema),
                          {replacement->path()});
        fill(*original);
        return replacement->commit(original, newSchema, [&watch] { return watch.tell(1); });
    } catch (const DataError &e) {
        const bool replaced = replacement && replacement->committed();
        if (watch.stopped() && !replaced)
            throw stepStopped(path, suffix);
        throw maintenanceFailure(e, path, suffix, replaced);
    }
}

std::shared_ptr<Connection> vuvIVUDataBase::openForMaintenance(const QString &databasePath,
                                                               const QString &suffix, bool *done)
{
    auto db = Connection::open(databasePath, DatabaseLock::Mode::Exclusive);
    clearMaintenanceLeftovers(databasePath, suffix, done);
    return db;
}

void vuvIVUDataBase::clearMaintenanceLeftovers(const QString &databasePath, const QString &suffix,
                                               bool *done)
{
    const ReplacementFile::BackupName backupName = [&databasePath] {
        return GetBackupFileName(databasePath);
    };
    for (const QString &each : maintenanceSuffixes) {
        // Calls on the database's folder, which may be a share: the window that waits for them
        // tells one that does not answer.
        std::optional<QDateTime> left;
        bool replaced = false;
        ShareWait::runHere(databasePath, [&] {
            left = ReplacementFile::leftSince(databasePath, each);
            replaced = ReplacementFile::clearLeftovers(databasePath, each, backupName);
        });
        ShareWait::requireGoingOn(databasePath);
        if (done && each == suffix)
            *done = replaced;
        // A step that the program's end cut off before it replaced the database has told
        // nobody: the next login of a super user is told, unless a logout that cut it told so.
        if (left && !replaced)
            keepCutOff(databasePath, {wordsOf(each).step, *left, StoppedStep::Cause::ProgramEnded});
    }
}

void vuvIVUDataBase::settleInterruptedMaintenance(const QString &databasePath)
{
    const QString file = fileLedTo(databasePath);
    const bool left = std::any_of(
        maintenanceSuffixes.begin(), maintenanceSuffixes.end(),
        [&](const QString &suffix) { return ReplacementFile::hasLeftovers(file, suffix); });
    if (!left || !QFileInfo(file).isFile())
        return;
    // Maintenance holds the file exclusively while it runs: a shared hold is enough to know that
    // none runs, and none starts, while what a killed one left is cleared, also while sessions
    // have the file open.
    std::optional<DatabaseLock> noMaintenance;
    try {
        noMaintenance.emplace(file, DatabaseLock::Mode::Shared);
    } catch (const DataError &e) {
        // Maintenance runs now; it clears what is left itself.
        if (e.number() == EngineError::FileInUse)
            return;
        throw;
    }
    clearMaintenanceLeftovers(file);
}

void vuvIVUDataBase::CopyTables(Connection &database, const MessageCallback &showMessage)
{
    for (const QString &table : database.tables()) {
        if (!isSystemTable(table))
            continue;
        const QString name = table.toLower();
        const TableDefinition *definition = SchemaDefinition::table(table);
        if (!definition) {
            showMessage(QStringLiteral("Conversion error copying table: %1\r\n\r\n").arg(name));
            continue;
        }
        const QString fields = quotedList(GetCommonFieldList(database, table, *definition));
        try {
            database.execute(QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM main.%2 "
                                            "ORDER BY rowid")
                                 .arg(newSchema, quoteIdentifier(definition->name), fields));
        } catch (const DataError &e) {
            throw DataError(e.number(), QStringLiteral("ConvertToNewZADFile"),
                            QStringLiteral("Conversion error copying table: %1: %2")
                                .arg(name, e.description()));
        }
    }
}

QStringList vuvIVUDataBase::GetCommonFieldList(Connection &database, const QString &oldTable,
                                               const TableDefinition &newTable)
{
    QStringList common;
    for (const FieldInfo &field : database.fields(oldTable)) {
        if (const FieldInfo *newField = newTable.field(field.name))
            common << newField->name;
    }
    return common;
}

void vuvIVUDataBase::SetVersionStamps(Connection &database)
{
    database.execute(
        QStringLiteral("UPDATE %1.ZADConfig SET DatabaseVersion = '02.01'").arg(newSchema));
    database.execute(
        QStringLiteral("UPDATE %1.ActionConfig SET Version = '1.003.006'").arg(newSchema));
    database.execute(
        QStringLiteral("UPDATE %1.UserConfig SET Version = '1.003.006'").arg(newSchema));
}

qint64 vuvIVUDataBase::salvageTables(Connection &database, const QStringList &tables,
                                     bool wholeList, QList<LostRows> &lost)
{
    qint64 saved = 0;
    for (const TableDefinition &definition : SchemaDefinition::tables()) {
        const auto found = std::find_if(tables.begin(), tables.end(), [&](const QString &table) {
            return table.compare(definition.name, Qt::CaseInsensitive) == 0;
        });
        if (found == tables.end()) {
            // A table the damaged list of tables lost is lost with every row; one that a whole
            // list lacks was never in the file.
            if (!wholeList)
                lost.append({definition.name, std::nullopt, 0});
            continue;
        }
        const std::optional<qint64> held = countedRows(database, *found);
        const qint64 kept = salvageTable(database, *found, definition);
        saved += kept;
        if (!held || *held > kept)
            lost.append({definition.name, held, kept});
    }
    return saved;
}

qint64 vuvIVUDataBase::salvageTable(Connection &database, const QString &oldTable,
                                    const TableDefinition &newTable)
{
    const QString copy = QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM main.%2 WHERE %4")
                             .arg(newSchema, quoteIdentifier(newTable.name),
                                  quotedList(GetCommonFieldList(database, oldTable, newTable)));
    const QString copyRange = copy.arg(QStringLiteral("rowid BETWEEN ? AND ? ORDER BY rowid"));
    // A scan of a range steps onto the row after it, so the last row before a damaged page
    // can only be read on its own.
    const QString copyRow = copy.arg(QStringLiteral("rowid = ?"));
    int failuresLeft = maxFailedReadsPerTable;
    qint64 saved = 0;
    // A range that cannot be read whole is halved until the rows that can be read are copied
    // and the ones on damaged pages are left behind.
    const std::function<void(qint64, qint64)> salvage = [&](qint64 first, qint64 last) {
        try {
            saved += first == last ? database.execute(copyRow, {first})
                                   : database.execute(copyRange, {first, last});
            return;
        } catch (const DataError &e) {
            if (stopsRepair(e))
                throw;
            if (first == last || --failuresLeft <= 0)
                return;
        }
        const qint64 middle = first + qint64((quint64(last) - quint64(first)) / 2);
        salvage(first, middle);
        salvage(middle + 1, last);
    };
    qint64 first = std::numeric_limits<qint64>::min();
    qint64 last = std::numeric_limits<qint64>::max();
    try {
        first = database
                    .scalar(QStringLiteral("SELECT min(rowid) FROM main.%1")
                                .arg(quoteIdentifier(newTable.name)))
                    .toLongLong();
        last = database
                   .scalar(QStringLiteral("SELECT max(rowid) FROM main.%1")
                               .arg(quoteIdentifier(newTable.name)))
                   .toLongLong();
    } catch (const DataError &e) {
        if (stopsRepair(e))
            throw;
        // The ends of the table are damaged: search the whole range of row numbers.
    }
    salvage(first, last);
    return saved;
}
