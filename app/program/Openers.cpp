/*
 * Opens the program's windows, dialogs and wizards for its commands, and adds new documents,
 * manuals and users before showing them. Every window it creates is registered with
 * program.windows(). List, query and maintenance windows are looked up there by object name and
 * reused, while document, manual and revision windows are new on each call. Windows that their own
 * loading may unload are held through QPointer and checked against the registry before they are
 * shown. Rights come from the session (program.oZAD): a missing right either throws a refusal or
 * is told in a message.
 */
#include "app/common/Openers.h"
#include "app/common/ListWindows.h"
#include "app/reports/ReportWindows.h"

#include "app/common/OpenerFocus.h"
#include "app/common/Program.h"
#include "app/common/ProgramEnd.h"
#include "app/common/WindowHelpers.h"
#include "app/documents/frmDocument.h"
#include "app/documents/frmMasterList.h"
#include "app/documents/frmRevision.h"
#include "app/documents/frmWizNewDoc.h"
#include "app/documents/frmWizNewRev.h"
#include "app/manuals/frmManual.h"
#include "app/manuals/frmManualList.h"
#include "app/manuals/frmWizNewMan.h"
#include "app/program/frmAbout.h"
#include "app/program/frmPersonal.h"
#include "app/queries/frmDocumentQuery.h"
#include "app/queries/frmManualQuery.h"
#include "app/queries/frmUserQuery.h"
#include "app/reports/frmWizReports.h"
#include "app/settings/frmAdministrator.h"
#include "app/users/frmChangePassword.h"
#include "app/users/frmUserList.h"
#include "app/users/frmUserMaintenance.h"
#include "app/users/frmWizNewUser.h"
#include "app/users/frmWorkGroupMaintenance.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/utilities/Utilities.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/files/ShareWait.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <functional>

namespace {

// Dereferences the session without a check, so a session must be open (oZAD set) for every
// function here that reaches it.
vuvIVU &session(Program &program)
{
    return *program.oZAD;
}

// The login profile's user ID, used as the creator of a new document.
QString loggedInUserID(Program &program)
{
    return session(program).DataServer()->Profile()->UserID();
}

/// Refuses `source` (LoginProfile::refusal) unless the logged-in user holds `right`.
void requireRight(vuvIVU &zad, eUserRight right, const QString &source, const QString &refusal)
{
    // Throws instead of returning, so nothing after the call runs in the caller when the right is
    // missing; `source` and `refusal` go into the refusal that LoginProfile builds.
    if (!zad.UserAccess(right))
        throw LoginProfile::refusal(zad.DataServer()->Profile().get(), source, refusal);
}

/// True when the logged-in user may change the database's settings; anyone else is told.
bool settingsAllowed(Program &program)
{
    if (MayChangeSettings(program.oZAD.get()))
        return true;
    program.messages().inform(RefusalText(program, QStringLiteral("Only a super user or an "
                                                                  "administrator may change the "
                                                                  "database's settings.")),
                              MsgIcon::Exclamation);
    return false;
}

/// The settings window, shown modally and unloaded when it closes.
void showSettingsWindow(Program &program)
{
    const QPointer<frmAdministrator> window = new frmAdministrator(program);
    program.windows().add(window);
    // exec returns only when the window closes, so the unload below follows the end of the
    // settings window.
    program.services().dialogs.exec(*window);
    if (window) // the program may have ended meanwhile, unloading it
        UnloadForm(program, window);
}

/// Unloads the loaded windows named `name` that `which` chooses.
void closeWindows(Program &program, const QString &name,
                  const std::function<bool(const QWidget &)> &which)
{
    // Every registered window is tested; an object that is not a QWidget is passed over, and each
    // match is unloaded at once.
    for (QObject *window : program.windows().windows()) {
        auto *widget = qobject_cast<QWidget *>(window);
        if (widget && widget->objectName() == name && which(*widget))
            UnloadForm(program, widget);
    }
}

/// The one window of class `Window`, loaded when it is not.
template <class Window> Window &loaded(Program &program, const QString &name)
{
    // A registered object of that name but of another class fails the cast, so a new window is
    // made beside it.
    if (auto *window = qobject_cast<Window *>(program.windows().find(name)))
        return *window;
    auto *window = new Window(program);
    // Registered, so that program.windows() holds it for the lookup of later calls.
    program.windows().add(window);
    return *window;
}

} // namespace

void ShowMasterList(Program &program, QWidget *caller, const QString &caption)
{
    // The step lives until the function returns, so it covers the list's load as well as its
    // showing.
    const ShareWait::Step step(QStringLiteral("opening the document list"));
    auto &list = loaded<frmMasterList>(program, QStringLiteral("frmMasterList"));
    // A list that could not be read was told already; an empty window would tell nothing more.
    // It is unloaded without closing it: it has nothing of its own to store.
    if (!list.loaded()) {
        program.windows().unload(&list);
        return;
    }
    list.SetFrmCalled(caller, caption);
    // The active window is read before ShowInFront, while it is still the opener, so that focus
    // can go back to it.
    ReturnFocusToOpener(list, QApplication::activeWindow());
    ShowInFront(list);
}

void ShowManualList(Program &program, QWidget *caller, const QString &caption)
{
    const ShareWait::Step step(QStringLiteral("opening the manual list"));
    auto &list = loaded<frmManualList>(program, QStringLiteral("frmManualList"));
    // Unlike the document list, the manual list is shown without a check that it was read.
    list.SetFrmCalled(caller, caption);
    ReturnFocusToOpener(list, QApplication::activeWindow());
    ShowInFront(list);
}

void ShowUserList(Program &program, QWidget *caller, const QString &caption)
{
    const ShareWait::Step step(QStringLiteral("opening the user list"));
    auto &list = loaded<frmUserList>(program, QStringLiteral("frmUserList"));
    list.SetFrmCalled(caller, caption);
    // Setup runs on every call, also when the loaded window is reused.
    list.Setup();
    ReturnFocusToOpener(list, QApplication::activeWindow());
    ShowInFront(list);
}

void ShowPersonal(Program &program)
{
    // The window comes from frmPersonal::instance, not from the registry lookup the lists use;
    // Setup runs on each call.
    frmPersonal &window = frmPersonal::instance(program);
    window.Setup();
    ShowInFront(window);
}

void ShowDocument(Program &program, const QString &DocumentID, std::shared_ptr<Recordset> rs,
                  qintptr parenthwnd)
{
    // With records, the cursor goes to the first record and searches from there for DocumentID, so
    // the window starts on the document's row; a null or empty recordset is passed on as it is.
    if (rs && rs->RecordCount() > 0) {
        rs->MoveFirst();
        rs->Find(Criterion::equals(QStringLiteral("DocumentID"), DocumentID));
    }
    // A new window on every call, never reused.
    QPointer<frmDocument> window = new frmDocument(program);
    program.windows().add(window);
    // parenthwnd goes to the window with its recordset; UnloadDocumentWindows matches windows by
    // their property of that name.
    window->SetDocRs(std::move(rs), parenthwnd);
    window->LoadDocInfo(DocumentID);
    // LoadDocInfo may unload the window: the QPointer catches its deletion and the registry check
    // catches its removal.
    if (window && program.windows().windows().contains(window.data())) {
        ReturnFocusToOpener(*window, QApplication::activeWindow());
        window->show(); // unless the document could not be loaded
    }
}

qint32 ShowNewRevisionWizard(Program &program, const QString &DocumentID)
{
    // The wizard lives on the stack and is destroyed on return; its fields are read after Start.
    frmWizNewRev wizard(program, QApplication::activeWindow());
    wizard.docid = DocumentID;
    wizard.Start();
    // A cancelled wizard gives 0, otherwise the new revision's id: Cancel false and id 7 return 7.
    return wizard.Cancel ? 0 : wizard.id;
}

void UnloadDocumentWindows(Program &program, qintptr parenthwnd)
{
    // A document window tells the list that opened it through its property "parenthwnd".
    closeWindows(program, QStringLiteral("frmDocument"), [parenthwnd](const QWidget &window) {
        // A window without the property reads 0 through toLongLong, so a call with parenthwnd 0
        // unloads those as well as the ones opened with 0.
        return window.property("parenthwnd").toLongLong() == parenthwnd;
    });
}

void UnloadManualWindows(Program &program)
{
    // Every manual window, whatever opened it.
    closeWindows(program, QStringLiteral("frmManual"), [](const QWidget &) { return true; });
}

void ShowRevision(Program &program, QWidget *DocForm, const QString &RevisionID)
{
    // The unique_ptr owns the window until it is registered, so an exception from SetupRevForm
    // deletes it before it ever reaches the registry; release gives up that ownership once it is
    // shown.
    auto window = std::make_unique<frmRevision>(program);
    window->DocForm = DocForm;
    // toInt gives 0 for text that is not a number.
    window->SetupRevForm(RevisionID.toInt());
    program.windows().add(window.get());
    ReturnFocusToOpener(*window, QApplication::activeWindow());
    window.release()->show();
}

void ShowManual(Program &program, const QString &ManualID, std::shared_ptr<Recordset> rs)
{
    // Like ShowDocument, but the recordset is handed over without moving its cursor to the manual.
    QPointer<frmManual> window = new frmManual(program);
    program.windows().add(window);
    window->rsManuals = std::move(rs);
    window->LoadData(ManualID);
    if (window && program.windows().windows().contains(window.data())) {
        ReturnFocusToOpener(*window, QApplication::activeWindow());
        window->show(); // unless the manual could not be loaded
    }
}

void ShowUserMaintenance(Program &program, const QString &UserID, std::shared_ptr<Recordset> rs)
{
    // One maintenance window serves all users: a second call loads the new user into the same
    // window.
    auto &window = loaded<frmUserMaintenance>(program, QStringLiteral("frmUserMaintenance"));
    // The edits of the user shown are saved first; a refused save keeps that user.
    if (window.hasChanges() && !window.SaveUserRecord())
        return;
    // Replaced only after the save succeeded, so a refused save leaves the window's recordset as
    // it was too.
    window.rsUsers = std::move(rs);
    window.LoadData(UserID);
    ReturnFocusToOpener(window, QApplication::activeWindow());
    ShowInFront(window);
}

void NewDocument(Program &program, std::shared_ptr<Recordset> rs)
{
    vuvIVU &zad = session(program);
    // With the wizard option the wizard creates the document; an empty id means it made none and
    // nothing is shown.
    if (zad.UserOption(uoUseNewDocumentWizard)) {
        frmWizNewDoc wizard(program, QApplication::activeWindow());
        wizard.rs = rs;
        wizard.Start();
        if (!wizard.id.isEmpty())
            ShowDocument(program, wizard.id, rs, 0);
        return;
    }
    // The document and its creator's ownership go in together or not at all.
    Transaction transaction(*zad.DataServer()->Connection()->database());
    const QString userId = loggedInUserID(program);
    // Today's date at midnight is written as short date text; the id returned is what
    // AddCreatorAsOwner and ShowDocument use.
    const QString id = zad.Document()->Add(userId, QStringLiteral("<New Document>"), {}, {}, {}, {},
                                           {}, {}, 0, {}, QStringLiteral("Rev A"),
                                           rt::shortDateText(QDateTime(rt::now().date(), QTime())),
                                           true, true, false, rs);
    zad.Document()->AddCreatorAsOwner(id);
    // Commit follows both writes, so if either throws it is never reached; the document is shown
    // only after the commit.
    transaction.commit();
    ShowDocument(program, id, rs, 0);
}

void NewManual(Program &program, std::shared_ptr<Recordset> rs)
{
    vuvIVU &zad = session(program);
    QString id;
    if (zad.UserOption(uoUseNewManualWizard)) {
        frmWizNewMan wizard(program, QApplication::activeWindow());
        wizard.rs = rs;
        wizard.Start();
        id = wizard.id;
    } else {
        id = zad.Manual()->Add(QStringLiteral("<<New Manual>>"), {}, {}, {}, {}, {}, rs);
    }
    // An id of only spaces counts as none, so no window opens for it.
    if (!id.trimmed().isEmpty())
        ShowManual(program, id, rs);
}

void NewUser(Program &program, std::shared_ptr<Recordset> rs)
{
    vuvIVU &zad = session(program);
    QString id;
    if (zad.UserOption(uoUseNewUserWizard)) {
        // Refused before the wizard asks anything, as the data server would refuse at its end.
        requireRight(zad, urCreateNewUser, QStringLiteral("NewUser"),
                     QStringLiteral("You do not have the right to create users."));
        frmWizNewUser wizard(program);
        wizard.rs = rs;
        wizard.Start();
        id = wizard.id;
    } else {
        // rs is dereferenced here, so it must be set whenever the wizard option is off.
        id = zad.User()->NewUser(*rs, QStringLiteral("<<New User>>"), {}, {}, {}, {},
                                 QStringLiteral("0"));
    }
    if (!id.isEmpty())
        ShowUserMaintenance(program, id, rs);
}

bool ConfirmDelete(Program &program, const QString &question, const QString &details)
{
    // Without the verify option every delete goes ahead without a question.
    if (!session(program).UserOption(uoVerifyDelete))
        return true;
    // No is the default: Enter after the command that deletes must not delete.
    return program.messages().show(
               {question, MsgIcon::Question, MsgButtons::YesNo, 1, {}, details}) == MsgAnswer::Yes;
}

bool AskAddToList(Program &program, const QString &value, const QString &listName)
{
    vuvIVU &zad = session(program);
    // The checks run in order: without the right nothing is added, the auto-add option then wins
    // over prompting, and with neither option the value is refused without asking. For example,
    // the right with both options set returns true and shows no message.
    if (!zad.UserAccess(urAddKeywordsToValidatedFields))
        return false;
    if (zad.UserOption(uoAutoAddNewKeyword))
        return true;
    if (!zad.UserOption(uoPromptToAddNewKeyword))
        return false;
    return program.messages().ask(QStringLiteral("Would you like to add ") + value +
                                  QStringLiteral(" to the ") + listName +
                                  QStringLiteral(" list?")) == MsgAnswer::Yes;
}

void ShowAbout(Program &program)
{
    frmAbout about(program);
    // Modal, on the stack, and destroyed when exec returns.
    program.services().dialogs.exec(about);
}

void ShowAdministrator(Program &program)
{
    if (!settingsAllowed(program))
        return;
    // Every other window is unloaded before the settings open, unlike ShowDatabaseSettings, which
    // leaves them open.
    UnloadOtherForms(program);
    showSettingsWindow(program);
}

void ShowWorkGroupMaintenance(Program &program)
{
    frmWorkGroupMaintenance window(program);
    window.load();
    program.services().dialogs.exec(window);
}

void ShowChangePassword(Program &program)
{
    vuvIVU &zad = session(program);
    // urEditUserPassword alone lets the user in; without it, the own-password right is needed or
    // requireRight throws.
    if (!zad.UserAccess(urEditUserPassword))
        requireRight(zad, urEditOwnUserPassword, QStringLiteral("ShowChangePassword"),
                     QStringLiteral("You do not have the right to change your password."));
    frmChangePassword dialog(program);
    Utilities::CenterForm(&dialog, 0, 0, 0, 0);
    program.services().dialogs.exec(dialog);
}

void ShowReportWizard(Program &program)
{
    // A wizard already open is brought forward instead of opening a second one.
    if (auto *open = qobject_cast<QWidget *>(program.windows().find("frmWizReports"))) {
        ShowInFront(*open);
        return;
    }
    // Modal over the window it was opened from only, so that the report previews it opens can
    // be used while it stays open for the next report.
    auto *wizard = new frmWizReports(program, QApplication::activeWindow());
    wizard->setWindowModality(Qt::WindowModal);
    program.windows().add(wizard);
    // The wizard is unloaded as soon as Start returns.
    wizard->Start();
    program.windows().unload(wizard);
}

void ShowDatabaseSettings(Program &program)
{
    if (settingsAllowed(program))
        showSettingsWindow(program);
}

void ShowDocumentQuery(Program &program, qint32 QueryID)
{
    // The query window is reused when loaded, and Setup takes the new QueryID on each call.
    loaded<frmDocumentQuery>(program, QStringLiteral("frmDocumentQuery")).Setup(QueryID);
}

void ShowManualQuery(Program &program, qint32 &QueryID)
{
    loaded<frmManualQuery>(program, QStringLiteral("frmManualQuery")).Setup(QueryID);
}

void ShowUserQuery(Program &program, QWidget *opener, qint32 QueryID)
{
    // A loaded writer only comes to the front and takes the new opener; QueryID is not applied to
    // it.
    if (auto *writer = qobject_cast<frmUserQuery *>(program.windows().find("frmUserQuery"))) {
        ShowInFront(*writer);
        writer->UserListForm(opener);
        return;
    }
    auto *writer = new frmUserQuery(program);
    program.windows().add(writer);
    vuvIVU &zad = session(program);
    const std::shared_ptr<LoginProfile> profile = zad.DataServer()->Profile();
    writer->UserListForm(opener);
    writer->User(*zad.MainUser());
    // Super users and administrators count alike here.
    writer->SuperUser(profile->SuperUser() || profile->Administrator());
    writer->MayAssignQueries(zad.UserAccess(urassignUserQuery));
    // IDs below 1 open the window without a query.
    if (QueryID >= 1)
        writer->QueryID(QueryID);
    writer->show();
}

void PrinterSetup(Program &program)
{
    program.services().reports.pageSetup();
}
