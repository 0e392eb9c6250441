#include "QueryWriterTesting.h"

#include "app/common/Openers.h"
#include "app/queries/frmUserQuery.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/ui/NullableDateEdit.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ui/TestProgram.h"

#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <functional>

namespace {

class UserQueryWriter : public ::testing::Test
{
protected:
    UserQueryWriter()
    {
        // Type 1 gives a text box, 2 a keyword combo filled from UserKeywords, 3 a number range
        // and 4 a date range. User04 has no caption and User05 has type 9, so neither gets a row.
        db.execute("UPDATE UserConfig SET User00 = 'Team', TypeUser00 = 1, User01 = 'Region', "
                   "TypeUser01 = 2, User02 = 'Grade', TypeUser02 = 3, User03 = 'Since', "
                   "TypeUser03 = 4, User04 = NULL, TypeUser04 = 1, User05 = 'Odd', "
                   "TypeUser05 = 9");
        // Clears the remaining fields so only the rows set here are shown.
        for (int n = 6; n < 12; ++n)
            db.execute(QString("UPDATE UserConfig SET User%1 = NULL").arg(n, 2, 10, QChar('0')));
        db.execute("INSERT INTO UserKeywords (FieldName, KeyWord) VALUES ('User01', 'North'), "
                   "('User01', 'South')");
        const auto user = [this](const char *id, const char *name, const char *email,
                                 const QVariant &team, const QVariant &region,
                                 const QVariant &grade, const QVariant &since) {
            db.execute("INSERT INTO Users (UserID, UserName, Email, User00, User01, User02, "
                       "User03) VALUES (?, ?, ?, ?, ?, ?, ?)",
                       {id, name, email, team, region, grade, since});
        };
        // The users test matching: an apostrophe, an underscore and a percent sign that must match
        // as plain characters, dates in several formats, a grade with a leading space, values that
        // are neither numbers nor dates, and Eve with every field null.
        user("U1", "Ann O'Hara", "ann@x.org", "Blue team", "North", "7", "3/15/2024");
        user("U2", "Bob", "bob@y.org", "Red", "North East", "10", "12/1/2023");
        user("U3", "Cid", "cid@y.org", nullValue(), "South", " 9.5", "2024-06-30 00:00:00");
        user("U4", "Dee_x", "dee%@y.org", nullValue(), nullValue(), "n/a", "someday");
        user("U5", "Eve", "eve@y.org", nullValue(), nullValue(), nullValue(), nullValue());
    }

    void login(const QString &user = "Admin")
    {
        t.login(db.connectionString(), user);
        opener = new ListStandIn(t.program(), "frmUserList");
    }

    frmUserQuery &writer(qint32 id = 0)
    {
        // A nonzero id asks the writer to show that query, as the test of another author's query
        // checks.
        ShowUserQuery(t.program(), opener, id);
        return *qobject_cast<frmUserQuery *>(t.program().windows().find("frmUserQuery"));
    }

    void closeWriter()
    {
        // Closing unloads the window. dropUnloaded then runs the deferred delete, so the next call
        // to writer gets a fresh window.
        qobject_cast<QWidget *>(t.program().windows().find("frmUserQuery"))->close();
        dropUnloaded();
    }

    static qint32 shown(QWidget &w)
    {
        // The query list keeps each QueryID as item data.
        return control<QComboBox>(w, "comboQueries")->currentData().toInt();
    }

    /// Makes a query called `name` with New and opens it for editing.
    qint32 newQuery(frmUserQuery &w, const QString &name)
    {
        // New asks for the name through frmSaveAs, and Edit then switches the new query to
        // editing. Its id is read back from the list.
        t.dialogs.expect("frmSaveAs", nameAnswer(name));
        click(w, "cmdNew");
        click(w, "cmdEditClear");
        return shown(w);
    }

    /// The users the stored query selects, by name.
    QStringList selected(qint32 id)
    {
        // Runs the stored query through the user server, so the result shows what the stored
        // criteria select, not what the window displays.
        const auto rs = t.program().oZAD->MainUser()->QueryUsers(id, "UserName");
        QStringList names;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            names.append(rs->value("UserName").toString());
        return names;
    }

    QVariant stored(qint32 id, const QString &column)
    {
        // column is pasted into the SQL text, so it must be a real column name; only the id is
        // bound.
        return db.scalar(QString("SELECT %1 FROM UserQueries WHERE QueryID = ?").arg(column), {id});
    }

    // Captures every criteria box in a fixed order, plus the keyword and the availability choice,
    // so a save and reload can be compared as a whole. Dates are given as ISO text, or empty when
    // null.
    static QStringList criteria(QWidget &w)
    {
        QStringList shown;
        for (const char *name : {"txt_0", "txt_1", "txt_2", "txt_3", "txtCategory_0",
                                 "numtxtCategory_2", "numtxtCategoryUpper_2"})
            shown.append(control<QLineEdit>(w, name)->text());
        for (const char *name : {"dateCategory_3", "dateCategoryUpper_3"}) {
            const auto date = control<NullableDateEdit>(w, name)->date();
            shown.append(date ? date->toString(Qt::ISODate) : "");
        }
        shown.append(control<QComboBox>(w, "comboCategory_1")->currentText());
        shown.append(control<QRadioButton>(w, "OptionAvailableTo_1")->isChecked() ? "everyone"
                                                                                  : "author");
        return shown;
    }

    TestDatabase db;
    TestProgram t;
    ListStandIn *opener = nullptr;
};

// Each row types criteria into a new query, saves it, reopens the writer on it and expects the
// same boxes. Text boxes match without letter case and take "_" and "%" as plain characters, so
// each finds only Dee_x. Grade from "7" to "9.5" picks Ann (7) and Cid (" 9.5") but not Bob (10)
// or Dee ("n/a").
TEST_F(UserQueryWriter, EachCriterionIsStoredLoadedBackAndSelectsItsUsers)
{
    login();
    const struct
    {
        QList<std::pair<const char *, const char *>> typed;
        QStringList expected;
    } cases[] = {
        {{{"txt_0", "o'h"}}, {"Ann O'Hara"}},
        {{{"txt_0", "_"}}, {"Dee_x"}},
        {{{"txt_3", "%"}}, {"Dee_x"}},
        {{{"txt_3", "Y.ORG"}}, {"Bob", "Cid", "Dee_x", "Eve"}},
        {{{"txtCategory_0", "team"}}, {"Ann O'Hara"}},
        {{{"comboCategory_1", "north"}}, {"Ann O'Hara"}}, // a keyword is equal, not contained
        {{{"numtxtCategory_2", "10"}}, {"Bob"}},
        {{{"numtxtCategory_2", "7"}, {"numtxtCategoryUpper_2", "9.5"}}, {"Ann O'Hara", "Cid"}},
        {{{"dateCategory_3", "3/15/24"}}, {"Ann O'Hara"}},
        {{{"dateCategory_3", "12/1/2023"}, {"dateCategoryUpper_3", "2024-06-30 00:00:00"}},
         {"Ann O'Hara", "Bob", "Cid"}},
        {{{"txt_3", "y.org"}, {"numtxtCategory_2", "9"}, {"numtxtCategoryUpper_2", "12"}},
         {"Bob", "Cid"}},
    };
    // n numbers the query names, so each case gets a new query.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(n);
        frmUserQuery &w = writer();
        const qint32 id = newQuery(w, QString("Query %1").arg(++n));
        for (const auto &[box, text] : c.typed)
            type(w, box, text);
        click(w, "cmdSave");
        const QStringList shownBefore = criteria(w);
        closeWriter();

        // Reopening by id loads the stored values, which must equal what was shown before closing.
        EXPECT_EQ(criteria(writer(id)), shownBefore);
        EXPECT_EQ(selected(id), c.expected);
        closeWriter();
    }
}

// Only the four fields with a caption and a known type get a row, labelled with the caption and
// "is:". Leaving a number box with text raises the message and keeps the trimmed text. A keyword
// of 41 characters is stored as 40.
TEST_F(UserQueryWriter, RowsOnlyForConfiguredFieldsAndANumberBoxRefusesTextWhenLeft)
{
    login();
    frmUserQuery &w = writer();
    EXPECT_NE(w.findChild<QWidget *>("comboCategory_1"), nullptr);
    for (const char *missing : {"txtCategory_4", "txtCategory_5", "lblCategory_5"})
        EXPECT_EQ(w.findChild<QWidget *>(missing), nullptr) << missing;
    EXPECT_EQ(control<QLabel>(w, "lblCategory_2")->text(), "Grade is:");
    EXPECT_EQ(control<QLabel>(w, "lblAnd_2")->text(), "to");

    const qint32 id = newQuery(w, "Boxes");
    auto *grade = control<QLineEdit>(w, "numtxtCategory_2");
    t.messages.expect("A numeric value is required here.");
    type(w, "numtxtCategory_2", " abc ");
    // Sending the focus-out event directly stands in for leaving the box, without the window
    // needing focus.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(grade, &leave);
    EXPECT_EQ(grade->text(), "abc"); // trimmed, and refused

    type(w, "numtxtCategory_2", "");
    type(w, "comboCategory_1", QString(41, 'k'));
    click(w, "cmdSave");
    EXPECT_EQ(stored(id, "User01").toString(), QString(40, 'k'));
    EXPECT_TRUE(t.messages.done());
}

// First saves a valid range. Each row then puts one unreadable value in, and every way of leaving
// the query must show the message naming the field, with "(last value)" for the upper box. It must
// also keep editing with the focus on that box, and change neither the boxes, the stored values,
// the selected users nor what the opener received.
TEST_F(UserQueryWriter, ARangeThatCannotBeReadIsRefusedByNameAndNothingOfTheQueryChanges)
{
    login();
    frmUserQuery &w = writer();
    const qint32 id = newQuery(w, "Ranges");
    type(w, "numtxtCategory_2", "7");
    type(w, "numtxtCategoryUpper_2", "10");
    type(w, "dateCategory_3", "12/1/2023");
    type(w, "dateCategoryUpper_3", "3/15/2024");
    click(w, "cmdSave");
    const auto storedRanges = [this, id] {
        QStringList values;
        for (const char *column : {"User02", "User02Upper", "User03", "User03Upper"})
            values.append(stored(id, column).toString());
        return values;
    };
    const QStringList kept = storedRanges();
    // Dates are stored as zero-padded month/day/year, whatever format was typed.
    ASSERT_EQ(kept, QStringList({"7", "10", "12/01/2023", "03/15/2024"}));
    // Both ends are inclusive: Ann (7, 3/15/2024) and Bob (10, 12/1/2023) sit exactly on the ends
    // of the range.
    const QStringList users = {"Ann O'Hara", "Bob"};
    ASSERT_EQ(selected(id), users);

    const struct
    {
        const char *box, *text;
        const char *message;
    } cases[] = {
        {"dateCategoryUpper_3", "31/12/2024", "Since (last value): \"31/12/2024\" is not a date"},
        {"dateCategory_3", "31/12/2022", "Since: \"31/12/2022\" is not a date"},
        {"dateCategory_3", "2/30/2024", "Since: \"2/30/2024\" is not a date"},
        {"dateCategoryUpper_3", "1/1/0999", "Since (last value): \"1/1/0999\" is not a date"},
        {"numtxtCategoryUpper_2", "abc", "Grade (last value): \"abc\" is not a number"},
        {"numtxtCategory_2", "1e999", "Grade: \"1e999\" is not a number"},
        {"dateCategory_3", "", "Since: a last value needs a first value"},
        {"numtxtCategory_2", " ", "Grade: a last value needs a first value"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        click(w, "cmdEditClear");
        auto *box = control<QLineEdit>(w, c.box);
        // setText does not fire focus-out, so only storing the query checks the value.
        box->setText(c.text); // not left, as when Enter presses OK
        const QStringList shownBefore = criteria(w);
        // Save, Apply, OK, another query chosen and Cancel each store the query, and so each
        // refuse it and keep the edits (Cancel when the user does not leave without them).
        for (const char *how : {"cmdSave", "cmdApply", "cmdOK", "comboQueries", "cmdCancel"}) {
            SCOPED_TRACE(how);
            t.messages.expect(c.message, MsgAnswer::No);
            // Choosing index 0 in the list leaves the query, as choosing another query does.
            if (how == QString("comboQueries"))
                choose(w, how, 0);
            else
                click(w, how);
            EXPECT_TRUE(t.messages.done());
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(shown(w), id);
            EXPECT_EQ(control<QPushButton>(w, "cmdSave")->text(), "&Save"); // still editing
            EXPECT_EQ(w.focusWidget(), box);
        }
        EXPECT_EQ(criteria(w), shownBefore);
        EXPECT_EQ(storedRanges(), kept);
        EXPECT_EQ(selected(id), users);
        EXPECT_TRUE(opener->handed.isEmpty());
        // Reset drops the bad value, so the next row starts from the saved query.
        click(w, "cmdDeleteReset"); // Reset
    }
}

// Cancel, Escape and the close box each ask first. No keeps the window open with the bad box
// focused and its text selected. Yes closes it and stores nothing, not even the valid Title typed
// alongside.
TEST_F(UserQueryWriter, CancelEscapeAndTheCloseBoxLeaveWithoutStoringWhenTheQueryCannotBe)
{
    login();
    const QString question = "Grade: \"abc\" is not a number.\n\nClose the window without "
                             "storing the changes to this query?";
    const std::pair<const char *, std::function<void(frmUserQuery &)>> ways[] = {
        {"cmdCancel",
         [](frmUserQuery &w) {
             // A click gives the button the focus first, as a user's does.
             QTest::mouseClick(control<QPushButton>(w, "cmdCancel"), Qt::LeftButton);
         }},
        {"Escape", [](frmUserQuery &w) { QTest::keyClick(w.focusWidget(), Qt::Key_Escape); }},
        {"close box", [](frmUserQuery &w) { w.close(); }},
    };
    for (const auto &[how, leave] : ways) {
        SCOPED_TRACE(how);
        frmUserQuery &w = writer();
        // The window must be active for the focus and key presses to reach it.
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        const qint32 id = newQuery(w, how);
        type(w, "txt_2", "Boss");
        auto *grade = control<QLineEdit>(w, "numtxtCategory_2");
        // The grade box is focused first, so the focus check after No has a known box to expect.
        grade->setFocus();
        type(w, "numtxtCategory_2", "abc");

        t.messages.expect(question, MsgAnswer::No);
        leave(w);
        EXPECT_TRUE(t.messages.done());
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.focusWidget(), grade);
        EXPECT_EQ(grade->selectedText(), "abc");

        t.messages.expect(question, MsgAnswer::Yes);
        leave(w);
        EXPECT_TRUE(t.messages.done());
        // Runs the deferred delete so the closed window is gone from the program's list.
        dropUnloaded();
        EXPECT_EQ(t.program().windows().find("frmUserQuery"), nullptr);
        EXPECT_TRUE(isNull(stored(id, "Title")));
        EXPECT_TRUE(opener->handed.isEmpty());
    }
}

// Tab skips the controls hidden or disabled while editing, and the unnamed inner line edit of the
// keyword combo. The pair of radio buttons is reached once, through OptionAvailableTo_0.
TEST_F(UserQueryWriter, TabGoesThroughTheCriteriaInTheOrderTheyAreShown)
{
    login();
    frmUserQuery &w = writer();
    newQuery(w, "Keys");
    EXPECT_EQ(tabOrder(w, control<QWidget>(w, "comboQueries")),
              QStringList({"cmdEditClear", "cmdSave", "cmdDeleteReset", "txt_0", "txt_1", "txt_2",
                           "txt_3", "txtCategory_0", "comboCategory_1", "numtxtCategory_2",
                           "numtxtCategoryUpper_2", "dateCategory_3", "dateCategoryUpper_3",
                           "OptionAvailableTo_0", "cmdTips", "cmdOK", "cmdCancel",
                           "cmdApply"})); // a group of radio buttons through its choice
}

// Choosing another query in the list stores the edits of the one shown, then shows the chosen
// query to view. Reset drops edits without storing them. Cancel stores them and closes the window
// without handing anything to the opener.
TEST_F(UserQueryWriter, EditsAreStoredIntoTheQueryShownWhenTheUserLeavesIt)
{
    login();
    frmUserQuery &w = writer();
    const qint32 first = newQuery(w, "First");
    click(w, "cmdSave");
    const qint32 second = newQuery(w, "Second");
    type(w, "txt_2", "Boss");
    auto *list = control<QComboBox>(w, "comboQueries");
    list->setCurrentIndex(list->findData(first));
    // Second's Title is stored even though Save was not pressed.
    EXPECT_EQ(stored(second, "Title").toString(), "Boss");
    EXPECT_TRUE(isNull(stored(first, "Title")));
    EXPECT_EQ(control<QLineEdit>(w, "txt_2")->text(), "");
    EXPECT_EQ(control<QPushButton>(w, "cmdEditClear")->text(), "&Edit"); // shown to view

    click(w, "cmdEditClear");
    type(w, "txt_1", "Dropped");
    click(w, "cmdDeleteReset"); // Reset
    EXPECT_EQ(control<QLineEdit>(w, "txt_1")->text(), "");
    EXPECT_TRUE(isNull(stored(first, "Alias")));

    click(w, "cmdEditClear");
    type(w, "txt_2", "Kept");
    click(w, "cmdCancel");
    EXPECT_EQ(stored(first, "Title").toString(), "Kept");
    dropUnloaded();
    EXPECT_EQ(t.program().windows().find("frmUserQuery"), nullptr);
    EXPECT_TRUE(opener->handed.isEmpty()); // Cancel hands nothing over
}

// The query is deleted beneath the open writer. Save then fails with a message answered Abort and
// still shows the query. Reset reports that it is gone, removes it from the list, shows the first
// query and makes the opener read its list again.
TEST_F(UserQueryWriter, AQueryAnotherUserDeletedGivesWayToTheFirstOneOnReset)
{
    login();
    frmUserQuery &w = writer();
    const qint32 id = newQuery(w, "Gone");
    type(w, "txt_2", "Boss");
    db.execute("DELETE FROM UserQueries WHERE QueryID = ?", {id});
    const int readBefore = opener->queryListsRead;

    // Its edits cannot be stored; Reset drops them and leaves the query.
    t.messages.expect("frmUserQuery.SaveControls", MsgAnswer::Abort);
    click(w, "cmdSave");
    EXPECT_EQ(shown(w), id);
    t.messages.expect("This Query no longer exists; another user may have deleted it.");
    click(w, "cmdDeleteReset");
    auto *list = control<QComboBox>(w, "comboQueries");
    EXPECT_EQ(list->findData(id), -1);
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(opener->queryListsRead, readBefore + 1);
    click(w, "cmdCancel");
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(t.messages.done());
}

// Sam may create queries but is not a super user, and "Theirs" belongs to Admin. After a save the
// writer is viewing, so cmdSave acts as Save As and opens the name dialog.
TEST_F(UserQueryWriter, SaveAsReplacesOnlyTheUsersOwnQueriesAfterAsking)
{
    const int group = db.addGroup("Staff", {urCreateNewUserQuery});
    db.addUser("Sam", "", group);
    db.execute("INSERT INTO UserQueries (QueryName, AvailableTo, OwnerID, Title) "
               "SELECT 'Theirs', 1, UserID, 'x' FROM Users WHERE UserName = 'Admin'");
    login("Sam");
    frmUserQuery &w = writer();
    const qint32 mine = newQuery(w, "Mine");
    click(w, "cmdSave");
    const qint32 copy = newQuery(w, "Copy");
    type(w, "txt_0", "Bob");
    click(w, "cmdSave");

    // The first name is never given again.
    t.dialogs.expect("frmSaveAs", [](QDialog &dialog) {
        dialog.show();
        dialog.findChild<QLineEdit *>("txtQueryName")->setText("All Users");
        dialog.findChild<QPushButton *>("cmdOK")->click();
        EXPECT_TRUE(dialog.isVisible());
        dialog.findChild<QPushButton *>("cmdCancel")->click();
        return dialog.result();
    });
    t.messages.expect("You must choose another name for your Query");
    click(w, "cmdSave");

    // Another's query is not replaced.
    t.dialogs.expect("frmSaveAs", nameAnswer("Theirs"));
    t.messages.expect("This Query already exists.  Overwrite?", MsgAnswer::Yes);
    t.messages.expect("Theirs belongs to another user, so it cannot be replaced.");
    click(w, "cmdSave");
    EXPECT_EQ(db.scalar("SELECT Title FROM UserQueries WHERE QueryName = 'Theirs'").toString(),
              "x");

    // The user's own is, after the question.
    t.dialogs.expect("frmSaveAs", nameAnswer("Mine"));
    t.messages.expect("This Query already exists.  Overwrite?", MsgAnswer::Yes);
    click(w, "cmdSave");
    // Overwriting Mine copies Copy's criteria (UserName Bob) into it and shows Mine, while Copy
    // keeps its own.
    EXPECT_EQ(stored(mine, "UserName").toString(), "Bob");
    EXPECT_EQ(shown(w), mine);
    EXPECT_EQ(stored(copy, "UserName").toString(), "Bob");
    // Two New presses and one overwrite make 3 reads.
    EXPECT_EQ(opener->queryListsRead, 3); // after each New and the copy
    EXPECT_TRUE(t.messages.done());
}

// Viewing Admin's query, Sam cannot edit or delete it but may save a copy. In his own new query
// the everyone option is disabled for him.
TEST_F(UserQueryWriter, AnotherAuthorsQueryCannotBeEditedOrDeletedWithoutBeingASuperUser)
{
    const int group = db.addGroup("Staff", {urCreateNewUserQuery});
    db.addUser("Sam", "", group);
    db.execute("INSERT INTO UserQueries (QueryName, AvailableTo, OwnerID) "
               "SELECT 'Theirs', 1, UserID FROM Users WHERE UserName = 'Admin'");
    login("Sam");
    const qint32 theirs =
        db.scalar("SELECT QueryID FROM UserQueries WHERE QueryName = 'Theirs'").toInt();
    frmUserQuery &w = writer(theirs);
    EXPECT_EQ(shown(w), theirs);
    EXPECT_FALSE(control<QPushButton>(w, "cmdEditClear")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(w, "cmdDeleteReset")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(w, "cmdSave")->isEnabled()); // Save As

    newQuery(w, "Mine");
    EXPECT_TRUE(control<QRadioButton>(w, "OptionAvailableTo_0")->isEnabled());
    EXPECT_FALSE(control<QRadioButton>(w, "OptionAvailableTo_1")->isEnabled());
}

// Apply hands the query's id to the opener and is then disabled. OK stores the typed criteria and
// hands the id again.
TEST_F(UserQueryWriter, ApplyHandsTheQueryOverOnlyWhenThereIsOneToHand)
{
    login();
    frmUserQuery &w = writer();
    const qint32 id = newQuery(w, "Applied");
    click(w, "cmdApply");
    EXPECT_EQ(opener->handed, QStringList({QString::number(id)}));
    EXPECT_FALSE(control<QPushButton>(w, "cmdApply")->isEnabled());
    type(w, "txt_0", "Eve");
    click(w, "cmdOK");
    EXPECT_EQ(opener->handed, QStringList({QString::number(id), QString::number(id)}));
    EXPECT_EQ(stored(id, "UserName").toString(), "Eve");
    EXPECT_EQ(selected(id), QStringList({"Eve"}));
}

// With no queries the writer shows the picNoQuery page and cannot delete. Deleting B shows A, and
// deleting A empties the list, shows the notice again and disables Save.
TEST_F(UserQueryWriter, DeletingShowsTheQueryAboveOrTheNoticeWhenNoneIsLeft)
{
    login();
    t.program().oZAD->DataServer()->Profile()->setSetting("UserOptions", "0000100");
    db.execute("DELETE FROM UserQueries");
    frmUserQuery &w = writer();
    auto *area = control<QStackedWidget>(w, "criteriaArea");
    EXPECT_EQ(area->currentWidget()->objectName(), "picNoQuery");
    EXPECT_FALSE(control<QPushButton>(w, "cmdDeleteReset")->isEnabled());

    const qint32 a = newQuery(w, "A");
    click(w, "cmdSave");
    newQuery(w, "B");
    click(w, "cmdSave");
    t.messages.expect("B\n\nAre you sure you wish to delete this Query?", MsgAnswer::Yes);
    click(w, "cmdDeleteReset");
    EXPECT_EQ(shown(w), a);
    t.messages.expect("Are you sure you wish to delete this Query?", MsgAnswer::Yes);
    click(w, "cmdDeleteReset");
    EXPECT_EQ(control<QComboBox>(w, "comboQueries")->count(), 0);
    EXPECT_EQ(area->currentWidget()->objectName(), "picNoQuery");
    EXPECT_FALSE(control<QPushButton>(w, "cmdSave")->isEnabled());
}

} // namespace
