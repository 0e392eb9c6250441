#include "app/users/frmUserMaintenance.h"

#include "app/common/ErrorText.h"
#include "app/common/KeywordCombo.h"
#include "app/common/ListRowItems.h"
#include "app/common/Program.h"
#include "app/common/ProgramEnd.h"
#include "app/common/StoredChanges.h"
#include "app/common/WindowHelpers.h"
#include "app/users/UserTools.h"
#include "app/users/UserWindowParts.h"
#include "dataserver/vuvIVU.h"
#include "outside/utilities/Utilities.h"
#include "platform/data/LockWait.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/CommandScope.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/StatusPanels.h"
#include "platform/ui/TreeViewAdapter.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>

using namespace UserWindow;

namespace {

/// The pictures of the trees and lists, by their numbers (see UserImages).
QList<QIcon> images()
{
    return {
        ListPicture(QColor(0x2e, 0x6d, 0xb4), "D", false), // a document, a current copy
        ListPicture(QColor(0x8a, 0x5a, 0x2b), "M", false), // a manual
        ListPicture(QColor(0xc0, 0x39, 0x2b), "D", false), // a copy of an older revision
    };
}

} // namespace

frmUserMaintenance::frmUserMaintenance(Program &program, QWidget *parent)
    : QMainWindow(parent), m_program(program), m_record(*program.oZAD), ImageList1(images())
{
    setObjectName(QStringLiteral("frmUserMaintenance"));
    setWindowTitle(QStringLiteral("User Maintenance"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    Form_Load();
}

frmUserMaintenance::~frmUserMaintenance() = default;

vuvIVU &frmUserMaintenance::session() const
{
    return *m_program.oZAD;
}

void frmUserMaintenance::applyRights()
{
    vuvIVU &zad = session();
    const auto access = [&zad](eUserRight right) { return zad.UserAccess(right); };
    for (const ToolState &state : userWindowToolStates(m_record.isLoggedInUser(), access)) {
        if (!state.band.isEmpty()) {
            barMain->tool(state.band, state.name)->setEnabled(*state.enabled);
        } else if (state.name == QLatin1String("UserFields")) {
            for (const auto &[control, column] : std::as_const(m_userControls))
                EnableControl(control, *state.enabled);
        } else {
            EnableControl(findChild<QWidget *>(state.name), *state.enabled);
        }
    }
}

void frmUserMaintenance::LoadData(const QString &UserID)
{
    const int shownTab = SSTab1->currentIndex();
    SetStatusText(StatusBar1, QStringLiteral("Loading User Data"), 1);
    m_record.load(UserID, rsUsers);
    showFields();
    for (KeyedTreeWidget *list : std::initializer_list<KeyedTreeWidget *>{
             TreeViewCopies, TreeViewVirtual, ListViewApproves, listviewOwns})
        list->clear();
    applyRights();
    m_record.bChanged = false; // the fields were only filled
    {
        const QSignalBlocker blockTabs(SSTab1);
        SSTab1->setCurrentIndex(shownTab);
    }
    SSTab1_Click();
    StatusBar1->setText(1, QStringLiteral("Ready"));
}

void frmUserMaintenance::step(bool forward)
{
    if (!rsUsers || (m_record.bChanged && !SaveUserRecord()))
        return; // a refused save stays on the user with its edits
    Recordset &rs = *rsUsers;
    if (rs.RecordCount() == 0)
        return;
    if (vBookmark.isValid()) {
        rs.setBookmark(vBookmark);
    } else {
        // The first step starts from the user shown, wherever the list left the rows.
        rs.MoveFirst();
        rs.Find(Criterion::equals(QStringLiteral("UserID"), m_record.UserID()));
    }
    if (forward ? !rs.Eof() : !rs.Bof())
        forward ? rs.MoveNext() : rs.MovePrevious();
    if (forward ? rs.Eof() : rs.Bof()) {
        m_program.messages().beep();
        forward ? rs.MoveLast() : rs.MoveFirst();
    } else {
        LoadData(fieldText(rs.value(QStringLiteral("UserID"))));
    }
    if (!rs.Eof() && !rs.Bof())
        vBookmark = rs.Bookmark();
}

void frmUserMaintenance::MoveNext()
{
    step(true);
}

void frmUserMaintenance::MovePrevious()
{
    step(false);
}

void frmUserMaintenance::FindUser(const QString &text)
{
    if (text.trimmed().isEmpty() || !rsUsers || rsUsers->RecordCount() == 0)
        return;
    Recordset &rs = *rsUsers;
    if (rs.Eof() || rs.Bof())
        rs.MoveFirst();
    // The text is a value to look for, whatever characters it holds.
    const Criterion criterion = Utilities::SearchCriterion(QStringLiteral("UserName"),
                                                           Utilities::SearchMatch::Contains, text);
    rs.Find(criterion, 1);
    if (rs.Eof()) {
        rs.MoveFirst();
        rs.Find(criterion, 0);
    }
    if (rs.Eof()) {
        m_program.messages().inform(
            QStringLiteral("No Users with that name are in the current set"), MsgIcon::Information,
            this);
        return;
    }
    LoadData(fieldText(rs.value(QStringLiteral("UserID"))));
}

void frmUserMaintenance::command(const std::function<void()> &command)
{
    CommandScope::runOrJoin(*this, bInCommand, m_program.messages(), StatusBar1, command);
}

bool frmUserMaintenance::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    const bool field = widget && frame1->isAncestorOf(widget);
    if (field && event->type() == QEvent::FocusIn) {
        EnsureFieldVisible(widget);
    } else if (field && event->type() == QEvent::FocusOut &&
               LeavesField(*static_cast<QFocusEvent *>(event))) {
        if (auto *combo = qobject_cast<QComboBox *>(widget))
            command([=, this] { userComboLostFocus(combo); });
    } else if (event->type() == QEvent::KeyPress && widget &&
               widget->objectName() == QLatin1String("UserNumText")) {
        // Only keys that leave a number (tried at the end of the text) are taken.
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        if (!typed.isEmpty() && (typed.at(0).isPrint() || typed == QLatin1String("\b")) &&
            !numberKeyAccepted(static_cast<QLineEdit *>(widget)->text(), typed))
            return true;
    } else if (event->type() == QEvent::FocusIn &&
               (watched == TreeViewCopies || watched == TreeViewVirtual)) {
        auto *tree = static_cast<TreeViewAdapter *>(watched);
        showDocumentTools(tree == TreeViewCopies ? "bndCopies" : "bndVirtual",
                          tree->selectedItem());
    }
    return false;
}

void frmUserMaintenance::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the window as its close box does, saving the edits first.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        close();
    else if (!barMain->keyDown(*event))
        QMainWindow::keyPressEvent(event);
}

void frmUserMaintenance::changeEvent(QEvent *event)
{
    // A user made without the wizard has the name "<<New User>>": typing replaces it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        txtUserName->text() == QLatin1String("<<New User>>"))
        SelectAllText(txtUserName);
    QMainWindow::changeEvent(event);
}

void frmUserMaintenance::closeEvent(QCloseEvent *event)
{
    // Closing is one command: the save and the window's placement share one wait for a file
    // that another program holds.
    const LockWait::Scope closing;
    // Edits that could not be stored go only when the user says so; the window stays loaded,
    // so they are dropped then, not saved when it shows the next user.
    if (m_record.bChanged) {
        if (!saveBeforeClosing(m_program.messages(), this,
                               [this](QString &refusal) { return saveEdits(refusal); })) {
            event->ignore();
            return;
        }
        m_record.bChanged = false;
    }
    try {
        SaveFormPosition(m_program, this);
    } catch (const std::exception &error) {
        m_program.messages().tellError(error, ErrorDescription(error), MsgIcon::Critical, this);
    }
    event->accept();
    hide();
    CheckExit(m_program);
}
