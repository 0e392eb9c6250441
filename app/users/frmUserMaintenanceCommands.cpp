/*
 * Builds and runs the user window's command bar. bands() lays out the menu bar, the toolbar and
 * the pop-up bands as a table, and commands() maps each tool name to its handler.
 * barMain_ToolClick hands every click, with that map, to RunListTool. barMain_BandOpen brings the
 * tab of a page's pop-up band to the front, or fills "bndRev" with one "SetRevTo" tool per
 * revision of the selected copy. Each of those tools carries its RevisionID as its help context,
 * and the "SetRevTo" handler reads it back to call SetRevisionTo.
 */
#include "app/users/frmUserMaintenance.h"

#include "app/common/DesktopCommands.h"
#include "app/common/EditCommands.h"
#include "app/common/ListWindows.h"
#include "app/common/Program.h"
#include "app/common/ProgramEnd.h"
#include "app/common/SpellCheck.h"
#include "app/reports/PrintReport.h"
#include "app/users/UserWindowParts.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuDocument.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/TreeViewAdapter.h"

#include <QAction>
#include <QTabWidget>

using namespace ToolTable;
using namespace UserWindow;

namespace {

/// The tools of a page's pop-up band that act on a document entry.
QList<ToolSpec> documentTools()
{
    // "bndOwns" and "bndApproves" both take this list; "bndCopies" and "bndVirtual" list the same
    // four tools among their manual tools.
    return {tool("Open Document"), tool("Add Document"), tool("View Document"),
            tool("Remove Document")};
}

} // namespace

namespace UserWindow {

// Each opener's third argument names the band it opens, so it must match one of the band names
// below, as "View" opens "mnuView".
QList<BandSpec> bands()
{
    // "bndRev" starts empty and is filled each time it opens (LoadRevisionBand).
    return {
        {"MnuBand1",
         BandKind::MenuBar,
         {opener("mnuFile", "&File", "bndFile"), opener("mnuEdit", "&Edit", "bndEdit"),
          opener("mnuTools", "&Tools", "bndTools"), opener("View", "&View", "mnuView"),
          opener("mnuHelp", "&Help", "bndHelp")}},
        {"Standard",
         BandKind::ToolBar,
         {tool("Previous", "Previous", "Show the previous user"),
          tool("Next", "Next", "Show the next user"),
          group(ToolSpec{"Find Text", {}, "Name to find", {}, ToolKind::Text}),
          tool("Find", "Find", "Find the next user whose name holds the text"),
          group(tool("Check Spelling", "Spelling", "Check the spelling of the fields")),
          group(tool("Help"))}},
        {"bndFile", BandKind::Popup, {tool("Exit", "&Close")}},
        {"bndEdit",
         BandKind::Popup,
         {tool("Cut", "Cu&t"), tool("Copy", "&Copy"), tool("Paste", "&Paste"),
          tool("Delete", "&Delete")}},
        {"bndTools",
         BandKind::Popup,
         {opener("Copies", "Released Copies", "bndCopies"),
          opener("Virtual", "Documents && Manuals", "bndVirtual"),
          opener("Owns", "Owns", "bndOwns"), opener("Approves", "Approves", "bndApproves"),
          group(opener("Reports", "Reports", "bndReports")),
          opener("Spelling", "Spelling", "bndSpellCheck")}},
        {"mnuView",
         BandKind::Popup,
         {tool("Master Document List", "&Document List"), tool("Manual List", "&Manual List"),
          tool("User List", "&User List"), tool("Personal List", "&Personal List")}},
        {"bndHelp",
         BandKind::Popup,
         {tool("HelpContents", "Help &Contents"), tool("HelpSearch", "&Search for a Help Topic"),
          opener("How Do I", "&How Do I . . .", "bndHowTo"),
          opener("Technical Support", "&Technical Support", "bndSupport"),
          group(tool("About", "&About"))}},
        {"bndHowTo",
         BandKind::Popup,
         {ToolSpec{"HowToContext",
                   "Edit a user's record?",
                   {},
                   {},
                   ToolKind::Button,
                   false,
                   helpContextId},
          ToolSpec{"HowToContext",
                   "Release copies to a user?",
                   {},
                   {},
                   ToolKind::Button,
                   false,
                   helpContextId}}},
        {"bndSupport",
         BandKind::Popup,
         {tool("TechnicalSupport", "How to contact support"),
          tool("WebSupport", "Web Intranet Support"),
          tool("TechSupportRequest", "Technical Support Request")}},
        {"bndSpellCheck",
         BandKind::Popup,
         {tool("Check Spelling"), group(tool("Spell Checking Options")), tool("Reset Defaults")}},
        {"bndCopies",
         BandKind::Popup,
         {tool("Open Document"), tool("Add Document"), tool("Add Manual"), tool("View Manual"),
          tool("View Document"), tool("Remove Manual"), tool("Remove Document"),
          opener("Set Revision", "Set Revision", "bndRev"), group(tool("Properties"))}},
        {"bndVirtual",
         BandKind::Popup,
         {tool("Open Document"), tool("Add Document"), tool("Add Manual"), tool("View Document"),
          tool("View Manual"), tool("Remove Manual"), tool("Remove Document")}},
        {"bndOwns", BandKind::Popup, documentTools()},
        {"bndApproves", BandKind::Popup, documentTools()},
        {"bndRev", BandKind::Popup, {}},
        {"bndReports", BandKind::Popup, {}},
    };
}

} // namespace UserWindow

const QHash<QString, frmUserMaintenance::Handler> &frmUserMaintenance::commands()
{
    using W = frmUserMaintenance;
    // Built once, on the first call, and shared by every window; the window is passed to each
    // handler. Keys are tool names, including "SetRevTo", which only LoadRevisionBand adds.
    static const QHash<QString, Handler> table = {
        {"Open Document", [](W &w, QAction *) { w.openDocument(); }},
        {"Add Document", [](W &w, QAction *) { w.addDocument(); }},
        {"Add Manual", [](W &w, QAction *) { w.addManual(); }},
        {"Remove Document", [](W &w, QAction *) { w.removeDocument(); }},
        {"Remove Manual", [](W &w, QAction *) { w.removeManual(); }},
        {"View Document", [](W &w, QAction *) { w.viewDocument(); }},
        {"View Manual", [](W &w, QAction *) { w.viewManual(); }},
        {"Next", [](W &w, QAction *) { w.MoveNext(); }},
        {"Previous", [](W &w, QAction *) { w.MovePrevious(); }},
        {"Check Spelling", [](W &w, QAction *) { SpellCheckForm(w.m_program, &w); }},
        {"Spell Checking Options", [](W &w, QAction *) { ShowSpellerOptions(w.m_program, &w); }},
        {"Reset Defaults", [](W &w, QAction *) { loadSpellerDefaults(w.m_program); }},
        {"Properties",
         [](W &w, QAction *) { w.ShowReleaseProperties(w.TreeViewCopies->selectedItem()); }},
        {"SetRevTo",
         [](W &w, QAction *action) {
             // The revision tools act on the copies tree's selection as it is when the tool is
             // clicked.
             const QTreeWidgetItem *node = w.TreeViewCopies->selectedItem();
             // A node IsDocumentNode rejects, or no selection at all, gets only a beep.
             if (!IsDocumentNode(node)) {
                 w.m_program.messages().beep();
                 return;
             }
             // The revision comes from the tool's help context, which LoadRevisionBand set to the
             // RevisionID; a RevisionID of 42 is passed as "42".
             w.SetRevisionTo(releaseIdOf(node), QString::number(CommandBar::helpContext(action)));
         }},
        {"HelpSearch", [](W &w, QAction *) { ShowHelpSearch(w.m_program, &w); }},
        {"HowToContext",
         [](W &w, QAction *action) {
             // Both "How Do I" entries are named "HowToContext", so the topic comes only from the
             // clicked action's help context.
             ShowHelpContext(w.m_program, &w, CommandBar::helpContext(action));
         }},
        {"WebSupport", [](W &w, QAction *) { OpenWebSupport(w.m_program, {}, {}); }},
        {"TechSupportRequest", [](W &w, QAction *) { RequestTechSupport(w.m_program); }},
        {"TechnicalSupport", [](W &w, QAction *) { ShowContactSupportHelp(w.m_program, &w); }},
        {"AutoReport",
         [](W &w, QAction *action) {
             // PrintReport takes these two by reference; what it leaves in them is not used here.
             QString first, last;
             // The report is chosen by the action's help context, and the user shown is passed by
             // its UserID.
             PrintReport(w.m_program, CommandBar::helpContext(action), {}, w.m_record.UserID(), 0,
                         {}, 0, {}, 0, 0, first, last, {}, false);
         }},
        {"Find", [](W &w, QAction *) { w.FindUser(w.barMain->toolText("Standard", "Find Text")); }},
        {"Cut", [](W &, QAction *) { EditCut(); }},
        {"Copy", [](W &, QAction *) { EditCopy(); }},
        {"Paste", [](W &, QAction *) { EditPaste(); }},
        {"Delete", [](W &, QAction *) { EditDelete(); }},
        {"Exit", [](W &w, QAction *) { UnloadForm(w.m_program, &w); }},
    };
    // Tool names missing from this table fall to the commands RunListTool shares with the list
    // windows.
    return table;
}

void frmUserMaintenance::barMain_ToolClick(const QString &, const QString &tool, QAction *action)
{
    // The window's own commands first, then those it shares with the lists (the other windows,
    // the reports, the help).
    RunListTool(m_program, *this, bInCommand, StatusBar1, tool, action, helpContextId, commands());
}

// Runs when a band opens, before its tools are shown.
void frmUserMaintenance::barMain_BandOpen(const QString &band)
{
    // tabBands maps each list tab, from CopiesTab to ApprovesTab, to its pop-up band, so opening
    // "bndOwns" shows the Owns tab.
    for (int tab = CopiesTab; tab <= ApprovesTab; ++tab) {
        if (band == tabBands[tab]) {
            SSTab1->setCurrentIndex(tab);
            return;
        }
    }
    // Filled inside a command, so the busy flag and wait cursor apply and a data-server error is
    // shown.
    if (band == QLatin1String("bndRev"))
        command([this] { LoadRevisionBand(); });
}

void frmUserMaintenance::LoadRevisionBand()
{
    // Cleared first, so the revisions of a copy selected before never stay in the band, even when
    // nothing is selected now.
    barMain->clearBand("bndRev");
    const QTreeWidgetItem *node = TreeViewCopies->selectedItem();
    if (!node)
        return;
    // The node's tag serves as the document's key for asking the data server for its revisions.
    const std::shared_ptr<Recordset> revisions =
        session().Document()->DocRevisions(KeyedTreeWidget::tag(node).toString());
    // n counts only the tools added, so their positions run from 300 without gaps.
    int n = 0;
    // Reads from the recordset's current row to its end.
    for (; !revisions->Eof(); revisions->MoveNext()) {
        const QString level = fieldText(revisions->value(QStringLiteral("RevisionLevel")));
        // A revision without a level gets no tool, since the level is its caption.
        if (level.isEmpty())
            continue;
        ToolSpec setTo{QStringLiteral("SetRevTo"), controlText(level)};
        // The RevisionID rides in the help context for the "SetRevTo" handler to read back.
        setTo.helpContext = revisions->value(QStringLiteral("RevisionID")).toInt();
        // Three revisions with levels, one of them without, give tools at positions 300, 301 and
        // 302.
        barMain->addTool("bndRev", setTo, 300 + n++);
    }
    revisions->Close();
}
