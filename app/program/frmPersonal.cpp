/*
 * Runs the program's main window. It shows a tree of the logged-in user's documents and manuals in
 * one of four views, a command bar whose tools are driven by a command table, and status panels
 * for the user, the notices and the prints. Setup chooses between the database layout (tree, view
 * chooser, tool states set by rights) and the panel shown without a database, which also unloads
 * the windows that need a session. Each view's rows are read into one of four cached recordsets
 * and reused until RefreshList, a list change or the closing of the database drops them; manual
 * nodes fill in their documents on first expansion. Tool clicks go through runTool, which looks up
 * the command, checks its needs with allowed, and runs it again when the user chooses Retry after
 * an error.
 */
#include "app/program/frmPersonal.h"

#include "app/common/DesktopCommands.h"
#include "app/common/DragState.h"
#include "app/common/ListWindows.h"
#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "app/common/ProgramEnd.h"
#include "app/common/SystemUtilities.h"
#include "app/common/WindowHelpers.h"
#include "app/documents/frmReleaseProperties.h"
#include "app/program/DatabaseCommands.h"
#include "app/program/PersonalBands.h"
#include "app/program/PersonalTools.h"
#include "app/program/PersonalTree.h"
#include "app/program/Startup.h"
#include "app/program/frmNotification.h"
#include "app/reports/PrintReport.h"
#include "app/reports/ReportTools.h"
#include "app/reports/ReportWindows.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/utilities/Utilities.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/CommandScope.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ScreenReader.h"
#include "platform/ui/StandardPictures.h"
#include "platform/ui/StatusPanels.h"
#include "platform/ui/TreeViewAdapter.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The help topic given to LoadForm and to the shared list commands in runTool.
constexpr int helpContext = 17;

/// The windows that work without a session; every other one needs it.
const QStringList windowsWithoutSession = {
    QStringLiteral("frmPersonal"), QStringLiteral("frmSplash"), QStringLiteral("frmWelcome"),
    QStringLiteral("frmLogin"),    QStringLiteral("frmAbout"),  QStringLiteral("frmGetInfo")};

/// `base` with a small red mark in its lower right corner.
QIcon marked(const QIcon &base)
{
    // Drawn on a 32 by 32 copy of the base picture: a 14-pixel circle spanning 17 to 31, then a
    // stroke and a dot centred at x 24.
    QPixmap pixmap = base.pixmap(32, 32);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(0xC0, 0x20, 0x20));
    painter.drawEllipse(QRectF(17, 17, 14, 14));
    painter.setPen(QPen(Qt::white, 3));
    painter.drawLine(QPointF(24, 20), QPointF(24, 25));
    painter.drawPoint(QPointF(24, 28.5));
    return QIcon(pixmap);
}

/// The pictures of the tree by their numbers: 1 a manual, 2 a document (or a hard copy of
/// its current revision), 4 an electronic copy, 5 a hard copy that is out of date. Number 3
/// is not used.
QList<QIcon> treeImages()
{
    // The list index is the picture number minus one. The empty QIcon fills slot 3, so that
    // pictures 4 and 5 land on indexes 3 and 4.
    const QIcon document = standardPicture(QStyle::SP_FileIcon);
    return {standardPicture(QStyle::SP_DirIcon), document, QIcon(),
            standardPicture(QStyle::SP_FileLinkIcon), marked(document)};
}

/// The database's word for a document (`column` "Document" of the documents' configuration)
/// or for a manual, as the administrator chose it; `fallback` where none is stored, also in a
/// file whose configuration row is missing.
QString configuredWord(riRozaVaroze &dataServer, const QString &column, const QString &fallback)
{
    // A DataError while reading the label is swallowed and the fallback is used, the same as for
    // an empty label.
    QString word;
    try {
        word = dataServer.Config()->Label(column);
    } catch (const DataError &) {
    }
    return word.isEmpty() ? fallback : word;
}

QString documentWord(vuvIVU &session)
{
    // The document word is read through the document component's own data server.
    return configuredWord(*session.Document()->DataServer(), QStringLiteral("Document"),
                          QStringLiteral("Document"));
}

QString manualWord(vuvIVU &session)
{
    // The manual word is read through the manual component's data server.
    return configuredWord(*session.Manual()->DataServer(), QStringLiteral("Manual"),
                          QStringLiteral("Manual"));
}

/// Whether a drag carries a record from one of the program's own windows: it starts there and
/// holds the record as the program's drag data, not as another program's text or files.
bool fromOwnWindow(const QDropEvent &drag)
{
    // Both tests are needed: a source widget shows that the drag began inside this program, and
    // the data must parse as DragState.
    return drag.source() && DragState::fromMimeData(*drag.mimeData()).has_value();
}

} // namespace

/// One command of the window: the tool name it answers, the progress text it shows, what it
/// needs, and what it does.
struct frmPersonal::Command
{
    /// What a command needs.
    struct Needs
    {
        /// The command works on the open database.
        bool session = true;
        /// The user rights it needs, all of them.
        QList<eUserRight> rights = {};
        /// Only a super user or administrator may run it.
        bool administrator = false;
    };

    // Matched exactly against the tool name that the command bar reports.
    QString key;
    // Empty for commands that show no progress text.
    QString progress;
    Needs needs;
    // Receives the clicked tool's QAction; AutoReport reads its help context from it.
    std::function<void(frmPersonal &, QAction &)> run;
};

frmPersonal::frmPersonal(Program &program, QWidget *parent)
    : QMainWindow(parent), m_program(program)
{
    // The controls must exist before LoadForm receives the built window.
    buildControls();
    LoadForm(program, this, helpContext);
    // What becomes of a print after it returned is told where the user works on, in a panel
    // of its own; the panel's tip shows it whole, and a click the list of prints.
    program.services().reports.setJobNotice(this, [this](const QString &text) {
        StatusBar->setText(printsPanel, text);
        StatusBar->setToolTip(printsPanel,
                              text + tr("\n\nClick here for the prints of this session."));
    });
}

frmPersonal::~frmPersonal()
{
    m_program.services().reports.setJobNotice(nullptr, {});
}

frmPersonal &frmPersonal::instance(Program &program)
{
    // Returns the open main window, or creates one. A new window is not shown here; Setup shows it
    // in both of its branches.
    if (frmPersonal *window = loaded(program))
        return *window;
    return *new frmPersonal(program);
}

frmPersonal *frmPersonal::loaded(const Program &program)
{
    // Found by the object name set in buildControls. The result is null when no such window is
    // open or it is not a frmPersonal.
    return qobject_cast<frmPersonal *>(program.windows().find(QStringLiteral("frmPersonal")));
}

void frmPersonal::buildControls()
{
    setObjectName(QStringLiteral("frmPersonal"));
    // The window carries the fallback word until setupForDatabase reads the configured one.
    setWindowTitle(PersonalTools::title(QStringLiteral("Document")));
    // Kept as a member: ShowReleaseProperties hands three of these pictures on.
    ImageList1 = treeImages();
    // The notices picture, which showNoticesWaiting puts into status panel 3.
    Picture1 = standardPicture(QStyle::SP_MessageBoxInformation);

    barMain = new CommandBar(*this, personalBands());
    barMain->setObjectName(QStringLiteral("barMain"));
    // The notices have no key of the desktop's.
    barMain->setToolKeys(QStringLiteral("Notifications"),
                         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)});
    connect(barMain, &CommandBar::toolClicked, this, &frmPersonal::runTool);
    // Band and tool names are not checked. The index is passed on to viewChosen, which adds one to
    // get the view number.
    connect(barMain, &CommandBar::comboChanged, this,
            [this](const QString &, const QString &, int index) { viewChosen(index); });

    TreeViewPersonal = new TreeViewAdapter;
    TreeViewPersonal->setObjectName(QStringLiteral("TreeViewPersonal"));
    TreeViewPersonal->setImages(ImageList1);
    TreeViewPersonal->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeViewPersonal->setUniformRowHeights(true);
    TreeViewPersonal->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeViewPersonal->viewport()->setAcceptDrops(true);
    TreeViewPersonal->viewport()->installEventFilter(this);
    // Tree signals go through treeEvent, so a DataError from reading rights or a manual's
    // documents is shown to the user instead of passing up into Qt.
    connect(TreeViewPersonal, &QTreeWidget::itemSelectionChanged, this,
            [this] { treeEvent([this] { UpdateItemTools(); }); });
    connect(TreeViewPersonal, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *node) { treeEvent([this, node] { ExpandNode(node); }); });
    // A double-click runs under the same busy flag as the tools, so it cannot overlap a running
    // command.
    connect(TreeViewPersonal, &QTreeWidget::itemDoubleClicked, this, [this] {
        CommandScope scope(*this, bCommandBusy, m_program.messages(), StatusBar);
        scope.run(QStringLiteral("Opening File"), [this] { OpenSelectedFile(); });
    });
    connect(TreeViewPersonal, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        const QPoint global = TreeViewPersonal->viewport()->mapToGlobal(at);
        // Each view has its own popup. Views 3 and 4 show theirs only while its Open Document tool
        // is visible; any other view shows no popup.
        if (nView == 1)
            barMain->popup(QStringLiteral("bndVirtualPopup"), global);
        else if (nView == 2)
            barMain->popup(QStringLiteral("bndPopup"), global);
        else if ((nView == 3 || nView == 4) &&
                 barMain
                     ->tool(QStringLiteral("bndOwnApprovePopup"), QStringLiteral("Open Document"))
                     ->isVisible())
            barMain->popup(QStringLiteral("bndOwnApprovePopup"), global);
    });

    PanelNoDb = new QFrame;
    PanelNoDb->setObjectName(QStringLiteral("PanelNoDb"));
    PanelNoDb->setFrameShape(QFrame::StyledPanel);
    Label1 = new QLabel(QStringLiteral("No Database Loaded"));
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    // The label is one and a half times its normal font size.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    Label1->setFont(big);
    auto *panel = new QVBoxLayout(PanelNoDb);
    panel->setContentsMargins(32, 24, 32, 24);
    panel->addWidget(Label1, 0, Qt::AlignCenter);
    PanelNoDb->hide();
    // Without a database the panel is what the window shows: the keys go there, so that a
    // screen reader reads it, and never to the hidden tool bar.
    PanelNoDb->setFocusPolicy(Qt::StrongFocus);
    // The panel takes the label's text as its accessible name, because the panel, not the label,
    // receives the focus.
    PanelNoDb->setAccessibleName(Label1->text());
    PanelNoDb->setAccessibleDescription(
        QStringLiteral("Open a database or make a new one from the File menu."));
    Label1->setBuddy(PanelNoDb);

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TreeViewPersonal);
    // Only one of the tree and the panel is visible at a time; the two set-up paths switch them.
    layout->addWidget(PanelNoDb, 0, Qt::AlignCenter);
    setCentralWidget(central);

    // The panel count is printsPanel, so the prints panel comes last; panels are numbered from 1,
    // as SetStatusText uses them.
    StatusBar = new StatusPanels(printsPanel, this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    connect(StatusBar, &StatusPanels::panelClicked, this, &frmPersonal::panelClicked);
    setStatusBar(StatusBar);
    resize(620, 560);
}

// --- Set-up ------------------------------------------------------------------------------------

void frmPersonal::Setup()
{
    // A set oZAD means a database session is open.
    if (m_program.oZAD)
        setupForDatabase();
    else
        setupWithoutDatabase();
}

void frmPersonal::setupForDatabase()
{
    vuvIVU &zad = *m_program.oZAD;
    // A step that fails leaves the set-up going; the first failure is told at its end.
    std::optional<QString> failure;
    // step keeps the first failure only: once a text is stored, value_or returns it unchanged.
    // Exceptions that are neither DataError nor std::exception are not caught and end the set-up.
    const auto step = [&failure](const std::function<void()> &run) {
        try {
            run();
        } catch (const DataError &error) {
            failure = failure.value_or(error.description());
        } catch (const std::exception &error) {
            failure = failure.value_or(QString::fromUtf8(error.what()));
        }
    };
    TreeViewPersonal->show();
    PanelNoDb->hide();
    barMain->band(QStringLiteral("Band2"))->show();
    // The database state of the tools is applied first; SecurityCheck narrows it further by the
    // user's rights.
    applyTools(PersonalTools::databaseState(true));
    step([&] { LoadReportTools(*barMain, zad, ReportWindow::Personal); });
    setCursor(Qt::WaitCursor);
    SetStatusText(StatusBar, QStringLiteral("Loading Data"), 1);
    const auto profile = zad.DataServer()->Profile();
    SetStatusText(StatusBar, profile->UserName(), 2);
    step([&] { setWindowTitle(PersonalTools::title(documentWord(zad))); });
    // No commands while the views load. The window itself stays enabled: enabling it again
    // would enable every tool that opens a menu, whatever its state. The tree stays enabled
    // too: it takes no input while the set-up runs (SetStatusText holds user input back), and
    // disabling it would paint all its rows twice, greyed and again when enabled.
    const QList<QWidget *> inputs = {menuBar(), barMain->band(QStringLiteral("Band2"))};
    for (QWidget *input : inputs)
        input->setEnabled(false);
    // Rights-based tool states are set before the window is shown.
    step([this] { SecurityCheck(); });
    show();

    // A view that cannot be loaded now is loaded, and its failure told, when it is shown.
    rsVirtualCopies = rsHardCopies = rsOwns = rsApproves = nullptr;
    // All four views are read ahead of time. For 1 to 4, viewRecordset never returns null, so the
    // dereference is sound; a view that fails stays null.
    for (int view = 1; view <= 4; ++view) {
        try {
            *viewRecordset(view) = PersonalTree::viewRecordset(zad, view);
        } catch (const DataError &) {
        }
    }

    // Cleared before asking. If the question fails, the picture is turned on, so the user can
    // still reach the notices window.
    showNoticesWaiting(false);
    try {
        showNoticesWaiting(zad.HasActions(profile->UserID()));
    } catch (const DataError &error) {
        showNoticesWaiting(true);
        m_program.messages().tellError(error, error.description(), MsgIcon::Critical, this);
    }

    // The view chooser lists the configured words for documents and manuals.
    step([&] {
        barMain->setComboItems(QStringLiteral("Band2"), QStringLiteral("SelectView"),
                               PersonalTools::viewChooserItems(documentWord(zad), manualWord(zad)));
    });
    // Choosing the first view shows it (viewChosen).
    barMain->setComboIndex(QStringLiteral("Band2"), QStringLiteral("SelectView"), 0);
    unsetCursor();
    SetStatusText(StatusBar, QStringLiteral("Ready"), 1);
    // The combo change above has already shown view 1 through viewChosen; nView is set here as
    // well.
    nView = 1;
    // Runs after the chooser is filled, with the same configured words.
    step([this] { FixLabels(); });
    for (QWidget *input : inputs)
        input->setEnabled(true);
    // The keyboard starts on the rows: before, the window had only its panel without a
    // database, and the tool bar it hid took the focus as it came back.
    TreeViewPersonal->setFocus();
    // Only the first failure from step is told, and only after the inputs are enabled again.
    if (failure)
        m_program.messages().inform(*failure, MsgIcon::Critical, this);
}

void frmPersonal::setupWithoutDatabase()
{
    TreeViewPersonal->hide();
    PanelNoDb->show();
    barMain->band(QStringLiteral("Band2"))->hide();
    applyTools(PersonalTools::databaseState(false));
    SetStatusText(StatusBar, QStringLiteral("Ready - No Database Loaded"), 1);
    // Nothing of the closed database stays: not its user, notices, title or rows (a recordset
    // would keep the file open).
    StatusBar->setText(2, {});
    showNoticesWaiting(false);
    setWindowTitle(Program::title());
    // The tree is emptied together with the four cached recordsets below, so no rows of the old
    // session remain.
    TreeViewPersonal->clear();
    rsVirtualCopies = rsHardCopies = rsOwns = rsApproves = nullptr;
    unsetCursor();
    show();
    PanelNoDb->setFocus(Qt::OtherFocusReason);
    // Runs after this window is shown without a database.
    closeSessionWindows();
    // A splash window that is still open is kept above this one.
    if (QObject *splash = m_program.windows().find(QStringLiteral("frmSplash"))) {
        if (auto *window = qobject_cast<QWidget *>(splash))
            window->raise();
    }
}

void frmPersonal::closeSessionWindows()
{
    // Every registered window is unloaded except this one and those listed in
    // windowsWithoutSession.
    for (QObject *loaded : m_program.windows().windows()) {
        auto *window = qobject_cast<QWidget *>(loaded);
        if (window && window != this && !windowsWithoutSession.contains(window->objectName()))
            UnloadForm(m_program, window);
    }
}

void frmPersonal::SecurityCheck()
{
    // Does nothing without a session, so the rights are never read from a closed database.
    if (!m_program.oZAD)
        return;
    applyTools(PersonalTools::securityCheck(PersonalRights::of(*m_program.oZAD)));
}

void frmPersonal::FixLabels()
{
    if (!m_program.oZAD)
        return;
    vuvIVU &zad = *m_program.oZAD;
    // Each text may set a caption, a tooltip or both; a part that is absent leaves the tool as it
    // is.
    for (const ToolText &text : PersonalTools::labels(documentWord(zad), manualWord(zad))) {
        if (text.caption)
            barMain->setToolCaption(text.band, text.tool, *text.caption);
        if (text.tooltip)
            barMain->tool(text.band, text.tool)->setToolTip(*text.tooltip);
    }
}

// Each state is applied to its own band and to every band holding the same command, so the menu
// and tool bar copies stay in step. An unset enabled or visible value leaves that property
// unchanged.
void frmPersonal::applyTools(const QList<ToolState> &states)
{
    for (const ToolState &state : states) {
        const QStringList bands =
            QStringList{state.band} + PersonalTools::sameCommandBands(state.band, state.name);
        for (const QString &band : bands) {
            QAction *tool = barMain->tool(band, state.name);
            if (state.enabled)
                tool->setEnabled(*state.enabled);
            if (state.visible)
                tool->setVisible(*state.visible);
        }
    }
}

QString frmPersonal::loggedInUserID() const
{
    // Dereferences oZAD, so it is only valid while a session is open.
    return m_program.oZAD->DataServer()->Profile()->UserID();
}

// --- Views and item tools ------------------------------------------------------------------------

void frmPersonal::viewChosen(int index)
{
    // bSettingView is set while ShowView moves the combo itself, so that change does not show the
    // view a second time. Combo index 0 is view 1.
    if (!bSettingView && m_program.oZAD)
        ShowView(index + 1);
}

std::shared_ptr<Recordset> *frmPersonal::viewRecordset(int view)
{
    // Views 1 to 4 map to virtual copies, hard copies, documents owned and documents to approve.
    switch (view) {
    case 1:
        return &rsVirtualCopies;
    case 2:
        return &rsHardCopies;
    case 3:
        return &rsOwns;
    case 4:
        return &rsApproves;
    default:
        // Any other view number gives null, and every caller checks for it.
        return nullptr;
    }
}

std::shared_ptr<Recordset> frmPersonal::CurrentViewRecordset()
{
    const std::shared_ptr<Recordset> *rs = viewRecordset(nView);
    return rs ? *rs : nullptr;
}

void frmPersonal::ShowView(int view)
{
    if (!m_program.oZAD)
        return;
    setCursor(Qt::WaitCursor);
    SetStatusText(StatusBar, QStringLiteral("Loading Data"), 1);
    // nView changes before the read, so after a failure the window stays on the new view with an
    // empty tree.
    nView = view;
    if (std::shared_ptr<Recordset> *rs = viewRecordset(view)) {
        try {
            // Only a view not yet read is read now. A cached one is rebuilt into the tree from its
            // stored recordset.
            if (!*rs)
                *rs = PersonalTree::viewRecordset(*m_program.oZAD, view);
            SetupTree(**rs);
        } catch (const DataError &error) {
            // An empty tree would say that the user holds nothing. Emptying it moves no
            // selection: that would read the file again and tell its failure a second time.
            {
                const QSignalBlocker quiet(TreeViewPersonal);
                TreeViewPersonal->clear();
            }
            m_program.messages().tellError(error, error.description(), MsgIcon::Critical, this);
            // A file that cannot be reached (its share dropped, or it was replaced) answers
            // nothing more: the tools stay as they are, and the one message is all.
            if (error.number() == EngineError::Unreachable) {
                unsetCursor();
                SetStatusText(StatusBar, QStringLiteral("Ready"), 1);
                return;
            }
        }
    }
    // The tools follow the view and the rights even after a failed read, unless the file was
    // unreachable.
    const PersonalRights rights = PersonalRights::of(*m_program.oZAD);
    applyTools(PersonalTools::viewTools(view, rights));
    // The guard makes viewChosen ignore this change. A view outside 1 to 4 gives index -1, which
    // leaves no item chosen.
    bSettingView = true;
    barMain->setComboIndex(QStringLiteral("Band2"), QStringLiteral("SelectView"),
                           view >= 1 && view <= 4 ? view - 1 : -1);
    bSettingView = false;
    // The tree is named by the view it shows, as the view box above it says.
    const QStringList views =
        barMain->comboItems(QStringLiteral("Band2"), QStringLiteral("SelectView"));
    // value returns an empty name for a view outside the list.
    TreeViewPersonal->setAccessibleName(views.value(view - 1));
    // The item tools are updated for whatever is now selected, which may be nothing after a
    // rebuild.
    treeEvent([this] { UpdateItemTools(); });
    unsetCursor();
    SetStatusText(StatusBar, QStringLiteral("Ready"), 1);
}

bool frmPersonal::IsDocumentNode(const QTreeWidgetItem *node)
{
    // A node counts as a document when PersonalTree counts its picture number as a document
    // picture.
    return node && PersonalTree::isDocumentImage(TreeViewAdapter::imageNumber(node));
}

bool frmPersonal::IsHardCopyNode(const QTreeWidgetItem *node)
{
    return node && PersonalTree::isHardCopyImage(TreeViewAdapter::imageNumber(node));
}

void frmPersonal::UpdateItemTools()
{
    if (!m_program.oZAD)
        return;
    vuvIVU &zad = *m_program.oZAD;
    const PersonalRights rights = PersonalRights::of(zad);
    QTreeWidgetItem *node = TreeViewPersonal->selectedItem();
    PersonalSelection selection = PersonalSelection::Nothing;
    bool mayViewDocument = false;
    // A document may be viewed with the detail right, or by its owner or an approver, looked up
    // through the node's tag as the document ID.
    if (IsDocumentNode(node)) {
        selection = PersonalSelection::Document;
        const QString id = TreeViewAdapter::tag(node).toString();
        const QString user = loggedInUserID();
        mayViewDocument = rights.access(urviewdocumentdetail) ||
                          zad.User()->UserIsOwner(user, id) || zad.User()->UserIsApprover(user, id);
    } else if (node) {
        selection = PersonalSelection::Manual;
    }
    applyTools(PersonalTools::afterSelection(selection, nView, mayViewDocument, rights));
    // Selecting a manual also fills and expands it. ExpandNode returns at once for a null node, a
    // document or a node already filled.
    ExpandNode(node);
}

void frmPersonal::treeEvent(const std::function<void()> &event)
{
    // Only DataError is caught here; other exceptions pass to the caller.
    try {
        event();
    } catch (const DataError &error) {
        m_program.messages().tellError(error, error.description(), MsgIcon::Critical, this);
    }
}

// --- The tree ------------------------------------------------------------------------------------

void frmPersonal::SetupTree(Recordset &rs)
{
    const ListFocus focus({TreeViewPersonal});
    // The tree is hidden and its signals are blocked during the rebuild, so clearing fires no
    // selection change that would run UpdateItemTools on a half-built tree.
    TreeViewPersonal->hide();
    {
        const QSignalBlocker quiet(TreeViewPersonal);
        TreeViewPersonal->clear();
        QList<QTreeWidgetItem *> items;
        for (const PersonalNode &node : PersonalTree::nodes(rs, nView)) {
            QTreeWidgetItem *item = TreeViewPersonal->newItem(node.key, node.text, node.image);
            TreeViewAdapter::setTag(item, node.tag);
            // A manual node shows an expander although it has no children yet; ExpandNode fills it
            // on demand.
            if (node.image == ManualImage)
                item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            items.append(item);
        }
        // Nodes are added in one call after they are all built.
        TreeViewPersonal->addTopLevelItems(items);
    }
    TreeViewPersonal->show();
}

void frmPersonal::ExpandNode(QTreeWidgetItem *node)
{
    // Documents have no children, and a node that has children is already filled, so each manual
    // is read at most once until the tree is rebuilt.
    if (!node || IsDocumentNode(node) || node->childCount() > 0)
        return;
    const std::shared_ptr<Recordset> rs = CurrentViewRecordset();
    if (!rs)
        return;
    const QString manual = TreeViewAdapter::tag(node).toString();
    // Derived from the node's key and the manual ID. RemoveFromPersonalList treats a copy number
    // of -1 as an electronic copy on the personal list.
    const QString copy = PersonalTree::copyNumber(TreeViewAdapter::key(node), manual);
    for (const PersonalNode &document : PersonalTree::manualCopyDocuments(*rs, manual, copy)) {
        QTreeWidgetItem *item =
            TreeViewPersonal->addItem(node, document.key, document.text, document.image);
        TreeViewAdapter::setTag(item, document.tag);
    }
    // Once it has been filled, a manual without documents loses its expander.
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    node->setExpanded(true);
}

void frmPersonal::RefreshList()
{
    // All four caches are dropped, so ShowView reads the current view again and the others on
    // their next showing.
    rsHardCopies = nullptr;
    rsVirtualCopies = nullptr;
    rsOwns = nullptr;
    rsApproves = nullptr;
    ShowView(nView);
    Announce(*this, QStringLiteral("List refreshed"));
}

void frmPersonal::AddToDocuments(const QString &id, const QString &name)
{
    // Only view 1, the virtual copies, takes added documents.
    if (nView != 1 || !m_program.oZAD)
        return;
    vuvIVU &zad = *m_program.oZAD;
    // AddUser fills in the release ID, and addedDocument puts it into the node key, from which
    // PersonalTree::releaseId later reads it back on removal.
    qint32 releaseId = 0;
    try {
        // When AddUser returns false the document is not added, and the user only hears a beep.
        if (!zad.Document()->AddUser(id, loggedInUserID(), releaseId)) {
            m_program.messages().beep();
            return;
        }
    } catch (const DataError &error) {
        m_program.messages().tellError(error, error.description(), MsgIcon::Critical, this);
        return;
    }
    const PersonalNode node = PersonalTree::addedDocument(
        id, releaseId, zad.Document()->Value(id, QStringLiteral("DocumentNumber")).toString(),
        name);
    // Documents are inserted at position 0, the top of the tree.
    QTreeWidgetItem *item = TreeViewPersonal->addItem(nullptr, node.key, node.text, node.image, 0);
    TreeViewAdapter::setTag(item, node.tag);
    // The cached rows are read again so that later expansion and properties see the new row; the
    // tree keeps its nodes.
    rsVirtualCopies = PersonalTree::viewRecordset(zad, 1);
}

void frmPersonal::AddToManuals(const QString &id, const QString &name)
{
    if (!m_program.oZAD)
        return;
    vuvIVU &zad = *m_program.oZAD;
    try {
        // A manual that is not added is dropped without a sound, unlike a document.
        if (!zad.Manual()->AddUser(id, loggedInUserID()))
            return;
    } catch (const DataError &error) {
        m_program.messages().tellError(error, error.description(), MsgIcon::Information, this);
        return;
    }
    const PersonalNode node = PersonalTree::addedManual(id, name);
    QTreeWidgetItem *item = TreeViewPersonal->addItem(nullptr, node.key, node.text, node.image);
    TreeViewAdapter::setTag(item, node.tag);
    // The new manual gets an expander, so its documents are read on its first expansion.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    rsVirtualCopies = PersonalTree::viewRecordset(zad, 1);
}

bool frmPersonal::TreeView_DragOver(int state)
{
    // Drag types 1 (document) and 2 (manual) are the ones TreeView_DragDrop adds. State 0 means
    // entering or moving; on leave, eventFilter passes 1, which always yields false.
    const bool record = m_program.nDragType == 1 || m_program.nDragType == 2;
    return state == 0 && nView == 1 && record && m_program.oZAD;
}

void frmPersonal::TreeView_DragDrop()
{
    // Read-only sessions are refused before the busy scope is taken.
    if (nView != 1 || !m_program.oZAD || RefuseReadOnlySession(m_program, this))
        return;
    CommandScope scope(*this, bCommandBusy, m_program.messages(), StatusBar);
    scope.run([this] {
        // Type 3 is refused with a beep, and any other type does nothing.
        switch (m_program.nDragType) {
        case 1:
            AddToDocuments(m_program.cDragID, m_program.cDragName);
            break;
        case 2:
            AddToManuals(m_program.cDragID, m_program.cDragName);
            break;
        case 3:
            m_program.messages().beep();
            break;
        default:
            break;
        }
    });
}

bool frmPersonal::eventFilter(QObject *watched, QEvent *event)
{
    // Only the tree's viewport is watched. Its drag events are consumed here, so the tree's own
    // drag handling never sees them.
    if (watched != TreeViewPersonal->viewport())
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        // A drag is accepted only when it comes from the program's own windows and
        // TreeView_DragOver allows it.
        if (fromOwnWindow(*drag) && TreeView_DragOver(0))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::DragLeave:
        // On leave the result is not used.
        TreeView_DragOver(1);
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // A drop from elsewhere is consumed without being accepted. TreeView_DragDrop checks the
        // view and the session again itself.
        if (fromOwnWindow(*drop)) {
            drop->acceptProposedAction();
            TreeView_DragDrop();
        }
        return true;
    }
    default:
        return QMainWindow::eventFilter(watched, event);
    }
}

// --- Commands ------------------------------------------------------------------------------------

const QList<frmPersonal::Command> &frmPersonal::commands()
{
    using W = frmPersonal;
    using Needs = Command::Needs;
    // anytime needs no session. database is the default (a session and no rights). administrator
    // needs a session and a super user or administrator.
    const Needs anytime{false};
    const Needs database;
    const Needs administrator{true, {}, true};
    // Builds a session need that requires every listed right.
    const auto rights = [](QList<eUserRight> rights) { return Needs{true, std::move(rights)}; };
    // Builds a command that shows view n.
    const auto view = [](int n) { return [n](W &w, QAction &) { w.ShowView(n); }; };
    // Each command tells its own result.
    const auto file = [](qint16 command) {
        // Passes a fresh empty path, whereas Login as new User passes the current database path to
        // Open.
        return [command](W &w, QAction &) {
            QString path;
            DatabaseCommand(w.m_program, command, path);
        };
    };
    // clang-format off
    static const QList<Command> table = {
        {"Open Document", "Opening File", database, [](W &w, QAction &) { w.OpenSelectedFile(); }},
        {"View", "Opening Detail Screen", database, [](W &w, QAction &) { w.OpenItemDetails(); }},
        {"ViewM", "Opening Detail Screen", database, [](W &w, QAction &) { w.OpenItemDetails(); }},
        {"DocList", "Opening Document List", rights({urViewDocumentList, urADDTOPERSONAL}),
         [](W &w, QAction &) {
             // The list gets this window and a prompt for adding to the personal list; the Master
             // Document List command passes no window and no prompt.
             ShowMasterList(w.m_program, &w, "Add the selected document to my personal list.");
         }},
        {"ManList", "Opening Manual List", rights({urViewManualList, urADDTOPERSONAL}),
         [](W &w, QAction &) {
             ShowManualList(w.m_program, &w, "Add the selected manual to my personal list.");
         }},
        {"Remove from Personal List", "Removing Item", rights({urRemoveFromPersonal}),
         [](W &w, QAction &) { w.RemoveFromPersonalList(); }},
        {"Master Document List", "Opening Document List", rights({urViewDocumentList}),
         [](W &w, QAction &) { ShowMasterList(w.m_program, nullptr, {}); }},
        {"Manual List", "Opening Manual List", rights({urViewManualList}),
         [](W &w, QAction &) { ShowManualList(w.m_program, nullptr, {}); }},
        {"User List", "Opening User List", rights({urVIEWUSERLIST}),
         [](W &w, QAction &) { ShowUserList(w.m_program, nullptr, {}); }},
        {"User Options", "Opening User Preferences", database,
         [](W &w, QAction &) { ShowUserOptions(w.m_program); }},
        {"Database Options", "Opening Database Options", administrator,
         [](W &w, QAction &) { ShowAdministrator(w.m_program); }},
        {"Refresh", {}, database, [](W &w, QAction &) { w.RefreshList(); }},
        {"Properties", "Loading Properties", database,
         [](W &w, QAction &) { w.ShowReleaseProperties(); }},
        {"Hard Copies", {}, database, view(2)},
        {"Virtual Copies", {}, database, view(1)},
        {"Documents I Own", {}, database, view(3)},
        {"Documents I Approve", {}, database, view(4)},
        {"Notifications", {}, database, [](W &w, QAction &) { w.openNotices(); }},
        {"Database Settings", "Opening Database Options", administrator,
         [](W &w, QAction &) { ShowAdministrator(w.m_program); }},
        {"Workgroup Maintenance", "Opening Workgroup Maintenance", administrator,
         [](W &w, QAction &) { ShowWorkGroupMaintenance(w.m_program); }},
        {"Login as new User", {}, database,
         [](W &w, QAction &) {
             // Opens the current database's path again, where Open Database starts from an empty
             // path.
             QString path = w.m_program.cDatabasePath;
             DatabaseCommand(w.m_program, DatabaseCommands::Open, path);
         }},
        {"AutoReport", {}, database,
         [](W &w, QAction &tool) {
             QString firstDate;
             QString lastDate;
             // The help context comes from the clicked tool and the user argument from the
             // logged-in user's ID.
             PrintReport(w.m_program, CommandBar::helpContext(&tool), {}, w.loggedInUserID(), 0,
                         {}, 0, {}, 0, 0, firstDate, lastDate, {}, false);
         }},
        {"ReportWizard", {}, database, [](W &w, QAction &) { ShowReportWizard(w.m_program); }},
        {"Show Welcome Screen", {}, anytime, [](W &w, QAction &) { ChooseDatabase(w.m_program); }},
        {"New Database", "Creating New Database", anytime, file(DatabaseCommands::New)},
        {"Compact Database", "Compacting Database", anytime, file(DatabaseCommands::Compact)},
        {"Repair Database", "Repairing Database", anytime, file(DatabaseCommands::Repair)},
        {"Open Database", "Opening Database", anytime, file(DatabaseCommands::Open)},
        {"Close Database", {}, database,
         [](W &w, QAction &) {
             QString path;
             DatabaseCommand(w.m_program, DatabaseCommands::Close, path);
             // The user name panel is emptied after the close.
             w.StatusBar->setText(2, {});
         }},
        {"Change My Password", {}, rights({urEditOwnUserPassword}),
         [](W &w, QAction &) { ShowChangePassword(w.m_program); }},
        {"Associate Bitmaps", {}, anytime,
         [](W &w, QAction &) { AssociateBmpFiles(w.m_program, &w); }},
    };
    // clang-format on
    return table;
}

void frmPersonal::runTool(const QString &, const QString &tool, QAction *action)
{
    CommandScope scope(*this, bCommandBusy, m_program.messages(), StatusBar);
    // When the scope is not entered, the click is dropped.
    if (!scope.entered())
        return;
    // The window's own commands first, then those it shares with the lists (help, support,
    // printer set-up, closing and ending the program), which work without a database.
    const QList<Command> &table = commands();
    // A linear search by exact key. A tool that is not in the table is passed to RunListCommand.
    const auto command = std::find_if(table.begin(), table.end(),
                                      [&tool](const Command &c) { return c.key == tool; });
    const bool own = command != table.end();
    Utilities utilities(m_program.messages());
    // A QPointer, so a command that deleted this window is noticed before any retry.
    const QPointer<frmPersonal> self(this);
    // Loops only to retry. Each pass ends in a return unless an exception is caught and
    // HandleError answers Retry, which runs the checks and the command again.
    for (;;) {
        try {
            // Checking the rights reads the database, which may fail as any step does.
            if (own && !allowed(*command, *action))
                return;
            if (own && !command->progress.isEmpty())
                scope.setProgress(command->progress);
            if (own)
                command->run(*this, *action);
            else if (!RunListCommand(m_program, *this, tool, action, helpContext))
                m_program.messages().inform(QStringLiteral("Unrecognized Command : ") + tool);
            return;
        } catch (const std::exception &) {
            if (!self || utilities.HandleError({}) != Utilities::Retry)
                return;
        }
    }
}

bool frmPersonal::allowed(const Command &command, const QAction &action)
{
    const Command::Needs &needs = command.needs;
    // A command that needs no session runs without any checks.
    if (!needs.session)
        return true;
    // Without a database the user only hears a beep, with no message.
    if (!m_program.oZAD) {
        m_program.messages().beep();
        return false;
    }
    // Administrator commands are refused in a read-only session. Every session command also goes
    // through the change check, by the tool's object name.
    if ((needs.administrator && RefuseReadOnlySession(m_program, this)) ||
        RefuseChangeInReadOnlySession(m_program, *this, action.objectName()))
        return false;
    // A command that needs no right reads nothing: Close Database must close a database that
    // can no longer be read (its share dropped).
    if (!needs.administrator && needs.rights.isEmpty())
        return true;
    const PersonalRights rights = PersonalRights::of(*m_program.oZAD);
    // Both conditions must hold: the administrator flag when it is asked for, and every listed
    // right. For example, DocList needs both urViewDocumentList and urADDTOPERSONAL.
    const bool granted = (!needs.administrator || rights.administrator) &&
                         std::all_of(needs.rights.begin(), needs.rights.end(), rights.access);
    if (!granted) {
        // The tool's text is quoted without its & markers, so "&Notice" reads Notice.
        m_program.messages().inform(
            RefusalText(m_program, QStringLiteral("You do not have the right to use \"%1\".")
                                       .arg(QString(action.text()).remove(QLatin1Char('&')))),
            MsgIcon::Exclamation, this);
    }
    return granted;
}

void frmPersonal::OpenSelectedFile()
{
    QTreeWidgetItem *node = TreeViewPersonal->selectedItem();
    // Only document nodes open; for a manual nothing happens. The file path is the document's
    // LOcation value.
    if (IsDocumentNode(node)) {
        const QString path = m_program.oZAD->Document()
                                 ->Value(TreeViewAdapter::tag(node).toString(), "LOcation")
                                 .toString();
        ShellOpenFile(m_program, this, path, true);
    }
}

void frmPersonal::OpenItemDetails()
{
    QTreeWidgetItem *node = TreeViewPersonal->selectedItem();
    if (!node)
        return;
    vuvIVU &zad = *m_program.oZAD;
    const bool document = IsDocumentNode(node);
    // The right that is checked depends on the kind of node: document detail or manual detail.
    const eUserRight right = document ? urviewdocumentdetail : urViewManualdetail;
    if (!zad.UserAccess(right)) {
        m_program.messages().inform(
            QStringLiteral("You do not have the right to view the details of %1.")
                .arg(node->text(0)),
            MsgIcon::Exclamation, this);
        return;
    }
    const QString id = TreeViewAdapter::tag(node).toString();
    if (document) {
        // A document opens only when a browse recordset comes back, and the window handle is
        // passed along.
        if (auto rs = PersonalTree::browseRecordset(zad, nView, true))
            ShowDocument(m_program, id, rs, qintptr(winId()));
    } else {
        // A manual opens with whatever browse recordset comes back.
        ShowManual(m_program, id, PersonalTree::browseRecordset(zad, nView, false));
    }
}

void frmPersonal::ShowReleaseProperties()
{
    QTreeWidgetItem *node = TreeViewPersonal->selectedItem();
    const std::shared_ptr<Recordset> rs = CurrentViewRecordset();
    if (!node || !rs)
        return;
    const QString key = TreeViewAdapter::key(node);
    // Starts from the node's text and whether it is a hard copy. A document adds the view's
    // recordset and its release ID (0 when the key holds none); a manual adds its copy number.
    ReleasedCopy copy{node->text(0), IsHardCopyNode(node)};
    if (IsDocumentNode(node)) {
        copy.copies = rs.get();
        copy.releaseId = PersonalTree::releaseId(key).value_or(0);
    } else {
        copy.copyNumber = PersonalTree::copyNumber(key, TreeViewAdapter::tag(node).toString());
    }
    // The pictures are taken by number minus one, since treeImages lists them from picture 1.
    frmReleaseProperties::ShowCopy(m_program, this, copy,
                                   {ImageList1.value(DocumentImage - 1),
                                    ImageList1.value(OutOfDateImage - 1),
                                    ImageList1.value(ManualImage - 1)});
}

void frmPersonal::RemoveFromPersonalList()
{
    QTreeWidgetItem *node = TreeViewPersonal->selectedItem();
    if (!node)
        return;
    const bool document = IsDocumentNode(node);
    const QString key = TreeViewAdapter::key(node);
    const QString tag = TreeViewAdapter::tag(node).toString();
    // Only what is on the personal list comes off it: an electronic copy of a manual, or a
    // document of the list itself. A hard copy is collected, not removed.
    const bool onList = document ? nView == 1 && PersonalTree::releaseId(key).has_value()
                                 : PersonalTree::copyNumber(key, tag) == QLatin1String("-1");
    // A document of a manual is refused before anything is asked.
    if (document && node->parent()) {
        // This check comes before the onList check, so a document inside a manual always gets this
        // message.
        m_program.messages().beep();
        m_program.messages().inform(
            QStringLiteral("To remove this document you will need to remove the entire manual."),
            MsgIcon::Information, this);
        return;
    }
    // For example, a manual hard copy, whose copy number is not -1, is refused here.
    if (!onList) {
        m_program.messages().inform(QStringLiteral("Only the documents and manuals of your "
                                                   "personal list can be removed from it."),
                                    MsgIcon::Information, this);
        return;
    }
    // Nothing is removed unless the user confirms.
    if (!ConfirmDelete(m_program, "Remove " + node->text(0) +
                                      " from your personal list of documents and manuals?"))
        return;
    vuvIVU &zad = *m_program.oZAD;
    bool removed = false;
    try {
        // Documents are removed by release ID, which onList has already proved present; manuals by
        // manual ID and user.
        removed = document ? zad.Document()->RemoveUser(*PersonalTree::releaseId(key))
                           : zad.Manual()->RemoveUser(tag, loggedInUserID());
    } catch (const DataError &error) {
        m_program.messages().tellError(error, error.description(), MsgIcon::Information, this);
        return;
    }
    if (removed) {
        // Deleting the item takes it out of the tree. The virtual copies view is then read again,
        // so its cached rows match.
        delete node;
        rsVirtualCopies = PersonalTree::viewRecordset(zad, 1);
    }
}

// --- Window events -------------------------------------------------------------------------------

void frmPersonal::panelClicked(int panel)
{
    // Panel 3 holds the notices picture. openNotices does nothing unless the picture is shown.
    if (panel == 3)
        openNotices();
    else if (panel == printsPanel)
        m_program.services().reports.showPrintJobs();
}

void frmPersonal::openNotices()
{
    // Notices belong to the open database: none without one.
    if (StatusBar->hasPicture(3) && m_program.oZAD)
        ShowNotification(m_program);
}

void frmPersonal::showNoticesWaiting(bool waiting)
{
    // The picture and the View band's Notifications tool follow the same flag, so that tool is
    // enabled only while notices wait.
    StatusBar->setPicture(3, waiting ? Picture1 : QIcon());
    barMain->tool(QStringLiteral("bndView"), QStringLiteral("Notifications"))->setEnabled(waiting);
}

void frmPersonal::keyPressEvent(QKeyEvent *event)
{
    // The command bar sees each key first; only keys it does not take go to the base handling.
    if (!barMain->keyDown(*event))
        QMainWindow::keyPressEvent(event);
}

void frmPersonal::closeEvent(QCloseEvent *event)
{
    // The position is saved before the window is hidden.
    SaveFormPosition(m_program, this);
    // A closed window keeps no rows: they would keep the database file open.
    rsVirtualCopies = rsHardCopies = rsOwns = rsApproves = nullptr;
    // The window is hidden, not deleted; CheckExit then decides what follows.
    hide();
    event->accept();
    CheckExit(m_program);
}
