#pragma once

#include <memory>

class Program;
class QObject;
class Report;
struct PreviewOptions;

/// Shows `report` in a new preview window of the program's report windows
/// (ReportWindows::preview, whose errors reach the caller) and returns the window. When the
/// window goes, the session's database gives the memory of its page cache back
/// (Connection::releaseMemory): the report's reads filled the cache with pages that nothing
/// else needs.
QObject *OpenPreview(Program &program, std::shared_ptr<Report> report,
                     const PreviewOptions &options);
