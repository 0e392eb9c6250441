#include "app/reports/ReportFiles.h"

#include "app/common/Program.h"
#include "app/reports/ReportKeywords.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/ReportList.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/files/FileBeside.h"
#include "platform/files/FileError.h"
#include "platform/files/FileOps.h"
#include "platform/files/PathParts.h"
#include "platform/files/ShareWait.h"
#include "platform/files/SharedAccess.h"
#include "platform/report/ReportDefinition.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QString reportPattern = QStringLiteral("*.rpt");

/// The window columns of the report table, in the order of the keywords' flags.
const char *const flagColumns[] = {"AutoPersonal",   "AutoDocumentList", "AutoDocument",
                                   "AutoManualList", "AutoManual",       "AutoUserList",
                                   "AutoUser",       "AutoRevision"};

/// The report files of `folder`, by name.
QStringList reportFilesIn(const QString &folder)
{
    return QDir(folder).entryList({reportPattern}, QDir::Files, QDir::Name);
}

/// The key of one version of a report file in the list of shipped versions.
QString versionKey(const QString &name, const QByteArray &sha256Hex)
{
    return QString::fromLatin1(sha256Hex) + QStringLiteral("  ") + name;
}

/// Every version of every report file that a build of the program shipped, as versionKey()s.
QSet<QString> shippedVersions()
{
    QFile list(QStringLiteral(":/reporting/shipped-versions.txt"));
    if (!list.open(QIODevice::ReadOnly))
        throw FileError::failed(QStringLiteral("Cannot read"), list.fileName(), ENOENT);
    QSet<QString> versions;
    for (const QString &line : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n')))
        versions.insert(line.trimmed());
    return versions;
}

QByteArray sha256Hex(const QByteArray &content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
}

/// The whole content of the file at `path`; throws FileError when it cannot be read.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError::failed(QStringLiteral("Cannot read"), path, errno);
    return file.readAll();
}

/// The whole contents of the files at `paths`, read all at once: on a share each file waits a
/// round trip or two, which one after another would add up. Throws FileError for the first file,
/// in the order given, that cannot be read.
QList<QByteArray> contentsOf(const QStringList &paths)
{
    std::vector<std::future<QByteArray>> reads;
    for (const QString &path : paths)
        reads.push_back(std::async(std::launch::async, contentOf, path));
    QList<QByteArray> contents;
    for (std::future<QByteArray> &read : reads) {
        contents << read.get();
        ShareWait::answered();
    }
    return contents;
}

/// True when the file at `path` is this account's own regular file (a link is not followed) and
/// lacks some of the reading that the database `database` (its state) grants.
bool needsReading(const QString &path, const struct stat &database)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_uid == ::geteuid() && SharedAccess::missingReading(status, database) != 0;
}

std::optional<ReportSummary> summaryOf(const QString &path)
{
    try {
        return readReportSummary(path);
    } catch (const DataError &) {
        return std::nullopt; // recorded by its file name alone
    }
}

} // namespace

QString ReportingFolder(const Program &program)
{
    return program.programFolder() + QStringLiteral("/Reporting/");
}

void CopyReportFiles(const Program &program, const QString &database)
{
    CopyReportFiles(ReportingFolder(program), database);
}

void CopyReportFiles(const QString &reporting, const QString &database)
{
    const QString folder = GetPathPart(database);
    for (const QString &name : reportFilesIn(reporting)) {
        // A link that leads nowhere is the company's too.
        const QFileInfo there(folder + name);
        if (!there.exists() && !there.isSymLink())
            files::copyFile(reporting + name, folder + name, false, database);
    }
}

ReportFilesUpdate UpdateReportFiles(const QString &reporting, const QString &database)
{
    const QString folder = GetPathPart(database);
    QStringList names;
    QStringList besides;
    for (const QString &name : reportFilesIn(reporting)) {
        // Each file looked at on a slow share takes a round trip: the wait tells them going by.
        const QFileInfo there(folder + name);
        const bool skipped = there.isSymLink() || !there.isFile() ||
                             files::isSameFile(reporting + name, there.filePath());
        ShareWait::answered();
        if (skipped)
            continue;
        names << name;
        besides << there.filePath();
    }
    const QList<QByteArray> contents = contentsOf(besides);
    ReportFilesUpdate update;
    for (qsizetype at = 0; at < names.size(); ++at) {
        const QString &name = names[at];
        const QByteArray current = contentOf(reporting + name);
        update.versions.insert(name, sha256Hex(current));
        if (contents[at] == current)
            continue;
        if (IsShippedReportVersion(name, contents[at])) {
            files::copyFile(reporting + name, besides[at], true, database);
            update.replaced << name;
        } else {
            update.kept << name;
        }
    }
    return update;
}

bool IsShippedReportVersion(const QString &name, const QByteArray &content)
{
    static const QSet<QString> shipped = shippedVersions();
    return shipped.contains(versionKey(name, sha256Hex(content)));
}

void ShareReportFiles(const QString &database)
{
    struct stat reference = {};
    if (::stat(QFile::encodeName(database).constData(), &reference) != 0)
        throw FileError::failed(QStringLiteral("Cannot read the attributes of"), database, errno);
    const QString folder = GetPathPart(database);
    QStringList paths = {ReportLogoIn(folder)};
    for (const QString &name : reportFilesIn(folder))
        paths << folder + name;
    for (const QString &path : paths) {
        // Most files need nothing, which their state tells without opening them: a share that
        // keeps the state its folder's listing gave answers without asking its server.
        const bool needed = needsReading(path, reference);
        ShareWait::answered();
        if (!needed)
            continue;
        // Looked at and changed through one descriptor, opened without following a link: the
        // folder is shared, and a link put in the file's place meanwhile is never widened.
        const files::Descriptor file(::open(QFile::encodeName(path).constData(),
                                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat status = {};
        if (!file || ::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode) ||
            status.st_uid != ::geteuid())
            continue;
        const mode_t missing = SharedAccess::missingReading(status, reference);
        if (missing != 0 && ::fchmod(file.fd, (status.st_mode & 07777) | missing) != 0)
            throw FileError::failed(QStringLiteral("Cannot set the permissions of"), path, errno);
    }
}

void LoadReports(Program &program, const QString &path)
{
    RecordReportFiles(*program.oZAD->DataServer(), GetPathPart(path));
}

void RecordReportFiles(riRozaVaroze &dataServer, const QString &folder)
{
    Transaction transaction(dataServer.Connection()->database());
    const std::shared_ptr<Recordset> table = dataServer.Reporting()->Recordset();
    for (const QString &name : reportFilesIn(folder))
        ReadReportInfo(table.get(), folder, name);
    table->Close();
    transaction.commit();
}

void ReadReportInfo(Recordset *table, const QString &folder, const QString &fileName)
{
    if (folder.isEmpty() || fileName.isEmpty() || !table)
        return;
    const std::optional<ReportSummary> summary = summaryOf(folder + fileName);
    const std::optional<ReportKeywords> keywords =
        summary ? std::optional(ReportKeywords::parse(summary->keywords)) : std::nullopt;
    table->AddNew();
    try {
        table->setValue(QStringLiteral("ReportLocation"), fileName);
        if (!summary) {
            table->setValue(QStringLiteral("ReportName"), fileName);
        } else {
            table->setValue(QStringLiteral("Filters"), keywords->filterCode);
            if (!summary->comments.isEmpty())
                table->setValue(QStringLiteral("ReportDescription"), summary->comments);
            if (!summary->title.isEmpty())
                table->setValue(QStringLiteral("ReportName"), summary->title);
            for (int position = 1; position <= 8; ++position) {
                if (keywords->flagOn(position))
                    table->setValue(QLatin1String(flagColumns[position - 1]), true);
            }
        }
        table->Update();
    } catch (...) {
        table->CancelUpdate(); // a refused row is not kept pending in the table
        throw;
    }
}

QString ReportLogoPath(const Program &program)
{
    return ReportLogoIn(program.cDatabaseFolder);
}

QString ReportLogoIn(const QString &folder)
{
    return folder + QStringLiteral("Logo.BMP");
}

void ReadBesideDatabase(const Program &program, const QString &path, std::function<void()> read)
{
    if (!ShareWait::runCall(path, std::move(read)))
        throw unreachableDatabase(program.cDatabasePath, ECANCELED, QStringLiteral("Reports"));
}
