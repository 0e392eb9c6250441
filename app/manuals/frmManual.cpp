/*
 * Shows one manual in a window: its name and fields on the General tab, and its contents, released
 * copies and personal-list users on three list tabs. Every read and change goes through m_record,
 * the ManualRecord without widgets. LoadData loads a manual by its ManualID and refills only the
 * tab on view, and SSTab1_Click fills each other list the first time its tab is shown, tracked by
 * m_record.TabLoaded. Tool clicks reach the commands() table after a rights check, drops on the
 * lists add documents or users or reorder the contents, and stepping, finding and closing first
 * save the edits that m_record.bChanged marks.
 */
#include "app/manuals/frmManual.h"

#include "app/common/BrowseSteps.h"
#include "app/common/DesktopCommands.h"
#include "app/common/DragState.h"
#include "app/common/EditCommands.h"
#include "app/common/ErrorText.h"
#include "app/common/KeywordCombo.h"
#include "app/common/ListControls.h"
#include "app/common/ListEntries.h"
#include "app/common/ListRowItems.h"
#include "app/common/ListWindows.h"
#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "app/common/ProgramEnd.h"
#include "app/common/RecordDropTarget.h"
#include "app/common/SpellCheck.h"
#include "app/common/StoredChanges.h"
#include "app/common/WindowHelpers.h"
#include "app/common/frmGetInfo.h"
#include "app/manuals/ManualTools.h"
#include "app/reports/PrintReport.h"
#include "app/reports/ReportTools.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/KeywordList.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/utilities/Utilities.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/CommandScope.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/StatusPanels.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WrappingToolBar.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDrag>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The window's help context, used for its own help (SetHelpContext) and handed to RunListTool for
// the tools the window does not handle itself.
constexpr int helpContextId = 28;

/// A contents row dragged within its list to change the manual's order; only the window's own
/// contents list takes it.
const QString contentsRowMimeType = QStringLiteral("application/x-tessivo-contents-row");
/// The drag kind of a contents row being reordered.
constexpr qint16 contentsRowKind = 4;

/// The smallest size the window is laid out for, in twips; a smaller window clips.
constexpr int smallestWidth = 3500;
// Both limits go through Twips::toPixels in buildControls and become the window's minimum size.
constexpr int smallestHeight = 3600;

/// The tabs of SSTab1.
enum Tab { GeneralTab = 0, ContentsTab, CopiesTab, UsersTab };

using namespace ToolTable;

/// The bands of the window's command bar, as the window is designed; the captions that name a
/// document or a manual are the database's labels (SetupLabels).
QList<BandSpec> bands()
{
    // Tool names repeat across bands ("View User", "Remove User", "Check Spelling"), and
    // commands() dispatches on the name alone, so each repeated name runs one handler; rights are
    // looked up by band and name. The three bndPopup bands are also the lists' context menus
    // (makeList), and opening one selects its list's tab (barMain_BandOpen).
    return {
        {"MnuBand1",
         BandKind::MenuBar,
         {opener("mnuFile", "&File", "bndFile"), opener("mnuEdit", "&Edit", "bndEdit"),
          opener("mnuTools", "&Tools", "bndTools"), opener("View", "&View", "bndView"),
          opener("Help", "&Help", "bndHelp")}},
        {"Band2",
         BandKind::ToolBar,
         {ToolSpec{"Documents", "Documents", "Contents", "bndPopupDocs"},
          ToolSpec{"Releases", "Releases", "Released Copies", "bndPopupUsers"},
          ToolSpec{"Users", "Users", "Users", "bndPopupVirtual"},
          group(ToolSpec{"Check Spelling", "Spelling", "Check Spellling", "bndSpellCheck"}),
          group(tool("Previous", "Previous", "Previous Manual")),
          tool("Next", "Next", "Next Manual"),
          group(ToolSpec{"Find Text", {}, "Find manual containing", {}, ToolKind::Text}),
          tool("Find", "Find"), group(tool("Help"))}},
        {"bndFile", BandKind::Popup, {tool("Close", "&Close")}},
        {"bndEdit",
         BandKind::Popup,
         {tool("Cut", "Cu&t"), tool("Copy", "&Copy"), tool("Paste", "&Paste"),
          tool("Delete", "&Delete")}},
        {"bndTools",
         BandKind::Popup,
         {opener("Documents", "Contents", "bndPopupDocs"),
          opener("Releases", "Releases", "bndPopupUsers"),
          opener("Users", "Users", "bndPopupVirtual"),
          opener("Reports", "Reports", "bndReports", true),
          opener("Check Spelling", "C&heck Spelling", "bndSpellCheck")}},
        {"bndView",
         BandKind::Popup,
         {tool("Master Document List", "&Document List"), tool("Manual List", "&Manual List"),
          tool("User List", "&User List"), tool("Personal List", "&Personal List")}},
        {"bndHelp",
         BandKind::Popup,
         {tool("Help Contents", "Help &Contents"),
          tool("Search for a Help Topic", "&Search for a Help Topic"),
          opener("How Do I", "&How Do I . . .", "bndHowDoI"),
          opener("Technical Support", "&Technical Support", "bndSupport"),
          group(tool("About", "&About Tessivo"))}},
        {"bndPopupDocs",
         BandKind::Popup,
         {tool("Open Document"), tool("Add Documents"), tool("View Document"),
          tool("Remove Document")}},
        {"bndPopupUsers",
         BandKind::Popup,
         {tool("Release to Users", "Release Copy"), tool("View User"),
          tool("Remove User", "Return Copy"), tool("Edit Copy Number")}},
        {"bndPopupVirtual",
         BandKind::Popup,
         {tool("Add to Users"), tool("View User"), tool("Remove User")}},
        {"bndReports", BandKind::Popup, {}},
        {"bndSpellCheck",
         BandKind::Popup,
         {tool("Check Spelling", "&Check Spelling"),
          group(tool("Spell Checker Options", "Spell Checker &Options")),
          tool("Reset Defaults", "&Reset Defaults")}},
        {"bndSupport",
         BandKind::Popup,
         {tool("How to contact support"), tool("Web Intranet Support"),
          tool("Technical Support Request")}},
        {"bndHowDoI",
         BandKind::Popup,
         {howDoI("Edit contents of a manual?", 117),
          howDoI("Release / Collect manual copies?", 118), howDoI("Find a manual?", 43),
          howDoI("Add this manual to a users personal list?", 119)}},
    };
}

/// The caption labels of the fields: their element numbers and the configuration fields
/// they show.
const QList<std::pair<int, const char *>> fieldLabels = {
    {4, "ManUserMemo"}, {5, "ManUser1"}, {6, "ManUser2"}, {7, "ManUser3"}, {8, "ManUser4"},
};

/// A caption label for a field, named as its element of the label array.
QLabel *fieldLabel(int element, QWidget *field, QWidget *parent)
{
    auto *caption = new QLabel(parent);
    // The caption is named after its element number, the same number that indexes `label` and
    // fieldLabels; setBuddy makes its access key move focus to the field.
    caption->setObjectName(QStringLiteral("label_%1").arg(element));
    caption->setBuddy(field);
    return caption;
}

} // namespace

// buildControls must come first, because Form_Load fills the combos, status bar and command bar
// that it creates. With WA_DeleteOnClose the window deletes itself once a close is accepted.
frmManual::frmManual(Program &program, QWidget *parent)
    : QMainWindow(parent), m_program(program), m_record(*program.oZAD)
{
    setObjectName(QStringLiteral("frmManual"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    Form_Load();
}

frmManual::~frmManual() = default;

vuvIVU &frmManual::session() const
{
    return *m_program.oZAD;
}

void frmManual::buildControls()
{
    barMain = new CommandBar(*this, bands());
    // Every menu, toolbar and context-menu action of the window arrives through these two signals.
    connect(barMain, &CommandBar::toolClicked, this, &frmManual::barMain_ToolClick);
    connect(barMain, &CommandBar::bandOpened, this, &frmManual::barMain_BandOpen);
    EditToolsFollowFocus(*barMain, QStringLiteral("bndEdit"));
    // "Check Spelling" runs when pressed; its arrow opens its band.
    auto *toolBar = qobject_cast<WrappingToolBar *>(barMain->band("Band2"));
    // barMain_ToolClick has a matching special case that runs this Band2 tool at once instead of
    // through RunListTool.
    if (auto *button = qobject_cast<QToolButton *>(
            toolBar->widgetForAction(barMain->tool("Band2", "Check Spelling"))))
        button->setPopupMode(QToolButton::MenuButtonPopup);

    auto *centre = new QWidget(this);
    auto *layout = new QVBoxLayout(centre);
    txtManualName = new QLineEdit(centre);
    txtManualName->setObjectName(QStringLiteral("txtManualName"));
    txtManualName->setMaxLength(255);
    txtManualName->setAccessibleName(QStringLiteral("Manual name"));
    layout->addWidget(txtManualName);

    SSTab1 = new QTabWidget(centre);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto *general = new QWidget;
    buildFields(general);
    SSTab1->addTab(general, QStringLiteral("General"));
    ListViewDocs = makeList("ListViewDocs", {"Title", "Number"});
    listviewUsers = makeList("listviewUsers", {"Name", "Copy Number"});
    // A single empty heading makes makeList hide the users list's header.
    ListViewVirtual = makeList("ListViewVirtual", {QString()});
    // Tabs are added in the order of the Tab enum: General (0) above, then Contents, Released
    // Copies and Users, which SSTab1_Click maps to TabLoaded[0] to TabLoaded[2].
    const QList<std::pair<ListViewAdapter *, const char *>> listTabs = {
        {ListViewDocs, "Contents"}, {listviewUsers, "Released Copies"}, {ListViewVirtual, "Users"}};
    for (const auto &[list, caption] : listTabs) {
        auto *page = new QWidget;
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(list);
        SSTab1->addTab(page, QLatin1String(caption));
    }
    layout->addWidget(SSTab1, 1);
    setCentralWidget(centre);
    // Switching tabs runs as a command, so a list loaded the first time its tab is shown shares
    // the window's busy state and status bar.
    connect(SSTab1, &QTabWidget::currentChanged, this,
            [this] { command([this] { SSTab1_Click(); }); });

    // The contents sort by the column clicked; the order of sorting stays.
    ListViewDocs->header()->setSectionsClickable(true);
    connect(ListViewDocs->header(), &QHeaderView::sectionClicked, ListViewDocs, [this](int column) {
        // Sorting only rearranges the rows shown. Because moveContentsRow hands the order shown to
        // moveDocument, the first reorder after a sort stores the sorted order as the manual's
        // order.
        ListViewDocs->sortItems(column, ListViewDocs->header()->sortIndicatorOrder());
    });
    // Drags begun on the contents list go to startContentsDrag with their starting point.
    new ItemDragSource(*ListViewDocs, [this](const QPoint &at) { startContentsDrag(at); });
    // The keyboard's way to reorder: Ctrl+Up and Ctrl+Down move the selected document.
    for (const auto &[key, step] : {std::pair{Qt::Key_Up, -1}, std::pair{Qt::Key_Down, 1}}) {
        auto *move = new QShortcut(QKeySequence(Qt::CTRL | key), ListViewDocs);
        // WidgetShortcut limits these keys to the contents list while it has focus, so Ctrl+Up and
        // Ctrl+Down stay free in other controls.
        move->setContext(Qt::WidgetShortcut);
        connect(move, &QShortcut::activated, this,
                [this, step] { command([this, step] { stepContentsRow(step); }); });
    }
    // Hidden label handed to StartRowDrag for each contents-row drag.
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->hide();

    for (ListViewAdapter *list : {ListViewDocs, listviewUsers, ListViewVirtual}) {
        // Only the contents list gets the row MIME type and contentsRowKind, so a contents row
        // cannot land on the copies or users list. Each drop runs as a command after
        // RefuseReadOnlySession, with the row dropped on.
        new RecordDropTarget(
            *list, [this, list](int kind) { return accepts(list, kind); },
            [this, list](const DragState &drag, int row) {
                // Every drop adds or moves a relation of the manual.
                if (!RefuseReadOnlySession(m_program, this))
                    command([&] { ListView_DragDrop(list, drag, row); });
            },
            list == ListViewDocs ? contentsRowMimeType : QString(), contentsRowKind);
    }

    // Panel 1 holds status text such as "Ready"; panel 2 holds the profile's user name
    // (Form_Load).
    StatusBar1 = new StatusPanels(2, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);

    setMinimumSize(Twips::toPixels(smallestWidth), Twips::toPixels(smallestHeight));
    connectFieldChanges();
}

void frmManual::buildFields(QWidget *general)
{
    auto *grid = new QGridLayout(general);
    // Builds the combo named "cmb" plus the field, the objectName that HandleRights and the
    // callback use to find it. The callback offers to add a new keyword to that field's list,
    // captioned with the field's configured label.
    const auto keywordCombo = [this](const QString &field) {
        const QString name = QStringLiteral("cmb") + field;
        return NewKeywordCombo(m_program, name, [this, name, field] {
            command([&] {
                OfferNewKeyword(m_program, *findChild<QComboBox *>(name), field,
                                session().Manual()->DataServer()->Config()->Label(field));
            });
        });
    };
    cmbManUser1 = keywordCombo(QStringLiteral("ManUser1"));
    cmbManUser2 = keywordCombo(QStringLiteral("ManUser2"));
    txtManUser3 = new QLineEdit;
    txtManUser3->setObjectName(QStringLiteral("txtManUser3"));
    txtManUser4 = new QLineEdit;
    txtManUser4->setObjectName(QStringLiteral("txtManUser4"));
    for (QLineEdit *edit : {txtManUser3, txtManUser4})
        edit->setMaxLength(50);
    txtManNotes = new QPlainTextEdit;
    txtManNotes->setObjectName(QStringLiteral("txtManNotes"));
    // Tab moves focus onward instead of being typed into the notes.
    txtManNotes->setTabChangesFocus(true);
    // label[] is indexed by element number, matching fieldLabels, which SetupLabels walks to set
    // the captions.
    label[5] = fieldLabel(5, cmbManUser1, general);
    label[6] = fieldLabel(6, cmbManUser2, general);
    label[7] = fieldLabel(7, txtManUser3, general);
    label[8] = fieldLabel(8, txtManUser4, general);
    label[4] = fieldLabel(4, txtManNotes, general);
    // The first and third field on the left, the second and fourth on the right, the notes
    // below both.
    grid->addWidget(label[5], 0, 0);
    grid->addWidget(label[6], 0, 1);
    grid->addWidget(cmbManUser1, 1, 0);
    grid->addWidget(cmbManUser2, 1, 1);
    grid->addWidget(label[7], 2, 0);
    grid->addWidget(label[8], 2, 1);
    grid->addWidget(txtManUser3, 3, 0);
    grid->addWidget(txtManUser4, 3, 1);
    grid->addWidget(label[4], 4, 0, 1, 2);
    grid->addWidget(txtManNotes, 5, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);
}

ListViewAdapter *frmManual::makeList(const char *name, const QStringList &headings)
{
    auto *list = new ListViewAdapter;
    list->setObjectName(QLatin1String(name));
    // The document picture comes before the user picture, matching ManualImages::Document (1) and
    // ManualImages::User (2).
    list->setImages({ListPicture(QColor(0x2e, 0x6d, 0xb4), "D", false),
                     ListPicture(QColor(0x3a, 0x8a, 0x4a), "U", true)});
    list->setHeaderLabels(headings);
    list->setHeaderHidden(headings.size() == 1);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QTreeWidget::itemDoubleClicked, this,
            [this, list] { command([this, list] { ListView_DblClick(list); }); });
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint &at) {
        static const QHash<QString, QString> popups = {{"ListViewDocs", "bndPopupDocs"},
                                                       {"listviewUsers", "bndPopupUsers"},
                                                       {"ListViewVirtual", "bndPopupVirtual"}};
        // The context menu is picked by the list's objectName, so the names given in buildControls
        // must match this table.
        barMain->popup(popups.value(list->objectName()), list->viewport()->mapToGlobal(at));
    });
    return list;
}

void frmManual::connectFieldChanges()
{
    // Any edit of the name, the four fields or the notes marks the manual as changed. Filling the
    // controls from code fires the same signals, so Form_Load blocks the combos and LoadData
    // clears the flag afterwards.
    const auto changed = [this] { m_record.bChanged = true; };
    for (QLineEdit *edit : {txtManualName, txtManUser3, txtManUser4})
        connect(edit, &QLineEdit::textChanged, this, changed);
    connect(txtManNotes, &QPlainTextEdit::textChanged, this, changed);
    for (QComboBox *combo : {cmbManUser1, cmbManUser2}) {
        connect(combo, &QComboBox::editTextChanged, this, changed);
        // activated also counts choosing an entry from the list, even the one already shown.
        connect(combo, &QComboBox::activated, this, changed);
    }
}

void frmManual::Form_Load()
{
    SetHelpContext(m_program, this, helpContextId);
    // Wide enough for the whole tool bar, centred, then where it was left.
    PlaceListWindow(m_program, *this, *barMain, QStringLiteral("Band2"), QSize{560, 460});
    KeywordList &keywords = *session().DataServer()->Keyword();
    // Filling the lists changes no field of the manual.
    const QSignalBlocker quiet1(cmbManUser1);
    const QSignalBlocker quiet2(cmbManUser2);
    LoadCombo(*cmbManUser1, keywords.Recordset(QStringLiteral("ManUser1")).get(),
              QStringLiteral("Keyword"), {});
    LoadCombo(*cmbManUser2, keywords.Recordset(QStringLiteral("ManUser2")).get(),
              QStringLiteral("Keyword"), {});
    StatusBar1->setText(2, session().DataServer()->Profile()->UserName() + QLatin1Char(' '));
    StatusBar1->setText(1, QStringLiteral("Ready"));
    LoadReportTools(*barMain, session(), ReportWindow::Manual);
    HandleRights();
    SetupLabels();
}

void frmManual::SetupLabels()
{
    DataConfig &man = *session().Manual()->DataServer()->Config();
    DataConfig &doc = *session().Document()->DataServer()->Config();
    for (const auto &[element, field] : fieldLabels)
        label[element]->setText(controlText(man.Label(QLatin1String(field))));
    // The captions as configured, ampersands and all, in the controls' texts.
    const QString manual = controlText(man.Label("Manual"));
    const QString document = controlText(doc.Label("Document"));
    // Unlike the tool captions, the window title takes the manual label as configured, not through
    // controlText.
    setWindowTitle(man.Label("Manual") + QStringLiteral(" Details"));
    const QList<std::tuple<const char *, const char *, QString>> captions = {
        {"bndView", "Manual List", manualListCaption(manual)},
        {"bndView", "Master Document List", documentListCaption(document)},
        {"bndTools", "Documents", "Contents"},
        {"bndPopupDocs", "Open Document", "Open " + document},
        {"bndPopupDocs", "Add Documents", "Add " + document},
        {"bndPopupDocs", "View Document", "View " + document},
        {"bndPopupDocs", "Remove Document", "Remove " + document},
    };
    for (const auto &[band, name, caption] : captions)
        barMain->setToolCaption(band, name, caption);
    // The contents headings come from the document configuration and the copies' name heading from
    // the user configuration; the copy-number heading keeps its built-in text.
    ListViewDocs->headerItem()->setText(0, doc.Label("DocumentTitle"));
    ListViewDocs->headerItem()->setText(1, doc.Label("DocumentNumber"));
    listviewUsers->headerItem()->setText(
        0, session().MainUser()->DataServer()->Config()->Label("UserName"));
}

void frmManual::HandleRights()
{
    // Each entry enables either a band's tool or, with no band, the field found by objectName, so
    // the objectNames set in buildControls and buildFields must equal the names in
    // manualControlRights. allowed() checks the same rights again when a tool is clicked.
    for (const ManualControlRight &control : manualControlRights()) {
        const bool enabled = session().UserAccess(control.right);
        if (!control.band.isEmpty())
            barMain->tool(control.band, control.name)->setEnabled(enabled);
        else
            EnableControl(findChild<QWidget *>(control.name), enabled);
    }
}

void frmManual::LoadData(const QString &ManualID)
{
    // The tab on view is kept so the new manual opens on it.
    const int shownTab = SSTab1->currentIndex();
    SetStatusText(StatusBar1, QStringLiteral("Loading Manual Data"), 1);
    try {
        m_record.load(ManualID, rsManuals);
    } catch (const std::exception &error) {
        StatusBar1->setText(1, QStringLiteral("Ready"));
        m_program.messages().tellError(error, ErrorDescription(error), MsgIcon::Critical, this);
        // load leaves the record as it was, so a failed step keeps showing the previous manual;
        // only a window that never loaded one is closed.
        if (m_record.ManualID().isEmpty())
            UnloadForm(m_program, this); // nothing to show
        return;
    }
    // With SSTab1's signals blocked, setting General and then the kept tab loads no list, so
    // SSTab1_Click is called by hand at the end. Since load cleared TabLoaded, it fills only the
    // tab on view; on Copies, for example, only the new manual's copies load, and the other lists
    // wait until their tabs are picked.
    const QSignalBlocker blockTabs(SSTab1);
    SSTab1->hide();
    SSTab1->setCurrentIndex(GeneralTab);
    showFields();
    // Cleared so that no list shows rows of the previous manual before its tab is filled again.
    for (ListViewAdapter *list : {ListViewDocs, listviewUsers, ListViewVirtual})
        list->clear();
    StatusBar1->setText(1, QStringLiteral("Ready"));
    m_record.bChanged = false; // the fields were only filled
    SSTab1->setCurrentIndex(shownTab);
    SSTab1->show();
    SSTab1_Click();
}

void frmManual::SSTab1_Click()
{
    const int tab = SSTab1->currentIndex();
    if (tab == GeneralTab) {
        for (QComboBox *combo : {cmbManUser1, cmbManUser2})
            combo->lineEdit()->deselect();
        return;
    }
    // Indexed by tab - 1 in the Tab enum's order: CopiesTab (2) runs loaders[1], LoadCopiesList,
    // and sets TabLoaded[1]. A loader that throws leaves its flag unset, so the tab tries again
    // when next picked.
    static const std::array<void (frmManual::*)(), 3> loaders = {
        &frmManual::LoadContentsList, &frmManual::LoadCopiesList, &frmManual::LoadUsersList};
    bool &loaded = m_record.TabLoaded[tab - 1];
    if (!loaded) {
        (this->*loaders[tab - 1])();
        loaded = true;
    }
}

void frmManual::LoadContentsList()
{
    showListRows(*ListViewDocs, m_record.contents());
}

void frmManual::LoadCopiesList()
{
    showListRows(*listviewUsers, m_record.copies());
}

void frmManual::LoadUsersList()
{
    showListRows(*ListViewVirtual, m_record.listUsers());
}

ManualFields frmManual::shownFields() const
{
    // Braced in the member order of ManualFields: ManualName, ManUser1 to ManUser4, then
    // ManUserMemo from the notes; reordering the struct would swap the fields.
    return {txtManualName->text(), cmbManUser1->currentText(), cmbManUser2->currentText(),
            txtManUser3->text(),   txtManUser4->text(),        txtManNotes->toPlainText()};
}

void frmManual::showFields()
{
    // Filling the controls sets bChanged through their change signals. LoadData clears it
    // afterwards, while after a refused save (saveEdits) it stays set, since the edits are still
    // unsaved.
    const ManualFields &fields = m_record.fields();
    ShowFieldText(txtManualName, fields.ManualName);
    ShowFieldText(cmbManUser1, fields.ManUser1);
    ShowFieldText(cmbManUser2, fields.ManUser2);
    ShowFieldText(txtManUser3, fields.ManUser3);
    ShowFieldText(txtManUser4, fields.ManUser4);
    ShowFieldText(txtManNotes, fields.ManUserMemo);
}

bool frmManual::SaveManual()
{
    // True when the edits were stored; otherwise saveAndTell receives the refusal text from
    // saveEdits.
    return saveAndTell(m_program.messages(), this, MsgIcon::Critical,
                       [this](QString &refusal) { return saveEdits(refusal); });
}

bool frmManual::saveEdits(QString &refusal)
{
    try {
        m_record.save(shownFields(), rsManuals);
    } catch (const std::exception &error) {
        if (IsWriteConflict(error))
            showFields(); // the user's changes, and the others' where the user made none
        // Any other refusal leaves the controls as the user typed them.
        refusal = saveRefusal(m_program.messages(), this, error);
        return false;
    }
    return true;
}

void frmManual::AddToDocuments(const QString &DocumentID, const QString &DocumentTitle)
{
    std::optional<ListRow> row;
    try {
        row = m_record.addDocument(DocumentID, DocumentTitle);
    } catch (const std::exception &error) {
        m_program.messages().tellError(error, ErrorDescription(error), MsgIcon::Exclamation, this);
        return;
    }
    // No row means the data server declined without an error; nothing is shown then.
    if (row) {
        // Shown where the manual's order puts it.
        LoadContentsList();
        ListViewDocs->setCurrentItem(ListViewDocs->findKey(row->key));
    }
}

QString frmManual::AddToUsers(const QString &UserID, const QString &UserName)
{
    std::optional<ListRow> row;
    try {
        row = m_record.addUser(UserAddMode, UserID, UserName);
    } catch (const std::exception &error) {
        m_program.messages().tellError(error, ErrorDescription(error), MsgIcon::Exclamation, this);
        return {};
    }
    // A decline without an error returns an empty text, as a refusal does above.
    if (!row)
        return {};
    // UserAddMode was set by pickUsers or by the drop before this call. ReleaseCopy adds to the
    // copies list and any other mode to the users list, matching addUser.
    const bool copy = UserAddMode == ManualAddMode::ReleaseCopy;
    addListRow(copy ? *listviewUsers : *ListViewVirtual, *row);
    // The copy number for the sentence comes from the new row's first column, and only when a copy
    // was released.
    return userAddedText(UserAddMode, UserName, txtManualName->text(),
                         copy ? row->columns.value(0) : QString());
}

bool frmManual::accepts(const ListViewAdapter *list, int kind) const
{
    // Documents and contents rows go to the contents list only; both user lists take only users.
    if (list == ListViewDocs)
        return kind == DragState::Document || kind == contentsRowKind;
    return kind == DragState::User;
}

void frmManual::ListView_DragDrop(ListViewAdapter *list, const DragState &drag, int row)
{
    if (!accepts(list, drag.nDragType))
        return;
    if (list == ListViewDocs) {
        // For a contents row, the drag's ID holds its source row number, read back with toInt.
        if (drag.nDragType == contentsRowKind)
            moveContentsRow(drag.cDragID.toInt(), row);
        else
            AddToDocuments(drag.cDragID, drag.cDragName);
        return;
    }
    // The list dropped on decides the mode: the copies list releases a copy, and the users list
    // adds to the personal list. The mode stays set for later adds.
    UserAddMode = list == listviewUsers ? ManualAddMode::ReleaseCopy : ManualAddMode::PersonalList;
    AddToUsers(drag.cDragID, drag.cDragName);
}

void frmManual::startContentsDrag(const QPoint &at)
{
    if (QTreeWidgetItem *row = ListViewDocs->itemAt(at))
        StartRowDrag(*ListViewDocs, row, contentsRowMimeType, Label1);
}

void frmManual::moveContentsRow(int source, int target)
{
    // contentsDropPlace gives nothing when the row would not move, for example a row dropped on
    // itself or on the row just below it; then nothing is stored and the list is not refilled.
    if (!contentsDropPlace(source, target, ListViewDocs->topLevelItemCount()))
        return;
    QStringList shown;
    // The DocumentIDs in the order shown, sorted or not; this is the order moveDocument stores.
    for (int row = 0; row < ListViewDocs->topLevelItemCount(); ++row)
        shown << ListViewAdapter::tag(ListViewDocs->topLevelItem(row)).toString();
    // The key is taken before the refill replaces every item, so the moved document can be
    // selected again afterwards.
    const QString moved = ListViewAdapter::key(ListViewDocs->topLevelItem(source));
    // Filled again either way: the list shows the order the manual keeps.
    const auto refill = [&] {
        LoadContentsList();
        ListViewDocs->setCurrentItem(ListViewDocs->findKey(moved));
    };
    try {
        m_record.moveDocument(shown, source, target);
    } catch (...) {
        refill();
        // Rethrown after the refill, so the command reports the refusal while the list shows the
        // stored order.
        throw;
    }
    refill();
}

void frmManual::stepContentsRow(int step)
{
    QTreeWidgetItem *row = selectedOrBeep(ListViewDocs);
    if (!row)
        return;
    const int source = ListViewDocs->indexOfTopLevelItem(row);
    // Because a drop lands before its row, moving down drops two rows on. With 3 rows, row 0
    // moving down drops on row 2 and lands at place 1; row 1 has no row 3 to drop on, so -1 makes
    // it last.
    const int count = ListViewDocs->topLevelItemCount();
    // Past either end nothing moves: the first row cannot go up and the last cannot go down.
    if (source + step < 0 || source + step >= count) {
        m_program.messages().beep();
        return;
    }
    // As a drop: just before the row it lands on, or below the last row.
    moveContentsRow(source, step < 0 ? source - 1 : (source + 2 < count ? source + 2 : -1));
}

// Callers treat a null result as nothing to do; the beep is the only feedback.
QTreeWidgetItem *frmManual::selectedOrBeep(ListViewAdapter *list)
{
    QTreeWidgetItem *row = list->selectedItem();
    if (!row)
        m_program.messages().beep();
    return row;
}

void frmManual::ListView_DblClick(ListViewAdapter *list)
{
    QTreeWidgetItem *row = list->selectedItem();
    if (!row)
        return;
    // Each row's tag holds the ID of its document or user, which is passed to the window that
    // opens.
    const QString tag = ListViewAdapter::tag(row).toString();
    vuvIVUManual &manual = *session().Manual();
    if (list == ListViewDocs) {
        // Opening a document window needs the right to see a document's details.
        if (CheckRight(m_program, this, urviewdocumentdetail,
                       QStringLiteral("You do not have the right to view document details")))
            ShowDocument(m_program, tag, manual.Contents(ManualID(), true, false), 0);
        return;
    }
    if (!CheckRight(m_program, this, urviewuserdetail,
                    QStringLiteral("You do not have the right to view user details")))
        return;
    // The user window gets the recordset of the list that was double-clicked: the manual's copies
    // or its personal-list users.
    ShowUserMaintenance(m_program, tag,
                        list == listviewUsers ? manual.Copies(ManualID(), true)
                                              : manual.Users(ManualID(), true));
}

void frmManual::barMain_BandOpen(const QString &band)
{
    static const QHash<QString, int> tabs = {
        {"bndPopupDocs", ContentsTab}, {"bndPopupUsers", CopiesTab}, {"bndPopupVirtual", UsersTab}};
    // Opening a list's popup selects its tab first, so the tools that follow act on that list;
    // viewSelectedUser and RemoveSelectedUser pick their list by the current tab.
    if (tabs.contains(band))
        SSTab1->setCurrentIndex(tabs.value(band));
}

bool frmManual::allowed(const QString &band, const QString &name)
{
    const std::optional<eUserRight> right = manualToolRight(band, name);
    // Tools missing from manualControlRights, such as "Open Document", are always allowed. The
    // rest need the right at the moment of the click, not only when HandleRights ran.
    if (!right || session().UserAccess(*right))
        return true;
    // The message shows the caption without ampersands. A user lacking urCollectManualsFromUsers
    // who clicks "Remove User" on bndPopupUsers reads: You do not have the right to use "Return
    // Copy".
    QString caption = barMain->tool(band, name)->text();
    m_program.messages().inform(
        RefusalText(
            m_program,
            QStringLiteral("You do not have the right to use \"%1\".").arg(caption.remove('&'))),
        MsgIcon::Exclamation, this);
    return false;
}

void frmManual::pickUsers(int tab, ManualAddMode mode, const QString &prompt)
{
    SSTab1->setCurrentIndex(tab);
    // Set before the user list opens, so that AddToUsers, which reads it, adds in this mode.
    UserAddMode = mode;
    ShowUserList(m_program, this, prompt);
}

void frmManual::openSelectedDocument()
{
    // Opens the file named by the document's stored Location value.
    if (QTreeWidgetItem *row = selectedOrBeep(ListViewDocs))
        ShellOpenFile(m_program, this,
                      fieldText(session().Document()->Value(ListViewAdapter::tag(row).toString(),
                                                            QStringLiteral("Location"))),
                      true);
}

void frmManual::viewSelectedDocument()
{
    if (QTreeWidgetItem *row = selectedOrBeep(ListViewDocs))
        ShowDocument(m_program, ListViewAdapter::tag(row).toString(),
                     session().Manual()->Contents(ManualID(), true, false), 0);
}

void frmManual::viewSelectedUser()
{
    // Any tab other than Copies, General included, means the personal-list users.
    const bool copies = SSTab1->currentIndex() == CopiesTab;
    QTreeWidgetItem *row = selectedOrBeep(copies ? listviewUsers : ListViewVirtual);
    if (!row)
        return;
    vuvIVUManual &manual = *session().Manual();
    ShowUserMaintenance(m_program, ListViewAdapter::tag(row).toString(),
                        copies ? manual.Copies(ManualID(), true) : manual.Users(ManualID(), true));
}

void frmManual::RemoveSelectedDocument()
{
    QTreeWidgetItem *row = selectedOrBeep(ListViewDocs);
    if (!row)
        return;
    // Removing the only document brings a stronger warning with No as the default; any other
    // removal asks the usual delete confirmation.
    if (ListViewDocs->topLevelItemCount() == 1) {
        if (m_program.messages().askDefaultNo(
                QStringLiteral("Removing this last document from the manual's contents will "
                               "cause all\r\nreleased copies to be returned, and all users to "
                               "be removed from this manual.  Do you wish to continue?"),
                MsgButtons::YesNo, MsgIcon::Critical, this) != MsgAnswer::Yes)
            return;
    } else if (!ConfirmDelete(m_program, QStringLiteral("Are you sure you want to remove ") +
                                             row->text(0) + QStringLiteral(" from this manual?"))) {
        return;
    }
    // The row is deleted only when the removal reports success; otherwise the list stays as it
    // was.
    if (m_record.removeDocument(ListViewAdapter::tag(row).toString()))
        delete row;
}

void frmManual::RemoveSelectedUser()
{
    const bool copies = SSTab1->currentIndex() == CopiesTab;
    QTreeWidgetItem *row = selectedOrBeep(copies ? listviewUsers : ListViewVirtual);
    if (!row)
        return;
    const QString UserID = ListViewAdapter::tag(row).toString();
    if (copies) {
        // A user who holds several copies is asked about the one chosen by its number.
        int held = 0;
        // Counts the user's rows. With copies 3 and 5 held, the question names the copy ("collect
        // the manual copy 5 from ..."); with only one copy the number is left out.
        for (int i = 0; i < listviewUsers->topLevelItemCount(); ++i)
            held += ListViewAdapter::tag(listviewUsers->topLevelItem(i)).toString() == UserID;
        const QString copy = held > 1 ? row->text(1) + QLatin1Char(' ') : QString();
        // The copy is collected only after the confirmation and is chosen by its number in column
        // 1; the row goes only on success.
        if (ConfirmDelete(m_program,
                          QStringLiteral("Are you sure you want to collect the manual copy ") +
                              copy + QStringLiteral("from ") + row->text(0) + QLatin1Char('?')) &&
            m_record.collectCopy(UserID, row->text(1)))
            delete row;
        return;
    }
    if (ConfirmDelete(m_program,
                      QStringLiteral("Are you sure you want to remove the manual from ") +
                          row->text(0) + QStringLiteral("'s personal list?")) &&
        m_record.removeUser(UserID))
        delete row;
}

void frmManual::EditCopyNumber()
{
    QTreeWidgetItem *row = selectedOrBeep(listviewUsers);
    if (!row)
        return;
    // This window only supplies the dialog; asking again and checking the answer happen in
    // editCopyNumber.
    const std::optional<QString> changed = m_record.editCopyNumber(
        ListViewAdapter::tag(row).toString(), row->text(1),
        [this](const QString &prompt, const QString &shown) {
            QString answer;
            GetInfo(m_program, answer, QStringLiteral("Edit Copy Number"), prompt, shown, 50);
            return answer;
        });
    // Only the number shown changes; the list is not reloaded.
    if (changed)
        row->setText(1, *changed);
}

void frmManual::step(bool forward)
{
    if (!rsManuals || (m_record.bChanged && !SaveManual()))
        return; // a refused save stays on the manual with its edits
    // StepRecordset moves rsManuals forward or back, given vCurrentBookmark; when it moves, the
    // ManualID of the new row is loaded, and the current tab is kept.
    if (StepRecordset(*rsManuals, vCurrentBookmark, forward, m_program.messages()))
        LoadData(fieldText(rsManuals->value(QStringLiteral("ManualID"))));
}

void frmManual::MoveToNextManual()
{
    step(true);
}

void frmManual::MoveToPreviousManual()
{
    step(false);
}

void frmManual::FindManual(const QString &text)
{
    if (!rsManuals || text.trimmed().isEmpty())
        return;
    // The text is a value to look for, whatever characters it holds.
    if (!FindFromNext(*rsManuals,
                      Utilities::SearchCriterion(QStringLiteral("ManualName"),
                                                 Utilities::SearchMatch::Contains, text))) {
        m_program.messages().inform(QStringLiteral("Manual not found"), MsgIcon::Exclamation, this);
        return;
    }
    // The found ID is read straight after the search, before any save of unsaved edits, and loaded
    // only if that save succeeds.
    const QString found = fieldText(rsManuals->value(QStringLiteral("ManualID")));
    if (m_record.bChanged && !SaveManual())
        return;
    LoadData(found);
}

const QHash<QString, frmManual::Handler> &frmManual::commands()
{
    using W = frmManual;
    const auto name = [](W &w) { return w.txtManualName->text(); };
    // Built once and shared by every manual window. The handlers take the window as an argument,
    // so they capture nothing but the `name` helper. Keys are tool names without bands, so "View
    // User" and "Remove User" serve both user popups.
    static const QHash<QString, Handler> table = {
        {"Release to Users",
         [=](W &w, QAction *) {
             w.pickUsers(CopiesTab, ManualAddMode::ReleaseCopy,
                         "Release a copy of " + name(w) + " to this user.");
         }},
        {"Add to Users",
         [=](W &w, QAction *) {
             w.pickUsers(UsersTab, ManualAddMode::PersonalList,
                         "Add " + name(w) + " to this users personal list");
         }},
        {"Add Documents",
         [=](W &w, QAction *) {
             w.SSTab1->setCurrentIndex(ContentsTab);
             ShowMasterList(w.m_program, &w, "Add this document to " + name(w) + " Manual");
         }},
        {"Close",
         [](W &w, QAction *) {
             // A refused save keeps the window open with its edits.
             if (w.SaveManual())
                 UnloadForm(w.m_program, &w);
         }},
        {"Open Document", [](W &w, QAction *) { w.openSelectedDocument(); }},
        {"View Document", [](W &w, QAction *) { w.viewSelectedDocument(); }},
        {"Remove Document", [](W &w, QAction *) { w.RemoveSelectedDocument(); }},
        {"View User", [](W &w, QAction *) { w.viewSelectedUser(); }},
        {"Remove User", [](W &w, QAction *) { w.RemoveSelectedUser(); }},
        {"Edit Copy Number", [](W &w, QAction *) { w.EditCopyNumber(); }},
        {"Next", [](W &w, QAction *) { w.MoveToNextManual(); }},
        {"Previous", [](W &w, QAction *) { w.MoveToPreviousManual(); }},
        {"Find", [](W &w, QAction *) { w.FindManual(w.barMain->toolText("Band2", "Find Text")); }},
        {"Check Spelling", [](W &w, QAction *) { SpellCheckForm(w.m_program, &w); }},
        {"Spell Checker Options", [](W &w, QAction *) { ShowSpellerOptions(w.m_program, &w); }},
        {"Reset Defaults",
         [](W &w, QAction *) {
             loadSpellerDefaults(w.m_program);
             ShowSpellerOptions(w.m_program, &w);
         }},
        {"Cut", [](W &, QAction *) { EditCut(); }},
        {"Copy", [](W &, QAction *) { EditCopy(); }},
        {"Paste", [](W &, QAction *) { EditPaste(); }},
        {"Delete", [](W &, QAction *) { EditDelete(); }},
        {"AutoReport",
         [](W &w, QAction *action) {
             QString first, last;
             // PrintReport gets the clicked action's help context and this window's ManualID; the
             // other arguments are left empty or zero.
             PrintReport(w.m_program, CommandBar::helpContext(action), {}, {}, 0, {}, 0,
                         w.ManualID(), 0, 0, first, last, {}, false);
         }},
    };
    return table;
}

void frmManual::barMain_ToolClick(const QString &band, const QString &tool, QAction *action)
{
    // own runs the window's handler after allowed() and returns true. For a tool the table lacks
    // it returns false and leaves the tool to RunListTool.
    const auto own = [&] {
        const auto handler = commands().constFind(tool);
        if (handler == commands().constEnd())
            return false;
        if (allowed(band, tool))
            (*handler)(*this, action);
        return true;
    };
    // Only Band2's Check Spelling runs directly as a command; the same tool name from other bands
    // goes the usual way through RunListTool.
    if (tool == QLatin1String("Check Spelling") && band == QLatin1String("Band2")) {
        command([&] { own(); }); // the button runs; its arrow opens the band
        return;
    }
    RunListTool(m_program, *this, bCommandBusy, StatusBar1, tool, action, helpContextId, own);
}

void frmManual::command(const std::function<void()> &command)
{
    // Every user action runs through here, sharing bCommandBusy and StatusBar1 with RunListTool.
    CommandScope::runOrJoin(*this, bCommandBusy, m_program.messages(), StatusBar1, command);
}

void frmManual::keyPressEvent(QKeyEvent *event)
{
    // The command bar sees key presses first; only the keys it leaves go to QMainWindow.
    if (!barMain->keyDown(*event))
        QMainWindow::keyPressEvent(event);
}

void frmManual::closeEvent(QCloseEvent *event)
{
    // Edits that could not be stored go only when the user says so.
    bool mayClose = true;
    // Only unsaved edits can stop the close. saveBeforeClosing reports whether the window may go,
    // and the save runs as a command.
    if (m_record.bChanged) {
        command([this, &mayClose] {
            mayClose = saveBeforeClosing(m_program.messages(), this,
                                         [this](QString &refusal) { return saveEdits(refusal); });
        });
    }
    if (!mayClose) {
        // Ignoring the event keeps the window open with its edits.
        event->ignore();
        return;
    }
    CloseRecordWindow(m_program, this, event);
}
