/*
 * Lists the logged-in user's open actions in a read-only grid cut down to the notice text, and
 * completes the current one when Acknowledge is chosen. ShowNotification either brings an open
 * window forward or builds a new one and loads it; if loading raises a DataError, it deletes the
 * window before it is shown. After each acknowledgement the open actions are read again: the rest
 * are shown, or the window closes when none are left. Closing drops the recordset and clears the
 * main window's notices picture only when no rows were held.
 */
#include "app/program/frmNotification.h"

#include "app/common/DesktopCommands.h"
#include "app/common/ListWindows.h"
#include "app/common/Program.h"
#include "app/common/WindowHelpers.h"
#include "app/program/frmPersonal.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/CommandScope.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/RecordsetGrid.h"
#include "platform/ui/RecordsetTableModel.h"
#include "platform/ui/StatusPanels.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>

namespace {

// The same help topic is given to LoadForm and to the Help tool, so both open one topic.
constexpr int helpContext = 19;
// The only grid column kept. The name is compared without case, so a field named DESCRIPTION is
// kept as well.
const QString noticeField = QStringLiteral("Description");

} // namespace

frmNotification::frmNotification(Program &program, QWidget *parent)
    : QMainWindow(parent), m_program(program)
{
    // The window is deleted once it has closed, so ShowNotification keeps no pointer to it after
    // show().
    setAttribute(Qt::WA_DeleteOnClose);
    // The controls must exist before LoadForm receives the built window.
    buildControls();
    LoadForm(program, this, helpContext);
}

void frmNotification::buildControls()
{
    setObjectName(QStringLiteral("frmNotification"));
    setWindowTitle(QStringLiteral("Notifications"));
    using namespace ToolTable;
    // The menus show the keys of the tools to those who look for them there.
    barMain = new CommandBar(
        *this, {{QStringLiteral("MnuBand1"),
                 BandKind::MenuBar,
                 {opener(QStringLiteral("Notice"), tr("&Notice"), QStringLiteral("bndNotice")),
                  opener(QStringLiteral("Help"), tr("&Help"), QStringLiteral("bndHelp"))}},
                {QStringLiteral("bndNotice"),
                 BandKind::Popup,
                 {tool(QStringLiteral("Acknowledge"), tr("&Acknowledge"))}},
                {QStringLiteral("bndHelp"),
                 BandKind::Popup,
                 {tool(QStringLiteral("Help"), tr("&Help on Notifications"))}},
                {QStringLiteral("Band2"),
                 BandKind::ToolBar,
                 {tool(QStringLiteral("Acknowledge")), tool(QStringLiteral("Help"))}}});
    barMain->setObjectName(QStringLiteral("barMain"));
    connect(barMain, &CommandBar::toolClicked, this, &frmNotification::runTool);

    gridactions = new RecordsetGrid;
    gridactions->setObjectName(QStringLiteral("gridactions"));
    gridactions->setAccessibleName(QStringLiteral("Notifications"));
    gridactions->recordsetModel()->setReadOnly(true);
    gridactions->setWordWrap(true);
    gridactions->horizontalHeader()->setStretchLastSection(true);
    // Each row is three text lines tall plus 6 pixels, room for a wrapped notice; with a line
    // spacing of 15 pixels that gives 51.
    gridactions->verticalHeader()->setDefaultSectionSize(3 * fontMetrics().lineSpacing() + 6);
    setCentralWidget(gridactions);

    // Panel 1 holds the state text and panel 2 the user name, as LoadActions sets them.
    StatusBar1 = new StatusPanels(2, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
    resize(480, 300);
}

std::shared_ptr<Recordset> frmNotification::openActions() const
{
    // Used both for the first list and after each acknowledgement, so the list is always read
    // again and never edited in place.
    return m_program.oZAD->GetActions(m_program.oZAD->DataServer()->Profile()->UserID(), false);
}

void frmNotification::LoadActions()
{
    // showActions runs first, so a DataError from listing leaves the panels unset and goes up to
    // ShowNotification.
    showActions(openActions());
    const auto profile = m_program.oZAD->DataServer()->Profile();
    SetStatusText(StatusBar1, QStringLiteral("Ready"), 1);
    SetStatusText(StatusBar1, profile->UserName(), 2);
}

void frmNotification::showActions(std::shared_ptr<Recordset> actions)
{
    // Kept as a member because Acknowledge reads the current row's ActionNumber from it and
    // closeEvent reads its count.
    data1 = std::move(actions);
    gridactions->setRecordset(data1);
    RecordsetTableModel *model = gridactions->recordsetModel();
    // Walks right to left so that removing a column does not shift the indexes still to come. For
    // example, with ActionNumber, Description and Due, index 2 goes, 1 is kept and 0 goes.
    for (int column = model->columnCount() - 1; column >= 0; --column) {
        if (model->field(column).compare(noticeField, Qt::CaseInsensitive) != 0)
            gridactions->removeColumn(model->field(column));
    }
    // When the recordset had a Description field, it is now column 0.
    model->setHeaderData(0, Qt::Horizontal, QStringLiteral("Notice"));
}

void frmNotification::runTool(const QString &, const QString &tool, QAction *)
{
    // The busy flag is shared with the scope. When the scope reports it was not entered, or a
    // read-only session refuses the tool, nothing runs.
    CommandScope scope(*this, bActionBusy, m_program.messages(), StatusBar1);
    if (!scope.entered() || RefuseChangeInReadOnlySession(m_program, *this, tool))
        return;
    if (tool == QLatin1String("Acknowledge"))
        Acknowledge();
    else if (tool == QLatin1String("Help"))
        ShowHelpContext(m_program, this, helpContext);
    else
        m_program.messages().inform(QStringLiteral("Unknown Command - ") + tool);
}

void frmNotification::Acknowledge()
{
    // Without a current row (no recordset, or the cursor before the first or past the last row)
    // there is nothing to acknowledge, so the user only hears a beep.
    if (!data1 || data1->Eof() || data1->Bof()) {
        m_program.messages().beep();
        return;
    }
    // The action number is read from the current row before the list is replaced.
    try {
        // The action component completes an action by its number.
        m_program.oZAD->CompleteCloseAction(data1->value(QStringLiteral("ActionNumber")).toString(),
                                            rt::now());
        auto remaining = openActions();
        // When none are left, the empty recordset is kept so that closeEvent sees a count of 0 and
        // clears the main window's notices picture.
        if (remaining->RecordCount() == 0) {
            data1 = std::move(remaining);
            close();
            return;
        }
        showActions(std::move(remaining));
    } catch (const DataError &error) {
        // The notices can no longer be trusted to be what the action system holds.
        m_program.messages().tellError(error, error.description(), MsgIcon::Critical, this);
        // data1 still holds the old, non-empty rows here, so closeEvent leaves the main window's
        // picture on.
        close();
    }
}

void frmNotification::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Escape closes the window; Shift+Escape and every other key go to the base
    // handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        close();
    else
        QMainWindow::keyPressEvent(event);
}

void frmNotification::closeEvent(QCloseEvent *event)
{
    // A window closed with notices still listed keeps the main window's picture on. loaded returns
    // null when no main window is open.
    if (!data1 || data1->RecordCount() == 0) {
        if (frmPersonal *main = frmPersonal::loaded(m_program))
            main->showNoticesWaiting(false);
    }
    // A closed window keeps no rows: they would keep the database file open.
    gridactions->setRecordset(nullptr);
    data1 = nullptr;
    event->accept();
}

void ShowNotification(Program &program)
{
    // There is at most one notices window. An open one is brought forward without its list being
    // read again.
    if (auto *open = qobject_cast<frmNotification *>(
            program.windows().find(QStringLiteral("frmNotification")))) {
        ShowInFront(*open);
        return;
    }
    // The window is built before loading because LoadActions fills its own grid. On failure it is
    // deleted directly, since it was never shown or closed.
    auto *window = new frmNotification(program);
    try {
        window->LoadActions();
    } catch (const DataError &error) {
        delete window;
        program.messages().tellError(error, error.description(), MsgIcon::Critical);
        return;
    }
    window->show();
}
