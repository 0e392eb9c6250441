#pragma once

class CommandBar;
class vuvIVU;

/// The windows that offer reports in their band "bndReports", each named by its flag of the
/// report definitions (`AutoPersonal`, `AutoDocumentList`, ...).
enum class ReportWindow {
    Personal,
    DocumentList,
    Document,
    ManualList,
    Manual,
    UserList,
    User,
    Revision
};

/// Rebuilds the band "bndReports" of `bar` for `window`: first the report wizard's tool
/// ("Report Wizard" with the id 500; on the main window "ReportWizard" with the id 100), then
/// one tool "AutoReport" for each report definition meant for all windows (`AutoAll`; not on
/// the user window) or for `window`, in the order of their ReportID: its id is reportToolId, its
/// help-context number the ReportID and its caption the report's name; a separator stands before
/// the first. Errors of the data server reach the caller.
void LoadReportTools(CommandBar &bar, vuvIVU &session, ReportWindow window);

/// The id of the tool of report `ReportID` in a band whose wizard tool has `wizardId`:
/// 100 + ReportID, one more from the wizard's id on when the wizard's id lies among them, so
/// that no report shares the wizard's id.
int reportToolId(int ReportID, int wizardId);
