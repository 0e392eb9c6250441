/*
 * Builds the database settings window: a tree of pages on the left and a stack of scrolling panels
 * on the right, with one SettingsPage registered under each page number. Choosing a tree node
 * offers to apply pending edits; ShowPage then refreshes the held settings and loads the chosen
 * page. Apply runs checkPage, then storePage inside m_settings.apply, then pageApplied. The Apply
 * button's enabled state stands for unapplied edits: a page's edited signal enables it, while
 * showing or leaving a page, or a successful apply, disables it. Window commands run in a
 * CommandScope guarded by m_busy, which reports their errors through the status bar.
 */
#include "app/settings/frmAdministrator.h"

#include "app/common/DesktopCommands.h"
#include "app/common/ErrorText.h"
#include "app/common/Program.h"
#include "app/common/WindowHelpers.h"
#include "app/settings/ActionPages.h"
#include "app/settings/AdministratorPages.h"
#include "app/settings/DocumentOptionsPage.h"
#include "app/settings/GeneralPage.h"
#include "app/settings/KeywordPages.h"
#include "app/settings/LabelPages.h"
#include "app/settings/ReportsPage.h"
#include "app/users/frmSelectLoginName.h"
#include "app/users/frmWarnAgainst.h"
#include "dataserver/vuvIVU.h"
#include "outside/utilities/Utilities.h"
#include "platform/ui/CommandScope.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ScrollingPanel.h"
#include "platform/ui/StandardPictures.h"
#include "platform/ui/StatusPanels.h"
#include "platform/ui/TreeViewAdapter.h"
#include "platform/ui/Twips.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// All three sizes are in twips and become pixels through Twips::toPixels. treeWidth is the tree's
// smallest width.
constexpr int windowWidth = 8900; // twips
constexpr int windowHeight = 5535;
constexpr int treeWidth = 2000;

const QString productWelcome = QStringLiteral(
    "Welcome to the Tessivo Database Configuration.  You may use the options listed under "
    "\"Tessivo\" to help you customize this Application to your company's needs.\n\n"
    "An explanation of each option will be included on this form.  If you would like a more "
    "detailed explanation of the option, select the Tips button on the bottom of this form.");

const QString userSystemWelcome = QStringLiteral(
    "Welcome to the User / Action System Database Configuration.  You may use the options "
    "listed under \"User/Action System\" to help you customize this Application to your "
    "company's needs.\n\n"
    "An explanation of each option will be included on this form.  If you would like a more "
    "detailed explanation of the options, select the \"Tips\" button at the lower left corner "
    "of this window.  \n\n"
    "If your company is using an external User/Action System some options may not be "
    "available from this application.");

} // namespace

frmAdministrator::frmAdministrator(Program &program, QWidget *parent)
    : QDialog(parent), m_program(program), m_settings(*program.oZAD)
{
    buildControls();
    // At least as large as every page needs; a smaller screen scrolls the pages.
    resize(
        QSize(Twips::toPixels(windowWidth), Twips::toPixels(windowHeight)).expandedTo(sizeHint()));
    Utilities::CenterForm(this, 0, 0, 0, 0);
    // This runs after CenterForm, so any position it restores replaces the centred one.
    LoadFormPosition(program, this);
    // The tree's choice of P0 in buildTree is made before its signal is connected, so this call is
    // what loads the first page.
    ShowPage();
}

void frmAdministrator::buildControls()
{
    setObjectName(QStringLiteral("frmAdministrator"));
    setWindowTitle(tr("Database Configuration"));

    TreeView1 = new TreeViewAdapter;
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setAccessibleName(tr("Pages"));
    TreeView1->setFixedWidth(Twips::toPixels(treeWidth));
    TreeView1->setImages(
        {standardPicture(QStyle::SP_DriveHDIcon), standardPicture(QStyle::SP_DirHomeIcon)});

    m_panels = new QStackedWidget;
    m_noPage = new QWidget;
    // m_noPage is shown while ShowPage loads a page, so a load that throws leaves an empty panel
    // rather than a half-filled page.
    m_panels->addWidget(m_noPage);
    // Page numbers must match pageNumberOfKey and administratorPage. Pages 0 and 10 are plain
    // SettingsPage objects with no settings, so their apply stores nothing.
    addPage(0, welcomePage(tr("Tessivo Database Configuration "), productWelcome, 0));
    addPage(1, new GeneralPage(m_program, m_settings));
    addPage(2, new LabelsPage(m_program, m_settings));
    addPage(3, new KeywordsPage(m_program, m_settings));
    addPage(4, new ReportsPage(m_program, m_settings));
    addPage(5, new DocumentOptionsPage(m_program, m_settings));
    auto *userAction = new UserActionPage(m_program, m_settings);
    // The dialogs are opened by the window, so they are parented to it.
    userAction->setDialogs([this] { return warnAgainst(); },
                           [this](Recordset &users) { return selectLoginName(users); });
    addPage(6, userAction);
    addPage(7, new UserLabelsPage(m_program, m_settings));
    addPage(8, new UserKeywordsPage(m_program, m_settings));
    addPage(9, new ActionOptionsPage(m_program, m_settings));
    addPage(10,
            welcomePage(tr("User / Action System Database Configuration "), userSystemWelcome, 10));
    buildTree();

    Command2 = new QPushButton(tr("&Tips"));
    Command2->setObjectName(QStringLiteral("Command2"));
    connect(Command2, &QPushButton::clicked, this, &frmAdministrator::showTips);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            &frmAdministrator::showTips);
    cmdCancel = new QPushButton(tr("&Close"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdCancel, &QPushButton::clicked, this, &frmAdministrator::reject);
    cmdApply = new QPushButton(tr("&Apply"));
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    connect(cmdApply, &QPushButton::clicked, this, [this] {
        // StatusBar1 is created further down; the lambda reads it only when clicked, by which time
        // it is set.
        CommandScope scope(*this, m_busy, m_program.messages(), StatusBar1);
        scope.run([this] { applyAndTell(); });
    });
    for (QPushButton *button : {Command2, cmdCancel, cmdApply})
        button->setAutoDefault(false);

    StatusBar1 = new StatusPanels(2);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setText(1, tr("Ready"));
    StatusBar1->setText(2, m_program.cDatabasePath);

    auto *pages = new QHBoxLayout;
    pages->addWidget(TreeView1);
    pages->addWidget(m_panels, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Command2);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdApply);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    auto *body = new QVBoxLayout;
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    // The bottom margin is zero so the status bar sits flush with the window's edge.
    body->setContentsMargins(margin, margin, margin, 0);
    body->addLayout(pages, 1);
    body->addLayout(buttons);
    layout->addLayout(body, 1);
    layout->addWidget(StatusBar1);
}

SettingsPage *frmAdministrator::welcomePage(const QString &heading, const QString &text, int number)
{
    auto *page = new SettingsPage(m_program, m_settings);
    auto *title = new QLabel(heading);
    title->setObjectName(number == 0 ? QStringLiteral("Label12") : QStringLiteral("Label20"));
    QFont font = title->font();
    font.setBold(true);
    // For example, a 10-point font becomes 12 points.
    font.setPointSizeF(font.pointSizeF() * 1.2);
    title->setFont(font);
    auto *body = new QLabel(text);
    body->setObjectName(number == 0 ? QStringLiteral("Label13") : QStringLiteral("Label14"));
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins({});
    layout->addWidget(title);
    layout->addWidget(body, 1);
    return page;
}

void frmAdministrator::addPage(int number, SettingsPage *page)
{
    page->setObjectName(QStringLiteral("Picture4_%1").arg(number));
    // An edit on any page enables Apply; only the page shown can take edits.
    connect(page, &SettingsPage::edited, this, [this] { cmdApply->setEnabled(true); });
    // Each page scrolls on its own, so that it lays out to the width the window has rather than
    // to the widest page's, and scrolls only as far down as it goes.
    m_panels->addWidget(new ScrollingPanel(page));
    m_pages.insert(number, page);
}

void frmAdministrator::buildTree()
{
    const QSignalBlocker blocker(TreeView1);
    int rootImage = 0;
    for (const AdministratorPage &page : administratorPages()) {
        QTreeWidgetItem *parent =
            page.parentKey.isEmpty() ? nullptr : TreeView1->findKey(page.parentKey);
        // Root nodes take the images 1, 2, and so on, in order; child nodes take 0.
        TreeView1->addItem(parent, page.key, page.text, parent ? 0 : ++rootImage);
    }
    TreeView1->expandAll();
    // Wide enough for every page's name.
    TreeView1->resizeColumnToContents(0);
    // The extra room covers both frame edges and a vertical scroll bar, so page names are not cut
    // off when the bar appears.
    const int frame =
        2 * TreeView1->frameWidth() + TreeView1->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    TreeView1->setFixedWidth(
        std::max(Twips::toPixels(treeWidth), TreeView1->columnWidth(0) + frame));
    // This is set before the signal is connected, so choosing P0 here does not run pageChosen.
    TreeView1->setCurrentItem(TreeView1->findKey(QStringLiteral("P0")));
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (node)
            pageChosen(node);
    });
}

void frmAdministrator::pageChosen(QTreeWidgetItem *node)
{
    CommandScope scope(*this, m_busy, m_program.messages(), StatusBar1);
    scope.run([&] {
        if (cmdApply->isEnabled() &&
            m_program.messages().ask(tr("Would you like to save changes?")) == MsgAnswer::Yes)
            applyAndTell();
        cmdApply->setEnabled(false); // the edits of the page being left are dropped
        nCurrentPage = qint16(pageNumberOfKey(KeyedTreeWidget::key(node)));
        ShowPage();
    });
}

void frmAdministrator::ShowPage()
{
    m_panels->setCurrentWidget(m_noPage);
    // The refresh comes before the external-system check, so that check uses what is stored now.
    m_settings.refresh(); // what is stored now, whatever other sessions changed
    if (isUserDataSetPage(nCurrentPage) && m_settings.externalUserDataSet()) {
        m_program.messages().beep();
        m_program.messages().inform(
            tr("That Option is unavailable when using an external action sytem"),
            MsgIcon::Information, this);
        // The page number falls back to 0 while the empty panel stays shown.
        nCurrentPage = 0;
        return;
    }
    SettingsPage *page = m_pages.value(nCurrentPage);
    page->loadPage();
    const AdministratorPage *info = administratorPage(nCurrentPage);
    // Unchanged leaves Apply as visible or hidden as the previous page had it.
    if (info->apply != ApplyButton::Unchanged)
        cmdApply->setVisible(info->apply == ApplyButton::Shown);
    for (int panel = 0; panel < m_panels->count(); ++panel) {
        if (auto *scroller = qobject_cast<ScrollingPanel *>(m_panels->widget(panel));
            scroller && scroller->widget() == page)
            m_panels->setCurrentIndex(panel);
    }
    // This comes last, so an edited signal raised while loadPage filled the controls does not
    // leave Apply enabled.
    cmdApply->setEnabled(false);
}

bool frmAdministrator::ApplyChanges()
{
    cmdApply->setEnabled(false);
    SettingsPage *page = m_pages.value(nCurrentPage);
    try {
        if (!page->checkPage()) {
            cmdApply->setEnabled(true); // still pending, so that Close asks
            return false;
        }
        // pendingSwitch is read only after checkPage, which decides it.
        m_settings.apply([page] { page->storePage(); }, page->pendingSwitch());
    } catch (...) {
        cmdApply->setEnabled(true);
        // Apply is enabled again before the rethrow, so a failed apply still counts as pending;
        // applyAndTell or the CommandScope shows the error.
        throw;
    }
    // pageApplied runs only after the apply has stored everything without throwing.
    page->pageApplied();
    return true;
}

bool frmAdministrator::applyAndTell()
{
    try {
        return ApplyChanges();
    } catch (const std::exception &error) {
        // Only std::exception is caught here; anything else goes on to the enclosing CommandScope.
        m_program.messages().tellError(error, ErrorDescription(error), MsgIcon::Critical, this);
        return false;
    }
}

void frmAdministrator::reject()
{
    // If the user answers Yes and the apply fails, the window stays open. If the user answers No,
    // it closes and the edits are dropped.
    if (cmdApply->isEnabled() &&
        m_program.messages().ask(tr("Would you like to save your changes?")) == MsgAnswer::Yes &&
        !applyAndTell())
        return;
    QDialog::reject();
}

void frmAdministrator::closeEvent(QCloseEvent *event)
{
    // This calls done directly, which skips the save question that reject() asks.
    QDialog::done(QDialog::Rejected);
    event->accept();
}

void frmAdministrator::showTips()
{
    const QTreeWidgetItem *node = TreeView1->selectedItem();
    const AdministratorPage *page =
        node ? administratorPage(pageNumberOfKey(KeyedTreeWidget::key(node))) : nullptr;
    // With no node chosen, or a node whose page has no entry, the window's own help context is
    // shown.
    ShowHelpContext(m_program, this, page ? page->helpContext : AdministratorHelpContext);
}

bool frmAdministrator::warnAgainst()
{
    frmWarnAgainst warning(m_program, this);
    return warning.Go();
}

QString frmAdministrator::selectLoginName(Recordset &users)
{
    frmSelectLoginName choice(m_program, this);
    return choice.Go(users);
}
