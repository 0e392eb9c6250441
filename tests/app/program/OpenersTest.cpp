/*
 * Tests the shared openers: creating a new document and its owner row, bringing back a minimised
 * window, confirming a delete, and asking whether to add a value to a list. The fixture creates a
 * workgroup with the given rights and one user in a TestDatabase, and logs a TestProgram in as
 * that user. It then overwrites the profile's UserOptions setting, so each test fixes the options
 * the openers read after login. Message boxes are scripted before the call through
 * t.messages.expect, each with the answer to give, and the texts that were shown are read back
 * from t.messages.shown().
 */
#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "dataserver/Rights.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ui/DemoProgram.h"
#include "tests/support/ui/TestProgram.h"

#include <QLineEdit>
#include <functional>
#include <gtest/gtest.h>

namespace {

class Openers : public ::testing::Test
{
protected:
    // Creates the "Editors" group with the given rights and a user with an empty password in it,
    // then logs in as that user. UserOptions is written only after login, so the value given here
    // replaces whatever the profile held when the session began.
    void loginWithOptions(const QString &options, std::initializer_list<int> rights)
    {
        const int group = db.addGroup("Editors", rights);
        db.addUser("Editor", "", group);
        t.login(db.connectionString(), "Editor");
        t.program().oZAD->DataServer()->Profile()->setSetting("UserOptions", options);
    }

    // Runs one scalar query on the test database; the tests pass COUNT(*) queries, so the result
    // is a row count.
    int count(const QString &sql) const { return db.scalar(sql).toInt(); }

    TestDatabase db;
    TestProgram t;
};

TEST_F(Openers, ANewDocumentWithoutTheWizardIsOwnedByItsCreator)
{
    loginWithOptions("0000000", {urCreateNewDocument});
    auto rs = t.program().oZAD->Document()->Records(0);

    NewDocument(t.program(), rs);

    // Exactly one document with the default title and the first revision level shows that the
    // opener filled in both values for the new row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Documents WHERE DocumentTitle = '<New Document>' "
                    "AND RevisionLevel = 'Rev A'"),
              1);
    // The creator is made an owner: one Owners row joins to the Editor user.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Owners o JOIN Users u ON u.UserID = o.UserID "
                    "WHERE u.UserName = 'Editor'"),
              1);
    // The new document is shown in a document window.
    auto *window = qobject_cast<QWidget *>(t.program().windows().find("frmDocument"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->findChild<QLineEdit *>("txtDocTitle")->text(), "<New Document>");
}

TEST_F(Openers, ARefusedOwnershipLeavesNoDocument)
{
    loginWithOptions("0000000", {urCreateNewDocument});
    // A trigger that aborts every insert into Owners makes the ownership step fail; the counts
    // below then show that no document or revision row is left behind either.
    db.execute("CREATE TRIGGER refuse BEFORE INSERT ON Owners BEGIN "
               "SELECT RAISE(ABORT, 'refused'); END");
    auto rs = t.program().oZAD->Document()->Records(0);

    // The failure reaches the caller as a DataError; it is not swallowed by the opener.
    EXPECT_THROW(NewDocument(t.program(), rs), DataError);

    EXPECT_EQ(count("SELECT COUNT(*) FROM Documents"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Revisions"), 0);
}

// A window the user minimised comes back when a command opens it again (Add to Users opens
// the user list, which would otherwise seem to do nothing).
TEST(OpenersOfLoadedWindows, BringBackAMinimisedWindow)
{
    DemoProgram demo;
    Program &program = demo.program();
    // Each entry pairs a window's object name with the call that opens it, so that a single loop
    // checks every opener the same way.
    const struct
    {
        const char *name;
        std::function<void()> open;
    } openers[] = {
        {"frmUserList", [&] { ShowUserList(program, nullptr, {}); }},
        {"frmMasterList", [&] { ShowMasterList(program, nullptr, {}); }},
        {"frmManualList", [&] { ShowManualList(program, nullptr, {}); }},
        {"frmPersonal", [&] { ShowPersonal(program); }},
    };
    for (const auto &opener : openers) {
        // SCOPED_TRACE adds the window name to any failure raised inside this iteration.
        SCOPED_TRACE(opener.name);
        opener.open();
        auto *window = qobject_cast<QWidget *>(program.windows().find(opener.name));
        ASSERT_TRUE(window);
        // The second open must both show the window and clear its minimised state; checking
        // visibility alone would not catch a window that was left minimised.
        window->showMinimized();
        opener.open();
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
    }
}

TEST_F(Openers, ConfirmDeleteAsksOnlyWhenTheUserWantsIt)
{
    loginWithOptions("0000000", {});
    // With UserOptions "0000000" ConfirmDelete returns true without showing anything, since no
    // message has been scripted for this call.
    EXPECT_TRUE(ConfirmDelete(t.program(), "Delete it?"));

    // With "0000100" ConfirmDelete asks; the two scripted answers are used in order, so the first
    // call returns false and the second returns true.
    t.program().oZAD->DataServer()->Profile()->setSetting("UserOptions", "0000100");
    t.messages.expect("Delete it?", MsgAnswer::No).expect("Delete it?", MsgAnswer::Yes);
    EXPECT_FALSE(ConfirmDelete(t.program(), "Delete it?"));
    EXPECT_TRUE(ConfirmDelete(t.program(), "Delete it?"));
    // No is the default button: Enter after Delete deletes nothing.
    EXPECT_EQ(t.messages.shown().last().buttons, MsgButtons::YesNo);
    EXPECT_EQ(t.messages.shown().last().defaultButton, 1);
}

TEST_F(Openers, AskAddToListFollowsTheRightAndTheOptions)
{
    // Each case gives the options string, whether the group holds right 114, the question expected
    // (null for none) and the result AskAddToList must return.
    const struct
    {
        const char *options;
        bool right;
        const char *asks;
        bool result;
    } cases[] = {
        {"0000011", false, nullptr, false}, // no right: never
        {"0000001", true, nullptr, true},   // automatic
        {"0000000", true, nullptr, false},  // neither automatic nor asking
        {"0000010", true, "Would you like to add Red to the Colour list?", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        // A fresh database and program for each case, so that no login or setting carries over
        // from one case into the next.
        TestDatabase db;
        TestProgram t;
        const int group = db.addGroup("G", c.right ? std::initializer_list<int>{114}
                                                   : std::initializer_list<int>{});
        db.addUser("U", "", group);
        t.login(db.connectionString(), "U");
        t.program().oZAD->DataServer()->Profile()->setSetting("UserOptions", c.options);
        // Only the asking case scripts a message; in every other case AskAddToList must decide
        // without showing a question.
        if (c.asks)
            t.messages.expect(c.asks, MsgAnswer::Yes);
        EXPECT_EQ(AskAddToList(t.program(), "Red", "Colour"), c.result);
    }
}

} // namespace
