#pragma once

#include <QString>
#include <memory>

class Program;
class RecordsetGrid;
class Report;

/// The report that prints a list window's grid as it is shown: the shown columns in their
/// order, each as wide as on the screen but never so narrow that its caption breaks inside a
/// word (when they do not fit across a landscape page, all are narrowed alike, each down to
/// its caption's longest word at most), under their captions in bold with a rule below, one line
/// per row of the grid's recordset, wrapped where a value is wider than its column and continued on
/// the next page where it is longer than a page; `title` (GridReportTitle) heads every page and the
/// pages are numbered. `table` names the recordset's table among the report engine's tables
/// ("Documents", "Manuals", "Users"). The report reads the grid's recordset when it runs and leaves
/// it on its row.
std::shared_ptr<Report> GridReport(const RecordsetGrid &grid, const QString &table,
                                   const QString &title);

/// The title of a list's report: the list's name and the name of the query it shows.
QString GridReportTitle(const QString &list, const QString &query);

/// Prints the grid's report (GridReport) on a printer the user chooses, or previews it in a
/// window with every tool, through the program's report windows.
void PrintGrid(Program &program, const RecordsetGrid &grid, const QString &table,
               const QString &title, bool preview);
