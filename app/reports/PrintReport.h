#pragma once

#include <QString>
#include <QVariant>

class Program;

/// Prints (`Print` true) or previews the report `ReportID` of the open database's report
/// definitions, with the rows that its filter code selects from the arguments the calling
/// window has at hand. An empty text or a 0 counts as not given.
///
/// The report file is the definition's location, looked for in the database's folder, then in
/// the program's Reporting/ folder, then in the program's folder. A location resolves only to
/// a file inside the database's folder or the Reporting/ folder: an absolute location, or one
/// whose ".." leads out of them (also through a link), is refused with a message, and so are
/// an empty location and a file that is not there. A report made anew replaces
/// Program::oReport, and with it the last preview; its formulas "ReportTitle", "Company Name",
/// "FormNumber" and "QueryName" are set, every formula named after a setting of the
/// database's or a record object's configuration gets that setting, and its picture "Logo"
/// shows the database's logo (ReportLogoPath) when there is one; a logo that cannot be read is
/// told and left out.
///
/// What each filter code requires, and the message shown without it (nothing is printed then),
/// are the table of reportFilters(). The rows each code selects:
/// - 0: the document and its revisions;
/// - 1: the documents of the stored query, sorted by `SortFields`;
/// - 2: the manual and its contents;
/// - 3: the manuals of the stored query, sorted by `SortFields`;
/// - 4: the user and the hard copies the user holds;
/// - 5: the users of the stored query;
/// - 6: the revision and its document;
/// - 10: the hard copies that the user, manual, document and three queries select, and their
///   holders;
/// - 11, 12: the document with its hard copies (11) or personal-list entries (12) and their
///   holders;
/// - 13, 14, 15: the document with its owners, its approvers, or its manuals;
/// - 16, 17: the manual with its hard copies or personal-list entries and holders;
/// - 18: the user's personal list;
/// - 19, 20: the user with the documents the user owns, or approves;
/// - 21: the documents of `DocQueryID` (none without it) and the revisions effective strictly
///   between `FirstDate` and `LastDate`; an empty date becomes "1/1/1900" or "12/31/9999" in
///   the caller's variable, and a date that cannot be read is refused with a message.
/// Any other code prints the report without rows.
///
/// Nothing happens without a definition `ReportID`. Errors of the data server and of the
/// database reach the caller; those of the report run are told by clsCrystalReport::Begin.
void PrintReport(Program &program, qint32 ReportID, const QString &SortFields,
                 const QString &UserID, qint32 UserQueryID, const QString &DocumentID,
                 qint32 DocQueryID, const QString &ManualID, qint32 ManQueryID, qint32 RevisionID,
                 QString &FirstDate, QString &LastDate, const QVariant &Unused, bool Print);
