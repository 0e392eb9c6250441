#include "platform/ui/CommandScope.h"

#include "platform/data/DataError.h"
#include "platform/ui/StatusPanels.h"
#include "tests/support/ui/ScriptedMessages.h"

#include <QMainWindow>
#include <QPointer>
#include <gtest/gtest.h>
#include <stdexcept>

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
