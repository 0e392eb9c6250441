#include "platform/ui/CommandScope.h"

#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Transaction.h"
#include "platform/ui/StatusPanels.h"
#include "tests/support/ui/ScriptedMessages.h"

#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <latch>
#include <stdexcept>
#include <thread>

namespace {

/// A window with a busy flag and a status bar, as every window with commands has.
struct Window : QMainWindow
{
    Window() { setStatusBar(status); }

    bool busy = false;
    StatusPanels *status = new StatusPanels(2, this);
};

} // namespace

TEST(CommandScope, ShowsProgressWaitsAndEndsReady)
{
    ScriptedMessages messages;
    Window window;
    {
        CommandScope scope(window, window.busy, messages, window.status);
        EXPECT_TRUE(scope.entered());
        EXPECT_TRUE(scope.run("Opening Document List", [&] {
            EXPECT_TRUE(window.busy);
            // Its statements share one wait for a locked file.
            EXPECT_TRUE(LockWait::Scope::active());
            EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
            EXPECT_EQ(window.status->text(1), "Opening Document List");
        }));
    }
    EXPECT_FALSE(window.busy);
    EXPECT_FALSE(LockWait::Scope::active());
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(window.status->text(1), "Ready");
    EXPECT_EQ(messages.beeps(), 0);
}

// The text of a command that opens a window tells the opening: it does not stay while the
// window it opened, or a message it tells, is in use. A popup menu is not such a window.
TEST(CommandScope, AProgressTextEndsWhenAnotherWindowShows)
{
    ScriptedMessages messages;
    Window window;
    window.show();
    CommandScope scope(window, window.busy, messages, window.status);
    scope.run("Opening Workgroup Maintenance", [&] {
        QMenu menu;
        menu.popup(QPoint(0, 0));
        EXPECT_EQ(window.status->text(1), "Opening Workgroup Maintenance");
        QDialog opened;
        opened.show();
        EXPECT_EQ(window.status->text(1), "Ready");
        // A text the window writes itself ends alike.
        window.status->setText(1, "Finding Document");
        QDialog message;
        message.show();
        EXPECT_EQ(window.status->text(1), "Ready");
    });
}

// A command that waits for a file another program holds handles no events meanwhile: the wait
// is inside the engine, in the middle of a statement, where a repaint or a click that reads the
// database would pull the statement from under it.
TEST(CommandScope, HandlesNoEventsWhileItWaitsForALockedFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("wait.tdb");
    Connection::create(path)->execute("CREATE TABLE Items (Code TEXT)");
    const auto db = Connection::open(path);
    std::latch locked(1);
    std::thread otherProgram([&] {
        const auto other = Connection::open(path);
        Transaction holding(*other);
        other->execute("INSERT INTO Items VALUES ('other')");
        locked.count_down();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holding.commit();
    });
    locked.wait();

    ScriptedMessages messages;
    Window window;
    bool handled = false, handledDuringWait = true;
    QMetaObject::invokeMethod(
        &window, [&] { handled = true; }, Qt::QueuedConnection);
    CommandScope scope(window, window.busy, messages, window.status);
    EXPECT_TRUE(scope.run([&] {
        db->execute("INSERT INTO Items VALUES ('mine')");
        handledDuringWait = handled;
    }));
    otherProgram.join();
    EXPECT_FALSE(handledDuringWait);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Items").toInt(), 2);
}

TEST(CommandScope, ASecondCommandMeanwhileOnlyBeeps)
{
    ScriptedMessages messages;
    Window window;
    CommandScope first(window, window.busy, messages, window.status);
    bool secondRan = false;
    first.run([&] {
        CommandScope second(window, window.busy, messages, window.status);
        EXPECT_FALSE(second.entered());
        EXPECT_FALSE(second.run("Other", [&] { secondRan = true; }));
    });
    EXPECT_FALSE(secondRan);
    EXPECT_EQ(messages.beeps(), 1);
    EXPECT_TRUE(window.busy); // the first command still runs
}

TEST(CommandScope, ErrorsAreShownAndTheWindowStaysUsable)
{
    ScriptedMessages messages;
    messages.expect("This user is already an owner").expect("Report file not found");
    Window window;
    {
        CommandScope scope(window, window.busy, messages, window.status);
        EXPECT_FALSE(scope.run([] {
            throw DataError(DataError::appError(2508), "OwnsRelation",
                            "This user is already an owner of this document");
        }));
    }
    {
        CommandScope scope(window, window.busy, messages, window.status);
        EXPECT_FALSE(scope.run([] { throw std::runtime_error("Report file not found"); }));
    }
    ASSERT_EQ(messages.shown().size(), 2);
    EXPECT_EQ(messages.shown().at(0).icon, MsgIcon::Critical);
    EXPECT_TRUE(messages.shown().at(0).title.isEmpty()); // the program's title
    EXPECT_FALSE(window.busy);
    EXPECT_EQ(window.status->text(1), "Ready");
}

TEST(CommandScope, AWindowDeletedByItsCommandIsLeftAlone)
{
    ScriptedMessages messages;
    auto *window = new Window;
    QPointer<Window> watch(window);
    {
        CommandScope scope(*window, window->busy, messages, window->status);
        scope.run([&] { delete window; });
    }
    EXPECT_TRUE(watch.isNull()); // and the scope's end touched nothing of it
}
