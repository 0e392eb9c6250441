#pragma once

#include "platform/report/ReportLayout.h"

#include <QString>
#include <functional>
#include <memory>

class QObject;
class Report;

/// Which tools of a report's preview window are offered: printing, exporting to a file,
/// zooming, moving between pages, and closing the window.
struct PreviewOptions
{
    bool showPrint = false;
    bool showExport = false;
    bool showZoom = false;
    bool showPageNavigation = false;
    bool showClose = false;
};

/// The windows that running a report needs: the print dialog, the preview window and the
/// progress of a long run. The program's widget library gives them on the program's message,
/// dialog and file services, so that tests answer them.
class ReportWindows
{
public:
    virtual ~ReportWindows() = default;

    /// Prints `report` on the page chosen in Print Setup: lays it out once with progress, asks
    /// for a printer, the pages and the copies, prints the pages laid out with progress and
    /// tells the user what became of the print, a failure too. False when the user cancels the
    /// print dialog. Throws DataError when the layout fails, ReportError::Cancelled when the
    /// user stops it.
    virtual bool print(Report &report) = 0;

    /// Lays `report` out on the page chosen in Print Setup in a new preview window with the
    /// tools `options` switches on and shows it. The caller owns the window (a QObject that may
    /// be deleted at any time) until the user closes it, which deletes it. Throws DataError
    /// when the layout fails, ReportError::Cancelled when the user stops it; no window is left
    /// then.
    virtual QObject *preview(std::shared_ptr<Report> report, const PreviewOptions &options) = 0;

    /// Closes every preview window these windows opened: the database whose rows they show
    /// is closing, or the program ends. Their layouts stop and their memory is given back.
    virtual void closePreviews() = 0;

    /// Asks for the page (paper and orientation) that every later report is laid out on,
    /// previewed and printed, from whichever window, until chosen again (Report::setPaper); a
    /// cancelled choice changes nothing.
    virtual void pageSetup() = 0;

    /// The progress of a run named `label`, which the user may cancel.
    virtual ReportProgress progress(const QString &label) = 0;

    /// Tells `notice`, on the program's thread, what became of each print job after its print
    /// returned (sent, held until released, waiting on a paused printer, printed, cancelled or
    /// aborted by the print system, cancelled on the server after the print's Cancel), in words
    /// that name the report, the printer and the reason; each text takes the place of the one
    /// before. An empty one stops telling. `window` is the window whose notice it is; a print
    /// from another window is told in that window's status bar too, where it has one.
    virtual void setJobNotice(QWidget *window, std::function<void(const QString &)> notice) = 0;

    /// Shows the prints of the session with what became of each (PrintJobsDialog).
    virtual void showPrintJobs() = 0;
};
