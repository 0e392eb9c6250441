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

    txtSearch = new QLineEdit;
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setPlaceholderText(tr("Words to find"));
    auto *cmdSearch = new QPushButton(tr("&Search"));
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    listFound = topicList("listFound");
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

    auto *splitter = new QSplitter;
    splitter->addWidget(tabs);
    splitter->addWidget(browser);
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

bool HelpWindow::showTopic(int context)
{
    const HelpTopics::Topic *topic = m_topics.find(context);
    if (!topic)
        return false;
    browser->setSource(QUrl::fromLocalFile(topic->path));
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
    for (int row = 0; row < listContents->count(); ++row) {
        if (listContents->item(row)->data(Qt::UserRole).toInt() == m_current)
            listContents->setCurrentRow(row);
    }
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
