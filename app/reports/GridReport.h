#pragma once

#include <QString>
#include <memory>

class Program;
class RecordsetGrid;
class Report;

/// The report that prints a list window's grid as it is shown: the shown columns in their
/// order, across the page's printable width in the proportions of their widths on the screen,
/// but none so narrow that a word of its caption or of its values breaks, on the page or in the
/// text export (where the page has not the room for that, only the columns of the widest words
/// are narrowed, to one width), and none so narrow that a value wraps where the page has room
/// for every value on one line; where it has not, no column is wider than its values need, so
/// that those that wrap get all the room there is;
/// the page is turned across when the grid on the screen, or its words, are wider than the
/// page upright. Under the captions in bold with a rule below, one line per row of the grid's
/// recordset, wrapped between words where a value is wider than its column and continued on
/// the next page where it is longer than a page; `title` (GridReportTitle) heads every page and
/// the pages are numbered. `table` names the recordset's table among the report engine's tables
/// ("Documents", "Manuals", "Users"). The rows are the register as it stands when the report
/// is made: the statement of the grid's recordset (the list's query and sort order) is run
/// anew here and the shown fields of its rows are copied into the report, without moving the
/// grid's recordset or reading its pages. So no row deleted by then is printed, every value is
/// as stored then, and the report's runs (print, preview, export) never touch the grid and
/// print the rows as they were copied.
std::shared_ptr<Report> GridReport(const RecordsetGrid &grid, const QString &table,
                                   const QString &title);

/// The title of a list's report: the list's name and the name of the query it shows.
QString GridReportTitle(const QString &list, const QString &query);

/// Prints the grid's report (GridReport) on a printer the user chooses, or previews it in a
/// window with every tool, through the program's report windows.
void PrintGrid(Program &program, const RecordsetGrid &grid, const QString &table,
               const QString &title, bool preview);
