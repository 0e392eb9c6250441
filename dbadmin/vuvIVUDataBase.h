#pragma once

#include "dbadmin/LostRecords.h"
#include "platform/data/DataError.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class Connection;
struct TableDefinition;

/// The database-administration class of Vantry: creates database files and recognises,
/// converts, rebuilds, compacts and repairs them.
///
/// An instance keeps nothing between calls; each member opens and closes what it uses, on
/// every path. Errors of the data layer and of the file system are thrown as DataError.
///
/// Compaction, repair, conversion and rebuild hold the file's DatabaseLock exclusively, so
/// they are refused (EngineError::FileInUse) while any session has the file open, whatever
/// path either names it by. Given a symbolic link, they work on the file it leads to, beside
/// which they build the new file and keep the backup, and leave the link as it was. Each writes
/// its new file beside the original and moves it into place only when it is complete and
/// passes the engine's integrity check: cut short or failing at any moment, they leave the
/// original file as it was. What one of them that was cut short left beside the file, the
/// next one clears first (ReplacementFile); a backup is kept only by a run that replaced the
/// original. A full disk, a folder the user may not write and a read-only file system are
/// reported with their own numbers (fileSystemError()), naming the file. A share or disk that
/// drops during a step is told as the step's stop (EngineError::Unreachable) with the state it
/// left the database in, as it was or replaced, naming the database alone: never read as damage,
/// and never naming a file of the step's own that may not have reached the server. The new file
/// and the backup keep the original's permissions, and its owner and group as far as the
/// process may set them. What a compaction or repair has to tell is kept in its new file
/// (MaintenanceNote).
///
/// The copy into the new file is a deferred transaction, so that only the new file is written
/// and a commit cut short leaves no super journal beside the original. No step needs a hard
/// link, which shares do not make: a file kept aside is a copy.
///
/// Each of those steps may be given a Progress, told the share done as the engine reads the
/// pages, and 1 just before the new file is put in the database's place. Answered false, the
/// step stops at the engine's next instruction, or before it puts the new file in place, and
/// throws a DataError numbered StepStopped that says so: the database is as it was, and nothing
/// of the step is left beside it. A step that cannot be done says so in one sentence, naming the
/// database and that it was left as it was; the engine's own words, where they tell more, are the
/// error's details (DataError::details()). What a step cut off by the program's end left beside the
/// database is cleared by the next opening or step, which keeps a note of it (StoppedStep).
class vuvIVUDataBase
{
public:
    /// Tells how far a step has got, the share done from 0 to 1, on the step's thread; false
    /// asks it to stop.
    using Progress = std::function<bool(double done)>;
    /// The number of the error of a step stopped through its Progress.
    static constexpr qint32 StepStopped = DataError::appError(2901);

    /// Shows a message to the user (the one message of the rebuild); the program supplies it.
    using MessageCallback = std::function<void(const QString &message)>;
    /// Takes the file at the path it is given away from its folder (the program's trash), or
    /// throws. NewDatabase calls it only once the new file is complete, while it holds the file
    /// it replaces exclusively (DatabaseLock, refused with EngineError::FileInUse naming the
    /// file while any session or maintenance has it open); then the new file takes the name. A
    /// file with an interrupted change waiting in its journal is refused
    /// (EngineError::PathFileAccess, with what to do): the journal would be taken for one of the
    /// new file. Refused or failing, the file stays
    /// where and as it was, and no new file is left.
    using MoveAside = std::function<void(const QString &path)>;

    /// True when `databasename` is a version-1 file: the first row of `Configuration` has a
    /// `DatabaseVersion` that begins with "Document" and has "1" as its second-to-last
    /// character, letter case aside. Null gives false. A missing file, a file that is not a
    /// database, a missing table (EngineError::TableNotFound), row or field raise the
    /// engine's error.
    bool IsVersion1ZAD(const QString &databasename);

    /// True when the first row of `ZADConfig` has a `DatabaseVersion` that begins with "02"
    /// (any version-2 layout). Every failure gives false.
    bool IsVersion2ZAD(const QString &databasename);

    /// Converts the version-1 file `databasename` into a current file under the same path,
    /// with `username` and `password` as its first user "User1". A file that fails the
    /// version-1 test is left alone; errors of the test are raised.
    ///
    /// The version-1 file is kept under GetBackupFileName(). Manuals, documents, the change
    /// history as revisions (status 1 for the document's level, compared without regard to
    /// case), manual contents and the hard copies of manuals are carried over; each custodian
    /// becomes one user ("User" + its counter) unless a user of that name exists, in any
    /// letter case. A copy number or revision level without a value that the conversion must
    /// look up, and a document without a level, raise EngineError::InvalidUseOfNull.
    void ConvertToZAD2(const QString &databasename, const QString &username,
                       const QString &password, const Progress &progress = {});

    /// Compacts `cDatabaseName`: the compacted copy is written under the name followed by
    /// ".temp.compact", checked and renamed over the original. A file without the table of
    /// either version's configuration is no database of the system and is refused
    /// (EngineError::EngineFailure, naming the file), left as it is. Failures are raised.
    void Compact(const QString &cDatabaseName, const Progress &progress = {});

    /// A table of which a repair could not keep every row.
    struct LostRows
    {
        /// The table's name in the layout (SchemaDefinition).
        QString table;
        /// How many rows the damaged file held; none where the damage kept them from being
        /// counted, or the table itself could not be read.
        std::optional<qint64> held;
        /// How many of them the repaired file holds.
        qint64 kept = 0;
    };

    /// What a repair did: where it kept the damaged original, how many of the records that
    /// matter to the users the repaired file holds, what it could not keep and whom that
    /// leaves without a workgroup, so that they can be told what was lost.
    struct RepairResult
    {
        /// The damaged original's backup name; empty when the file was left as it was.
        QString backup;
        qint64 documents = 0;
        qint64 revisions = 0;
        qint64 manuals = 0;
        /// The users who can log in to the repaired file; none when its users are kept in
        /// another file (the external user data set), which the repair does not touch.
        std::optional<qint64> users;
        /// Every table that lost rows, in the order of the layout.
        QList<LostRows> lost;
        /// The users (by name, else by identifier) whose workgroup the repaired file lacks:
        /// without it they hold none of its rights until they are put into a workgroup. Users
        /// who were lost themselves are not among them.
        QStringList usersWithoutWorkgroup;
        /// The records lost, by name, and what was done to the rows that named them.
        LostRecords lostRecords;

        /// The whole result, as the repair keeps it in its note (MaintenanceNote).
        QJsonObject toJson() const;
        /// The result `json` holds; what it lacks stays as a new result has it.
        static RepairResult fromJson(const QJsonObject &json);
    };

    /// Called with the share of a check done so far, from 0 to 1, on the thread of the check;
    /// false asks the check to stop.
    using CheckProgress = Progress;

    /// The engine's quick check of the database file at `path` (PRAGMA quick_check: every page
    /// and every index entry is read; no row is compared with its indexes' values), changing
    /// nothing: what it found wrong, the first lines of it, or nothing for a sound file. A file in
    /// which the check must stop at a part the engine cannot read (EngineError::Damaged) is told
    /// as one line that says so.
    ///
    /// The pages are first copied in their order through the engine, under one shared lock, into
    /// a private copy in the temporary folder, which is then checked. The check walks the pages
    /// in the order of its trees, one read at a time: over a network share each read would wait
    /// for the server, and the file would stay locked against other programs' saves for as long
    /// as that takes, while the pages in their order come in large reads ahead. The copy is
    /// deleted at the end. `progress` is told the share done as pages are copied and read (1
    /// once the check is done); when it answers false, the check stops at its next read and
    /// nothing is returned.
    ///
    /// A share that drops or stops answering while the pages are copied is refused as one that
    /// cannot be reached (EngineError::Unreachable), never told as damage. A temporary folder
    /// without room for the copy is refused with EngineError::DiskFull, naming it and TMPDIR.
    /// Other failures, such as a file another program holds for maintenance, are raised.
    static std::optional<QStringList> QuickCheck(const QString &path,
                                                 const CheckProgress &progress = {});

    /// Checks `cDatabaseName` and repairs it when the check fails: every row that can still
    /// be read, also from a file cut short, is copied, table by table, into a new file with the
    /// full current layout, and the damaged file is kept under GetBackupFileName(). The rows of
    /// the new file that name a record it lost are then settled (LostRecords), so that none
    /// points at a record that is not there. The result names the backup, counts what the
    /// repaired file holds, lists each table that lost rows (with the rows the damaged file
    /// held, where they could be counted), names the records lost and the users left in a
    /// workgroup that was lost. A sound file is left as it is
    /// and the result is empty; so is it for a path that does not exist, which is no error. A
    /// file without either version's configuration table is refused as Compact() refuses it; a
    /// file of which nothing can be read (EngineError::Damaged) is left as it is. Failures are
    /// raised.
    RepairResult Repair(QString cDatabaseName, const Progress &progress = {});

    /// Creates the database file `name` with every table, field and index of the current
    /// layout (SchemaDefinition), all tables empty.
    ///
    /// With `bIncludeDefaultData` it also writes the default rows: the database's
    /// identifier "ZAD" + "MMDDYYhhmmss" of the local time, the configuration rows, the
    /// queries "All Documents", "All Manuals" and "All Users", and the first user "User1"
    /// named `username`, in the super users' workgroup. `password` is stored as a salted
    /// hash, or Null when empty. Without default rows `username` and `password` are not
    /// looked at.
    ///
    /// An existing path is refused (EngineError::DatabaseExists) and left untouched, unless
    /// `moveAside` is given. The file is built under a temporary name beside `name` and moved
    /// into place only when complete, so a failure, such as an empty user name or one longer
    /// than 50 characters, leaves no file behind.
    ///
    /// With `moveAside` the new file takes the place of a file at `name` (see MoveAside).
    void NewDatabase(const QString &name, const QString &username = QString(),
                     const QString &password = QString(), bool bIncludeDefaultData = false,
                     const MoveAside &moveAside = {});

    /// Rebuilds the version-2 file `databasename`, of an older layout, in the current layout
    /// under the same path, and returns true. The old file is kept under GetBackupFileName().
    ///
    /// The rows of the system's tables are copied with their identifiers, taking the fields
    /// both layouts have; the version stamps "02.01" and "1.003.006" are written. A table of
    /// the system that the current layout lacks is reported through `showMessage`
    /// ("Conversion error copying table: " + its name in lower case) and skipped. Any other
    /// failure is raised and leaves the file as it was.
    bool ConvertToNewZADFile(const QString &databasename, const MessageCallback &showMessage,
                             const Progress &progress = {});

    /// Ends what maintenance of `databasePath` that was cut short left beside it, as the next
    /// maintenance does: a copy of the original that a run kept after it had replaced the file
    /// gets its backup name, the rest goes. Sessions that have the file open do not keep it
    /// from doing so (no maintenance can run beside them); while maintenance runs nothing is
    /// done, as that run clears what is left itself. For the opening of a database. Failures
    /// are raised.
    static void settleInterruptedMaintenance(const QString &databasePath);

    /// The backup name of a database path: the path less its last three characters followed
    /// by the first number from "000" to "999" under which no file exists; empty when every
    /// one is taken. A path shorter than three characters raises
    /// EngineError::InvalidArgument.
    static QString GetBackupFileName(const QString &databasePath);

    /// `text` with every apostrophe doubled, to stand between apostrophes in SQL text.
    static QString FixQuotes(const QString &text);

private:
    /// Follows a step's work in the engine for its Progress.
    class StepWatch;

    /// The repair of the file `cDatabaseName` leads to (see Repair).
    static RepairResult repairFile(const QString &cDatabaseName, StepWatch &watch);
    /// Builds a new file for the file open (exclusively) on `original`: `build` makes it
    /// under the temporary name `original`'s path + `suffix`, through a connection on it;
    /// `fill` fills it through `original`, on which it is attached as `newdb`. `original` is
    /// then closed (its lock kept), the original kept under the next backup name, which is
    /// returned, and the checked new file takes its place; on failure nothing changes.
    static QString replaceFile(std::shared_ptr<Connection> &original, const QString &suffix,
                               StepWatch &watch, const std::function<void(Connection &)> &build,
                               const std::function<void(Connection &)> &fill);
    /// Opens the file for maintenance, holding it exclusively, and clears what maintenance on it
    /// that was cut short left beside it. With `done`, tells there whether an operation of
    /// `suffix` had been cut short only after it replaced the file.
    static std::shared_ptr<Connection> openForMaintenance(const QString &databasePath,
                                                          const QString &suffix = {},
                                                          bool *done = nullptr);
    /// Clears what maintenance on the file that was cut short left beside it, for a caller
    /// that holds the file alone; `suffix` and `done` as for openForMaintenance().
    static void clearMaintenanceLeftovers(const QString &databasePath, const QString &suffix = {},
                                          bool *done = nullptr);
    /// Removes what creations of the file `name` that were cut short left beside it: files
    /// named after it with a random part and ".new", with their journals and lock files. Those
    /// of a creation still running (its lock is held) stay.
    static void clearUnfinishedCreations(const QString &name);
    /// Builds, in the new file open on `db`, every table of the current layout, and with
    /// `defaultRows` the default rows and first user (see NewDatabase).
    static void buildFile(Connection &db, const QString &username = {},
                          const QString &password = {}, bool defaultRows = false);
    /// Copies the system's tables of the old file (`main`) into the new one (`newdb`); a
    /// table the current layout lacks is reported through `showMessage` and skipped.
    static void CopyTables(Connection &database, const MessageCallback &showMessage);
    /// The fields of the old table that the new layout's table also has, in the old order,
    /// spelt as the new layout spells them.
    static QStringList GetCommonFieldList(Connection &database, const QString &oldTable,
                                          const TableDefinition &newTable);
    /// Writes the current version stamps into the new file (`newdb`).
    static void SetVersionStamps(Connection &database);
    /// Copies every row of `oldTable` that can still be read from the damaged file (`main`)
    /// into the new one (`newdb`); returns how many.
    static qint64 salvageTable(Connection &database, const QString &oldTable,
                               const TableDefinition &newTable);
    /// Salvages every table of `tables` (salvageTable()) into the new file (`newdb`) and
    /// returns how many rows it holds; each table that lost rows is added to `lost`. With
    /// `wholeList` false the damaged file's list of tables was read only in part: a table of
    /// the layout missing from it counts as lost whole.
    static qint64 salvageTables(Connection &database, const QStringList &tables, bool wholeList,
                                QList<LostRows> &lost);

    static void createTables(Connection &db);
    static void writeDefaultRows(Connection &db, const QString &username, const QString &password);
};
