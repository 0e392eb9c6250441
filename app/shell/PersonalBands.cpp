/*
 * Describes the command bands of the personal window as data: personalBands returns one BandSpec
 * per band, each with a name, a kind (the menu bar, the toolbar or a popup) and its tools in
 * order. A tool made by opens names another band of the same list as its submenu, so the menu bar
 * leads to bndFile, bndTools, bndView and bndHelp, and those lead on to further popups. The
 * helpers in the anonymous namespace only shorten the rows, and a few ToolSpec values are built
 * once and placed in several popups.
 */
#include "app/shell/PersonalBands.h"

namespace {

// The tooltip defaults to empty, and only the toolbar's "Add to Personal" row passes one; every
// field not named in the designated initializer keeps its default.
ToolSpec opens(const QString &name, const QString &caption, const QString &band,
               const QString &tooltip = {})
{
    return {.name = name, .caption = caption, .tooltip = tooltip, .opens = band};
}

// Takes the spec by value and returns a copy with beginsGroup set, so a shared spec keeps its own
// flag: bndAddTo gets a grouped copy of remove, while bndVirtualPopup gets remove unchanged.
ToolSpec group(ToolSpec tool)
{
    tool.beginsGroup = true;
    return tool;
}

ToolSpec howDoI(const QString &caption, int topic)
{
    return {.name = QStringLiteral("HowDoI"), .caption = caption, .helpContext = topic};
}

} // namespace

QList<BandSpec> personalBands()
{
    // Built once and reused: openItem, viewDocument, viewManual and properties make up bndPopup
    // and appear again in bndTools, the first three in bndVirtualPopup and the first two in
    // bndOwnApprovePopup.
    const ToolSpec openItem{.name = "Open Document", .caption = "&Open"};
    const ToolSpec viewDocument{.name = "View"};
    const ToolSpec viewManual{.name = "ViewM", .caption = "&View"};
    const ToolSpec properties{.name = "Properties", .caption = "&Properties"};
    const ToolSpec addDocuments{.name = "DocList", .caption = "Add Documents"};
    const ToolSpec addManuals{.name = "ManList", .caption = "Add Manuals"};
    // addDocuments, addManuals and remove make up bndAddTo, the submenu that "Add to Personal"
    // opens, and they return in bndVirtualPopup.
    const ToolSpec remove{.name = "Remove from Personal List",
                          .caption = "Remove",
                          .tooltip = "Delete the currently selected document"};
    // Each band name passed to opens matches the name of a band in this list; both the toolbar's
    // "Add to Personal" and the "Manage Personal List" entry in bndTools open the same bndAddTo.
    // In captions a single & marks the mnemonic letter and && shows a literal ampersand. Two
    // bndHelp tools carry the name "Search for a Help Topic", and only the second opens bndHowDoI.
    // bndReports is listed with no tools.
    return {
        {"MnuBand1",
         BandKind::MenuBar,
         {opens("mnuFile", "&File", "bndFile"), opens("mnuTools", "&Tools", "bndTools"),
          opens("View", "&View", "bndView"), opens("Help", "&Help", "bndHelp")}},
        {"Band2",
         BandKind::ToolBar,
         {{.name = "Open Document", .tooltip = "Open the select document"},
          {.name = "View", .tooltip = "View the Document Details"},
          {.name = "ViewM", .caption = "View", .tooltip = "View the Manual Details"},
          opens("Add to Personal", "Add to Personal", "bndAddTo", "Manage Personal List"),
          group({.name = "SelectView",
                 .caption = "Select View",
                 .tooltip = "Select a view",
                 .kind = ToolKind::Combo}),
          {.name = "Refresh", .tooltip = "Refresh the Personal lists"},
          group({.name = "Help"})}},
        {"bndFile",
         BandKind::Popup,
         {opens("Database Maintenance", "Database Maintenance", "bndDatabase"),
          {.name = "Open Database", .caption = "&Open Database"},
          {.name = "Close Database"},
          {.name = "Login as new User"},
          group(opens("Administrative Tools", "Administrative Tools", "bndAdmin")),
          group({.name = "Close", .caption = "Close Window"}),
          {.name = "Exit", .caption = "E&xit"}}},
        {"bndTools",
         BandKind::Popup,
         {openItem,
          viewDocument,
          viewManual,
          opens("Add to Personal", "Manage Personal List", "bndAddTo"),
          group(opens("Reports", "Reports", "bndReports")),
          {.name = "Change My Password", .caption = "&Change My Password"},
          group({.name = "Refresh", .caption = "&Refresh"}),
          properties}},
        {"bndHelp",
         BandKind::Popup,
         {{.name = "Help Contents"},
          {.name = "Search for a Help Topic", .caption = "&Search for a Help Topic"},
          opens("Search for a Help Topic", "&How Do I . . .", "bndHowDoI"),
          group(opens("Technical Support", "Technical Support", "bndSupport")),
          {.name = "Show Welcome Screen"},
          group({.name = "About", .caption = "About Tessivo"})}},
        {"bndPopup", BandKind::Popup, {openItem, viewDocument, viewManual, properties}},
        {"bndView",
         BandKind::Popup,
         {{.name = "Master Document List", .caption = "&Document List"},
          {.name = "Manual List", .caption = "&Manual List"},
          {.name = "User List", .caption = "&User List"},
          group({.name = "User Options", .caption = "User Preferences"}),
          group({.name = "Virtual Copies", .caption = "Documents && Manuals"}),
          {.name = "Hard Copies", .caption = "Released Copies"},
          {.name = "Documents I Own"},
          {.name = "Documents I Approve"}}},
        {"bndAddTo", BandKind::Popup, {addDocuments, addManuals, group(remove)}},
        {"bndFind",
         BandKind::Popup,
         {{.name = "FDocuments", .caption = "Documents"},
          {.name = "FManuals", .caption = "Manuals"}}},
        {"bndDatabase",
         BandKind::Popup,
         {{.name = "New Database", .caption = "&New Database"},
          {.name = "Repair Database"},
          {.name = "Compact Database"}}},
        {"bndSupport",
         BandKind::Popup,
         {{.name = "How to contact support"},
          {.name = "Web Intranet Support"},
          {.name = "Technical Support Request"},
          group({.name = "Associate Bitmaps"})}},
        // The topics of the help pages that answer each question.
        {"bndHowDoI",
         BandKind::Popup,
         {howDoI("Open a document?", 17), howDoI("View document information?", 39),
          howDoI("View manual information?", 23),
          howDoI("Add / Remove documents to my personal list?", 17),
          howDoI("Add / Remove manuals to my personal list?", 119),
          howDoI("View the properties of a released copy?", 21),
          howDoI("Know when new revisions have been released?", 19)}},
        {"bndAdmin",
         BandKind::Popup,
         {{.name = "Database Settings", .caption = "Database Configuration"},
          {.name = "Workgroup Maintenance"}}},
        {"bndReports", BandKind::Popup, {}},
        {"bndVirtualPopup",
         BandKind::Popup,
         {openItem, viewDocument, viewManual, group(addDocuments), addManuals, remove}},
        {"bndOwnApprovePopup", BandKind::Popup, {openItem, viewDocument}},
    };
}
