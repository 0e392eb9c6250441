/*
 * Runs the document window's tools. A static table maps each tool name to a handler that receives
 * the window, so one table serves every open document window. barMain_ToolClick passes clicks
 * through RunListTool or command(), which share bCommandBusy, and barMain_BandOpen prepares a band
 * as it opens. The record commands keep m_record.bChanged set for unsaved edits, and Next,
 * Previous and Find save those edits before they leave the document. pickUsers sets nAddMode
 * before the user list opens, and AddToUsers reads it for each user handed back.
 */
#include "app/documents/frmDocument.h"

#include "app/documents/DocumentTools.h"
#include "app/documents/DocumentWindowParts.h"

#include "app/common/BrowseSteps.h"
#include "app/common/DesktopCommands.h"
#include "app/common/EditCommands.h"
#include "app/common/FileChoosers.h"
#include "app/common/ListWindows.h"
#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "app/common/SpellCheck.h"
#include "app/common/WindowHelpers.h"
#include "app/reports/PrintReport.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/utilities/Utilities.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/CommandScope.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/StatusPanels.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>

using namespace DocumentWindow;

void frmDocument::cmdBrowse_Click()
{
    const QString path = BrowseOpenFile(m_program, QStringLiteral("All Files (*.*)|*.*"));
    // An empty path from the chooser leaves the location field as it was.
    if (!path.isEmpty())
        txtDocLocation->setText(path);
}

void frmDocument::newrev()
{
    // The wizard proposes the working copy beside the document's file the window shows: a
    // location typed and not yet stored is stored first.
    if (!StoreEdits())
        return;
    // 0 stands for no revision, which is how the wizard reports a cancel.
    qint32 RevisionID = 0;
    // The user's option decides between the wizard and adding the revision directly with no
    // questions asked.
    if (session().UserOption(uoUseNewRevisionWizard)) {
        RevisionID = ShowNewRevisionWizard(m_program, m_record.cDocumentID());
        if (RevisionID == 0)
            return; // cancelled
    } else {
        // Adds the revision directly with the text "<<New Revision>>" and the logged-in user's ID;
        // the other arguments are empty or false.
        RevisionID = session().Revision()->Add(
            m_record.cDocumentID(), QStringLiteral("<<New Revision>>"), {}, {}, {}, {}, false,
            session().DataServer()->Profile()->UserID(), {});
    }
    // The fields keep the user's unsaved edits; the revisions list is refilled when the
    // revision window closes.
    ShowRevision(m_program, this, QString::number(RevisionID));
}

void frmDocument::EditRev(const QString &RevisionID)
{
    ShowRevision(m_program, this, RevisionID);
}

void frmDocument::barMain_BandOpen(const QString &band)
{
    // Each list's popup band maps to the tab that holds its list, and opening the band brings that
    // tab into view.
    static const QHash<QString, int> tabs = {
        {"bndRev", RevisionsTab},
        {"bndManualPopup", ManualsTab},
        {"bndUserPopup", ReleasesTab},
        {"bndOwnerPopup", ManagementTab},
        {"bndApproverPopup", ManagementTab},
        {"bndVirtualPopup", UsersTab},
    };
    if (tabs.contains(band)) {
        SSTab1->setCurrentIndex(tabs.value(band));
        // Only the revisions band needs more work, and only when a revision row is selected; any
        // other band from the table stops here.
        if (band != QLatin1String("bndRev") || !listviewRevisions->selectedItem())
            return;
        // The current revision is never deleted; another one only by an owner.
        const bool current = listviewRevisions->selectedItem()->text(1) == QLatin1String("Current");
        // The change runs as a command so that a failing call to userIsOwner is shown to the user
        // instead of escaping the band event.
        command([&] {
            barMain->tool(band, "Delete Revision")->setEnabled(!current && m_record.userIsOwner());
        });
        return;
    }
    // A band that is neither in the table nor "bndSetRevision" is left as it is.
    if (band != QLatin1String("bndSetRevision"))
        return;
    // The band is rebuilt each time it opens, so it always lists the revisions that m_record holds
    // now.
    barMain->clearBand(band);
    command([&] {
        int n = 0;
        for (const ListRow &revision : m_record.revisions()) {
            ToolSpec setTo{QStringLiteral("SetRevTo"), controlText(revision.text)};
            // The revision's ID travels in the tool's help context, and the "SetRevTo" handler
            // reads it back from there.
            setTo.helpContext = revision.tag.toInt();
            // Tools are placed at 301, 302, 303 and so on, in the order of m_record.revisions().
            barMain->addTool(band, setTo, 300 + ++n);
        }
    });
}

void frmDocument::pickUsers(AddMode mode, const QString &prompt)
{
    // Set before the list opens, because AddToUsers decides by nAddMode what to do with every user
    // the list hands back.
    nAddMode = mode;
    ShowUserList(m_program, this, prompt);
}

const QHash<QString, frmDocument::Handler> &frmDocument::commands()
{
    using W = frmDocument;
    // Reads the title field at click time, so the prompts show a title the user typed but has not
    // saved.
    const auto title = [](W &w) { return w.txtDocTitle->text(); };
    static const QHash<QString, Handler> table = {
        {"Add to Manuals",
         [=](W &w, QAction *) {
             ShowManualList(w.m_program, &w, "Add " + title(w) + " to the selected manual");
         }},
        {"Release to Users",
         [=](W &w, QAction *) {
             w.pickUsers(ReleaseHardCopy, "Release " + title(w) + " to the selected user");
         }},
        {"Add to Users",
         [=](W &w, QAction *) {
             w.pickUsers(AddToPersonalList, "Add " + title(w) + " to the selected user");
         }},
        {"Open Document", [](W &w, QAction *) { w.OpenDocumentFile(); }},
        {"Delete Revision", [](W &w, QAction *) { w.DeleteSelectedRevision(); }},
        {"Open Revision",
         [](W &w, QAction *) {
             // An empty tag means no revision row is selected, and nothing happens. The revision's
             // file is opened read-only.
             const QString RevisionID = w.selectedTag(w.listviewRevisions);
             if (!RevisionID.isEmpty())
                 ShellOpenFile(w.m_program, &w,
                               fieldText(w.session().Revision()->GetRevFileName(RevisionID)), true);
         }},
        {"Remove From User", [](W &w, QAction *) { w.CollectSelectedCopy(); }},
        {"View User Info", [](W &w, QAction *) { w.ViewUserInfo(); }},
        {"Remove From Manual", [](W &w, QAction *) { w.RemoveFromSelectedManual(); }},
        {"Remove Owner", [](W &w, QAction *) { w.RemoveSelectedOwner(); }},
        {"Remove Approver", [](W &w, QAction *) { w.RemoveSelectedApprover(); }},
        {"Move Approver Up", [](W &w, QAction *) { w.moveSelectedApprover(-1); }},
        {"Move Approver Down", [](W &w, QAction *) { w.moveSelectedApprover(1); }},
        {"SetRevTo",
         [](W &w, QAction *action) {
             // The revision ID comes from the help context that barMain_BandOpen gave the tool,
             // and the level comes from the tool's caption.
             w.SetReleaseRevision(QString::number(CommandBar::helpContext(action)),
                                  captionOf(action->text()));
         }},
        {"Previous", [](W &w, QAction *) { w.MoveToPreviousDocument(); }},
        {"Next", [](W &w, QAction *) { w.MoveToNextDocument(); }},
        {"Find",
         [](W &w, QAction *) { w.FindDocument(w.barMain->toolText("Band2", "Find Text")); }},
        {"Make Controlled", [](W &w, QAction *) { w.SetControlled(true); }},
        {"Make Uncontrolled", [](W &w, QAction *) { w.SetControlled(false); }},
        {"Make Secured", [](W &w, QAction *) { w.setSecured(true); }},
        {"Make Unsecured", [](W &w, QAction *) { w.setSecured(false); }},
        {"Delete From User", [](W &w, QAction *) { w.RemoveUserFromPersonalList(); }},
        {"Add Revision", [](W &w, QAction *) { w.newrev(); }},
        {"Edit Revision Data",
         [](W &w, QAction *) {
             const QString RevisionID = w.selectedTag(w.listviewRevisions);
             if (!RevisionID.isEmpty())
                 w.EditRev(RevisionID);
         }},
        {"Add Approvers",
         [=](W &w, QAction *) {
             w.pickUsers(AddApproverMode,
                         "Add the selected users to the Approval Routing List for " + title(w));
         }},
        {"Add Owners",
         [=](W &w, QAction *) {
             w.pickUsers(AddOwnerMode, "Add the selected users to the Owners List for " + title(w));
         }},
        {"View Manual Info",
         [](W &w, QAction *) {
             const QString ManualID = w.selectedTag(w.listviewManuals);
             if (!ManualID.isEmpty())
                 ShowManual(w.m_program, ManualID,
                            w.session().Document()->Manuals(w.m_record.cDocumentID(), true));
         }},
        {"By Title",
         [](W &w, QAction *action) {
             // "By Title" and "By Number" act as a pair: checking one unchecks the other, and
             // FindDocument reads only "By Title".
             w.barMain->tool("bndFind", "By Number")->setChecked(false);
             action->setChecked(true);
         }},
        {"By Number",
         [](W &w, QAction *action) {
             w.barMain->tool("bndFind", "By Title")->setChecked(false);
             action->setChecked(true);
         }},
        {"Cut", [](W &, QAction *) { EditCut(); }},
        {"Copy", [](W &, QAction *) { EditCopy(); }},
        {"Paste", [](W &, QAction *) { EditPaste(); }},
        {"Delete", [](W &, QAction *) { EditDelete(); }},
        {"AutoReport",
         [](W &w, QAction *action) {
             // PrintReport fills first and last, but they are not read afterwards.
             QString first, last;
             PrintReport(w.m_program, CommandBar::helpContext(action), {}, {}, 0,
                         w.m_record.cDocumentID(), 0, {}, 0, 0, first, last, {}, false);
         }},
        {"Check Spelling", [](W &w, QAction *) { w.CheckDocumentSpelling(); }},
        {"Spell Checking Options", [](W &w, QAction *) { ShowSpellerOptions(w.m_program, &w); }},
        {"Reset Defaults", [](W &w, QAction *) { loadSpellerDefaults(w.m_program); }},
        // A tool of the Tools menu without a command: its click only ends as every click does.
        {"Revisors", [](W &, QAction *) {}},
    };
    return table;
}

void frmDocument::barMain_ToolClick(const QString &band, const QString &tool, QAction *action)
{
    // Every command shows its progress text, the window's own ones and those it shares with
    // the lists alike.
    const auto own = [&] {
        // The progress text is shown before the handler runs, and also for tools that the table
        // does not hold.
        if (const QString progress = documentToolProgress(tool); !progress.isEmpty())
            SetStatusText(StatusBar1, progress, 1);
        const auto handler = commands().constFind(tool);
        // Returns false when the table does not hold the tool; RunListTool receives that answer
        // through own.
        if (handler == commands().constEnd())
            return false;
        (*handler)(*this, action);
        return true;
    };
    if (band == QLatin1String("Band2") &&
        (tool == QLatin1String("Find") || tool == QLatin1String("Check Spelling"))) {
        // The answer from own is dropped here because both tools are in the table.
        command([&] { own(); }); // the button runs; its arrow opens the band
        return;
    }
    RunListTool(m_program, *this, bCommandBusy, StatusBar1, tool, action, helpContextId, own);
}

void frmDocument::command(const std::function<void()> &command)
{
    // A command started while another is running joins it, because bCommandBusy is shared with
    // RunListTool.
    CommandScope::runOrJoin(*this, bCommandBusy, m_program.messages(), StatusBar1, command);
}

void frmDocument::keyPressEvent(QKeyEvent *event)
{
    // The command bar sees each key first (its shortcuts and access keys), and only keys it does
    // not take reach QMainWindow.
    if (!barMain->keyDown(*event))
        QMainWindow::keyPressEvent(event);
}

void frmDocument::StatusBar1_PanelClick(int panel)
{
    // Panel 2 shows "Controlled" and panel 3 shows "Secured". The controlled band pops up only
    // when the application allows uncontrolled documents.
    if (panel == 2 && session().AppOption(aoAllowUncontolledDocuments))
        barMain->popup("bndControlled");
    else if (panel == 3)
        barMain->popup("bndSecured");
}

void frmDocument::SetControlled(bool controlled)
{
    // Asking for the state the document already has does nothing, and this check comes before the
    // rights check, so no refusal is shown.
    if (controlled == m_record.fields().bControlled)
        return;
    if (!allowed("bndControlled", controlled ? "Make Controlled" : "Make Uncontrolled"))
        return;
    // Marking the document controlled only changes the record and sets bChanged. The flag is
    // written by the next save.
    if (controlled) {
        StatusBar1->setText(2, QStringLiteral("Controlled"));
        m_record.setControlled(true);
        m_record.bChanged = true;
        return;
    }
    // No is the default: what is lost cannot be had back.
    if (m_program.messages().askDefaultNo(
            QStringLiteral("By making this document uncontrolled you will be losing any data "
                           "concerning it's approval list, released copies, and revisions.  Are "
                           "you sure you want to make this document uncontrolled?"),
            MsgButtons::YesNo, MsgIcon::Critical, this) != MsgAnswer::Yes)
        return;
    // Unlike marking it controlled, this is applied at once through Docs.
    m_record.makeUncontrolled(Docs);
    StatusBar1->setText(2, QString());
    m_record.bChanged = true;
    // Every tab is marked unloaded, so each list is refilled from the data server the next time
    // its tab is shown.
    m_record.bTabLoaded.fill(false); // the lists lost their rows
}

void frmDocument::setSecured(bool secured)
{
    if (!allowed("bndSecured", secured ? "Make Secured" : "Make Unsecured"))
        return;
    // As with controlled, the flag waits for the next save; bChanged makes Next, Previous and Find
    // save it first.
    StatusBar1->setText(3, secured ? QStringLiteral("Secured") : QString());
    m_record.setSecured(secured);
    m_record.bChanged = true;
}

void frmDocument::OpenDocumentFile()
{
    // Reads "Controlled" as stored on the data server, not the window's flag. A "Make Controlled"
    // that has not been saved yet still opens the file writable for an owner.
    const bool writable =
        m_record.userIsOwner() &&
        !session().Document()->Value(m_record.cDocumentID(), QStringLiteral("Controlled")).toBool();
    ShellOpenFile(m_program, this, txtDocLocation->text(), !writable);
}

void frmDocument::MoveToNextDocument()
{
    // Without a browse recordset there is nothing to step through.
    if (!Docs || (m_record.bChanged && !SaveDocument()))
        return; // a refused or cancelled save stays on the document with its edits
    // StepRecordset moves Docs and updates vCurrentBookmark. When it answers false, the window
    // stays on the current document.
    if (StepRecordset(*Docs, vCurrentBookmark, true, m_program.messages()))
        LoadDocInfo(fieldText(Docs->value(QStringLiteral("DocumentID"))));
}

void frmDocument::MoveToPreviousDocument()
{
    if (!Docs || (m_record.bChanged && !SaveDocument()))
        return;
    if (!StepRecordset(*Docs, vCurrentBookmark, false, m_program.messages()))
        return;
    // If the step back lands on a row without a DocumentID, Docs moves forward one row and that
    // row becomes the bookmark, so a real document is loaded.
    if (isNull(Docs->value(QStringLiteral("DocumentID")))) {
        Docs->MoveNext();
        vCurrentBookmark = Docs->Bookmark();
    }
    LoadDocInfo(fieldText(Docs->value(QStringLiteral("DocumentID"))));
}

void frmDocument::FindDocument(const QString &text)
{
    // An empty search text, or a recordset that is missing or has no rows, does nothing.
    if (!Docs || Docs->RecordCount() == 0 || text.isEmpty())
        return;
    // With "By Title" unchecked, the search matches against the document number.
    const QString field = barMain->tool("bndFind", "By Title")->isChecked()
                              ? QStringLiteral("DocumentTitle")
                              : QStringLiteral("DocumentNumber");
    // The text is a value to look for, whatever characters it holds.
    if (!FindFromNext(*Docs,
                      Utilities::SearchCriterion(field, Utilities::SearchMatch::Contains, text))) {
        m_program.messages().inform(
            QStringLiteral("That document is not available in the current set."),
            MsgIcon::Exclamation, this);
        return;
    }
    // The found ID is taken while Docs stands on the match, before SaveDocument writes into Docs.
    const QString found = fieldText(Docs->value(QStringLiteral("DocumentID")));
    if (m_record.bChanged && !SaveDocument())
        return;
    LoadDocInfo(found);
}

void frmDocument::CheckDocumentSpelling()
{
    // Checks the window's own fields; the spell-check form is given this window as its owner.
    SpellCheckForm(m_program, this);
}
