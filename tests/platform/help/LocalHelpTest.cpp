/*
 * Tests drive a LocalHelp over a temporary folder of topic pages named by context number, and
 * check the one HelpWindow it shows through child widgets found by object name: the browser, the
 * contents and found lists, the search box, the tabs and the back and forward buttons. Each test
 * first asks LocalHelp to show a context, a section, the contents or the search page, then fetches
 * the window from help.window() and drives it by clicks, keys, emitted signals or links. The
 * checks are which context is current, what the lists hold and select, and how focus and modality
 * let keys reach the window.
 */
#include "platform/help/LocalHelp.h"
#include "platform/help/HelpWindow.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Fixture whose folder holds topics 24, 46 and 17 and one HTML file whose name is no number; the
// contents test expects only the three titles, so that file must never count as a topic.
class Help : public ::testing::Test
{
protected:
    Help()
    {
        // Topic 24 links to 46.html so that following a link can be checked, and both 24 and 46
        // mention "register", which the search tests expect to find in exactly these two topics.
        topic(24, "General Help",
              "<p>Tessivo keeps the <b>register</b> of documents.</p><a "
              "href=\"46.html\">Support</a>");
        topic(46, "How to Contact Support", "<p>Call the help desk about your register.</p>");
        // The title is written with &amp;, and the lists are expected to show it decoded as "Find
        // & Search".
        topic(17, "Find &amp; Search", "<p>Search a list for a text, or preview it.</p>");
        QFile notATopic(dir.filePath("style.html"));
        // Opening it for writing creates the empty file; nothing is written into it.
        EXPECT_TRUE(notATopic.open(QIODevice::WriteOnly));
    }

    void topic(int context, const QString &title, const QString &body)
    {
        // Each topic is <context>.html, with its title both in <title> and as the page's heading;
        // the body goes in as raw HTML.
        QFile file(dir.filePath(QString::number(context) + ".html"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1>" +
                    body + "</body></html>")
                       .toUtf8());
    }

    // Returns each row's text in list order, so a comparison checks the order and the number of
    // rows as well as the titles.
    static QStringList titles(const QListWidget *list)
    {
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown.append(list->item(i)->text());
        return shown;
    }

    QTemporaryDir dir;
    // Declared after dir, so the temporary folder exists before LocalHelp is built over its path;
    // the second argument is the window title the first test expects.
    LocalHelp help{dir.path(), "Tessivo Help"};
};

TEST_F(Help, ShowsTheTopicOfAContext)
{
    EXPECT_TRUE(help.available());
    help.showContext(46, nullptr);
    HelpWindow *window = help.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Tessivo Help");
    EXPECT_EQ(window->currentContext(), 46);
    EXPECT_TRUE(
        window->findChild<QTextBrowser *>("browser")->toPlainText().contains("Call the help desk"));

    help.showContext(24, nullptr);
    EXPECT_EQ(help.window(), window); // one window for the whole run
    EXPECT_EQ(window->currentContext(), 24);
    auto *contents = window->findChild<QListWidget *>("listContents");
    EXPECT_EQ(contents->currentItem()->text(), "General Help");

    // Setting the browser's source to a relative page, as a clicked link does, must move both the
    // current context and the contents selection to that topic.
    window->findChild<QTextBrowser *>("browser")->setSource(QUrl("46.html")); // a link followed
    EXPECT_EQ(window->currentContext(), 46);
    EXPECT_EQ(contents->currentItem()->text(), "How to Contact Support");
    EXPECT_TRUE(window->findChild<QTextBrowser *>("browser")->toPlainText().contains("help desk"));
}

TEST_F(Help, APartOfATopicIsShownAtItsPlace)
{
    QString body = "<p id=\"top\">Top</p>";
    for (int line = 0; line < 200; ++line)
        body += "<p>Line</p>";
    topic(130, "The New Document Wizard", body + "<h2 id=\"file\">The file</h2><p>Path.</p>");
    // The 200 filler paragraphs make the topic much taller than the browser, so only a scroll to
    // the "file" anchor leaves the scroll bar above 0.
    help.showSection(130, "file", nullptr);
    HelpWindow *window = help.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->currentContext(), 130);
    auto *browser = window->findChild<QTextBrowser *>("browser");
    EXPECT_EQ(browser->source().fragment(), "file");
    EXPECT_GT(browser->verticalScrollBar()->value(), 0) << "not scrolled to the part";
    // The whole topic from its top again.
    help.showContext(130, nullptr);
    // Showing the context without a section goes back to the top, although the browser already
    // holds this topic.
    EXPECT_EQ(browser->verticalScrollBar()->value(), 0);
}

TEST_F(Help, BackAndForwardStepThroughThePagesShownByButtonOrKey)
{
    help.showContext(24, nullptr);
    HelpWindow *window = help.window();
    auto *back = window->findChild<QToolButton *>("cmdBack");
    auto *forward = window->findChild<QToolButton *>("cmdForward");
    ASSERT_TRUE(back && forward);
    // With only one page shown, neither direction has a page to step to.
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());
    help.showContext(46, nullptr);
    help.showContext(17, nullptr);
    // After 24, 46 and 17, back reaches 46, and 17 becomes the forward step.
    back->click();
    EXPECT_EQ(window->currentContext(), 46);
    EXPECT_TRUE(forward->isEnabled());
    // The desktop's keys, from wherever the focus is in the window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->findChild<QListWidget *>("listContents")->setFocus();
    // A button's key presses it visibly, and it acts a moment later.
    QTest::keySequence(window, QKeySequence::Back);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->currentContext() == 24; }));
    EXPECT_FALSE(back->isEnabled());
    QTest::keySequence(window, QKeySequence::Forward);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->currentContext() == 46; }));
    // From 46, forward reaches 17, the last page shown, so forward is disabled again.
    forward->click();
    EXPECT_EQ(window->currentContext(), 17);
    EXPECT_FALSE(forward->isEnabled());
}

TEST_F(Help, AFoundTopicStaysMarkedOnlyWhileItIsShown)
{
    help.showSearch(nullptr);
    HelpWindow *window = help.window();
    auto *words = window->findChild<QLineEdit *>("txtSearch");
    auto *found = window->findChild<QListWidget *>("listFound");
    // Return in the box runs the search; "register" finds General Help and How to Contact Support
    // in that order, so row 1 is topic 46.
    words->setText("register");
    QTest::keyClick(words, Qt::Key_Return);
    found->setCurrentRow(1);
    // The signal is emitted directly, as a click on the row would emit it.
    found->itemClicked(found->item(1));
    EXPECT_EQ(window->currentContext(), 46);
    EXPECT_EQ(found->selectedItems().size(), 1);
    help.showContext(17, nullptr);
    // Topic 17 is not among the found rows, so showing it clears the found list's selection.
    EXPECT_TRUE(found->selectedItems().isEmpty());
    help.showContext(24, nullptr); // a found topic again
    // Topic 24 shown by context, not from the list, still gets its row marked because it is among
    // the found topics.
    ASSERT_EQ(found->selectedItems().size(), 1);
    EXPECT_EQ(found->selectedItems().first()->text(), "General Help");
}

TEST_F(Help, AMissingTopicIsToldWithItsNumber)
{
    try {
        help.showContext(999, nullptr);
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("\"999.html\"")) << e.what();
    }
    QTemporaryDir empty;
    // A folder without topics and a path with no folder at all both make help unavailable.
    EXPECT_FALSE(LocalHelp(empty.path(), "Help").available());
    EXPECT_FALSE(LocalHelp(empty.filePath("none"), "Help").available());
}

TEST_F(Help, ContentsListTheTopicsByTitle)
{
    help.showContents(nullptr);
    HelpWindow *window = help.window();
    EXPECT_EQ(window->findChild<QTabWidget *>("tabs")->currentIndex(), 0);
    auto *contents = window->findChild<QListWidget *>("listContents");
    // Each row shows a topic's decoded title; row 2, How to Contact Support, opens context 46.
    EXPECT_EQ(titles(contents),
              QStringList({"Find & Search", "General Help", "How to Contact Support"}));
    contents->itemClicked(contents->item(2));
    EXPECT_EQ(window->currentContext(), 46);
}

TEST_F(Help, SearchFindsTheTopicsHoldingEveryWord)
{
    help.showSearch(nullptr);
    HelpWindow *window = help.window();
    EXPECT_EQ(window->findChild<QTabWidget *>("tabs")->currentIndex(), 1);
    auto *words = window->findChild<QLineEdit *>("txtSearch");
    auto *found = window->findChild<QListWidget *>("listFound");
    const struct
    {
        const char *words;
        QStringList titles;
    } cases[] = {
        {"REGISTER", {"General Help", "How to Contact Support"}}, // markup and case ignored
        {"register  desk", {"How to Contact Support"}},
        {"search", {"Find & Search"}}, // titles count
        {"register nowhere", {"No topic holds these words."}},
        // Words are found whole or by their beginnings, never inside another word.
        {"regis", {"General Help", "How to Contact Support"}},
        {"prev SEARCH", {"Find & Search"}},
        {"view", {"No topic holds these words."}},
        {"gister", {"No topic holds these words."}},
    };
    // Each case replaces the box's text and presses Return; "regis" begins "register" and so finds
    // both topics, while "view" sits inside "preview" and "gister" inside "register", so neither
    // finds any.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words);
        words->setText(c.words);
        QTest::keyClick(words, Qt::Key_Return);
        EXPECT_EQ(titles(found), c.titles);
    }
    found->itemClicked(found->item(0)); // the "no topic" line opens nothing
    // After the last case the list holds only the "no topic" row, and the context stays 0 because
    // this test has shown no topic.
    EXPECT_EQ(window->currentContext(), 0);
}

TEST_F(Help, EveryTitleOfTheListsLiesWithinTheirWidth)
{
    // A title a little wider than the list would be cut short over an empty second line.
    help.showSearch(nullptr);
    HelpWindow *window = help.window();
    auto *words = window->findChild<QLineEdit *>("txtSearch");
    words->setText("register");
    QTest::keyClick(words, Qt::Key_Return);
    auto *tabs = window->findChild<QTabWidget *>("tabs");
    for (const char *name : {"listContents", "listFound"}) {
        auto *list = window->findChild<QListWidget *>(name);
        // The list's tab is made current so the list is shown and laid out at each width.
        tabs->setCurrentIndex(name == std::string("listContents") ? 0 : 1);
        // Every width from 60 to 260 pixels in steps of one, so a title just over some width is
        // met at that width.
        for (int width = 60; width <= 260; ++width) {
            list->resize(width, 300);
            list->doItemsLayout();
            for (int row = 0; row < list->count(); ++row) {
                const QRect shown = list->visualItemRect(list->item(row));
                // A row's right edge must stay inside the viewport, whose last pixel column is
                // width - 1.
                ASSERT_LE(shown.right(), list->viewport()->width() - 1)
                    << name << " " << width << "px: " << list->item(row)->text().toStdString();
            }
        }
    }
}

// Choosing the search page, by its tab or its access key, leads the keyboard to the box of the
// words, so that what is typed next is searched for.
TEST_F(Help, TheSearchPageTakesTheWordsTypedNext)
{
    // The two ways to reach the search page: a click at the middle of tab 1, and Alt+H sent to the
    // window as its access key.
    const std::function<void(HelpWindow *, QTabWidget *)> choices[] = {
        [](HelpWindow *, QTabWidget *tabs) {
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                              tabs->tabBar()->tabRect(1).center());
        },
        [](HelpWindow *window, QTabWidget *) {
            QTest::keyClick(window->windowHandle(), Qt::Key_H, Qt::AltModifier);
        },
    };
    for (const auto &choose : choices) {
        // Each round shows topic 24, goes back to tab 0 and puts focus in the browser, so both
        // ways start from the same state.
        help.showContext(24, nullptr);
        HelpWindow *window = help.window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        auto *tabs = window->findChild<QTabWidget *>("tabs");
        tabs->setCurrentIndex(0);
        window->findChild<QWidget *>("browser")->setFocus(); // where a topic opened leaves it
        choose(window, tabs);
        ASSERT_EQ(tabs->currentIndex(), 1);
        // Typing goes to whichever widget has focus, so the titles appear only if choosing the
        // page moved focus into the search box.
        QTest::keyClicks(QApplication::focusWidget(), "register");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(titles(window->findChild<QListWidget *>("listFound")),
                  QStringList({"General Help", "How to Contact Support"}));
        // Cleared so the second round's typing does not add to the first round's words.
        window->findChild<QLineEdit *>("txtSearch")->clear();
    }
}

TEST_F(Help, EscapeClosesTheWindowWhereverTheFocusIs)
{
    // Escape is pressed once with focus in the contents list and once in the browser, each round
    // opening topic 24 again first.
    for (const char *focus : {"listContents", "browser"}) {
        SCOPED_TRACE(focus);
        help.showContext(24, nullptr);
        HelpWindow *window = help.window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        window->findChild<QWidget *>(focus)->setFocus();
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
    }
}

// Help asked for from a modal dialog is read and used at once, over the dialog, which blocks
// every other window while it is open.
TEST_F(Help, HelpFromAModalDialogIsUsedOverIt)
{
    // A shown main window with an application-modal dialog over it, which blocks the main window
    // while open.
    QWidget main;
    main.show();
    QDialog dialog(&main);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    for (const std::function<void()> &open :
         {std::function<void()>([&] { help.showContext(24, &dialog); }),
          std::function<void()>([&] { help.showSearch(&dialog); })}) {
        open();
        HelpWindow *window = help.window();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // The help window must be transient for the dialog and become active while the dialog is
        // still open.
        EXPECT_EQ(window->windowHandle()->transientParent(), dialog.windowHandle());
        // Closed with Escape so the next way of opening it starts from a hidden window.
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
    }
}

} // namespace
