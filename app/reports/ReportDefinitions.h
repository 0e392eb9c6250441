#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <array>

// What a report definition (a row of `ZADReporting`) says: the kind of data its report is
// built for (its `Filters` code) and the windows that offer it (its window flags); and where
// its report file may be. The table of the `Filters` codes is the one place that says what
// each code means to the definition editor, the report wizard and PrintReport.

/// The windows that offer reports, each with its flag column of the definitions, in the order
/// of the definition editor's boxes (Check1(1) .. Check1(8)) and of a report file's keyword
/// flags.
struct ReportWindowFlag
{
    /// The box's index, 1 to 8.
    int box;
    QString column;
    QString caption;
};
const QList<ReportWindowFlag> &reportWindowFlags();

/// What one row of the report wizard's data page offers.
enum class ReportDataList {
    None,
    Documents,
    DocumentQueries,
    Manuals,
    ManualQueries,
    Users,
    UserQueries,
    Revisions,
    /// The first date of a range of effective dates.
    FirstDate,
    /// The last date of the range.
    LastDate,
};

/// The three rows of the wizard's data page, from the top.
using ReportDataRows = std::array<ReportDataList, 3>;

/// What PrintReport must be given before it selects the rows of a report.
enum class ReportRequirement {
    Nothing,
    Document,
    DocumentQuery,
    Manual,
    ManualQuery,
    User,
    UserQuery,
    Revision,
    /// At least one of a user, a manual, a document and the three stored queries.
    AnyRecord,
};

/// The arguments that select a report's rows, as PrintReport takes them. An empty text or a 0
/// counts as not given.
struct ReportArguments
{
    QString UserID{};
    qint32 UserQueryID = 0;
    QString DocumentID{};
    qint32 DocQueryID = 0;
    QString ManualID{};
    qint32 ManQueryID = 0;
    qint32 RevisionID = 0;
    QString FirstDate{}, LastDate{};

    bool operator==(const ReportArguments &) const = default;
};

/// One kind of data a report may be built for: the meaning of one `Filters` code, as the
/// definition editor lists it, the report wizard asks for it and PrintReport checks it.
struct ReportFilter
{
    int code;
    /// The editor's caption.
    QString caption;
    /// What the wizard's data page asks for.
    ReportDataRows wizardRows;
    /// What PrintReport requires, and the message it shows without it.
    ReportRequirement required;
    QString missingMessage;
    /// The boxes (1 to 8, see reportWindowFlags) the editor enables for this kind.
    QList<int> windowBoxes;
};

/// The nineteen kinds, in the order the editor lists them (the codes 0 to 6 and 10 to 21).
const QList<ReportFilter> &reportFilters();

/// The kind with `code`; null for a code that names none.
const ReportFilter *reportFilter(int code);

/// The kind named by the `Filters` value of a definition; null for Null or a code that names
/// none.
const ReportFilter *reportFilter(const QVariant &filters);

/// The message that tells what `filter` lacks in `arguments`; empty when they hold what it
/// requires.
QString missingReportData(const ReportFilter &filter, const ReportArguments &arguments);

/// True when `location` may be stored as a report's location: empty (no file yet), or the
/// name of a file with no folder in it: no "/" or "\", not "." or "..". Report files lie in
/// the database's folder (or the program's report folder), so a name is all a location needs.
bool isReportFileName(const QString &location);

/// Where a chosen report file stands against the database's folder.
enum class ReportFilePlace {
    /// It is that folder's own file already.
    InFolder,
    /// The folder has no file of its name.
    NameFree,
    /// Another file of its name is in the folder.
    NameTaken
};

/// Where the file `source` stands against `folder` (with its trailing separator).
ReportFilePlace placeOfReportFile(const QString &source, const QString &folder);

/// Copies the file `source` under its own name into the folder of the database at `database`,
/// with the database's access (files::copyFile()), never over another file. Throws FileError
/// when the copy fails or the name is taken.
void copyReportFile(const QString &source, const QString &database);
