#pragma once

#include <QList>
#include <QString>

// What a report definition (a row of `ZADReporting`) says: the kind of data its report is
// built for (its `Filters` code) and the windows that offer it (its window flags); and where
// its report file may be.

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

/// One kind of data a report may be built for.
struct ReportFilter
{
    int code;
    QString caption;
    /// The boxes (1 to 8, see reportWindowFlags) the editor enables for this kind.
    QList<int> windowBoxes;
};

/// The nineteen kinds, in the order the editor lists them (the codes 0 to 6 and 10 to 21).
const QList<ReportFilter> &reportFilters();

/// The kind with `code`; null for a code that names none.
const ReportFilter *reportFilter(int code);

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

/// Copies the file `source` into `folder` under its own name, never over another file.
/// Throws FileError when the copy fails or the name is taken.
void copyReportFile(const QString &source, const QString &folder);
