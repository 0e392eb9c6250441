#include "platform/ui/WrappingToolBar.h"
#include "tests/support/QtPrinters.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

/// A window with a menu bar, a tool bar of buttons in groups, a list and a page count among
/// them, and a text below, as the list windows and the preview have them.
class ToolRows : public ::testing::Test
{
protected:
    ToolRows()
    {
        window.setMenuBar(new QMenuBar);
        window.menuBar()->addMenu("&File");
        bar = new WrappingToolBar(&window);
        window.addToolBar(bar);
        for (const char *name :
             {"Open Document", "Add to Personal", "|", "New", "View", "Delete", "|", "Print",
              "Preview", "|", "Find", "Sort Ascending", "Sort Descending", "|", "Query"}) {
            if (QLatin1String(name) == QLatin1String("|"))
                bar->addSeparator();
            else
                bar->addAction(name)->setObjectName(name);
        }
        auto *queries = new QComboBox;
        queries->addItems({"All Documents", "Documents I Own"});
        bar->addWidget(queries)->setObjectName("QuerySelect");
        bar->addWidget(new QLabel("  Page 1 of 12  "))->setObjectName("PageCount");
        bar->addAction("Help")->setObjectName("Help");
        window.setCentralWidget(new QPlainTextEdit);
    }

    /// Lays the window out at `width` as the desktop shows it.
    void showAt(int width)
    {
        window.resize(width, 500);
        window.show();
        QApplication::processEvents();
    }

    /// What is wrong with where the tools of `toolBar` stand in `window`: each tool shown,
    /// inside the bar and its window, after the one before it in reading order, overlapping
    /// none; no row begins or ends with a separator. Also the rows counted into `rows`.
    static QStringList faults(QWidget &window, WrappingToolBar &toolBar, int *rows = nullptr)
    {
        QStringList faults;
        QWidget *last = nullptr;
        bool lastIsLine = false;
        int count = 0;
        for (QAction *action : toolBar.actions()) {
            QWidget *shown = toolBar.widgetForAction(action);
            if (!shown)
                faults << "no widget for " + action->objectName();
            if (!shown || !action->isVisible() || !shown->isVisible())
                continue;
            const QRect place = shown->geometry();
            const QRect inWindow(shown->mapTo(&window, QPoint()), shown->size());
            if (!toolBar.rect().contains(place) || !window.rect().contains(inWindow))
                faults << action->objectName() + " is out of sight";
            const bool newRow = !last || place.top() > last->geometry().bottom();
            if (last && !newRow && place.left() <= last->geometry().right())
                faults << action->objectName() + " overlaps the tool before it";
            if (last && !newRow && place.top() > last->geometry().bottom())
                faults << action->objectName() + " stands before the tool before it";
            if (action->isSeparator() && newRow)
                faults << "a row begins with a separator";
            if (newRow && lastIsLine)
                faults << "a row ends with a separator";
            count += newRow ? 1 : 0;
            last = shown;
            lastIsLine = action->isSeparator();
        }
        if (lastIsLine)
            faults << "the last row ends with a separator";
        if (rows)
            *rows = count;
        return faults;
    }

    QMainWindow window;
    WrappingToolBar *bar;
};

} // namespace

TEST_F(ToolRows, ToolsGoOnInFurtherRowsAsTheWindowNarrowsEveryOneInSight)
{
    int rowsBefore = 0;
    for (const int width : {1600, 900, 600, 400, 250}) {
        SCOPED_TRACE(width);
        showAt(width);
        int rows = 0;
        EXPECT_EQ(faults(window, *bar, &rows), QStringList());
        EXPECT_GE(rows, rowsBefore);
        rowsBefore = rows;
        // The window gives the rows their room: the text below starts under the last one.
        EXPECT_EQ(bar->height(), bar->heightForWidth(bar->width()));
        EXPECT_GE(window.centralWidget()->y(), bar->geometry().bottom());
        if (width == 1600) {
            EXPECT_EQ(rows, 1);
            EXPECT_EQ(bar->sizeHint().height(), bar->minimumSizeHint().height());
        }
    }
    EXPECT_GE(rowsBefore, 4);
    // Wide again, the tools go back into one row.
    showAt(1600);
    int rows = 0;
    EXPECT_EQ(faults(window, *bar, &rows), QStringList());
    EXPECT_EQ(rows, 1);
}

TEST_F(ToolRows, ToolsHiddenRenamedOrRemovedMakeRoomAndTheRowsFollow)
{
    showAt(500);
    QAction *view = window.findChild<QAction *>("View");
    QAction *remove = window.findChild<QAction *>("Delete");
    QWidget *deleteButton = bar->widgetForAction(remove);
    const QPoint viewPlace = bar->widgetForAction(view)->pos();

    view->setVisible(false);
    QApplication::processEvents();
    EXPECT_FALSE(bar->widgetForAction(view)->isVisible());
    EXPECT_EQ(deleteButton->pos(), viewPlace); // the next tool takes its place
    EXPECT_EQ(faults(window, *bar), QStringList());

    const int height = bar->height();
    remove->setText("Delete the currently selected document and all its revisions");
    QApplication::processEvents();
    EXPECT_GT(bar->height(), height);
    EXPECT_EQ(faults(window, *bar), QStringList());

    QPointer<QWidget> button = deleteButton;
    delete remove;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(button.isNull());
    EXPECT_EQ(faults(window, *bar), QStringList());

    // A field goes back to its action, which still holds it.
    auto *queries = window.findChild<QAction *>("QuerySelect");
    QPointer<QWidget> list = bar->widgetForAction(queries);
    bar->removeAction(queries);
    QApplication::processEvents();
    EXPECT_FALSE(list.isNull());
    EXPECT_NE(list->parentWidget(), bar);
    EXPECT_EQ(faults(window, *bar), QStringList());
}

TEST_F(ToolRows, AButtonRunsItsToolAndFollowsTheBarsStyle)
{
    showAt(800);
    QAction *find = window.findChild<QAction *>("Find");
    int runs = 0;
    QObject::connect(find, &QAction::triggered, [&runs] { ++runs; });
    auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(find));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_FALSE(bar->isMovable());
}

// In a window laid out by a layout, as the preview's bands are, the bar takes the height its
// rows need at the width it gets.
TEST(WrappingToolBar, TakesTheHeightOfItsRowsInALayout)
{
    QWidget window;
    auto *bar = new WrappingToolBar;
    for (int tool = 1; tool <= 12; ++tool)
        bar->addAction(QStringLiteral("Tool %1").arg(tool));
    auto *text = new QPlainTextEdit;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(text, 1);
    for (const int width : {1200, 300}) {
        SCOPED_TRACE(width);
        window.resize(width, 600);
        window.show();
        QApplication::processEvents();
        EXPECT_EQ(bar->height(), bar->heightForWidth(width));
        EXPECT_GE(text->y(), bar->geometry().bottom());
        for (QAction *tool : bar->actions()) {
            const QWidget *button = bar->widgetForAction(tool);
            EXPECT_TRUE(button->isVisible() && bar->rect().contains(button->geometry()));
        }
    }
}
