/*
 * Tests CommandBar, which builds a main window's menu bar, tool bars and popup menus from a table
 * of bands, each holding named tools as QActions. The fixture's table puts a "View" tool in three
 * bands and has two tools open the same popup. Every toolClicked signal is logged as
 * "band/tool/helpContext". The tests cover lookup by band and tool name and what it throws,
 * separate actions per band with one click signal, combo and text tools, and tools added or
 * cleared at run time. They also cover the bandOpened signal, shortcuts and control keys, the
 * accelerator letters given to menu captions, the window's first focus, and shortcuts shared by
 * copies of a tool.
 */
#include "platform/ui/CommandBar.h"
#include "platform/files/ShareWait.h"
#include "platform/ui/WrappingToolBar.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/Keyboard.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

/// A window with a menu bar, a tool bar and popups, in the way the windows' tables list them:
/// "View" stands in two bands, and two tools open the same popup.
class CommandBars : public ::testing::Test
{
protected:
    // .opens names the popup band a tool opens, and .beginsGroup puts a separator before the tool.
    // Both tools in bndHowDoI share the name "HowDoI" and differ only by caption and helpContext.
    CommandBars()
        : bar(window, {
                          {"MnuBand1",
                           BandKind::MenuBar,
                           {{.name = "mnuFile", .caption = "&File", .opens = "bndFile"},
                            {.name = "View", .caption = "&View", .opens = "bndView"}}},
                          {"Band2",
                           BandKind::ToolBar,
                           {{.name = "View", .tooltip = "View the details"},
                            {.name = "Add", .opens = "bndAddTo"},
                            {.name = "SelectView", .kind = ToolKind::Combo},
                            {.name = "Find Text", .kind = ToolKind::Text}}},
                          {"bndFile",
                           BandKind::Popup,
                           {{.name = "Close"}, {.name = "Exit", .beginsGroup = true}}},
                          {"bndView",
                           BandKind::Popup,
                           {{.name = "View", .caption = "&Details", .opens = "bndAddTo"},
                            {.name = "By Title", .kind = ToolKind::Check}}},
                          {"bndAddTo", BandKind::Popup, {{.name = "DocList"}}},
                          {"bndHowDoI",
                           BandKind::Popup,
                           {{.name = "HowDoI", .caption = "Open?", .helpContext = 39},
                            {.name = "HowDoI", .caption = "Find?", .helpContext = 44}}},
                      })
    {
        // The helpContext is read from the triggering action, so two tools with one name can still
        // be told apart in the log.
        QObject::connect(&bar, &CommandBar::toolClicked,
                         [this](const QString &band, const QString &tool, QAction *action) {
                             clicks << band + "/" + tool + "/" +
                                           QString::number(CommandBar::helpContext(action));
                         });
    }

    QMainWindow window;
    CommandBar bar;
    QStringList clicks;
};

} // namespace

TEST_F(CommandBars, BandsAndToolsAreFoundByName)
{
    EXPECT_EQ(window.menuBar(), bar.band("MnuBand1"));
    EXPECT_EQ(window.findChild<QToolBar *>("Band2"), bar.band("Band2"));
    EXPECT_EQ(bar.tool("MnuBand1", "View")->menu(), bar.menu("bndView"));
    EXPECT_EQ(bar.tool("Band2", "Add")->menu(), bar.menu("bndAddTo"));
    EXPECT_EQ(bar.tool("bndView", "View")->menu(), bar.menu("bndAddTo"));
    EXPECT_EQ(bar.tool("bndView", "View")->text(), "&Details");
    EXPECT_EQ(bar.tool("Band2", "View")->toolTip(), "View the details");
    // The separator that "Exit" begins is one of the menu's three actions but not one of its two
    // tools.
    EXPECT_EQ(bar.tools("bndFile").size(), 2); // the separator is not a tool
    EXPECT_EQ(bar.menu("bndFile")->actions().size(), 3);
    EXPECT_TRUE(bar.tool("bndView", "By Title")->isCheckable());
    // Unknown tool or band names throw, as does asking for a band of the wrong kind: a menu of a
    // tool bar, or a combo index of a plain tool.
    EXPECT_THROW(bar.tool("Band2", "Nothing"), std::out_of_range);
    EXPECT_THROW(bar.band("bndNothing"), std::out_of_range);
    EXPECT_THROW(bar.menu("Band2"), std::out_of_range);
    EXPECT_THROW(bar.comboIndex("Band2", "View"), std::out_of_range);
}

TEST_F(CommandBars, EachBandHasItsOwnToolAndOneSignalTellsTheClicks)
{
    QAction *inToolBar = bar.tool("Band2", "View");
    QAction *inMenu = bar.tool("bndView", "View");
    EXPECT_NE(inToolBar, inMenu);
    // Disabling one band's copy leaves the other copy enabled, which shows each band has its own
    // action.
    inToolBar->setEnabled(false);
    EXPECT_TRUE(inMenu->isEnabled());

    bar.tool("bndFile", "Close")->trigger();
    inToolBar->trigger(); // disabled: nothing
    // The second "HowDoI" reports its own helpContext, 44.
    bar.tools("bndHowDoI").at(1)->trigger();
    EXPECT_EQ(clicks, QStringList({"bndFile/Close/0", "bndHowDoI/HowDoI/44"}));
}

// A command names itself and its window as the step a wait for a share tells, from a menu as
// from a tool bar.
TEST_F(CommandBars, ACommandIsTheStepOfItsWindow)
{
    // While a click is handled, currentStep gives the quoted tool name followed by "in" and the
    // window title.
    window.setWindowTitle("Tessivo - Master List");
    QStringList steps;
    QObject::connect(&bar, &CommandBar::toolClicked, [&] { steps << ShareWait::currentStep(); });
    bar.tool("bndFile", "Close")->trigger();
    bar.tool("Band2", "Add")->trigger();
    EXPECT_EQ(steps, QStringList({"\"Close\" in Tessivo - Master List",
                                  "\"Add\" in Tessivo - Master List"}));
}

TEST_F(CommandBars, ComboToolsSignalEverySelection)
{
    QList<int> chosen;
    QObject::connect(&bar, &CommandBar::comboChanged,
                     [&chosen](const QString &band, const QString &tool, int index) {
                         EXPECT_EQ(band, "Band2");
                         EXPECT_EQ(tool, "SelectView");
                         chosen << index;
                     });
    bar.setComboItems("Band2", "SelectView", {"Personal", "Released", "Owned"});
    EXPECT_EQ(bar.comboIndex("Band2", "SelectView"), -1); // filling selects nothing
    EXPECT_EQ(bar.comboItems("Band2", "SelectView").size(), 3);
    bar.setComboIndex("Band2", "SelectView", 2);
    // Selecting the already selected index signals again. Selecting -1 does not, since no -1
    // appears among the chosen indexes.
    bar.setComboIndex("Band2", "SelectView", 2); // again: the program selected it again
    bar.setComboIndex("Band2", "SelectView", -1);
    auto *combo = window.findChild<QComboBox *>("SelectView");
    ASSERT_NE(combo, nullptr);
    // Emitting activated directly stands for the user picking item 1.
    emit combo->activated(1); // the user's choice
    EXPECT_EQ(chosen, QList<int>({2, 2, 1}));

    bar.setToolText("Band2", "Find Text", "manual");
    EXPECT_EQ(bar.toolText("Band2", "Find Text"), "manual");
}

TEST_F(CommandBars, RunTimeToolsAreAddedWithIdsAndRemovedAtOnce)
{
    // Clearing first removes the table's DocList, so only the tools added here remain.
    bar.clearBand("bndAddTo");
    bar.addTool("bndAddTo", {.name = "ReportWizard", .caption = "Report Wizard"}, 100);
    for (int report : {7, 9}) {
        QAction *tool = bar.addTool(
            "bndAddTo", {.name = "AutoReport", .beginsGroup = report == 7, .helpContext = report},
            100 + report);
        EXPECT_EQ(CommandBar::toolId(tool), 100 + report);
    }
    EXPECT_EQ(bar.menu("bndAddTo")->actions().size(), 4); // with the separator
    // The last tool is report 9, whose helpContext 9 ends the logged text.
    bar.tools("bndAddTo").last()->trigger();
    EXPECT_EQ(clicks, QStringList({"bndAddTo/AutoReport/9"}));

    bar.clearBand("bndAddTo");
    EXPECT_TRUE(bar.menu("bndAddTo")->actions().isEmpty());
    // Clearing empties the popup but keeps it as the one the "View" tool opens.
    EXPECT_EQ(bar.tool("bndView", "View")->menu(), bar.menu("bndAddTo")); // still opens it
}

TEST_F(CommandBars, PopupBandTellsItOpensBeforeItShows)
{
    QMenu *popup = bar.menu("bndView");
    bool shownWhenOpened = true;
    QObject::connect(&bar, &CommandBar::bandOpened, [&](const QString &band) {
        EXPECT_EQ(band, "bndView");
        // The signal comes before the popup is visible, so a handler can prepare entries, such as
        // checking "By Title", in time for them to show.
        shownWhenOpened = popup->isVisible();
        bar.tool("bndView", "By Title")->setChecked(true); // prepared as it opens
    });
    QSignalSpy opened(&bar, &CommandBar::bandOpened);
    window.show();
    bar.popup("bndView", window.mapToGlobal(QPoint(10, 10)));
    EXPECT_EQ(opened.count(), 1);
    EXPECT_FALSE(shownWhenOpened);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(bar.tool("bndView", "By Title")->isChecked());
    popup->close();
}

TEST_F(CommandBars, KeysReachTheToolWithThatShortcut)
{
    bar.tool("bndAddTo", "DocList")->setShortcut(QKeySequence("Ctrl+L"));
    const QKeyEvent ctrlL(QEvent::KeyPress, Qt::Key_L, Qt::ControlModifier);
    const QKeyEvent plainL(QEvent::KeyPress, Qt::Key_L, Qt::NoModifier);
    // keyDown runs a tool and returns true only when the key matches an enabled tool's shortcut,
    // so the disabled case adds no click.
    EXPECT_FALSE(bar.keyDown(plainL));
    EXPECT_TRUE(bar.keyDown(ctrlL));
    bar.tool("bndAddTo", "DocList")->setEnabled(false);
    EXPECT_FALSE(bar.keyDown(ctrlL));
    EXPECT_EQ(clicks, QStringList({"bndAddTo/DocList/0"}));

    // A key bound to a control runs its tool only there, and the menu shows it.
    auto *list = new QListWidget(&window);
    bar.tool("bndAddTo", "DocList")->setEnabled(true);
    // A control key is not handled by keyDown, yet it still appears as the tool's shortcut.
    // Pressing it with the list focused runs the tool, which adds the second click.
    bar.setControlKeys("bndAddTo", "DocList", {QKeySequence(Qt::Key_Delete)}, *list);
    const QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    EXPECT_FALSE(bar.keyDown(del));
    EXPECT_EQ(bar.tool("bndAddTo", "DocList")->shortcut(), QKeySequence(Qt::Key_Delete));
    ASSERT_TRUE(activateForKeys(window));
    list->setFocus();
    pressKey(window, Qt::Key_Delete);
    EXPECT_EQ(clicks, QStringList({"bndAddTo/DocList/0", "bndAddTo/DocList/0"}));
}

TEST_F(CommandBars, AMenuCaptionGetsALetterNoOtherEntryUsesItsLastWordsFirst)
{
    // The cases run in order on the same tool, each replacing its caption. A free letter is sought
    // in the last word first, then in earlier words. "Document File" loses F to "&File" and so
    // takes D. "Folders" takes o. In "Q&&A" the doubled ampersand is a literal one, so the letter
    // goes on A.
    const struct
    {
        const char *band;
        QString text;
        QString shown;
    } cases[] = {
        {"MnuBand1", "Revision", "&Revision"},
        {"MnuBand1", "View", "&View"},
        {"MnuBand1", "Folders", "F&olders"}, // F is the File menu's
        {"MnuBand1", "Change Request", "Change &Request"},
        {"MnuBand1", "Document File", "&Document File"},
        {"MnuBand1", "Q&&A", "Q&&&A"},
        {"MnuBand1", "Pre&view", "Pre&view"}, // a letter of its own stays
        {"MnuBand1", "F-F", "F-F"},           // no letter is free
        {"bndView", "Document List", "Document &List"},
        {"Band2", "View List", "View List"}, // a tool bar shows no letters
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.text.toStdString());
        bar.setToolCaption(test.band, "View", test.text);
        EXPECT_EQ(bar.tool(test.band, "View")->text(), test.shown);
    }
}

TEST_F(CommandBars, MenuEntriesTheTableGivesNoLetterTakeFreeOnes)
{
    // Collects the shown texts of a band's tools, which skips separators.
    const auto texts = [this](const char *band) {
        QStringList shown;
        for (const QAction *tool : bar.tools(band))
            shown << tool->text();
        return shown;
    };
    EXPECT_EQ(texts("bndFile"), QStringList({"&Close", "&Exit"}));
    // "By Title" looks at its last word first and gets T.
    EXPECT_EQ(texts("bndView"), QStringList({"&Details", "By &Title"})); // its own letter stays
    EXPECT_EQ(texts("bndHowDoI"), QStringList({"&Open?", "&Find?"}));
    EXPECT_EQ(bar.tool("Band2", "View")->text(), "View"); // a tool bar shows no letters
}

TEST_F(CommandBars, ToolsAddedToAMenuGetLettersNoOtherEntryUses)
{
    bar.clearBand("bndAddTo");
    // Unlike the caption cases, these accumulate in one menu. The second "Released Copies" finds C
    // taken by the first and takes R, which the wizard's W left free. "R&&D Copies" then finds R
    // and C taken and takes D.
    const struct
    {
        const char *band;
        QString caption;
        QString shown;
    } cases[] = {
        {"bndAddTo", "Report Wizard", "Report &Wizard"},
        {"bndAddTo", "Released Copies", "Released &Copies"},
        {"bndAddTo", "Released Copies", "&Released Copies"},
        {"bndAddTo", "R&&D Copies", "R&&&D Copies"},
        {"bndAddTo", "&Own", "&Own"},                // a letter of its own stays
        {"Band2", "Report Wizard", "Report Wizard"}, // a tool bar shows no letters
    };
    int id = 100;
    for (const auto &test : cases) {
        SCOPED_TRACE(test.caption.toStdString());
        EXPECT_EQ(
            bar.addTool(test.band, {.name = "AutoReport", .caption = test.caption}, ++id)->text(),
            test.shown);
    }
}

TEST_F(CommandBars, TheWindowsOwnFirstControlHasTheFocusWhenItFirstShows)
{
    // The bar's text and combo tools are made before the window's controls, so they would
    // come first in its focus chain; Tab still reaches them.
    auto *centre = new QWidget;
    auto *disabled = new QLineEdit(centre);
    disabled->setEnabled(false);
    auto *first = new QLineEdit(centre);
    new QLineEdit(centre);
    window.setCentralWidget(centre);
    window.show();
    // The disabled edit is skipped, so the first enabled control of the central widget gets the
    // focus, not the bar's combo or text tool.
    EXPECT_EQ(window.focusWidget(), first);

    // A window that has chosen its focus keeps it, also when it shows again.
    auto *chosen = window.findChild<QComboBox *>("SelectView");
    chosen->setFocus();
    window.hide();
    window.show();
    // Focus that the window has chosen survives hiding and showing it again.
    EXPECT_EQ(window.focusWidget(), chosen);
}

TEST(CommandBarKeys, ToolsThatMeanTheSameEverywhereRunTheirKeyOnce)
{
    QMainWindow window;
    // This table gives no keys; the expected shortcuts below are the ones CommandBar itself
    // assigns to these tools.
    CommandBar bar(window,
                   {
                       {"MnuBand1",
                        BandKind::MenuBar,
                        {{.name = "mnuTools", .caption = "&Tools", .opens = "bndTools"},
                         {.name = "Help", .caption = "&Help", .opens = "bndHelp"}}},
                       {"bndTools", BandKind::Popup, {{.name = "Find"}, {.name = "Add to"}}},
                       {"Band2",
                        BandKind::ToolBar,
                        {{.name = "Find", .tooltip = "Find a document"},
                         {.name = "Help"},
                         {.name = "Refresh"}}},
                       {"bndHelp", BandKind::Popup, {{.name = "Help Contents"}}},
                   });
    const struct
    {
        const char *band;
        const char *tool;
        QKeySequence key;
        Qt::ShortcutContext context = Qt::WindowShortcut;
    } cases[] = {
        {"Band2", "Find", QKeySequence::Find},
        // Shown in its menu; the tool bar's copy runs it.
        {"bndTools", "Find", QKeySequence::Find, Qt::WidgetShortcut},
        {"bndTools", "Add to", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"Band2", "Help", QKeySequence::HelpContents},
        {"MnuBand1", "Help", {}}, // a menu keeps its letter only
        {"Band2", "Refresh", {}},
    };
    // The context is only checked where a key was assigned.
    for (const auto &test : cases) {
        SCOPED_TRACE(std::string(test.band) + "/" + test.tool);
        const QAction *tool = bar.tool(test.band, test.tool);
        EXPECT_EQ(tool->shortcut(), test.key);
        if (!test.key.isEmpty()) {
            EXPECT_EQ(tool->shortcutContext(), test.context);
        }
    }

    QStringList clicks;
    QObject::connect(&bar, &CommandBar::toolClicked, [&](const QString &band, const QString &tool) {
        clicks << band + "/" + tool;
    });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keySequence(&window, QKeySequence::Find);
    // One press gives one click, from the tool bar's copy only.
    EXPECT_EQ(clicks, QStringList({"Band2/Find"}));
    // Also while the menu bar has the focus, as after Alt alone: the menu's copy matches then.
    window.menuBar()->setFocus(Qt::MenuBarFocusReason);
    QTest::keySequence(&window, QKeySequence::Find);
    // With the menu bar focused the click is still reported under Band2, not bndTools.
    EXPECT_EQ(clicks, QStringList({"Band2/Find", "Band2/Find"}));

    // The button's tip names the key, also after the tip changes.
    QAction *find = bar.tool("Band2", "Find");
    // The tip is read the way the user gets it: a ToolTip help event is sent to the tool bar's
    // button, then the text QToolTip shows is read.
    QWidget *button = static_cast<WrappingToolBar *>(bar.band("Band2"))->widgetForAction(find);
    const auto tipShown = [&] {
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &event);
        return QToolTip::text();
    };
    const QString key = QKeySequence(QKeySequence::Find).toString(QKeySequence::NativeText);
    EXPECT_EQ(tipShown(), "Find a document (" + key + ")");
    find->setToolTip("Find by title");
    // The key in native text is added in parentheses after the tip, and it is added again after
    // the tip changes.
    EXPECT_EQ(tipShown(), "Find by title (" + key + ")");
}
