/*
 * Describes the main window's command bar as plain data: a list of bands, each with a kind and its
 * tools in order, built anew on each call. A tool is known by its name, the first text of its
 * spec, and the same name recurs in several bands where it stands for one command. Entries made by
 * opener open the band named in their third text. The states and texts that PersonalTools computes
 * find the tools by these band and tool names.
 */
#include "app/program/PersonalBands.h"

#include "app/common/ListWindows.h"

using namespace ToolTable;

QList<BandSpec> personalBands()
{
    // These specs are copied into several popups, so that each copy keeps the same name, caption
    // and tip; the tool bar makes its own specs for the same names, with other captions and with
    // tips.
    const ToolSpec openItem = tool("Open Document", "&Open");
    const ToolSpec viewDocument = tool("View", "&View");
    const ToolSpec viewManual = tool("ViewM", "&View");
    const ToolSpec properties = tool("Properties", "&Properties");
    const ToolSpec addDocuments = tool("DocList", "Add Documents");
    const ToolSpec addManuals = tool("ManList", "Add Manuals");
    // The only shared spec with a tip; it appears in bndAddTo and in bndVirtualPopup.
    const ToolSpec remove =
        tool("Remove from Personal List", "&Remove", "Delete the currently selected document");
    // Tools appear in the order listed. In captions "&" marks the mnemonic letter and "&&" shows a
    // single ampersand. The tool names, such as "View", "ViewM", "DocList" and "ManList", are the
    // ones PersonalTools gives states and texts to, so a rename has to be made in both places.
    return {
        {"MnuBand1",
         BandKind::MenuBar,
         {opener("mnuFile", "&File", "bndFile"), opener("mnuTools", "&Tools", "bndTools"),
          opener("View", "&View", "bndView"), opener("Help", "&Help", "bndHelp")}},
        {"Band2",
         BandKind::ToolBar,
         {tool("Open Document", {}, "Open the select document"),
          tool("View", {}, "View the Document Details"),
          tool("ViewM", "View", "View the Manual Details"),
          ToolSpec{.name = "Add to Personal",
                   .caption = "Add to Personal",
                   .tooltip = "Manage Personal List",
                   .opens = "bndAddTo"},
          group({.name = "SelectView",
                 .caption = "Select View",
                 .tooltip = "Select a view",
                 .kind = ToolKind::Combo}),
          tool("Refresh", {}, "Refresh the Personal lists"), group(tool("Help"))}},
        {"bndFile",
         BandKind::Popup,
         {opener("Database Maintenance", "Database &Maintenance", "bndDatabase"),
          tool("Open Database", "&Open Database"), tool("Close Database", "Close &Database"),
          tool("Login as new User", "&Login as new User"),
          group(opener("Administrative Tools", "&Administrative Tools", "bndAdmin")),
          group(tool("Close", "&Close Window")), tool("Exit", "E&xit")}},
        {"bndTools",
         BandKind::Popup,
         {openItem, viewDocument, viewManual,
          opener("Add to Personal", "&Manage Personal List", "bndAddTo"),
          opener("Reports", "R&eports", "bndReports", true),
          tool("Change My Password", "&Change My Password"), group(tool("Refresh", "&Refresh")),
          properties}},
        {"bndHelp",
         BandKind::Popup,
         {tool("Help Contents", "Help &Contents"),
          tool("Search for a Help Topic", "&Search for a Help Topic"),
          opener("Search for a Help Topic", "&How Do I . . .", "bndHowDoI"),
          group(opener("Technical Support", "&Technical Support", "bndSupport")),
          tool("Show Welcome Screen", "Show &Welcome Screen"),
          group(tool("About", "&About Tessivo"))}},
        {"bndPopup", BandKind::Popup, {openItem, viewDocument, viewManual, properties}},
        {"bndView",
         BandKind::Popup,
         {tool("Master Document List", "&Document List"), tool("Manual List", "&Manual List"),
          tool("User List", "&User List"), group(tool("User Options", "User &Preferences")),
          group(tool("Virtual Copies", "Documents && Manuals")),
          tool("Hard Copies", "&Released Copies"), tool("Documents I Own", "Documents I &Own"),
          tool("Documents I Approve", "Documents I &Approve"),
          group(tool("Notifications", "&Notifications"))}},
        {"bndAddTo", BandKind::Popup, {addDocuments, addManuals, group(remove)}},
        {"bndFind",
         BandKind::Popup,
         {tool("FDocuments", "Documents"), tool("FManuals", "Manuals")}},
        {"bndDatabase",
         BandKind::Popup,
         {tool("New Database", "&New Database"), tool("Repair Database", "&Repair Database"),
          tool("Compact Database", "&Compact Database")}},
        {"bndSupport",
         BandKind::Popup,
         {tool("How to contact support"), tool("Web Intranet Support"),
          tool("Technical Support Request"), group(tool("Associate Bitmaps"))}},
        // The topics of the help pages that answer each question.
        {"bndHowDoI",
         BandKind::Popup,
         {howDoI("Open a document?", 17), howDoI("View document information?", 39),
          howDoI("View manual information?", 23),
          howDoI("Add / Remove documents to my personal list?", 17),
          howDoI("Add / Remove manuals to my personal list?", 119),
          howDoI("View the properties of a released copy?", 21),
          howDoI("Know when new revisions have been released?", 19)}},
        AdministrativeToolsBand(),
        {"bndReports", BandKind::Popup, {}},
        {"bndVirtualPopup",
         BandKind::Popup,
         {openItem, viewDocument, viewManual, group(addDocuments), addManuals, remove}},
        {"bndOwnApprovePopup", BandKind::Popup, {openItem, viewDocument}},
    };
}
