#pragma once

#include <QString>

class Program;

// The file choosers of the program's files, in front of the main window.

/// The file choosers' filter for database files, "Tessivo Database (*.tdb)".
QString DatabaseFilter();

/// The open file chooser over ChooserFolder() with `filter`; empty on Cancel.
QString BrowseOpenFile(Program &program, const QString &filter);
/// The save file chooser over DocumentsFolder() with `filter`, for a file the user makes;
/// empty on Cancel. It does not ask before a file is replaced: its callers ask.
QString BrowseSaveFile(Program &program, const QString &filter);
