/*
 * Builds the user maintenance window's widgets and connects their signals: a command bar, the user
 * name row, a tab widget holding a scrolling General page and four record lists, and a status bar.
 * buildControls runs the builders in a fixed order. The five captions in Label1 must exist before
 * buildGeneralPage gives them buddies and grid places. connectFieldChanges runs last because it
 * walks m_userControls, which BuildUserFields fills. Each list made by makeList accepts dropped
 * records and sends double-clicks, context menus and drops back to the window. Form_Load fills the
 * workgroup combo, the report tools and the status text, then setCaptions renames tabs, tools and
 * captions from the configured labels.
 */
#include "app/users/frmUserMaintenance.h"

#include "app/common/DragState.h"
#include "app/common/EditCommands.h"
#include "app/common/ListControls.h"
#include "app/common/ListEntries.h"
#include "app/common/ListWindows.h"
#include "app/common/Program.h"
#include "app/common/RecordDropTarget.h"
#include "app/common/WindowHelpers.h"
#include "app/queries/QueryWriterRules.h"
#include "app/reports/ReportTools.h"
#include "app/users/UserWindowParts.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/KeywordList.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/WorkgroupList.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/NullableDateEdit.h"
#include "platform/ui/StatusPanels.h"
#include "platform/ui/TreeViewAdapter.h"
#include "platform/ui/Twips.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace UserWindow;

namespace {

/// The longest text of a user field.
constexpr int userFieldLength = 40;

/// The caption labels of the standard fields, by their element numbers 0 to 4.
const char *const standardLabels[] = {"Email", "UserName", "Title", "Password", "Alias"};

// Creates a named line edit whose text is capped at maxLength characters. It has no parent until a
// layout or scroll area takes it.
QLineEdit *lineEdit(const char *name, int maxLength)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

// Used for both TreeViewAdapter and ListViewAdapter. Each list gets the shared images, no header,
// no in-place editing, and a custom context menu. The drop target's first lambda says which drag
// kinds the list accepts. The second lambda handles the drop.
template <typename List> List *frmUserMaintenance::makeList(const char *name)
{
    auto *list = new List;
    list->setObjectName(QLatin1String(name));
    list->setImages(ImageList1);
    list->setHeaderHidden(true);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Documents go on every list; manual copies only on the two trees of copies.
    new RecordDropTarget(
        *list,
        [this, list](int kind) {
            // Comparing as QObject pointers lets one lambda serve both adapter types. The members
            // are read at drop time, after buildControls has assigned them, so this works even
            // though the lambda is made before TreeViewCopies is set.
            const QObject *target = list;
            const bool trees = target == TreeViewCopies || target == TreeViewVirtual;
            return kind == DragState::Document || (trees && kind == DragState::Manual);
        },
        [this, list](const DragState &record, int) {
            // Every drop gives the user a copy.
            if (!RefuseReadOnlySession(m_program, this))
                command([&] { dropRecord(list, record); });
        });
    // A double-click runs List_DblClick through command for the list that was clicked.
    connect(list, &QTreeWidget::itemDoubleClicked, this,
            [this, list] { command([this, list] { List_DblClick(list); }); });
    // A right-click goes straight to List_MouseUp with the click position, without passing through
    // command.
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint &at) { List_MouseUp(list, at); });
    return list;
}

void frmUserMaintenance::buildControls()
{
    // Tool clicks and band openings on the bar go to the window's two bar handlers.
    barMain = new CommandBar(*this, bands());
    connect(barMain, &CommandBar::toolClicked, this, &frmUserMaintenance::barMain_ToolClick);
    connect(barMain, &CommandBar::bandOpened, this, &frmUserMaintenance::barMain_BandOpen);
    EditToolsFollowFocus(*barMain, QStringLiteral("bndEdit"));

    auto *centre = new QWidget(this);
    auto *layout = new QVBoxLayout(centre);
    auto *top = new QGridLayout;
    // The user name box sits above the tabs rather than on the General page, so it stays visible
    // on every tab. It is capped at 50 characters.
    txtUserName = lineEdit("txtUserName", 50);
    // The captions are made in standardLabels order, so Label1[i] is element i: 0 Email, 1
    // UserName, 2 Title, 3 Password, 4 Alias. buildGeneralPage and setCaptions index them by that
    // order.
    for (int element = 0; element < 5; ++element) {
        auto *label = new QLabel(QLatin1String(standardLabels[element]), centre);
        label->setObjectName(QStringLiteral("Label1_%1").arg(element));
        Label1 << label;
    }
    // Only the UserName caption is placed here, beside its field in the stretching column. The
    // other four are placed on the General page.
    Label1[1]->setBuddy(txtUserName);
    top->addWidget(Label1[1], 0, 0);
    top->addWidget(txtUserName, 0, 1);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);

    SSTab1 = new QTabWidget(centre);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // The General page must be built here, after Label1 holds all five captions, because it places
    // captions 0, 2, 3 and 4.
    SSTab1->addTab(buildGeneralPage(), QStringLiteral("General"));
    TreeViewCopies = makeList<TreeViewAdapter>("TreeViewCopies");
    TreeViewVirtual = makeList<TreeViewAdapter>("TreeViewVirtual");
    listviewOwns = makeList<ListViewAdapter>("listviewOwns");
    ListViewApproves = makeList<ListViewAdapter>("ListViewApproves");
    SSTab1->addTab(TreeViewCopies, QStringLiteral("Released Copies"));
    SSTab1->addTab(TreeViewVirtual, QStringLiteral("Documents && Manuals"));
    SSTab1->addTab(listviewOwns, QStringLiteral("Owns"));
    SSTab1->addTab(ListViewApproves, QStringLiteral("Approves"));
    // On both copy trees, a node click runs TreeView_NodeClick through command with the clicked
    // node.
    for (TreeViewAdapter *tree : {TreeViewCopies, TreeViewVirtual}) {
        connect(tree, &QTreeWidget::itemClicked, this, [this, tree](QTreeWidgetItem *node) {
            command([=, this] { TreeView_NodeClick(tree, node); });
        });
        tree->installEventFilter(this); // the focus sets the pop-up band's tools
    }
    // Each change of tab runs SSTab1_Click through command.
    connect(SSTab1, &QTabWidget::currentChanged, this,
            [this] { command([this] { SSTab1_Click(); }); });
    layout->addWidget(SSTab1, 1);
    setCentralWidget(centre);

    // The bar has two panels. Form_Load writes the signed-in user's name into panel 2.
    StatusBar1 = new StatusPanels(2, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);

    // The window's smallest laid-out size.
    setMinimumSize(Twips::toPixels(6105), Twips::toPixels(4000));
    // The width is the Standard band's preferred width plus 16 pixels, but never less than 560.
    // For example, a 700-pixel band gives 716, and a 400-pixel band gives 560. The height starts
    // at 520.
    resize(std::max(560, barMain->band("Standard")->sizeHint().width() + 16), 520);
    // This must come last: it connects the user fields that BuildUserFields has just created.
    connectFieldChanges();
}

// Builds the General tab and returns frame1 as the page. It creates the password, alias, title and
// e-mail boxes and the workgroup combo, then places them in a two-column grid with the
// user-defined fields below.
QWidget *frmUserMaintenance::buildGeneralPage()
{
    // The fields stand on a panel that scrolls inside the tab when the window is low.
    frame1 = new QScrollArea;
    frame1->setObjectName(QStringLiteral("frame1"));
    frame1->setWidgetResizable(true);
    // Its fields take the focus; the panel itself shows no focus.
    frame1->setFocusPolicy(Qt::NoFocus);
    frame1->setFrameShape(QFrame::NoFrame);
    auto *Picture1 = new QWidget;
    Picture1->setObjectName(QStringLiteral("Picture1"));
    auto *grid = new QGridLayout(Picture1);
    // The password box masks its text. showPassword later widens its cap when the stored-password
    // marker is shown.
    txtPassword = lineEdit("txtPassword", passwordLength);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtAlias = lineEdit("txtAlias", 50);
    txtTitle = lineEdit("txtTitle", 50);
    txtEmail = lineEdit("txtEmail", 80);
    // The combo starts empty; Form_Load adds the workgroups.
    ComboWorkgroups = new QComboBox;
    ComboWorkgroups->setObjectName(QStringLiteral("ComboWorkgroups"));
    // Because the combo is the buddy, the caption's "&W" gives the combo an Alt+W access key.
    auto *Label3 = new QLabel(QStringLiteral("&Workgroup"));
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setBuddy(ComboWorkgroups);
    auto *Label2 = new QLabel(QStringLiteral("<b>Security Profile</b>"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label1[3]->setBuddy(txtPassword);
    Label1[4]->setBuddy(txtAlias);
    Label1[0]->setBuddy(txtEmail);
    Label1[2]->setBuddy(txtTitle);
    // Two columns of captions above their fields: password and alias on the left, e-mail and
    // title on the right, and the workgroup under its heading.
    grid->addWidget(Label1[3], 0, 0);
    grid->addWidget(Label1[0], 0, 1);
    grid->addWidget(txtPassword, 1, 0);
    grid->addWidget(txtEmail, 1, 1);
    grid->addWidget(Label1[4], 2, 0);
    grid->addWidget(Label1[2], 2, 1);
    grid->addWidget(txtAlias, 3, 0);
    grid->addWidget(txtTitle, 3, 1);
    grid->addWidget(Label2, 4, 1);
    grid->addWidget(Label3, 5, 1);
    grid->addWidget(ComboWorkgroups, 6, 1);
    auto *Line1 = new QFrame;
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    // The separator line spans both columns at row 7.
    grid->addWidget(Line1, 7, 0, 1, 2);
    auto *Label4 = new QLabel(QStringLiteral("<b>User Defined Fields</b>"));
    Label4->setObjectName(QStringLiteral("Label4"));
    grid->addWidget(Label4, 8, 0, 1, 2);
    // The user fields: captions in a column of their own beside growing fields.
    auto *userGrid = new QGridLayout;
    userGrid->setColumnStretch(1, 1);
    // The user field grid spans both columns at row 9, below the "User Defined Fields" heading.
    grid->addLayout(userGrid, 9, 0, 1, 2);
    BuildUserFields(userGrid);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The stretch goes on an empty row below the last one. This keeps the fields at the top when
    // the page is taller than they are.
    grid->setRowStretch(grid->rowCount(), 1);
    frame1->setWidget(Picture1);
    frame1->verticalScrollBar()->setObjectName(QStringLiteral("VScroll1"));
    // Down the left column, then down the right one.
    const QList<QWidget *> order = {txtPassword, txtAlias, txtEmail, txtTitle, ComboWorkgroups};
    // Each widget is chained to the next: Password, Alias, E-mail, Title, then Workgroup. The user
    // fields are not in this chain.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    // These four boxes send their events to the window's event filter, as every user field does in
    // BuildUserFields.
    for (QWidget *field : {static_cast<QWidget *>(txtPassword), static_cast<QWidget *>(txtAlias),
                           static_cast<QWidget *>(txtTitle), static_cast<QWidget *>(txtEmail)})
        field->installEventFilter(this);
    return frame1;
}

// Adds one caption and control per configured user field, in the configured order, one grid row
// each. Text and number fields both get 40-character line edits that differ only in object name.
// Validated fields get an editable keyword combo, and dates get a NullableDateEdit. Each control
// is recorded in m_userControls with its column, and showFields, shownFields and
// connectFieldChanges walk that list.
void frmUserMaintenance::BuildUserFields(QGridLayout *grid)
{
    const QList<UserFieldRow> fields = userFieldRows(*session().MainUser()->DataServer()->Config());
    KeywordList &keywords = *session().MainUser()->DataServer()->Keyword();
    int row = 0;
    for (const UserFieldRow &field : fields) {
        QWidget *control = nullptr;
        switch (field.type) {
        case uftText:
            control = lineEdit("UserTxtBox", userFieldLength);
            break;
        case uftValidated: {
            auto *combo = new QComboBox;
            combo->setObjectName(QStringLiteral("UserCombo"));
            // Typed text is never added to the combo's items, and completion only matches keywords
            // with the same case.
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->completer()->setCaseSensitivity(Qt::CaseSensitive);
            // The items come from the keyword recordset for this field's column, shown by its
            // "Keyword" field.
            LoadCombo(*combo, keywords.Recordset(field.field).get(), QStringLiteral("Keyword"), {});
            control = combo;
            break;
        }
        case uftNumber:
            control = lineEdit("UserNumText", userFieldLength);
            break;
        case uftDate:
            control = new NullableDateEdit;
            control->setObjectName(QStringLiteral("userDate"));
            break;
        }
        // userComboLostFocus reads the "column" property back to know which keyword list the combo
        // belongs to.
        control->setProperty("column", field.field);
        control->installEventFilter(this);
        auto *label = new QLabel(controlText(field.caption));
        label->setObjectName(QStringLiteral("userLabel"));
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
        m_userControls.append({control, field.field});
    }
}

// Every edit marks the record changed through m_record.bChanged, whether it is made in the
// standard boxes, the workgroup combo or the user fields.
void frmUserMaintenance::connectFieldChanges()
{
    const auto changed = [this] { m_record.bChanged = true; };
    for (QLineEdit *edit : {txtUserName, txtAlias, txtPassword, txtTitle, txtEmail})
        connect(edit, &QLineEdit::textChanged, this, changed);
    // The marker of a stored password is none of the user's text: the first edit of the box
    // leaves only what the user typed, wherever the caret stood.
    connect(txtPassword, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString typed = typedPassword(text);
        if (typed != text)
            showPassword(typed);
    });
    // A workgroup choice goes through workgroupChosen, which may put the old workgroup back before
    // the record is marked changed.
    connect(ComboWorkgroups, &QComboBox::activated, this,
            [this] { command([this] { workgroupChosen(); }); });
    for (const auto &[control, column] : std::as_const(m_userControls)) {
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            // A combo's text change marks the record changed, then LimitComboText holds the text
            // to the 40-character user field length.
            connect(combo, &QComboBox::editTextChanged, this, [this, combo] {
                m_record.bChanged = true;
                LimitComboText(*combo, userFieldLength, m_program.messages());
            });
            connect(combo, &QComboBox::activated, this, changed);
        } else {
            connect(static_cast<QLineEdit *>(control), &QLineEdit::textChanged, this, changed);
        }
    }
}

// LoadForm runs first with the window's help context. After it come the workgroup items, the
// report band, the status text and, last, the configured captions.
void frmUserMaintenance::Form_Load()
{
    LoadForm(m_program, this, helpContextId);
    AddComboItem(*ComboWorkgroups, session().DataServer()->Groups()->Items());
    LoadReportBand();
    // The signed-in user's name goes into status panel 2, followed by a space.
    StatusBar1->setText(2, session().DataServer()->Profile()->UserName() + QLatin1Char(' '));
    setCaptions();
}

void frmUserMaintenance::LoadReportBand()
{
    LoadReportTools(*barMain, session(), ReportWindow::User);
}

// Puts the configured names of documents, manuals and revisions into the tab, menu and tool texts,
// and the configured user labels into the five captions. For example, with the labels "Procedure"
// and "Handbook", the virtual tab reads "Procedures && Handbooks" and shows "Procedures &
// Handbooks".
void frmUserMaintenance::setCaptions()
{
    // The captions as configured, ampersands and all, in the controls' texts.
    const QString Doc =
        controlText(session().Document()->DataServer()->Config()->Label("Document"));
    const QString Man = controlText(session().Manual()->DataServer()->Config()->Label("Manual"));
    const QString Rev =
        controlText(session().Revision()->DataServer()->Config()->Label("Revision"));
    // A menu's and a tab's "&&" shows one ampersand.
    const QString virtualCaption = Doc + "s && " + Man + "s";
    SSTab1->setTabText(VirtualTab, virtualCaption);
    barMain->tool("bndTools", "Virtual")->setText(virtualCaption);
    barMain->setToolCaption("mnuView", "Master Document List", documentListCaption(Doc));
    barMain->setToolCaption("mnuView", "Manual List", manualListCaption(Man));
    // Tool object names are mapped to their new texts. The map is applied to each tab's band, and
    // tools not in it keep their text.
    const QHash<QString, QString> common = {
        {"Open Document", "Open " + Doc},     {"View Document", "View " + Doc},
        {"View Manual", "View " + Man},       {"Add Manual", "Add " + Man},
        {"Add Document", "Add " + Doc},       {"Remove Manual", "Remove " + Man},
        {"Remove Document", "Remove " + Doc},
    };
    // The loop takes each tab from CopiesTab to ApprovesTab and looks up that tab's band in
    // tabBands.
    for (int tab = CopiesTab; tab <= ApprovesTab; ++tab) {
        for (QAction *action : barMain->tools(tabBands[tab])) {
            if (common.contains(action->objectName()))
                action->setText(common.value(action->objectName()));
        }
    }
    // These run after the common texts, so the Copies band's tools end up with release and return
    // wording rather than add and remove.
    barMain->tool("bndCopies", "Add Document")->setText("Release " + Doc);
    barMain->tool("bndCopies", "Add Manual")->setText("Release " + Man);
    barMain->tool("bndCopies", "Remove Document")->setText("Return " + Doc);
    barMain->tool("bndCopies", "Remove Manual")->setText("Return " + Man);
    barMain->tool("bndCopies", "Set Revision")->setText("Set " + Rev);
    const DataConfig &users = *session().MainUser()->DataServer()->Config();
    // Each caption takes the user configuration's label for its standardLabels name.
    for (int element = 0; element < Label1.size(); ++element)
        Label1[element]->setText(controlText(users.Label(QLatin1String(standardLabels[element]))));
}
