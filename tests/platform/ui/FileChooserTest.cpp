// The program's file chooser looks at the file system only off the window's thread: a share
// that stops answering while a path is typed holds no window, and what keeps a file from being
// chosen is told as it is, never as a file not found.
#include "platform/ui/FileChooser.h"

#include "platform/files/ShareWait.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ShareWaitWindow.h"
#include "platform/ui/WindowWaiter.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/ShareView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;

/// Records the messages shown and answers OK.
class RecordedMessages : public MessageService
{
public:
    MsgAnswer show(const Message &message, QWidget *) override
    {
        texts << message.text;
        return MsgAnswer::OK;
    }
    void beep() override {}

    QStringList texts;
};

const QString filter = QStringLiteral("Tessivo Database (*.tdb)");

void writeFile(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

/// What the chooser says below its list once it has read its folder.
QString folderState(const FileChooser &chooser)
{
    const auto *state = chooser.findChild<QLabel *>("folderState");
    return QTest::qWaitFor([&] { return !state->text().startsWith("Reading"); }, 5000)
               ? state->text()
               : QString("(still reading)");
}

/// Types `path` into the name box and presses Open: "<chosen file> | <messages>".
QString choose(FileChooser &chooser, RecordedMessages &messages, const QString &path)
{
    messages.texts.clear();
    chooser.findChild<QLineEdit *>("fileName")->setText(path);
    chooser.accept();
    return (chooser.result() == QDialog::Accepted ? chooser.chosenFile() : QString("(none)")) +
           " | " + messages.texts.join(" / ");
}

// A folder the account may not read says so in the list, and a file in it typed by name says
// so too, never "not found"; a file that is not there is told as such, and one that is there
// is chosen. First of the tests: the account's child is forked from this process, whose Qt
// must not have started the threads it paints with yet.
TEST(FileChooser, AFolderThatRefusesTheAccountIsToldNeverAFileNotFound)
{
    SKIP_UNLESS_OTHER_ACCOUNTS();
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath("locked/deeper") && root.mkpath("open"));
    writeFile(root.filePath("locked/Plant.tdb"));
    writeFile(root.filePath("locked/deeper/Plant.tdb"));
    writeFile(root.filePath("open/Plant.tdb"));
    ASSERT_EQ(::chmod(QFile::encodeName(root.filePath("locked")).constData(), 0700), 0);
    const QString locked = root.filePath("locked");
    const QString open = root.filePath("open");

    const OtherAccount::Outcome outcome = OtherAccount(61401, 61401).run([&] {
        RecordedMessages messages;
        FileChooser chooser(FileChooser::Mode::Open, messages, nullptr, {}, locked, filter);
        chooser.show();
        return QStringList{folderState(chooser), choose(chooser, messages, locked + "/Plant.tdb"),
                           choose(chooser, messages, locked + "/deeper/Plant.tdb"),
                           choose(chooser, messages, open + "/Missing.tdb"),
                           choose(chooser, messages, open + "/Plant.tdb")}
            .join("\n");
    });
    ASSERT_TRUE(outcome.succeeded()) << outcome.text.toStdString();
    const QString refused = "You may not read the folder \"" + locked +
                            "\": ask its owner or the administrator to give your account access "
                            "to it, or choose a file in another folder.";
    EXPECT_EQ(outcome.text, QStringList({refused, "(none) | " + refused, "(none) | " + refused,
                                         "(none) | There is no file \"Missing.tdb\" in the folder "
                                         "\"" +
                                             open +
                                             "\". Check its name, or choose the file in the "
                                             "list.",
                                         open + "/Plant.tdb | "})
                                .join("\n"));
}

// A share stopped while a path to a file on it is typed: every key is taken at once (the
// completion reads the folder off the window's thread) and the window's timers run; Open waits
// for the share through the program's wait, which is shown after a second, and the file is
// found once the share answers.
TEST(FileChooser, AShareStoppedWhileAPathIsTypedHoldsNoWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("docs"));
    writeFile(dir.filePath("docs/Plant.tdb"));
    ShareView view(dir.path());
    SKIP_WITHOUT_SHARE_VIEW(view);
    WindowWaiter waiter({});
    const ShareWait::Installed waits(&waiter);
    RecordedMessages messages;
    QTemporaryDir local;
    FileChooser chooser(FileChooser::Mode::Open, messages, nullptr, {}, local.path(), filter);
    chooser.show();
    EXPECT_EQ(folderState(chooser), "No file of this type is in this folder.");

    view.pause();
    const QString file = view.filePath("docs/Plant.tdb");
    auto *name = chooser.findChild<QLineEdit *>("fileName");
    name->setFocus();
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(50ms);
    QElapsedTimer typing;
    typing.start();
    QTest::keyClicks(name, file);
    EXPECT_LT(typing.elapsed(), 1500) << "no key waits for the share";
    EXPECT_EQ(name->text(), file);
    QTest::qWait(300);
    EXPECT_GE(ticks, 4) << "the window's timers run";

    bool waitTold = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (qobject_cast<ShareWaitWindow *>(window) && window->isVisible())
                waitTold = true;
        }
    });
    watch.start(50ms);
    QTimer::singleShot(1800ms, [&] { view.resume(); });
    chooser.accept();
    EXPECT_TRUE(waitTold) << "the wait for the share is shown";
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(chooser.chosenFile(), file);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(" / ").toStdString();
}

// Open on a file of a share that does not answer, and Stop Waiting: the chooser stays, and says
// once that the file could not be looked at, in a message; the line below the list goes on
// telling the folder shown.
TEST(FileChooser, AFileOnAShareThatDidNotAnswerIsToldOnce)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("Plant.tdb"));
    ShareView view(dir.path());
    SKIP_WITHOUT_SHARE_VIEW(view);
    WindowWaiter waiter({});
    const ShareWait::Installed waits(&waiter);
    RecordedMessages messages;
    QTemporaryDir local;
    FileChooser chooser(FileChooser::Mode::Open, messages, nullptr, {}, local.path(), filter);
    chooser.show();
    const QString shownState = folderState(chooser);

    view.pause();
    QTimer stop;
    QObject::connect(&stop, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *button = window->findChild<QPushButton *>(QStringLiteral("cmdStopWaiting"));
            if (qobject_cast<ShareWaitWindow *>(window) && window->isVisible() && button &&
                button->isVisible())
                button->click();
        }
    });
    stop.start(50ms);
    const QString file = view.filePath("Plant.tdb");
    EXPECT_EQ(choose(chooser, messages, file),
              "(none) | The share that holds \"" + file +
                  "\" did not answer, so the file could not be looked at. Choose it again once "
                  "the share answers, or choose a file elsewhere.");
    stop.stop();
    EXPECT_EQ(chooser.findChild<QLabel *>("folderState")->text().toStdString(),
              shownState.toStdString());
    view.resume();
}

// A start that names a file, there or still to be made, shows its folder with the name in the
// box; the name box completes from the folder, a folder typed is entered, and a file to save
// that is there is replaced only when the user agrees.
TEST(FileChooser, StartsOnAFileAndEntersAFolderTyped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    writeFile(dir.filePath("Plant.tdb"));
    writeFile(dir.filePath("notes.txt"));
    RecordedMessages messages;
    FileChooser chooser(FileChooser::Mode::Save, messages, nullptr, {}, dir.filePath("Plant.tdb"),
                        filter + ";;All Files (*)");
    chooser.show();
    folderState(chooser);
    EXPECT_TRUE(QTest::qWaitFor([&] { return chooser.folder() == dir.path(); }, 5000));
    EXPECT_EQ(chooser.findChild<QLineEdit *>("fileName")->text(), "Plant.tdb");
    EXPECT_EQ(chooser.findChild<QAbstractItemView *>("files")->model()->rowCount(), 2)
        << "the folder and the database; not the text file";
    chooser.findChild<QLineEdit *>("fileName")->setText("sub");
    chooser.accept();
    EXPECT_EQ(chooser.folder(), dir.filePath("sub"));
    EXPECT_EQ(choose(chooser, messages, dir.filePath("Plant.tdb")),
              "(none) | Replace the file " + dir.filePath("Plant.tdb") + "?");
    EXPECT_EQ(choose(chooser, messages, dir.filePath("New.tdb")), dir.filePath("New.tdb") + " | ");

    FileChooser copy(FileChooser::Mode::Save, messages, nullptr, {}, dir.filePath("Plant_A.tdb"),
                     filter);
    copy.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return copy.folder() == dir.path(); }, 5000))
        << folderState(copy).toStdString();
    EXPECT_EQ(copy.findChild<QLineEdit *>("fileName")->text(), "Plant_A.tdb");
    EXPECT_EQ(choose(copy, messages, "Plant_A.tdb"), dir.filePath("Plant_A.tdb") + " | ");

    EXPECT_EQ(FileChooser::patternsOf("All Files (*.*)|*.*"), QStringList{"*"});
    EXPECT_EQ(FileChooser::patternsOf("Reports (*.rpt *.txt)"), (QStringList{"*.rpt", "*.txt"}));
}

// Return in the name box while its completion list is open takes the completion highlighted, or
// what is typed where none is, and acts on it as Return in the box does: a file is chosen, a
// folder entered.
TEST(FileChooser, ReturnInTheCompletionListActsOnTheNameAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    writeFile(dir.filePath("Plant.tdb"));
    writeFile(dir.filePath("sub/Other.tdb"));
    RecordedMessages messages;
    const struct
    {
        const char *typed;
        bool highlight;
        QString chosen, folder;
    } cases[] = {
        {"Pl", true, dir.filePath("Plant.tdb"), dir.path()},
        {"su", true, QString(), dir.filePath("sub")},
        {"sub/", false, QString(), dir.filePath("sub")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        FileChooser chooser(FileChooser::Mode::Open, messages, nullptr, {}, dir.path(), filter);
        chooser.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
        folderState(chooser);
        auto *name = chooser.findChild<QLineEdit *>("fileName");
        name->setFocus();
        QTest::keyClicks(name, c.typed);
        QAbstractItemView *list = name->completer()->popup();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 5000));
        if (c.highlight)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(chooser.result() == QDialog::Accepted ? chooser.chosenFile() : QString(),
                  c.chosen);
        EXPECT_TRUE(QTest::qWaitFor([&] { return chooser.folder() == c.folder; }, 5000))
            << chooser.folder().toStdString();
    }
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(" / ").toStdString();
}

} // namespace
