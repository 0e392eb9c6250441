// Every window of the window gallery opens within the screen's available area, with every
// button and every tool of its tool bars in reach, on the small screens the program is used on:
// the test runs once for each (1024 by 768 and 1366 by 768, at 100% and at 125% scale, and at
// 150%, the large fonts of 144 dots an inch; 1366 by 768 also at 200%, text of 192 dots an
// inch), with the screen its registration sets
// (tests/tools/CMakeLists.txt). The windows show a copy of the demonstration database whose
// stored texts are as long as their fields take and hold no space (a code, a path, a run of
// letters), so that no window grows past the screen from what it shows.

#include "platform/data/Connection.h"
#include "platform/schema/SchemaDefinition.h"
#include "platform/ui/WrappingToolBar.h"
#include "tests/tools/GalleryProgram.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

/// The texts the windows show in labels, lists and boxes, that no window looks a record up by.
const struct
{
    const char *table;
    QStringList columns;
} longTexts[] = {
    {"ZADConfig", {"CompanyName"}},
    {"ZADReporting", {"ReportDescription", "ReportLocation", "FormNumber"}},
    {"Documents", {"DocumentTitle", "Location", "DocUser3", "DocUser4"}},
    {"Revisions", {"RevUser1", "RevUser2", "ChangeDescription", "Location"}},
    {"Manuals", {"ManUser3", "ManUser4"}},
    {"Users", {"Alias", "Title", "Email"}},
};

/// `length` letters without a space.
QString unbroken(int length)
{
    return QString(length, QLatin1Char('W'));
}

/// Fills the columns of longTexts with texts as long as their fields take, and adds to every
/// keyword list a keyword as long as a keyword may be.
void storeLongTexts(Connection &db)
{
    for (const auto &entry : longTexts) {
        const TableDefinition *table = SchemaDefinition::table(QLatin1String(entry.table));
        for (const QString &column : entry.columns) {
            const int size = table->field(column)->size;
            db.execute(QStringLiteral("UPDATE %1 SET %2 = ?").arg(table->name, column),
                       {unbroken(size > 0 ? size : 255)});
        }
    }
    const int keyword = SchemaDefinition::table("ZADKeywords")->field("Keyword")->size;
    db.execute("INSERT INTO ZADKeywords (FieldName, Keyword) SELECT DISTINCT FieldName, ? FROM "
               "ZADKeywords",
               {unbroken(keyword)});
}

/// True when `button` lies within its window, or within a scroll area that brings it into view.
bool inReach(const QAbstractButton &button)
{
    for (const QWidget *parent = button.parentWidget(); parent && !parent->isWindow();
         parent = parent->parentWidget()) {
        if (qobject_cast<const QScrollArea *>(parent))
            return true;
    }
    const QWidget &window = *button.window();
    return window.rect().contains(QRect(button.mapTo(&window, QPoint(0, 0)), button.size()));
}

TEST(WindowsFit, EveryWindowOpensWithinTheScreenWhateverItsTextsHold)
{
    const QScreen &screen = *QGuiApplication::primaryScreen();
    const QRect area = screen.availableGeometry();
    SCOPED_TRACE(QStringLiteral("screen %1x%2 at %3%")
                     .arg(screen.geometry().width())
                     .arg(screen.geometry().height())
                     .arg(qRound(screen.devicePixelRatio() * 100))
                     .toStdString());
    // The registration sets a small screen: 768 pixels high, 614 at 125%.
    ASSERT_LE(area.height() * screen.devicePixelRatio(), 768);

    GalleryProgram gallery("Pat Sample", storeLongTexts);
    gallery.forEachWindow([&](QWidget &window) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(area.contains(window.frameGeometry()))
            << "frame " << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
            << window.frameGeometry().width() << "x" << window.frameGeometry().height();
        for (const QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
            if (button->isVisible()) {
                EXPECT_TRUE(inReach(*button)) << button->objectName().toStdString();
            }
        }
    });
}

// A tool bar too narrow for its tools goes on in further rows: none is hidden behind an
// extension button, which no key opens, and the preview shows its page count.
TEST(WindowsFit, EveryToolOfEveryToolBarIsInSight)
{
    GalleryProgram gallery("Pat Sample", storeLongTexts);
    gallery.forEachWindow([&](QWidget &window) {
        QCoreApplication::processEvents();
        for (QToolBar *bar : window.findChildren<QToolBar *>()) {
            if (!bar->isVisible())
                continue;
            auto *rows = qobject_cast<WrappingToolBar *>(bar);
            for (QAction *tool : bar->actions()) {
                const QWidget *shown =
                    rows ? rows->widgetForAction(tool) : bar->widgetForAction(tool);
                if (tool->isVisible() && !tool->isSeparator()) {
                    EXPECT_TRUE(shown && shown->isVisible() &&
                                window.rect().contains(
                                    QRect(shown->mapTo(&window, QPoint()), shown->size())))
                        << bar->objectName().toStdString() << " "
                        << tool->objectName().toStdString();
                }
            }
        }
    });
}

} // namespace
