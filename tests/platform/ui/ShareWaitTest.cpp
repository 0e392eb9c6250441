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
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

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

/// The wait's window as a person sees it, looked at every 20 ms while a call runs.
struct Seen
{
    /// How long the window was up, in all, and what it said first.
    qint64 shownFor = 0;
    QString firstWaited;
    QString firstText;
    /// Whether Stop Waiting was offered while the window was up.
    bool stopOffered = false;
};

class Watch
{
public:
    explicit Watch(std::function<void(ShareWaitWindow &, Seen &)> onShown = {})
        : m_onShown(std::move(onShown))
    {
        QObject::connect(&m_clock, &QTimer::timeout, [this] {
            ShareWaitWindow *wait = nullptr;
            for (QWidget *window : QApplication::topLevelWidgets())
                if (auto *shown = qobject_cast<ShareWaitWindow *>(window);
                    shown && shown->isVisible())
                    wait = shown;
            if (!wait) {
                if (m_up.isValid())
                    seen.shownFor += m_up.elapsed();
                m_up.invalidate();
                return;
            }
            if (!m_up.isValid()) {
                m_up.start();
                if (seen.firstText.isEmpty()) {
                    seen.firstText =
                        wait->findChild<QLabel *>(QStringLiteral("lblWaitingFor"))->text();
                    seen.firstWaited =
                        wait->findChild<QLabel *>(QStringLiteral("lblWaited"))->text();
                }
            }
            if (wait->findChild<QPushButton *>(QStringLiteral("cmdStopWaiting"))->isVisible())
                seen.stopOffered = true;
            if (m_onShown)
                m_onShown(*wait, seen);
        });
        m_clock.start(20);
    }

    Seen seen;

private:
    std::function<void(ShareWaitWindow &, Seen &)> m_onShown;
    QTimer m_clock;
    QElapsedTimer m_up;
};

// What the window tells of a call: nothing before a second, that its share does not answer once
// it has waited that long without a byte moving, and, for a call whose bytes move (a copy), those
// bytes, until none has moved for several seconds.
TEST(WindowWaiterShown, TheWindowTellsACallByHowLongItWaitedWithoutProgress)
{
    using std::chrono::milliseconds;
    using Shown = WindowWaiter::Shown;
    const auto now = std::chrono::steady_clock::now();
    const qint64 copy = 400 << 20;
    const struct
    {
        const char *what;
        milliseconds waited;
        qint64 moved;
        qint64 total;
        milliseconds sinceMoved;
        Shown shown;
        int answers = 0;
    } cases[] = {
        {"a call that has waited less than a second", milliseconds(900), 0, 0, milliseconds(900),
         Shown::Nothing},
        {"a call that has waited a second", milliseconds(1000), 0, 0, milliseconds(1000),
         Shown::NotAnswering},
        {"a copy just begun", milliseconds(500), 1 << 20, copy, milliseconds(100), Shown::Nothing},
        {"a copy that moves", milliseconds(3000), 30 << 20, copy, milliseconds(200), Shown::Moving},
        {"a copy that paused a moment", milliseconds(9000), 30 << 20, copy, milliseconds(4900),
         Shown::Moving},
        {"a copy whose bytes stopped moving", milliseconds(9000), 30 << 20, copy,
         milliseconds(5000), Shown::NotAnswering},
        {"a read whose pieces come in", milliseconds(3000), 30 << 20, 0, milliseconds(200),
         Shown::Nothing},
        {"a read whose pieces come in for long", milliseconds(6000), 30 << 20, 0, milliseconds(200),
         Shown::Moving},
        {"a look through files that answer", milliseconds(3000), 0, 0, milliseconds(200),
         Shown::Nothing, 14},
        {"a look through files that answer for long", milliseconds(9000), 0, 0, milliseconds(200),
         Shown::Moving, 40},
        {"a look through files whose next file does not answer", milliseconds(9000), 0, 0,
         milliseconds(5000), Shown::NotAnswering, 14},
    };
    for (const auto &c : cases) {
        ShareWait::Work::Pending pending{QStringLiteral("/mnt/qms/WI-102.bin"),
                                         now - c.waited,
                                         c.moved,
                                         c.total,
                                         now - c.sinceMoved,
                                         c.answers};
        EXPECT_EQ(WindowWaiter::shownFor(pending, now), c.shown) << c.what;
    }
}

// The window fits each face it turns to: a call that did not answer and then a copy that moves
// in its place leave no empty room where the lines of the first face were.
TEST(ShareWaitWindowFaces, TheWindowFitsEachFace)
{
    const auto now = std::chrono::steady_clock::now();
    const QString path = QStringLiteral("/mnt/qms/docs/WI-102.bin");
    const ShareWait::Work::Pending stalled{path, now - std::chrono::seconds(1), 0, 0, now};
    const ShareWait::Work::Pending moving{path, now - std::chrono::seconds(3), 30 << 20, 400 << 20,
                                          now};
    ShareWaitWindow turned(QStringLiteral("setting revision E current"));
    turned.showNotAnswering(stalled, now);
    turned.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&turned));
    QCoreApplication::processEvents();
    turned.showMoving(moving);
    QCoreApplication::processEvents();
    // Hidden lines leave no room: the window is no taller than the face asks.
    EXPECT_LE(turned.height(), turned.sizeHint().height())
        << "moving face " << turned.height() << " high, its hint " << turned.sizeHint().height();
}

// A call that returns within a second shows nothing; one that waits longer shows the window,
// which stays up a second whatever the call does, so that it can be read and does not flicker.
TEST_F(ShareWaitTest, AQuickCallShowsNoWindowAndASlowOneStaysUpASecond)
{
    const QString path = folder.filePath(QStringLiteral("Plant.tdb"));
    Watch quick;
    EXPECT_TRUE(ShareWait::runCall(path, [] { QThread::msleep(700); }));
    EXPECT_EQ(quick.seen.shownFor, 0);
    EXPECT_TRUE(quick.seen.firstText.isEmpty());

    Watch slow;
    QElapsedTimer call;
    call.start();
    EXPECT_TRUE(ShareWait::runCall(path, [] { QThread::msleep(1300); }));
    // The call returns only once the window shown after a second has been up a second.
    EXPECT_GE(call.elapsed(), 1900);
    QTest::qWait(100); // the watch sees the window gone
    EXPECT_GT(slow.seen.shownFor, 0);
    EXPECT_EQ(slow.seen.firstWaited, QStringLiteral("Waited 1 second."));
    EXPECT_TRUE(slow.seen.firstText.contains(path)) << slow.seen.firstText.toStdString();
    EXPECT_EQ(givenUp, 0);
}

// A copy whose bytes move shows them and their speed, with nothing to stop: the share answers.
// Once no byte has moved for several seconds, the window tells that the share does not answer,
// and Stop Waiting gives the copy up.
TEST_F(ShareWaitTest, ACopyThatMovesShowsItsBytesAndOnlyAStallOffersToStop)
{
    const QString path = folder.filePath(QStringLiteral("WI-102.bin"));
    QString moving;
    bool stopOfferedWhileMoving = false;
    QElapsedTimer since;
    since.start();
    const Watch watch([&](ShareWaitWindow &window, Seen &seen) {
        if (since.elapsed() < 2400) {
            moving = window.findChild<QLabel *>(QStringLiteral("lblWaitingFor"))->text();
            stopOfferedWhileMoving = seen.stopOffered;
        } else if (auto *stop = window.findChild<QPushButton *>(QStringLiteral("cmdStopWaiting"));
                   stop->isVisible()) {
            stop->click();
        }
    });
    const auto stillWaiting = std::make_shared<std::atomic<bool>>(true);
    const bool done = ShareWait::runCall(path, [stillWaiting] {
        for (int piece = 0; piece < 25; ++piece) {
            QThread::msleep(100);
            ShareWait::moved(1 << 20, 40 << 20);
        }
        while (*stillWaiting && !ShareWait::givenUp())
            QThread::msleep(50);
    });
    *stillWaiting = false;
    EXPECT_FALSE(done);
    EXPECT_FALSE(stopOfferedWhileMoving);
    EXPECT_TRUE(moving.contains(QStringLiteral(" of 40.0 MB moved")) &&
                moving.contains(QStringLiteral("/s")) && moving.contains(path))
        << moving.toStdString();
    EXPECT_GE(since.elapsed(), 2500 + std::chrono::milliseconds(WindowWaiter::stillAfter).count());
    EXPECT_EQ(givenUp, 1);
}

// Escape, which stops a step elsewhere, gives nothing up here, and the window says so, growing
// so that the line it adds clips none of the others.
TEST_F(ShareWaitTest, EscapeGivesNothingUpAndSaysSo)
{
    bool escaped = false;
    bool told = false;
    QStringList clipped;
    const Watch watch([&](ShareWaitWindow &window, Seen &) {
        if (!escaped) {
            QTest::keyClick(&window, Qt::Key_Escape);
            escaped = true;
        }
        if (told)
            for (const QLabel *label : window.findChildren<QLabel *>())
                if (label->isVisible() && label->height() < label->heightForWidth(label->width()))
                    clipped << label->text();
        told = told || window.findChild<QLabel *>(QStringLiteral("lblEscape"))->isVisible();
    });
    EXPECT_TRUE(ShareWait::runCall(folder.filePath(QStringLiteral("Plant.tdb")),
                                   [] { QThread::msleep(1800); }));
    EXPECT_TRUE(escaped);
    EXPECT_TRUE(told);
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(givenUp, 0);
}

// A share that did not answer one call does not answer the next: once the person stopped waiting
// for a file there, a call for a file in another folder of the same share is given up at once.
// The window names the share that holds a file reached through a symbolic link.
TEST_F(ShareWaitTest, OneStopGivesUpEveryCallToTheShareAndTheWaitNamesItThroughLinks)
{
    SKIP_WITHOUT_SHARE_VIEW(view);
    ASSERT_TRUE(QDir().mkpath(view.filePath(QStringLiteral("db"))));
    ASSERT_TRUE(QDir().mkpath(view.filePath(QStringLiteral("docs"))));
    QTemporaryDir links;
    ASSERT_TRUE(
        QFile::link(view.filePath(QStringLiteral("docs")), links.filePath(QStringLiteral("docs"))));
    const QString document = links.filePath(QStringLiteral("docs/WI-102.bin"));
    const Watch watch([](ShareWaitWindow &window, Seen &) {
        if (auto *stop = window.findChild<QPushButton *>(QStringLiteral("cmdStopWaiting"));
            stop->isVisible() && stop->isEnabled())
            stop->click();
    });
    QThread::msleep(1100);
    view.pause();
    EXPECT_FALSE(ShareWait::runCall(view.filePath(QStringLiteral("db/Plant.tdb")), [this] {
        QFileInfo::exists(view.filePath(QStringLiteral("db/Plant.tdb")));
    }));
    EXPECT_EQ(givenUp, 1);
    QElapsedTimer next;
    next.start();
    EXPECT_FALSE(ShareWait::runCall(document, [document] { QFileInfo::exists(document); }));
    EXPECT_LT(next.elapsed(), 500);
    const QString told = ShareWaitWindow::text(document, QStringLiteral("saving WI-102"));
    EXPECT_TRUE(told.startsWith(QStringLiteral("Waiting for a FUSE file system (%1 on %2) to "
                                               "answer: saving WI-102.")
                                    .arg(folder.path(), QDir::cleanPath(view.filePath({})))))
        << told.toStdString();
    view.resume();
}

} // namespace
