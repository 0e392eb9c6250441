/*
 * Opens, creates and closes the program's record windows, query windows and dialogs, and asks the
 * confirmations they share. Windows are registered in the program's window list, which is also
 * where they are found again. List and query windows are single and reused by object name, while a
 * manual window is made anew for each manual. Windows not yet part of the program say so in an
 * information message. New records are added through the session's data server objects before a
 * window shows them, and a new document and its creator's ownership share one transaction.
 */
#include "app/shell/Openers.h"

#include "app/admin/frmDocumentQuery.h"
#include "app/admin/frmManualQuery.h"
#include "app/admin/frmUserQuery.h"
#include "app/documents/frmMasterList.h"
#include "app/manuals/frmManual.h"
#include "app/manuals/frmManualList.h"
#include "app/shell/Program.h"
#include "app/shell/RecordLists.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/KeywordList.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/MessageService.h"

#include <QComboBox>
#include <QDateTime>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrinter>
#include <functional>

namespace {

// Dereferenced without a check, so oZAD must be set whenever these functions run.
vuvIVU &session(Program &program)
{
    return *program.oZAD;
}

QString loggedInUserID(Program &program)
{
    return session(program).DataServer()->Profile()->UserID();
}

/// Tells the user that a window is not part of the program yet.
void notAvailable(Program &program, const QString &window)
{
    program.messages().inform(QStringLiteral("The %1 is not available yet.").arg(window),
                              MsgIcon::Information);
}

/// Closes the loaded windows named `name` that `which` chooses.
void closeWindows(Program &program, const QString &name,
                  const std::function<bool(const QWidget &)> &which)
{
    for (QObject *window : program.windows().windows()) {
        auto *widget = qobject_cast<QWidget *>(window);
        if (widget && widget->objectName() == name && which(*widget))
            widget->close();
    }
}

/// The one window of class `Window`, loaded when it is not.
template <class Window> Window &loaded(Program &program, const QString &name)
{
    // A window of that name but of another class is not reused; a new one is made and registered.
    if (auto *window = qobject_cast<Window *>(program.windows().find(name)))
        return *window;
    auto *window = new Window(program);
    program.windows().add(window);
    return *window;
}

} // namespace

void ShowMasterList(Program &program, QWidget *caller, const QString &caption)
{
    // SetFrmCalled tells the list who opened it before it is shown. Then show, raise and
    // activateWindow bring an already open list to the front.
    auto &list = loaded<frmMasterList>(program, QStringLiteral("frmMasterList"));
    list.SetFrmCalled(caller, caption);
    list.show();
    list.raise();
    list.activateWindow();
}

void ShowManualList(Program &program, QWidget *caller, const QString &caption)
{
    auto &list = loaded<frmManualList>(program, QStringLiteral("frmManualList"));
    list.SetFrmCalled(caller, caption);
    list.show();
    list.raise();
    list.activateWindow();
}

void ShowUserList(Program &program, QWidget *, const QString &)
{
    notAvailable(program, QStringLiteral("user list"));
}

void ShowPersonal(Program &program)
{
    notAvailable(program, QStringLiteral("main window"));
}

void ShowDocument(Program &program, const QString &, std::shared_ptr<Recordset>, qintptr)
{
    notAvailable(program, QStringLiteral("document window"));
}

void UnloadDocumentWindows(Program &program, qintptr parenthwnd)
{
    // A document window tells the list that opened it through its property "parenthwnd".
    closeWindows(program, QStringLiteral("frmDocument"), [parenthwnd](const QWidget &window) {
        // A window without the property reads as 0, so it is closed only when parenthwnd is 0.
        return window.property("parenthwnd").toLongLong() == parenthwnd;
    });
}

void UnloadManualWindows(Program &program)
{
    // Every manual window is closed, whatever it shows.
    closeWindows(program, QStringLiteral("frmManual"), [](const QWidget &) { return true; });
}

void ShowManual(Program &program, const QString &ManualID, std::shared_ptr<Recordset> rs)
{
    // LoadData can close the window. The guarded pointer and the window-list check below keep a
    // closed window from being shown.
    QPointer<frmManual> window = new frmManual(program);
    program.windows().add(window);
    window->rsManuals = std::move(rs);
    window->LoadData(ManualID);
    if (window && program.windows().windows().contains(window.data()))
        window->show(); // unless the manual could not be loaded
}

void ShowUserMaintenance(Program &program, const QString &, std::shared_ptr<Recordset>)
{
    notAvailable(program, QStringLiteral("user window"));
}

void NewDocument(Program &program, std::shared_ptr<Recordset> rs)
{
    vuvIVU &zad = session(program);
    if (zad.UserOption(uoUseNewDocumentWizard)) {
        notAvailable(program, QStringLiteral("new document wizard"));
        return;
    }
    // The document and its creator's ownership go in together or not at all.
    Transaction transaction(*zad.DataServer()->Connection()->database());
    // The logged-in user is recorded as the document's user and, through AddCreatorAsOwner, as its
    // owner.
    const QString userId = loggedInUserID(program);
    // Sets a placeholder title "<New Document>", revision "Rev A" and today's date at midnight as
    // short date text. The other arguments are empty, zero or the flags shown.
    const QString id = zad.Document()->Add(userId, QStringLiteral("<New Document>"), {}, {}, {}, {},
                                           {}, {}, 0, {}, QStringLiteral("Rev A"),
                                           rt::shortDateText(QDateTime(rt::now().date(), QTime())),
                                           true, true, false, rs);
    zad.Document()->AddCreatorAsOwner(id);
    // Commits only once both the document and the ownership were added; the window opens after the
    // commit.
    transaction.commit();
    ShowDocument(program, id, rs, 0);
}

void NewManual(Program &program, std::shared_ptr<Recordset> rs)
{
    vuvIVU &zad = session(program);
    if (zad.UserOption(uoUseNewManualWizard)) {
        notAvailable(program, QStringLiteral("new manual wizard"));
        return;
    }
    const QString id = zad.Manual()->Add(QStringLiteral("<<New Manual>>"), {}, {}, {}, {}, {}, rs);
    // A blank identifier means no manual was added, and no window opens.
    if (!id.trimmed().isEmpty())
        ShowManual(program, id, rs);
}

void NewUser(Program &program, std::shared_ptr<Recordset> rs)
{
    vuvIVU &zad = session(program);
    if (zad.UserOption(uoUseNewUserWizard)) {
        notAvailable(program, QStringLiteral("new user wizard"));
        return;
    }
    const QString id = zad.User()->NewUser(*rs, QStringLiteral("<<New User>>"), {}, {}, {}, {},
                                           QStringLiteral("0"));
    // Only a non-empty identifier opens the user window.
    if (!id.isEmpty())
        ShowUserMaintenance(program, id, rs);
}

bool ConfirmDelete(Program &program, const QString &question)
{
    // With the delete check turned off, every delete goes ahead without a question.
    if (!session(program).UserOption(uoVerifyDelete))
        return true;
    return program.messages().ask(question) == MsgAnswer::Yes;
}

bool AskAddToList(Program &program, const QString &value, const QString &listName)
{
    vuvIVU &zad = session(program);
    // Checked in this order. Without the right to add keywords the answer is no, even when adding
    // is automatic. Next, automatic adding accepts without asking, and only then does the prompt
    // option lead to a question. A user with the right but neither option is refused.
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

void OfferNewKeyword(Program &program, QComboBox &combo, const QString &field,
                     const QString &listName)
{
    const QString text = combo.currentText();
    if (text.trimmed().isEmpty())
        return;
    KeywordList &keywords = *session(program).DataServer()->Keyword();
    const std::shared_ptr<Recordset> list = keywords.Recordset(field);
    const bool listed = ExistsInList(text, *list, QStringLiteral("Keyword"));
    list->Close();
    // The question comes only for a text not already in the list.
    if (listed || !AskAddToList(program, text, listName))
        return;
    keywords.AddKeyword(field, text);
    // Signals are blocked so adding the item and restoring the text trigger no change handlers.
    const QSignalBlocker block(&combo);
    combo.addItem(text);
    combo.setEditText(text);
}

void ShowAbout(Program &program)
{
    notAvailable(program, QStringLiteral("about box"));
}

void ShowAdministrator(Program &program)
{
    notAvailable(program, QStringLiteral("database settings window"));
}

void ShowWorkGroupMaintenance(Program &program)
{
    notAvailable(program, QStringLiteral("workgroup window"));
}

void ShowChangePassword(Program &program)
{
    notAvailable(program, QStringLiteral("password window"));
}

void ShowReportWizard(Program &program)
{
    notAvailable(program, QStringLiteral("report wizard"));
}

void ShowDatabaseSettings(Program &program)
{
    notAvailable(program, QStringLiteral("database settings window"));
}

void ShowDocumentQuery(Program &program, qint32 QueryID)
{
    loaded<frmDocumentQuery>(program, QStringLiteral("frmDocumentQuery")).Setup(QueryID);
}

void ShowManualQuery(Program &program, qint32 &QueryID)
{
    loaded<frmManualQuery>(program, QStringLiteral("frmManualQuery")).Setup(QueryID);
}

void ShowUserQuery(Program &program, QWidget *opener, qint32 QueryID)
{
    // An open query window is brought to the front and given the new opener; its user, rights and
    // query stay as first set up.
    if (auto *writer = qobject_cast<frmUserQuery *>(program.windows().find("frmUserQuery"))) {
        writer->show();
        writer->raise();
        writer->activateWindow();
        writer->UserListForm(opener);
        return;
    }
    auto *writer = new frmUserQuery(program);
    program.windows().add(writer);
    vuvIVU &zad = session(program);
    const std::shared_ptr<LoginProfile> profile = zad.DataServer()->Profile();
    writer->UserListForm(opener);
    writer->User(*zad.MainUser());
    // Super users and administrators are both passed as super users.
    writer->SuperUser(profile->SuperUser() || profile->Administrator());
    writer->MayAssignQueries(zad.UserAccess(urassignUserQuery));
    // Only a query number of 1 or more is loaded; 0 or less leaves the window without one.
    if (QueryID >= 1)
        writer->QueryID(QueryID);
    writer->show();
}

void PrinterSetup(Program &program)
{
    // The printer exists only for this call, and the dialog runs through the program's dialog
    // service.
    QPrinter printer;
    QPageSetupDialog dialog(&printer);
    dialog.setObjectName(QStringLiteral("PrinterSetup"));
    program.services().dialogs.exec(dialog);
}
