#include "app/manuals/ManualRecord.h"
#include "app/manuals/frmManual.h"

#include "app/common/DragState.h"
#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/ui/ListViewAdapter.h"
#include "tests/support/ui/DemoWindowTest.h"
#include "tests/support/ui/Keyboard.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

/// Manual windows on a copy of the demonstration database, logged in as `user`.
class ManualWindow : public DemoWindowTest
{
protected:
    explicit ManualWindow(const QString &user = QStringLiteral("Pat Sample")) : DemoWindowTest(user)
    {
        // No wizards, no questions before deleting.
        profile().setSetting("UserOptions", "0000000");
    }

    QString manualId(const QString &name) { return id("Manuals", "ManualID", "ManualName", name); }
    /// The numbers of the manual's documents in the manual's stored order: by position, and
    /// equal positions by title, as the demonstration database's lists sort documents.
    QStringList storedOrder(const QString &ManualID)
    {
        QStringList numbers;
        auto rs = session().GetRecordset(
            "SELECT Documents.DocumentNumber FROM ManualContents INNER JOIN Documents ON "
            "ManualContents.DocumentID = Documents.DocumentID WHERE ManualID = ? ORDER BY "
            "Position, Documents.DocumentTitle",
            {ManualID});
        for (; !rs->Eof(); rs->MoveNext())
            numbers << fieldText(rs->value(0));
        return numbers;
    }

    /// Opens the window on the manual `name`, browsing every manual by name.
    frmManual *open(const QString &name)
    {
        manuals = session().Manual()->Records(-1);
        ShowManual(program(), manualId(name), manuals);
        auto *window = qobject_cast<frmManual *>(program().windows().find("frmManual"));
        if (!window)
            throw std::runtime_error("no manual window");
        return window;
    }
    /// A new manual without contents, opened in a window.
    frmManual *openNew()
    {
        session().Manual()->Add("Assembly Manual", {}, {}, {}, {}, {});
        return open("Assembly Manual");
    }

    /// A new manual holding QP-011 with a hard copy released to each of `holders` in turn,
    /// shown on its released copies.
    frmManual *openWithCopies(std::initializer_list<const char *> holders)
    {
        frmManual *window = openNew();
        dropDocument(window, "QP-011", "Purchasing and Supplier Approval");
        showTab(window, 2);
        for (const char *holder : holders)
            dropUser(window, "listviewUsers", holder);
        return window;
    }

    static void select(ListViewAdapter *list, int row)
    {
        list->setCurrentItem(list->topLevelItem(row));
    }
    /// Drops a user on the list `name`.
    void dropUser(frmManual *window, const char *name, const QString &user)
    {
        window->ListView_DragDrop(list(window, name), {DragState::User, userId(user), user}, -1);
    }
    void dropDocument(frmManual *window, const QString &number, const QString &title)
    {
        window->ListView_DragDrop(list(window, "ListViewDocs"),
                                  {DragState::Document, documentId(number), title}, -1);
    }
    /// The next copy number asked for is answered `answer`.
    void answerCopyNumber(const QString &answer, const QString &expectedDefault)
    {
        demo.t.dialogs.expect("frmGetInfo", [=](QDialog &dialog) {
            auto *box = dialog.findChild<QLineEdit *>("Text1");
            EXPECT_EQ(box->text(), expectedDefault);
            box->setText(answer);
            dialog.findChild<QPushButton *>(answer.isEmpty() ? "cmdCancel" : "cmdOK")->click();
            return dialog.result();
        });
    }

    std::shared_ptr<Recordset> manuals;
};

TEST(ContentsMoves, PutTheRowJustBeforeTheRowDroppedOn)
{
    const struct
    {
        int source, target;
        std::optional<int> place;
    } cases[] = {
        {3, 0, 0},             // to the first place
        {0, 2, 1},             // down into the middle: before the row dropped on
        {3, 1, 1},             // up into the middle
        {1, -1, 3},            // below the last row: the last place
        {0, 9, 3},             // past the end counts as below the last row
        {3, -1, std::nullopt}, // the last one below the last row stays
        {1, 1, std::nullopt},  // onto itself
        {1, 2, std::nullopt},  // onto its successor: it already stands before it
        {-1, 0, std::nullopt}, // no row dragged
    };
    for (const auto &c : cases)
        EXPECT_EQ(contentsDropPlace(c.source, c.target, 4), c.place) << c.source << " " << c.target;
}

TEST(ContentsMoves, TurnTheStoredOrderIntoTheOrderWanted)
{
    using Moves = QList<std::pair<QString, int>>;
    const QStringList stored = {"A", "B", "C", "D"};
    const struct
    {
        QStringList wanted;
        Moves moves;
    } cases[] = {
        {{"A", "B", "C", "D"}, {}},
        {{"D", "A", "B", "C"}, {{"D", 1}}},
        {{"B", "C", "D", "A"}, {{"B", 1}, {"C", 2}, {"D", 3}}},
        {{"D", "C", "B", "A"}, {{"D", 1}, {"C", 2}, {"B", 3}}},
        // A document another user added meanwhile keeps its place after those shown; one
        // removed meanwhile is left out.
        {{"C", "A", "B"}, {{"C", 1}}},
        {{"B", "X", "A", "C", "D"}, {{"B", 1}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(contentsMoves(stored, c.wanted), c.moves) << c.wanted.join(",").toStdString();
}

TEST_F(ManualWindow, ShowsTheManualWithItsCaptionsAndFillsEachListOnceWhenShown)
{
    frmManual *window = open("Quality Manual and Procedures");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Manual Details");
    EXPECT_EQ(child<QLineEdit>(window, "txtManualName")->text(), "Quality Manual and Procedures");
    EXPECT_EQ(child<QComboBox>(window, "cmbManUser1")->currentText(), "Quality");
    EXPECT_EQ(child<QLabel>(window, "label_5")->text(), "Department");
    EXPECT_EQ(child<QLabel>(window, "label_4")->text(), "Notes");
    EXPECT_EQ(tool(window, "bndTools", "Documents")->text(), "&Contents");
    EXPECT_EQ(tool(window, "bndPopupDocs", "Remove Document")->text(), "&Remove Document");

    ListViewAdapter *contents = list(window, "ListViewDocs");
    EXPECT_EQ(contents->topLevelItemCount(), 0); // not before its tab is shown
    showTab(window, 1);
    EXPECT_EQ(contents->topLevelItemCount(), 12);
    EXPECT_EQ(contents->topLevelItem(0)->text(1), "QM-001");
    contents->clear();
    showTab(window, 0);
    showTab(window, 1);
    EXPECT_EQ(contents->topLevelItemCount(), 0); // filled once per manual
    showTab(window, 2);
    EXPECT_EQ(texts(list(window, "listviewUsers"), 1),
              QStringList({"0001", "0002", "0003", "0004"}));
    showTab(window, 3);
    EXPECT_EQ(texts(list(window, "ListViewVirtual")), QStringList({"Pat Sample"}));
    EXPECT_TRUE(messages().shown().isEmpty());
}

TEST_F(ManualWindow, EditsAreSavedIntoTheBrowseRowsWhenTheWindowCloses)
{
    frmManual *window = open("Employee Safety Handbook");
    auto *name = child<QLineEdit>(window, "txtManualName");
    name->clear();
    QTest::keyClicks(name, "Safety Handbook");
    QTest::keyClicks(child<QPlainTextEdit>(window, "txtManNotes"), "Issued yearly");
    // Another window stays open, so that the program goes on when this one closes.
    ShowManual(program(), manualId("Quality Manual and Procedures"), manuals);
    window->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(fieldText(scalar("SELECT ManUserMemo FROM Manuals WHERE ManualName = ?",
                               {"Safety Handbook"})),
              "Issued yearly");
    // The list's rows show it at once.
    manuals->MoveFirst();
    manuals->Find(Criterion::equals("ManualName", "Safety Handbook"));
    EXPECT_FALSE(manuals->Eof());
}

TEST_F(ManualWindow, AManualIsBuiltReleasedToThreeUsersAndOneCopyCollected)
{
    frmManual *window = openNew();
    showTab(window, 1);
    dropDocument(window, "QP-011", "Purchasing and Supplier Approval");
    messages().expect("The Document is already in this manual", MsgAnswer::OK);
    dropDocument(window, "QP-011", "Purchasing and Supplier Approval");
    EXPECT_EQ(texts(list(window, "ListViewDocs"), 1), QStringList({"QP-011"}));
    EXPECT_EQ(fieldText(scalar("SELECT COUNT(*) FROM ManualContents WHERE ManualID = ?",
                               {window->ManualID()})),
              "1");

    showTab(window, 2);
    for (const char *user : {"Tom Okafor", "Elena Novak", "Lucy Brennan"})
        dropUser(window, "listviewUsers", user);
    ListViewAdapter *copies = list(window, "listviewUsers");
    EXPECT_EQ(texts(copies), QStringList({"Tom Okafor", "Elena Novak", "Lucy Brennan"}));
    EXPECT_EQ(texts(copies, 1), QStringList({"0001", "0002", "0003"}));

    select(copies, 1);
    tool(window, "bndPopupUsers", "Remove User")->trigger();
    EXPECT_EQ(texts(copies), QStringList({"Tom Okafor", "Lucy Brennan"}));
    EXPECT_EQ(fieldText(scalar("SELECT COUNT(*) FROM Personals WHERE ManualID = ? AND HardCopy "
                               "<> 0 AND UserID = ?",
                               {window->ManualID(), userId("Elena Novak")})),
              "0");

    // A user dropped on "Users" gets the manual on the personal list, not a copy.
    dropUser(window, "ListViewVirtual", "Elena Novak");
    EXPECT_EQ(texts(list(window, "ListViewVirtual")), QStringList({"Elena Novak"}));
    EXPECT_EQ(window->UserAddMode, ManualAddMode::PersonalList);
    // What was done, as the user list that handed the user over tells it.
    EXPECT_EQ(window->AddToUsers(userId("Lucy Brennan"), "Lucy Brennan"),
              "Added Assembly Manual to the personal list of Lucy Brennan");
    window->UserAddMode = ManualAddMode::ReleaseCopy;
    EXPECT_EQ(window->AddToUsers(userId("Lucy Brennan"), "Lucy Brennan"),
              "Released copy 0004 of Assembly Manual to Lucy Brennan");
    EXPECT_TRUE(messages().done());
}

TEST_F(ManualWindow, ACopyIsAskedForByItsNumberWhenItsHolderHasSeveral)
{
    profile().setSetting("UserOptions", "0000100"); // questions before deleting
    frmManual *window = openWithCopies({"Tom Okafor", "Elena Novak", "Tom Okafor"});
    ListViewAdapter *copies = list(window, "listviewUsers");
    EXPECT_EQ(texts(copies, 1), QStringList({"0001", "0002", "0003"}));

    select(copies, 2);
    messages().expect("Are you sure you want to collect the manual copy 0003 from Tom Okafor?",
                      MsgAnswer::Yes);
    tool(window, "bndPopupUsers", "Remove User")->trigger();
    select(copies, 1);
    messages().expect("Are you sure you want to collect the manual copy from Elena Novak?",
                      MsgAnswer::No);
    tool(window, "bndPopupUsers", "Remove User")->trigger();
    EXPECT_EQ(texts(copies, 1), QStringList({"0001", "0002"}));
    EXPECT_TRUE(messages().done());
}

TEST_F(ManualWindow, CopyNumbersAreEditedAndTheNextOneFollowsTheirLettersAndZeros)
{
    frmManual *window = openWithCopies({"Tom Okafor", "Elena Novak"});
    ListViewAdapter *copies = list(window, "listviewUsers");
    select(copies, 1);

    // Its own number, or nothing, changes nothing; another copy's number is asked again.
    answerCopyNumber("0002", "0002");
    window->EditCopyNumber();
    answerCopyNumber("0001", "0002");
    answerCopyNumber("A0009", "0001");
    window->EditCopyNumber();
    EXPECT_EQ(texts(copies, 1), QStringList({"0001", "A0009"}));
    EXPECT_TRUE(session().Manual()->DuplicateCopyNumber(window->ManualID(), "A0009"));

    dropUser(window, "listviewUsers", "Lucy Brennan");
    EXPECT_EQ(texts(copies, 1), QStringList({"0001", "A0009", "A0010"}));
    EXPECT_TRUE(demo.t.dialogs.done());
}

TEST_F(ManualWindow, ABlankCopyNumberIsAskedAgainAndReturningACopyTakesThatCopyAlone)
{
    frmManual *window = openWithCopies({"Tom Okafor", "Tom Okafor"});
    ListViewAdapter *copies = list(window, "listviewUsers");
    select(copies, 1);
    answerCopyNumber("  ", "0002");
    answerCopyNumber(" 0007 ", "0002");
    window->EditCopyNumber();
    EXPECT_TRUE(demo.t.dialogs.done());
    EXPECT_EQ(texts(copies, 1), QStringList({"0001", "0007"}));

    tool(window, "bndPopupUsers", "Remove User")->trigger();
    EXPECT_EQ(texts(copies, 1), QStringList({"0001"}));
    EXPECT_EQ(fieldText(scalar("SELECT group_concat(CopyNumber) FROM Personals WHERE ManualID = ?",
                               {window->ManualID()})),
              "0001");
}

TEST_F(ManualWindow, TheContentsShowTheStoredOrderWhicheverWayTheyAreFilledOrMoved)
{
    frmManual *window = openNew();
    const QString manual = window->ManualID();
    showTab(window, 1);
    for (const char *number : {"QP-015", "QP-011", "QP-014", "QP-013"})
        dropDocument(window, number, number);
    ListViewAdapter *contents = list(window, "ListViewDocs");
    // What "Manual Contents" prints.
    const auto printed = [&] {
        QStringList numbers;
        auto rs = session().Manual()->Contents(manual, true, true);
        for (; !rs->Eof(); rs->MoveNext())
            numbers << fieldText(rs->value("DocumentNumber"));
        return numbers;
    };
    EXPECT_EQ(texts(contents, 1), printed());

    // Sorted by title, then dragged: the order shown is stored.
    contents->sortItems(0, Qt::DescendingOrder);
    const QStringList sorted = texts(contents, 1);
    window->ListView_DragDrop(contents, {4, "3", {}}, 0);
    QStringList expected = sorted;
    expected.move(3, 0);
    EXPECT_EQ(texts(contents, 1), expected);
    EXPECT_EQ(storedOrder(manual), expected);
    EXPECT_EQ(printed(), expected);

    // The keyboard moves the selected row.
    ASSERT_TRUE(activateForKeys(*window));
    contents->setFocus();
    select(contents, 0);
    pressKey(*window, Qt::Key_Down, Qt::ControlModifier);
    expected.move(0, 1);
    EXPECT_EQ(texts(contents, 1), expected);
    EXPECT_EQ(contents->currentItem()->text(1), expected.at(1));
    pressKey(*window, Qt::Key_Up, Qt::ControlModifier);
    pressKey(*window, Qt::Key_Up, Qt::ControlModifier); // the first place: a beep
    expected.move(1, 0);
    EXPECT_EQ(texts(contents, 1), expected);
    EXPECT_EQ(storedOrder(manual), expected);
    EXPECT_EQ(messages().beeps(), 1);

    // A document added later shows where the manual keeps it, and so does the manual loaded
    // again.
    dropDocument(window, "QP-012", "QP-012");
    EXPECT_EQ(texts(contents, 1), printed());
    const QStringList added = texts(contents, 1);
    showTab(window, 0);
    window->LoadData(manual);
    showTab(window, 1);
    EXPECT_EQ(texts(contents, 1), added);
}

TEST_F(ManualWindow, ContentsRowsAreDraggedToTheFirstMiddleAndLastPlace)
{
    frmManual *window = openNew();
    const QString manual = window->ManualID();
    showTab(window, 1);
    for (const char *number : {"QP-011", "QP-013", "QP-014", "QP-015"})
        dropDocument(window, number, number);
    ListViewAdapter *contents = list(window, "ListViewDocs");
    const QStringList start = texts(contents, 1);
    ASSERT_EQ(storedOrder(manual), start);
    const auto a = start.at(0), b = start.at(1), c = start.at(2), d = start.at(3);
    const auto drag = [&](int source, int target) {
        window->ListView_DragDrop(contents, {4, QString::number(source), {}}, target);
    };
    drag(3, 0); // to the first place
    EXPECT_EQ(texts(contents, 1), QStringList({d, a, b, c}));
    EXPECT_EQ(storedOrder(manual), texts(contents, 1));
    drag(0, 2); // into the middle, before the row dropped on
    EXPECT_EQ(texts(contents, 1), QStringList({a, d, b, c}));
    EXPECT_EQ(storedOrder(manual), texts(contents, 1));
    drag(0, -1); // below the last row
    EXPECT_EQ(texts(contents, 1), QStringList({d, b, c, a}));
    EXPECT_EQ(storedOrder(manual), texts(contents, 1));
}

TEST_F(ManualWindow, AManualTheBrowseRecordsetDoesNotHoldIsToldOnceAndSavesNothing)
{
    manuals = session().Manual()->Records(
        -1, {}, "SELECT * FROM Manuals WHERE ManualName = 'Employee Safety Handbook'");
    messages().expect("Manual is not found in current Recordset", MsgAnswer::OK);
    ShowManual(program(), manualId("Quality Manual and Procedures"), manuals);
    QApplication::processEvents();
    EXPECT_EQ(program().windows().find("frmManual"), nullptr);
    EXPECT_TRUE(messages().done());
}

// Two programs on one file: the manual shown here is deleted in the other. Each document or
// user handed to the window is refused once, in plain words, and no list gains a row.
TEST_F(ManualWindow, AManualAnotherProgramDeletedTakesNoDocumentsNorCopies)
{
    frmManual *window = open("Quality Manual and Procedures");
    for (const int tab : {1, 2, 3})
        showTab(window, tab);
    const QList<QStringList> shown = {texts(list(window, "ListViewDocs")),
                                      texts(list(window, "listviewUsers")),
                                      texts(list(window, "ListViewVirtual"))};
    otherSession()->Manual()->Delete(window->ManualID());

    const QString gone = QStringLiteral("This manual no longer exists: it was deleted.");
    messages().expect(gone, MsgAnswer::OK);
    dropDocument(window, "QP-011", "Purchasing and Supplier Approval");
    messages().expect(gone, MsgAnswer::OK);
    dropUser(window, "listviewUsers", "Tom Okafor");
    messages().expect(gone, MsgAnswer::OK);
    dropUser(window, "ListViewVirtual", "Tom Okafor");
    EXPECT_TRUE(messages().done());
    EXPECT_EQ((QList<QStringList>{texts(list(window, "ListViewDocs")),
                                  texts(list(window, "listviewUsers")),
                                  texts(list(window, "ListViewVirtual"))}),
              shown);
    EXPECT_EQ(soundness(), "ok");
}

TEST_F(ManualWindow, StepsAndFindsThroughTheBrowseRows)
{
    frmManual *window = open("Employee Safety Handbook");
    window->MoveToNextManual();
    EXPECT_EQ(child<QLineEdit>(window, "txtManualName")->text(), "Quality Manual and Procedures");
    window->MoveToNextManual();
    window->MoveToNextManual(); // past the last one: a beep, and it stays
    EXPECT_EQ(child<QLineEdit>(window, "txtManualName")->text(), "Shop Floor Work Instructions");
    EXPECT_EQ(messages().beeps(), 1);
    // The text is a value, apostrophes and all; the search wraps to the first row.
    messages().expect("Manual not found", MsgAnswer::OK);
    window->FindManual("o'");
    EXPECT_EQ(child<QLineEdit>(window, "txtManualName")->text(), "Shop Floor Work Instructions");
    window->FindManual("safety");
    EXPECT_EQ(child<QLineEdit>(window, "txtManualName")->text(), "Employee Safety Handbook");
}

/// Manual windows of one list while another program on the same file (Dana Whitfield's)
/// changes and deletes manuals.
class ManualWindowBesideAnother : public ManualWindow
{
protected:
    void SetUp() override { keepProgramRunning(); }
    void TearDown() override { EXPECT_EQ(soundness(), "ok"); }

    /// Another window of the list `manuals` on the manual `name`.
    frmManual *openAlso(const QString &name)
    {
        ShowManual(program(), manualId(name), manuals);
        for (QObject *each : program().windows().windows()) {
            auto *window = qobject_cast<frmManual *>(each);
            if (window && window->isVisible() && window->ManualID() == manualId(name))
                return window;
        }
        throw std::runtime_error("no manual window");
    }
    /// The other program stores `value` in the field `field` of the manual `id`.
    void theyStore(const QString &id, const char *field, const QVariant &value)
    {
        theirs->DataServer()->Connection()->Execute(
            QStringLiteral("UPDATE Manuals SET %1 = ? WHERE ManualID = ?")
                .arg(QLatin1String(field)),
            {value, id});
    }
    QVariant stored(const QString &id, const char *field)
    {
        return scalar(
            QStringLiteral("SELECT %1 FROM Manuals WHERE ManualID = ?").arg(QLatin1String(field)),
            {id});
    }

    std::unique_ptr<vuvIVU> theirs = otherSession("Dana Whitfield");
};

TEST_F(ManualWindowBesideAnother, TwoWindowsOfOneListKeepWhatAnotherUserSaved)
{
    frmManual *safety = open("Employee Safety Handbook");
    frmManual *shop = openAlso("Shop Floor Work Instructions");
    const QString shopId = shop->ManualID();
    theyStore(shopId, "ManualName", "Shop Floor Instructions");
    type(safety, "txtManNotes", "Issued yearly");
    ASSERT_TRUE(safety->SaveManual());
    type(shop, "txtManNotes", "One per cell");
    ASSERT_TRUE(shop->SaveManual());
    EXPECT_EQ(stored(shopId, "ManualName"), "Shop Floor Instructions");
    EXPECT_EQ(stored(shopId, "ManUserMemo"), "One per cell");
    EXPECT_EQ(stored(safety->ManualID(), "ManUserMemo"), "Issued yearly");
}

// Next on the last manual saves and stays; closing saves the next change.
TEST_F(ManualWindowBesideAnother, TwoSavesFromOneWindowKeepWhatAnotherUserSaved)
{
    frmManual *window = open("Shop Floor Work Instructions");
    const QString id = window->ManualID();
    type(window, "txtManNotes", "One per cell");
    window->MoveToNextManual(); // the last one: saved, and the window stays
    ASSERT_EQ(stored(id, "ManUserMemo"), "One per cell");
    theyStore(id, "ManualName", "Shop Floor Instructions");
    type(window, "txtManUser3", "SF-2");
    window->close();
    EXPECT_EQ(stored(id, "ManualName"), "Shop Floor Instructions");
    EXPECT_EQ(stored(id, "ManUser3"), "SF-2");
    EXPECT_TRUE(messages().shown().isEmpty());
}

// Refused once, the window keeps its user's name and shows the other user's reference; the
// next Next stores the name knowingly and leaves the reference as the other user stored it.
TEST_F(ManualWindowBesideAnother, ARefusedSaveIsToldByFieldAndTheNextOneStoresOnlyTheUsersChanges)
{
    frmManual *window = open("Quality Manual and Procedures");
    const QString id = window->ManualID();
    theyStore(id, "ManualName", "Quality Manual");
    theyStore(id, "ManUser3", "QM-REF");
    type(window, "txtManualName", "Quality Manual, issue 2");
    messages().expect("Manual Name: Quality Manual");
    window->MoveToNextManual();
    EXPECT_TRUE(messages().done());
    EXPECT_EQ(window->ManualID(), id); // a refused save stays
    EXPECT_EQ(child<QLineEdit>(window, "txtManualName")->text(), "Quality Manual, issue 2");
    EXPECT_EQ(child<QLineEdit>(window, "txtManUser3")->text(), "QM-REF");

    window->MoveToNextManual();
    EXPECT_EQ(stored(id, "ManualName"), "Quality Manual, issue 2");
    EXPECT_EQ(stored(id, "ManUser3"), "QM-REF");
    EXPECT_EQ(child<QLineEdit>(window, "txtManualName")->text(), "Shop Floor Work Instructions");
}

// Closing with a refused save asks before the typing goes.
TEST_F(ManualWindowBesideAnother, ClosingAfterARefusalAsksBeforeTheTypingGoes)
{
    frmManual *window = open("Employee Safety Handbook");
    const QString id = window->ManualID();
    theyStore(id, "ManUserMemo", "Their notes");
    type(window, "txtManNotes", "My notes");
    messages().expect("Notes: Their notes", MsgAnswer::No);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(messages().done());
    EXPECT_EQ(child<QPlainTextEdit>(window, "txtManNotes")->toPlainText(), "My notes");
    EXPECT_TRUE(window->close());
    EXPECT_EQ(stored(id, "ManUserMemo"), "My notes");
}

TEST_F(ManualWindowBesideAnother, AWindowOpenedFromAnOlderListShowsTheStoredManual)
{
    manuals = session().Manual()->Records(-1);
    manuals->MoveFirst(); // the list has read its rows
    const QString id = manualId("Employee Safety Handbook");
    theyStore(id, "ManUserMemo", "Their notes");
    frmManual *window = openAlso("Employee Safety Handbook");
    EXPECT_EQ(child<QPlainTextEdit>(window, "txtManNotes")->toPlainText(), "Their notes");
    type(window, "txtManUser3", "SAF-1");
    ASSERT_TRUE(window->SaveManual());
    EXPECT_EQ(stored(id, "ManUserMemo"), "Their notes");
    EXPECT_EQ(stored(id, "ManUser3"), "SAF-1");
}

TEST_F(ManualWindowBesideAnother, SavesOnADeletedManualAndItsStaleRowSayItWasDeleted)
{
    frmManual *window = open("Shop Floor Work Instructions");
    const QString id = window->ManualID();
    theirs->Manual()->Delete(id);
    type(window, "txtManNotes", "Mine");
    for (int save = 0; save < 2; ++save) {
        messages().expect("This manual no longer exists: it was deleted.");
        EXPECT_FALSE(window->SaveManual());
        EXPECT_TRUE(messages().done());
    }
    messages().expect("Close the window and lose your changes?", MsgAnswer::Yes);
    EXPECT_TRUE(window->close());

    messages().expect("This manual no longer exists: it was deleted.");
    ShowManual(program(), id, manuals);
    EXPECT_TRUE(messages().done());
}

/// A member of the workgroup "Staff": no right to change manuals, their contents or copies.
class ManualWindowWithoutRights : public ManualWindow
{
protected:
    ManualWindowWithoutRights() : ManualWindow(QStringLiteral("Tom Okafor")) {}
};

TEST_F(ManualWindowWithoutRights, RefusalsAreToldAndLeaveTheListsAsTheyWere)
{
    frmManual *window = open("Shop Floor Work Instructions");
    for (const auto &[band, name] : {std::pair{"bndPopupUsers", "Release to Users"},
                                     {"bndPopupVirtual", "Add to Users"},
                                     {"bndPopupDocs", "Add Documents"}})
        EXPECT_FALSE(tool(window, band, name)->isEnabled()) << name;
    EXPECT_FALSE(child<QLineEdit>(window, "txtManualName")->isEnabled());

    showTab(window, 1);
    const QStringList contents = texts(list(window, "ListViewDocs"));
    // Not a document of his own, which its owner may add to manuals.
    messages().expect("due to user access restrictions", MsgAnswer::OK);
    dropDocument(window, "QP-019", "Preventive Maintenance");
    EXPECT_EQ(texts(list(window, "ListViewDocs")), contents);

    showTab(window, 2);
    const QStringList holders = texts(list(window, "listviewUsers"));
    messages().expect("You do not have the right to release manuals to users", MsgAnswer::OK);
    dropUser(window, "listviewUsers", "Elena Novak");
    EXPECT_EQ(texts(list(window, "listviewUsers")), holders);

    showTab(window, 3);
    messages().expect("You do not have the right to add manuals to other user's personal lists",
                      MsgAnswer::OK);
    dropUser(window, "ListViewVirtual", "Elena Novak");
    EXPECT_EQ(texts(list(window, "ListViewVirtual")), QStringList({"Omar Haddad"}));
    EXPECT_TRUE(messages().done());
}

TEST_F(ManualWindowWithoutRights, TheListsThatMayNotBeViewedAreRefusedWhateverTheirToolsState)
{
    // The rights 1 (the document list) and 10 (the manual list) taken from every workgroup.
    session().Execute("UPDATE ZADGroups SET Access = '0' || substr(Access, 2, 8) || '0' || "
                      "substr(Access, 11)");
    frmManual *window = open("Shop Floor Work Instructions");
    // Their tools are disabled; the commands check the rights again whatever the tools' states.
    const auto run = [window](const char *name) {
        QAction *list = tool(window, "bndView", name);
        EXPECT_FALSE(list->isEnabled()) << name;
        list->setEnabled(true);
        list->trigger();
    };
    messages().expect("You do not have the right to view the document list");
    run("Master Document List");
    messages().expect("You do not have the right to view the manual list");
    run("Manual List");
    EXPECT_FALSE(program().windows().find("frmMasterList"));
    EXPECT_FALSE(program().windows().find("frmManualList"));
    EXPECT_TRUE(messages().done());
}

TEST_F(ManualWindowWithoutRights, ADoubleClickOnARowThatMayNotBeOpenedSaysWhy)
{
    // The rights 30 (document details) and 70 (user details) taken from every workgroup.
    session().Execute("UPDATE ZADGroups SET Access = substr(Access, 1, 29) || '0' || "
                      "substr(Access, 31, 39) || '0' || substr(Access, 71)");
    frmManual *window = open("Shop Floor Work Instructions");
    const auto doubleClick = [window](int tab, const char *name) {
        showTab(window, tab);
        ListViewAdapter *rows = list(window, name);
        rows->setCurrentItem(rows->topLevelItem(0));
        emit rows->itemDoubleClicked(rows->topLevelItem(0), 0);
    };
    messages().expect("You do not have the right to view document details");
    doubleClick(1, "ListViewDocs");
    messages().expect("You do not have the right to view user details");
    doubleClick(3, "ListViewVirtual");
    EXPECT_FALSE(program().windows().find("frmDocument"));
    EXPECT_FALSE(program().windows().find("frmUserMaintenance"));
    EXPECT_TRUE(messages().done());
}

} // namespace
