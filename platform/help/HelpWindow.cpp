#include "platform/help/HelpWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace {

void addTopic(QListWidget *list, const HelpTopics::Topic &topic)
{
    auto *item = new QListWidgetItem(topic.title, list);
    item->setData(Qt::UserRole, topic.context);
}

/// A list of topic titles, wrapped rather than cut when the list is narrow; every other title
/// on a shaded line, so that the two lines of a wrapped title read as one. (Spacing between
/// the titles would not do: the list wraps its items for its whole width, so a title just too
/// wide for the width left beside the spacing would be cut, with an empty line below.)
QListWidget *topicList(const char *name)
{
    auto *list = new QListWidget;
    list->setObjectName(QLatin1String(name));
    list->setWordWrap(true);
    list->setAlternatingRowColors(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return list;
}

/// A button that steps through the pages shown, disabled until there is a page to go to; its
/// tip names its keys.
QToolButton *pageButton(const char *name, const QString &text, QKeySequence::StandardKey keys)
{
    auto *button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setEnabled(false);
    button->setShortcut(QKeySequence(keys));
    button->setToolTip(
        QStringLiteral("%1 (%2)").arg(text, QKeySequence(keys).toString(QKeySequence::NativeText)));
    return button;
}

/// Marks the entry of `context` in `list`. A topic that the list does not hold leaves nothing
/// marked: an old search's topic stays marked only while it is the one shown.
void markTopic(QListWidget &list, int context)
{
    list.clearSelection();
    for (int row = 0; row < list.count(); ++row) {
        if (list.item(row)->data(Qt::UserRole).toInt() == context)
            list.setCurrentRow(row);
    }
}

} // namespace

HelpWindow::HelpWindow(const QString &folder, const QString &title, QWidget *parent)
    : QWidget(parent, Qt::Window), m_topics(folder)
{
    buildControls(title);
    for (const HelpTopics::Topic &topic : m_topics.topics())
        addTopic(listContents, topic);
}

void HelpWindow::buildControls(const QString &title)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(title);
    resize(820, 560);

    listContents = topicList("listContents");
    listContents->setAccessibleName(tr("Contents"));

    txtSearch = new QLineEdit;
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setPlaceholderText(tr("Words to find"));
    auto *cmdSearch = new QPushButton(tr("&Search"));
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    listFound = topicList("listFound");
    listFound->setAccessibleName(tr("Topics found"));
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(txtSearch);
    searchRow->addWidget(cmdSearch);
    auto *searchPage = new QWidget;
    auto *searchLayout = new QVBoxLayout(searchPage);
    searchLayout->addLayout(searchRow);
    searchLayout->addWidget(listFound);

    tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->addTab(listContents, tr("&Contents"));
    tabs->addTab(searchPage, tr("Searc&h"));

    browser = new QTextBrowser;
    browser->setObjectName(QStringLiteral("browser"));
    browser->setAccessibleName(tr("Help topic"));
    // Back and Forward step through the pages shown, by their buttons or the desktop's keys
    // (Alt+Left and Alt+Right) wherever the focus is.
    auto *cmdBack = pageButton("cmdBack", tr("< Back"), QKeySequence::Back);
    auto *cmdForward = pageButton("cmdForward", tr("Forward >"), QKeySequence::Forward);
    connect(cmdBack, &QToolButton::clicked, browser, &QTextBrowser::backward);
    connect(cmdForward, &QToolButton::clicked, browser, &QTextBrowser::forward);
    connect(browser, &QTextBrowser::backwardAvailable, cmdBack, &QWidget::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, cmdForward, &QWidget::setEnabled);
    auto *pageRow = new QHBoxLayout;
    pageRow->addWidget(cmdBack);
    pageRow->addWidget(cmdForward);
    pageRow->addStretch();
    auto *pagePane = new QWidget;
    auto *pageLayout = new QVBoxLayout(pagePane);
    pageLayout->setContentsMargins({});
    pageLayout->addLayout(pageRow);
    pageLayout->addWidget(browser);

    auto *splitter = new QSplitter;
    splitter->addWidget(tabs);
    splitter->addWidget(pagePane);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 580});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);

    connect(listContents, &QListWidget::itemActivated, this, &HelpWindow::openItem);
    connect(listContents, &QListWidget::itemClicked, this, &HelpWindow::openItem);
    connect(listFound, &QListWidget::itemActivated, this, &HelpWindow::openItem);
    connect(listFound, &QListWidget::itemClicked, this, &HelpWindow::openItem);
    // The search page is chosen to type words: its box takes the keys whatever had the focus.
    connect(tabs, &QTabWidget::currentChanged, this, [this, searchPage](int index) {
        if (tabs->widget(index) == searchPage)
            txtSearch->setFocus();
    });
    connect(txtSearch, &QLineEdit::returnPressed, this, &HelpWindow::runSearch);
    connect(cmdSearch, &QPushButton::clicked, this, &HelpWindow::runSearch);
    connect(browser, &QTextBrowser::sourceChanged, this, &HelpWindow::followPage);
}

bool HelpWindow::showTopic(int context, const QString &section)
{
    const HelpTopics::Topic *topic = m_topics.find(context);
    if (!topic)
        return false;
    QUrl page = QUrl::fromLocalFile(topic->path);
    if (!section.isEmpty())
        page.setFragment(section);
    browser->setSource(page);
    bringToFront();
    return true;
}

void HelpWindow::showContents()
{
    tabs->setCurrentIndex(0);
    bringToFront();
    listContents->setFocus();
}

void HelpWindow::showSearch()
{
    tabs->setCurrentIndex(1);
    bringToFront();
    txtSearch->setFocus();
    txtSearch->selectAll();
}

void HelpWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        close();
    else
        QWidget::keyPressEvent(event);
}

void HelpWindow::runSearch()
{
    listFound->clear();
    for (const HelpTopics::Topic *topic : m_topics.search(txtSearch->text()))
        addTopic(listFound, *topic);
    if (listFound->count() == 0)
        listFound->addItem(tr("No topic holds these words."));
}

void HelpWindow::openItem(QListWidgetItem *item)
{
    const QVariant context = item->data(Qt::UserRole);
    if (context.isValid())
        showTopic(context.toInt());
}

void HelpWindow::followPage(const QUrl &page)
{
    // Links between topics name their files, "<context>.html".
    m_current = QFileInfo(page.fileName()).completeBaseName().toInt();
    markTopic(*listContents, m_current);
    markTopic(*listFound, m_current);
}

void HelpWindow::keepAbove(QWidget *owner)
{
    QWidget *above = owner ? owner->window() : QApplication::activeModalWidget();
    if (!above)
        above = QApplication::activeWindow();
    if (!above || above == this || !above->windowHandle())
        return;
    // A window that belongs to the modal one (its transient) is not blocked by it, and the
    // desktop keeps it above.
    winId();
    windowHandle()->setTransientParent(above->windowHandle());
}

void HelpWindow::bringToFront()
{
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}
