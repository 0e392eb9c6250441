// A database on a share whose server stops answering: the window's thread does not wait inside
// the system's calls. It paints and runs its timers while a read, a write or a commit waits, shows
// what it waits for, and stopping the wait gives the database up at once, leaving nothing written
// later that the person was told was not saved.
#include "platform/files/ShareWait.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Transaction.h"
#include "platform/ui/ShareWaitWindow.h"
#include "platform/ui/WindowWaiter.h"
#include "tests/support/ShareView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

/// A register in a folder, seen through a FUSE view whose server the test can stop, opened
/// through the view by a program whose window's thread waits through a WindowWaiter.
class ShareWaitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto local = Connection::create(folder.filePath(QStringLiteral("Plant.tdb")));
        local->execute(
            QStringLiteral("CREATE TABLE Documents (ID INTEGER PRIMARY KEY, Title TEXT)"));
        local->execute(QStringLiteral("INSERT INTO Documents (Title) VALUES ('WI-101')"));
    }

    QString viewPath() const { return view.filePath(QStringLiteral("Plant.tdb")); }

    qint64 rowsInFolder()
    {
        return Connection::open(folder.filePath(QStringLiteral("Plant.tdb")))
            ->scalar(QStringLiteral("SELECT count(*) FROM Documents"))
            .toLongLong();
    }

    /// The wait's window, while it is shown.
    static ShareWaitWindow *waitWindow()
    {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *wait = qobject_cast<ShareWaitWindow *>(window); wait && wait->isVisible())
                return wait;
        return nullptr;
    }

    QTemporaryDir folder;
    ShareView view{folder.path()};
    int givenUp = 0;
    WindowWaiter waiter{[this] { ++givenUp; }};
    ShareWait::Installed installed{&waiter};
};

/// Stops the view, runs `step` on the window's thread and lets the view answer again after a
/// while, during which the window's thread must turn: a timer counts its turns and looks for the
/// wait's window.
struct Outcome
{
    int turns = 0;
    bool windowShown = false;
};

Outcome waitedThrough(ShareView &view, const std::function<void()> &step)
{
    Outcome outcome;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&] {
        ++outcome.turns;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<ShareWaitWindow *>(window) && window->isVisible())
                outcome.windowShown = true;
    });
    clock.start(50);
    QTimer::singleShot(WindowWaiter::shownAfter + std::chrono::milliseconds(400),
                       [&view] { view.resume(); });
    view.pause();
    step();
    return outcome;
}

TEST_F(ShareWaitTest, TheWindowTurnsWhileAReadAWriteOrACommitWaitsForTheShare)
{
    SKIP_WITHOUT_SHARE_VIEW(view);
    const auto connection = Connection::open(viewPath());
    const std::pair<const char *, std::function<void()>> steps[] = {
        {"read", [&] { connection->scalar(QStringLiteral("SELECT count(*) FROM Documents")); }},
        {"write",
         [&] {
             connection->execute(QStringLiteral("INSERT INTO Documents (Title) VALUES ('W')"));
         }},
        {"commit",
         [&] {
             Transaction transaction(*connection);
             connection->execute(QStringLiteral("INSERT INTO Documents (Title) VALUES ('C')"));
             // The journal is written; the share stops before the change is completed.
             view.pause();
             QTimer::singleShot(WindowWaiter::shownAfter + std::chrono::milliseconds(400),
                                [this] { view.resume(); });
             transaction.commit();
         }},
    };
    for (const auto &[name, step] : steps) {
        // What the view's kernel knows of the file (its size and times) holds for a second:
        // after it the next statement asks the server.
        QThread::msleep(1100);
        const Outcome outcome = waitedThrough(view, step);
        EXPECT_GT(outcome.turns, 10) << name;
        EXPECT_TRUE(outcome.windowShown) << name;
    }
    EXPECT_EQ(connection->scalar(QStringLiteral("SELECT count(*) FROM Documents")).toInt(), 3);
    EXPECT_EQ(givenUp, 0);
}

TEST_F(ShareWaitTest, StoppingTheWaitGivesTheDatabaseUpAndNothingIsWrittenLater)
{
    SKIP_WITHOUT_SHARE_VIEW(view);
    auto connection = Connection::open(viewPath());
    QElapsedTimer sinceStop;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&] {
        if (ShareWaitWindow *wait = waitWindow(); wait && !sinceStop.isValid()) {
            EXPECT_TRUE(ShareWaitWindow::text(viewPath(), {}).contains(viewPath()));
            sinceStop.start();
            wait->findChild<QPushButton *>(QStringLiteral("cmdStopWaiting"))->click();
        }
    });
    clock.start(50);
    QThread::msleep(1100);
    view.pause();
    DataError error(0, {}, {});
    try {
        connection->execute(QStringLiteral("INSERT INTO Documents (Title) VALUES ('WI-102')"));
    } catch (const DataError &e) {
        error = e;
    }
    ASSERT_TRUE(sinceStop.isValid());
    EXPECT_LT(sinceStop.elapsed(), 2000);
    EXPECT_EQ(error.number(), EngineError::Unreachable);
    EXPECT_TRUE(error.description().contains(QStringLiteral("What was being saved was not saved")))
        << error.description().toStdString();
    EXPECT_EQ(givenUp, 1);
    EXPECT_EQ(connection->lostCause(), ECANCELED);
    // The database answers nothing more, at once.
    QElapsedTimer again;
    again.start();
    EXPECT_THROW(connection->scalar(QStringLiteral("SELECT count(*) FROM Documents")), DataError);
    EXPECT_LT(again.elapsed(), 500);
    // The file closes, and its marks go, on threads of their own once the share answers.
    connection.reset();
    view.resume();
    QElapsedTimer settled;
    settled.start();
    while (QFileInfo::exists(folder.filePath(QStringLiteral("Plant.tdb.inuse"))) &&
           settled.elapsed() < 10000)
        QThread::msleep(50);
    EXPECT_EQ(rowsInFolder(), 1);
    EXPECT_EQ(Connection::open(folder.filePath(QStringLiteral("Plant.tdb")))
                  ->scalar(QStringLiteral("PRAGMA integrity_check"))
                  .toString(),
              QStringLiteral("ok"));
}

} // namespace
