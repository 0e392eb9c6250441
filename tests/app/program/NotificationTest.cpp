/*
 * Tests the notifications window. The fixture stores three actions in a test database, two for Bea
 * and one for Admin, then logs Bea in and sets up her main window. Each test opens the window with
 * ShowNotification and drives it through its command bar tools or keys. It then checks the listed
 * notices, the DateClosed of each action, and the picture in panel 3 of the main window's status
 * bar.
 */
#include "app/common/Program.h"
#include "app/program/frmNotification.h"
#include "app/program/frmPersonal.h"
#include "platform/data/Recordset.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/RecordsetGrid.h"
#include "platform/ui/RecordsetTableModel.h"
#include "platform/ui/StatusPanels.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ui/Keyboard.h"
#include "tests/support/ui/TestProgram.h"

#include <QCoreApplication>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

/// Two users with notices in the action system; Bea is logged in, with the main window open.
class Notices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bea = db.addUser("Bea", "", db.addGroup("Staff", {}));
        // Admin is looked up by name, not added, so one notice can belong to a user other than the
        // one logged in.
        admin = db.scalar("SELECT UserID FROM Users WHERE UserName = 'Admin'").toString();
        // The action numbers differ from the rows' counters, as they do once actions were
        // deleted or came from another data set.
        notice(bea, 41, "Revision B of F-1 requires your approval.");
        notice(admin, 42, "Revision C of F-2 requires your approval.");
        notice(bea, 43, "Revision D of F-3 requires your approval.");
        // The notices are stored before the login and before Setup, so the main window already
        // finds open notices and shows their picture.
        t.login(db.connectionString(), "Bea");
        main = new frmPersonal(t.program());
        main->Setup();
    }

    void notice(const QString &user, int number, const QString &text) const
    {
        db.execute("INSERT INTO Actions (ActionNumber, AssigneeID, ReferenceID, Description) "
                   "VALUES (?, ?, (SELECT DBID FROM ZADConfig), ?)",
                   {number, user, text});
    }
    // An action counts as completed once its DateClosed holds a value.
    bool closed(int number) const
    {
        return !db.scalar("SELECT DateClosed FROM Actions WHERE ActionNumber = ?", {number})
                    .isNull();
    }
    frmNotification *window()
    {
        // Tests compare this with nullptr to tell whether the window is still open.
        return qobject_cast<frmNotification *>(t.program().windows().find("frmNotification"));
    }
    RecordsetGrid &grid() { return *window()->findChild<RecordsetGrid *>("gridactions"); }
    void click(const QString &tool)
    {
        window()->findChild<CommandBar *>("barMain")->tool("Band2", tool)->trigger();
        // A tool that closes the window may leave it waiting for deletion, and delivering the
        // deferred deletes here makes window() return nullptr at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    bool noticesPicture() const
    {
        // The picture in panel 3 tells Bea that she still has open notices.
        return main->findChild<StatusPanels *>("StatusBar")->hasPicture(3);
    }

    TestDatabase db;
    TestProgram t;
    QString bea;
    QString admin;
    frmPersonal *main = nullptr;
};

TEST_F(Notices, TheUsersOwnNoticesAreListedAndCompleted)
{
    ASSERT_TRUE(noticesPicture());
    ShowNotification(t.program());
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->windowTitle(), "Notifications");
    EXPECT_EQ(window()->findChild<StatusPanels *>("StatusBar1")->text(2), "Bea");
    RecordsetTableModel &model = *grid().recordsetModel();
    ASSERT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Notice");
    // Only Bea's notices, 41 and 43, are listed; Admin's 42 is left out.
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0, 0).data().toString(), "Revision B of F-1 requires your approval.");

    // Acknowledge acts on the first row, 41, and leaves only 43 in the list.
    click("Acknowledge");
    EXPECT_TRUE(closed(41));
    EXPECT_FALSE(closed(42));
    EXPECT_FALSE(closed(43));
    ASSERT_EQ(grid().recordsetModel()->rowCount(), 1);
    EXPECT_EQ(grid().recordsetModel()->index(0, 0).data().toString(),
              "Revision D of F-3 requires your approval.");

    click("Help");
    EXPECT_EQ(t.help.calls, QStringList{"context 19"});

    // The last one closes the window and takes the picture away; the other user's stays open.
    click("Acknowledge");
    EXPECT_TRUE(closed(43));
    EXPECT_FALSE(closed(42));
    // The window closes once its list is empty.
    EXPECT_EQ(window(), nullptr);
    EXPECT_FALSE(noticesPicture());
    EXPECT_TRUE(t.messages.shown().isEmpty());
}

TEST_F(Notices, ClosedWithNoticesLeftThePictureStays)
{
    ShowNotification(t.program());
    window()->close();
    // Closing the window by hand completes nothing, so the picture stays while notices are open.
    EXPECT_TRUE(noticesPicture());
}

TEST_F(Notices, NoticesThatCannotBeListedOpenNoWindow)
{
    // Without the Actions table the notices cannot be read, which is shown with a critical
    // message.
    db.execute("DROP TABLE Actions");
    t.messages.expect("Unable to connect to Action System");
    ShowNotification(t.program());
    EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Critical);
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(noticesPicture());
}

TEST_F(Notices, AnActionSystemOutOfReachStillShowsThePicture)
{
    db.execute("DROP TABLE Actions");
    t.messages.expect("Unable to connect to Action System");
    main->Setup();
    EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Critical);
    EXPECT_TRUE(noticesPicture());
    // The failed lookup still leaves the status text at "Ready".
    EXPECT_EQ(main->findChild<StatusPanels *>("StatusBar")->text(1), "Ready");
}

TEST_F(Notices, ANoticeThatCannotBeCompletedClosesTheWindow)
{
    ShowNotification(t.program());
    // Action 41 is removed after the window listed it, so acknowledging the first row finds
    // nothing to close.
    db.execute("DELETE FROM Actions WHERE ActionNumber = 41");
    t.messages.expect("There is no action number 41.");
    click("Acknowledge");
    EXPECT_EQ(window(), nullptr);
    // The failure closes the window before 43 is reached.
    EXPECT_FALSE(closed(43));
    EXPECT_TRUE(noticesPicture());
}

// The menus show the keys of the tool bar's tools without claiming them too: a key two tools
// claim runs neither. The menu bar has the focus after Alt was pressed alone.
TEST_F(Notices, TheKeysWorkWhileTheMenuBarHasTheFocus)
{
    ShowNotification(t.program());
    ASSERT_TRUE(activateForKeys(*window()));
    window()->menuBar()->setFocus(Qt::MenuBarFocusReason);
    pressKey(*window(), Qt::Key_F1);
    EXPECT_EQ(t.help.calls, QStringList{"context 19"});
    // Ctrl+Return acknowledges the first notice while the menu bar holds the focus.
    pressKey(*window(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(closed(41));
}

TEST_F(Notices, OtherToolsAreUnknown)
{
    ShowNotification(t.program());
    // A tool that the window's command handler does not know, which is refused with a message
    // while the window stays open.
    window()->findChild<CommandBar *>("barMain")->addTool("Band2", {.name = "Revisors"}, 1);
    t.messages.expect("Unknown Command - Revisors");
    click("Revisors");
    EXPECT_NE(window(), nullptr);
}

} // namespace
