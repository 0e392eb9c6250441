/*
 * Runs the stored report ReportID for the open database. It finds the report's definition and its
 * file among the allowed folders, creates a new clsCrystalReport on program.oReport with its
 * title, company and default formulas, and chooses rows by the report's filter code from the IDs
 * and queries the caller passed. It then hands those tables and the logo to the report and starts
 * it. Each failure along the way tells the user why through the program's message service and
 * returns early; a missing definition returns without a message.
 */
#include "app/reports/PrintReport.h"

#include "app/common/Program.h"
#include "app/reports/ReportDefinitions.h"
#include "app/reports/ReportFiles.h"
#include "app/reports/ReportWizardRules.h"
#include "app/reports/clsCrystalReport.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/QueryStore.h"
#include "outside/redoda/ReportList.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/files/ShareWait.h"
#include "platform/runtime/DateForm.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/MessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <memory>

namespace {

// Added after each message about a report's location, since the location is stored in the report
// settings.
const QString editSettings =
    QStringLiteral("  Please edit the report settings in the database maintenance.");

/// The tables a report is given rows for, in the order they are handed over.
const QStringList reportTables = {"Manuals",  "Documents", "Users", "Revisions",
                                  "Releases", "Contents",  "Owns",  "Approves"};

/// What the calling window passed to select the rows, with the dates read.
struct Selection : ReportArguments
{
    // The sort order passed to Records and QueryUsers for query-based reports.
    QString SortFields;
    // Set only for filter code 21, from the dates the caller passed.
    QDateTime firstDate{}, lastDate{};
};

/// The rows of a report run, by table, and the name of the stored query that chose them.
struct SelectedData
{
    // Tables the code did not fill are absent; PrintReport skips them.
    QHash<QString, std::shared_ptr<Recordset>> tables;
    QString queryName;
};

/// The outcome of looking for a report file: its path, or none; `outside` when the location
/// leads out of the folders reports may come from.
struct ReportFileSearch
{
    QString path;
    bool outside = false;
};

/// Looks for the report file at `location` in `databaseFolder`, the program's Reporting folder
/// and `programFolder`.
ReportFileSearch findReportFile(const QString &databaseFolder, const QString &programFolder,
                                QString location)
{
    // Locations stored on other systems separate folders with backslashes.
    location.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Refused outright: an absolute path, a drive letter, or a path that climbs out of its base.
    // For example, "..\\x.rpt" becomes "../x.rpt" and is refused, as are "C:/x.rpt" and "/x.rpt".
    const QString relative = QDir::cleanPath(location);
    const bool driveLetter = relative.size() > 1 && relative[1] == QLatin1Char(':');
    if (QDir::isAbsolutePath(relative) || driveLetter || relative == QLatin1String("..") ||
        relative.startsWith(QLatin1String("../")))
        return {{}, true};

    const QString reporting =
        programFolder.isEmpty() ? QString() : programFolder + QStringLiteral("/Reporting");
    // Only the database folder and the Reporting folder may hold the resolved file. The trailing
    // slash stops a folder such as "/data/db2" from passing as inside "/data/db".
    QStringList allowed;
    for (const QString &folder : {databaseFolder, reporting}) {
        const QString canonical =
            folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty())
            allowed << canonical + QLatin1Char('/');
    }

    bool outside = false;
    // Bases are tried in order and the first file that resolves inside an allowed folder wins. A
    // file that resolves elsewhere, for instance through a link, or one found only in the program
    // folder outside Reporting, marks outside and the search goes on.
    for (const QString &base : {databaseFolder, reporting, programFolder}) {
        if (base.isEmpty())
            continue;
        const QFileInfo file(base + QLatin1Char('/') + relative);
        if (!file.isFile())
            continue;
        const QString canonical = file.canonicalFilePath();
        if (std::any_of(allowed.cbegin(), allowed.cend(),
                        [&](const QString &folder) { return canonical.startsWith(folder); }))
            return {file.absoluteFilePath(), false};
        outside = true; // a link, or the program's own folder
    }
    return {{}, outside};
}

/// The name of the stored query `queryId` of `server`'s queries; empty when there is none.
QString queryName(const riRozaVaroze *server, qint32 queryId)
{
    // A server without a query store, or with no row for the ID, gives an empty name.
    QueryStore *store = server->Query();
    if (!store)
        return {};
    const auto query = store->GetQuery(queryId);
    return query->Eof() ? QString() : fieldText(query->value(QStringLiteral("QueryName")));
}

/// Copies held (hard copies or personal-list entries) with their holders.
void releasesWithHolders(vuvIVU &session, SelectedData &data, std::shared_ptr<Recordset> releases)
{
    // The users are read from the releases before the pointer is moved into the table, because
    // after the move the pointer is empty.
    data.tables[QStringLiteral("Users")] = session.MainUser()->GetUsers(*releases);
    data.tables[QStringLiteral("Releases")] = std::move(releases);
}

SelectedData selectData(vuvIVU &session, int code, const Selection &s)
{
    vuvIvuDocument &documents = *session.Document();
    vuvIVUManual &manuals = *session.Manual();
    vuvIvuUser &users = *session.User();
    SelectedData data;
    auto &t = data.tables;
    // The filter code decides which tables are filled and from which of the caller's IDs and
    // queries. Code -1, from a report without a filter, and any unlisted code fall to the default
    // and fill no table.
    switch (code) {
    case 0:
        t["Documents"] = documents.Record(s.DocumentID);
        t["Revisions"] = documents.DocRevisions(s.DocumentID);
        break;
    case 1:
        t["Documents"] = documents.Records(s.DocQueryID, s.SortFields);
        data.queryName = queryName(documents.DataServer(), s.DocQueryID);
        break;
    case 2:
        t["Manuals"] = manuals.Record(s.ManualID);
        t["Contents"] = manuals.Contents(s.ManualID, true, true);
        break;
    case 3:
        t["Manuals"] = manuals.Records(s.ManQueryID, s.SortFields);
        data.queryName = queryName(manuals.DataServer(), s.ManQueryID);
        break;
    // Codes 4 and 18 read the same rows and differ only in the last argument to Releases; the same
    // holds for the pairs 11 and 12 and 16 and 17.
    case 4:
    case 18:
        t["Users"] = users.Record(s.UserID);
        t["Releases"] = session.Releases(s.UserID, {}, {}, 0, 0, 0, code == 4);
        break;
    case 5:
        t["Users"] = session.MainUser()->QueryUsers(s.UserQueryID, s.SortFields);
        data.queryName = queryName(session.MainUser()->DataServer(), s.UserQueryID);
        break;
    case 6: {
        // The document is looked up through the revision's own DocumentID, not through the one the
        // caller passed.
        const auto revision = session.Revision()->GetRevRS(s.RevisionID);
        t["Revisions"] = revision;
        t["Documents"] = documents.Record(fieldText(revision->value(QStringLiteral("DocumentID"))));
        t["Approves"] = session.Revision()->ApprovalsForReport(s.RevisionID);
        break;
    }
    case 10:
        releasesWithHolders(session, data,
                            session.Releases(s.UserID, s.ManualID, s.DocumentID, s.ManQueryID,
                                             s.DocQueryID, s.UserQueryID, true));
        break;
    case 11:
    case 12:
        t["Documents"] = documents.Record(s.DocumentID);
        releasesWithHolders(session, data,
                            session.Releases({}, {}, s.DocumentID, 0, 0, 0, code == 11));
        break;
    case 13:
        t["Documents"] = documents.Record(s.DocumentID);
        t["Users"] = documents.Owners(s.DocumentID, true);
        t["Owns"] = session.GetRecordset(
            QStringLiteral("SELECT * FROM Owners WHERE DocumentID = ?"), {s.DocumentID});
        break;
    case 14:
        t["Documents"] = documents.Record(s.DocumentID);
        t["Users"] = documents.Approvers(s.DocumentID, true);
        t["Approves"] = session.GetRecordset(
            QStringLiteral("SELECT * FROM Routing WHERE DocumentID = ?"), {s.DocumentID});
        break;
    case 15:
        t["Documents"] = documents.Record(s.DocumentID);
        t["Manuals"] = documents.Manuals(s.DocumentID, true);
        break;
    case 16:
    case 17:
        t["Manuals"] = manuals.Record(s.ManualID);
        releasesWithHolders(session, data,
                            session.Releases({}, s.ManualID, {}, 0, 0, 0, code == 16));
        break;
    case 19:
        t["Users"] = users.Record(s.UserID);
        t["Documents"] = users.OwnsForView(s.UserID);
        t["Owns"] = session.GetRecordset(QStringLiteral("SELECT * FROM Owners WHERE UserID = ?"),
                                         {s.UserID});
        break;
    case 20:
        t["Users"] = users.Record(s.UserID);
        t["Documents"] = users.ApprovesForView(s.UserID);
        t["Approves"] = session.GetRecordset(
            QStringLiteral("SELECT * FROM Routing WHERE UserID = ?"), {s.UserID});
        break;
    case 21:
        t["Documents"] = documents.Records(s.DocQueryID, s.SortFields);
        // Each document's revisions as its window lists them: by effective date.
        t["Revisions"] = session.GetRecordset(
            QStringLiteral("SELECT * FROM Revisions WHERE EffectiveDate > ? AND EffectiveDate < ? "
                           "ORDER BY EffectiveDate"),
            {s.firstDate, s.lastDate});
        break;
    default:
        break;
    }
    return data;
}

/// The date of `date`, the range's end `end`; nullopt, told to the user, when it cannot be
/// read.
std::optional<QDateTime> readDate(MessageService &messages, ReportDataList end, const QString &date)
{
    // If the text cannot be read, the user is told which end of the range it was and what was
    // typed, and the result is nullopt.
    const std::optional<QDateTime> when = rt::parseDateText(date);
    if (!when)
        messages.inform(DateForm().refusal(reportDateName(end), date), MsgIcon::Exclamation);
    return when;
}

/// Hands the database's logo, when it has one, to the report's pictures "Logo". A logo that
/// cannot be read is told, and the report is printed without it.
void showLogo(Program &program, clsCrystalReport &report)
{
    // The result is shared with the reader so that what it found can be checked after
    // ReadBesideDatabase.
    struct Logo
    {
        bool exists = false;
        QImage image;
        QString error;
    };
    const QString path = ReportLogoPath(program);
    // The logo lies beside the database, maybe on a share: it is read away from the window.
    const auto logo = std::make_shared<Logo>();
    ReadBesideDatabase(program, path, [logo, path] {
        logo->exists = QFileInfo::exists(path);
        if (!logo->exists)
            return;
        // The reader calls a file it may not open "not found": the file tells the real reason.
        QFile file(path);
        QImageReader reader(&file);
        logo->image = file.open(QIODevice::ReadOnly) ? reader.read() : QImage();
        // An open file that did not decode reports the reader's error; a file that would not open
        // reports the file's error.
        logo->error = file.isOpen() ? reader.errorString() : file.errorString();
    });
    // No logo file means the report simply has none, with no message.
    if (!logo->exists)
        return;
    if (logo->image.isNull()) {
        program.messages().inform(
            QStringLiteral("The report logo \"%1\" cannot be read: %2.  The report is printed "
                           "without it.")
                .arg(QDir::toNativeSeparators(path), logo->error),
            MsgIcon::Exclamation);
        return;
    }
    report.Picture(QStringLiteral("Logo"), logo->image);
}

} // namespace

void PrintReport(Program &program, qint32 ReportID, const QString &SortFields,
                 const QString &UserID, qint32 UserQueryID, const QString &DocumentID,
                 qint32 DocQueryID, const QString &ManualID, qint32 ManQueryID, qint32 RevisionID,
                 QString &FirstDate, QString &LastDate, const QVariant &, bool Print)
{
    // Without an open database this is an error thrown to the caller, not a message to the user.
    if (!program.oZAD)
        throw DataError(EngineError::ObjectNotSet, QStringLiteral("PrintReport"),
                        QStringLiteral("No database is open."));
    const ShareWait::Step opening(QStringLiteral("opening the report"));
    vuvIVU &session = *program.oZAD;
    MessageService &messages = program.messages();

    ReportList *definitions = session.DataServer()->Reporting();
    const auto definition = definitions ? definitions->Report(ReportID) : nullptr;
    // A missing definition ends the function without telling the user.
    if (!definition || definition->Eof())
        return;
    const QString location = fieldText(definition->value(QStringLiteral("ReportLocation")));
    if (location.isEmpty()) {
        messages.inform(QStringLiteral("Report Location is not specified.") + editSettings);
        return;
    }
    const ShareWait::Step named(
        QStringLiteral("opening the report %1")
            .arg(fieldText(definition->value(QStringLiteral("ReportName")))));
    // The report file lies beside the database, maybe on a share: it is looked for away from the
    // window.
    const auto found = std::make_shared<ReportFileSearch>();
    ReadBesideDatabase(
        program, program.cDatabasePath,
        [found, databaseFolder = program.cDatabaseFolder, programFolder = program.programFolder(),
         location] { *found = findReportFile(databaseFolder, programFolder, location); });
    // Two cases are told apart: a location outside the allowed folders, or no file at all in them.
    if (found->path.isEmpty()) {
        messages.inform(found->outside
                            ? QStringLiteral("The report location \"%1\" lies outside the database "
                                             "folder and the program's Reporting folder.")
                                      .arg(location) +
                                  editSettings
                            : QStringLiteral("Report Not Found.") + editSettings);
        return;
    }

    const QString reportName = fieldText(definition->value(QStringLiteral("ReportName")));
    // Each call replaces the report held in program.oReport with a new one.
    program.oReport = std::make_shared<clsCrystalReport>(program);
    clsCrystalReport &report = *program.oReport;
    report.ReportFile(found->path);
    report.ReportTitle(reportName);
    report.Formula(QStringLiteral("ReportTitle"), reportName);
    report.Formula(QStringLiteral("Company Name"),
                   session.DataServer()->Config()->Label(QStringLiteral("CompanyName")));
    // Default formulas are loaded from each of these data servers in turn.
    for (const riRozaVaroze *source :
         {session.DataServer(), session.Document()->DataServer(), session.MainUser()->DataServer(),
          session.Manual()->DataServer(), session.Revision()->DataServer()})
        report.loadDefaultFormulas(source);
    report.Formula(QStringLiteral("FormNumber"),
                   fieldText(definition->value(QStringLiteral("FormNumber"))));

    const ReportFilter *filter = reportFilter(definition->value(QStringLiteral("Filters")));
    // With no filter, code -1 selects no rows in selectData, and the missing-data check is
    // skipped.
    const int code = filter ? filter->code : -1;
    Selection selection{
        {UserID, UserQueryID, DocumentID, DocQueryID, ManualID, ManQueryID, RevisionID},
        SortFields};
    const QString missing = filter ? missingReportData(*filter, selection) : QString();
    if (!missing.isEmpty()) {
        messages.inform(missing, MsgIcon::Exclamation);
        return;
    }
    // Empty dates are filled with the widest range, 1/1/1900 to 12/31/9999. The values are written
    // back through the caller's references, so the caller sees them too.
    if (code == 21) {
        if (FirstDate.isEmpty())
            FirstDate = QStringLiteral("1/1/1900");
        if (LastDate.isEmpty())
            LastDate = QStringLiteral("12/31/9999");
        const auto first = readDate(messages, ReportDataList::FirstDate, FirstDate);
        // The last date is read only if the first one could be read, so the user gets at most one
        // message.
        const auto last =
            first ? readDate(messages, ReportDataList::LastDate, LastDate) : std::nullopt;
        if (!last)
            return;
        selection.firstDate = *first;
        selection.lastDate = *last;
    }
    const SelectedData data = selectData(session, code, selection);
    report.Formula(QStringLiteral("QueryName"), data.queryName);
    // Tables are handed over in the order of reportTables, and the ones that are missing are
    // skipped.
    for (const QString &table : reportTables) {
        if (const auto rows = data.tables.value(table))
            report.Recordset(table, rows);
    }
    showLogo(program, report);
    // The report starts only after its file, formulas, tables and logo have all been given to it.
    report.Begin(Print ? 1 : 0);
}
