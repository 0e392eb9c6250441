#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class Program;
class Recordset;
class riRozaVaroze;

// The report files of a new database: the program's own report files are copied beside a
// database it creates or converts, and at the first login into that database each report file
// of its folder is recorded in the report table (`ZADReporting`) from the file's summary.

/// The program's own "Reporting" folder, with its trailing separator.
QString ReportingFolder(const Program &program);

/// Copies every report file ("*.rpt") of the program's "Reporting" folder beside the database
/// at `database` that is not there yet: a file of the same name is the company's, made by an
/// earlier build or changed since, and is never overwritten (UpdateReportFiles brings the
/// first kind up to date). The copies take the database's access (files::copyFile()), so
/// whoever may use the database may print its reports. Throws FileError at the first file that
/// cannot be copied; the files after it are not copied.
void CopyReportFiles(const Program &program, const QString &database);
/// The same from the folder `reporting` (with its trailing separator).
void CopyReportFiles(const QString &reporting, const QString &database);

/// What UpdateReportFiles found beside a database, by file name.
struct ReportFilesUpdate
{
    /// Files that were as an earlier build of the program shipped them: now the program's.
    QStringList replaced;
    /// Files that differ from every version of them the program ever shipped: the company
    /// changed them. They are kept as they are.
    QStringList kept;
    /// The SHA-256 (in hex) of the program's own file of each name in `kept` and of each file
    /// beside the database that is now as the program ships it: what a later build compares
    /// with to tell whether it brings a newer file than the one the company changed.
    QHash<QString, QByteArray> versions;
};

/// Brings the report files beside the database at `database` up to date with those of the
/// program's folder `reporting` (with its trailing separator): a database keeps the report
/// files of the build that made it, so a newer build would print with the older files.
///
/// A file is known as the program's own by its content: the SHA-256 of every version of every
/// report file that a build has shipped is kept in the program's resources
/// (":/reporting/shipped-versions.txt", written by scripts/shipped-report-versions.sh from the
/// git history of resources/reporting). A file beside the database that matches a version of
/// its name other than the program's current one is replaced by the current one, as
/// files::copyFile() replaces (in one step, keeping its access); any other content is the
/// company's and is kept, and told in `kept`. Links, files the program does not ship and
/// files already current are left alone. Throws FileError at the first file that cannot be
/// read or replaced; those before it are done.
ReportFilesUpdate UpdateReportFiles(const QString &reporting, const QString &database);

/// True when `content` is a version of the report file `name` that a build of the program
/// shipped (see UpdateReportFiles).
bool IsShippedReportVersion(const QString &name, const QByteArray &content);

/// Gives the report files ("*.rpt") and the report logo beside the database at `database` the
/// reading the database grants, as far as the user owns them (only a file's owner may change
/// its access): whoever the administrator lets read the database may then print its reports.
/// Nothing is ever narrowed, and links are not followed. Throws FileError at the first file
/// whose access cannot be changed.
void ShareReportFiles(const QString &database);

/// Records every report file of the folder of `path`, the database the program has just
/// logged into, in its report table, in the order of their names. The rows go in together, in
/// one transaction: on a failure (thrown) none is kept.
void LoadReports(Program &program, const QString &path);

/// Records every report file ("*.rpt") of `folder` (with its trailing separator) in the report
/// table of the database `dataServer` is connected to, in the order of their names, in one
/// transaction: on a failure (thrown) none is kept.
void RecordReportFiles(riRozaVaroze &dataServer, const QString &folder);

/// Adds the row of one report file to `table` (the report table, open for adding): its file
/// name as `ReportLocation`, the filter code of its keywords as `Filters`, its title as
/// `ReportName` and its comments as `ReportDescription` when not empty, and True in each
/// window column whose flag is "1" (`AutoPersonal` .. `AutoRevision`); other columns keep their
/// defaults. A file whose summary cannot be read is recorded with its file name as name and
/// location. Nothing is done without a table, folder or file name.
void ReadReportInfo(Recordset *table, const QString &folder, const QString &fileName);

/// The database's report logo, which the settings window keeps and reports print: the file
/// "Logo.BMP" in the open database's folder.
QString ReportLogoPath(const Program &program);

/// The report logo of a database in `folder` (with its trailing separator).
QString ReportLogoIn(const QString &folder);

/// Runs `read` of the file `path` beside the database that `program` has open (or other work on
/// the files beside it) away from the window's thread while it waits for the share
/// (ShareWait::runCall). A wait the person stops is thrown as the database not answering
/// (unreachableDatabase(), ECANCELED): its share is the one that stopped answering. `read` must
/// own what it uses.
void ReadBesideDatabase(const Program &program, const QString &path, std::function<void()> read);
