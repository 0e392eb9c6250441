/*
 * Tests the document query writer window against a seeded test database, driving its controls by
 * object name through type, click and choose. The fixture inserts five documents and opens the
 * writer with ShowDocumentQuery. Its helpers read back three things: what the window shows
 * (criteria), what the DocumentQuerys row holds (stored), and which documents the stored query
 * selects (selected). Each test can then compare screen, storage and result. Answers to message
 * boxes and dialogs are queued on t.messages and t.dialogs before the click that raises them. Each
 * test logs in before opening the writer.
 */
#include "QueryWriterTesting.h"

#include "app/common/Openers.h"
#include "app/queries/CriteriaControls.h"
#include "app/queries/frmDocumentQuery.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/ui/NullableDateEdit.h"
#include "platform/ui/ScreenReader.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ui/ShownTexts.h"
#include "tests/support/ui/TestProgram.h"

#include <QComboBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <functional>

namespace {

class DocumentQueryWriter : public ::testing::Test
{
protected:
    // The rows are built in near-identical pairs: O'Neil and Oneil, 50% rule and 500 rule,
    // Safety_plan and Safetyxplan, a_b and axb. Reading _ or % as a wildcard would also select the
    // second row of a pair, so the expected lists show that these characters are matched as
    // themselves.
    DocumentQueryWriter()
    {
        // SecurityLevel is fixed at 0 for every row; only the nine other columns vary.
        const auto document = [this](const char *id, const char *title, const char *number,
                                     const QVariant &user1, const QVariant &user2,
                                     const QVariant &user3, const char *level,
                                     const QVariant &effective, bool controlled) {
            db.execute("INSERT INTO Documents (DocumentID, DocumentTitle, DocumentNumber, "
                       "DocUser1, DocUser2, DocUser3, RevisionLevel, EffectiveDate, Controlled, "
                       "SecurityLevel) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
                       {id, title, number, user1, user2, user3, level, effective, controlled});
        };
        document("D1", "O'Neil procedure", "50% rule", "Quality", "Procedure", "a_b", "A",
                 QDate(2024, 1, 15), true);
        document("D2", "Oneil manual", "500 rule", "Safety", "Work Instruction", "axb", "B",
                 QDate(2024, 3, 15), false);
        document("D3", "Safety_plan", "SP-1", "Quality", "Procedure", nullValue(), "b",
                 QDate(2024, 6, 30), true);
        document("D4", "Safetyxplan", "SP-2", "Safety", "Form", nullValue(), "C",
                 QDate(2024, 12, 31), true);
        // D5 has no keywords, no user fields and no effective date. So it appears only when the
        // query has no criterion on those fields, as in the first case and the Controlled filters.
        document("D5", "Plan", "P", nullValue(), nullValue(), nullValue(), "A", nullValue(), false);
    }

    // Connects the test program to this fixture's database; Admin unless another user is named.
    void login(const QString &user = "Admin") { t.login(db.connectionString(), user); }

    // When the writer is already open, this returns the same window asked for id. The
    // pending-edits test relies on that, since writer(first) there switches the open window rather
    // than opening a second one.
    frmDocumentQuery &writer(qint32 id = 0)
    {
        ShowDocumentQuery(t.program(), id);
        // The window is found by its object name.
        return *qobject_cast<frmDocumentQuery *>(t.program().windows().find("frmDocumentQuery"));
    }

    /// Unloads the writer, as its close box does.
    void closeWriter()
    {
        // Calling dropUnloaded after close lets the next writer() build a new window. The
        // round-trip test needs that so its criteria come from storage, not from the old window.
        qobject_cast<QWidget *>(t.program().windows().find("frmDocumentQuery"))->close();
        dropUnloaded();
    }

    // The logged-in user's ID, which a new query is expected to store as its OwnerID.
    QString loggedIn() { return t.program().oZAD->DataServer()->Profile()->UserID(); }

    /// Makes a query called `name` with New; the writer is then in edit state on it.
    qint32 newQuery(frmDocumentQuery &w, const QString &name)
    {
        // The name must be queued before cmdNew is clicked, because the click opens frmGetInfo at
        // once.
        t.dialogs.expect("frmGetInfo", answer(name));
        click(w, "cmdNew");
        return shown(w);
    }

    // A query's id is the item data of the current entry in comboFilters.
    static qint32 shown(QWidget &w)
    {
        return control<QComboBox>(w, "comboFilters")->currentData().toInt();
    }

    /// The documents the stored query selects, by DocumentID.
    QStringList selected(qint32 id)
    {
        // Runs the stored query through the document data server. The result therefore reflects
        // what was saved, not what the window shows.
        const auto rs = t.program().oZAD->Document()->Records(id, "DocumentID");
        QStringList ids;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            ids.append(rs->value("DocumentID").toString());
        return ids;
    }

    QVariant stored(qint32 id, const QString &column)
    {
        // The column name is spliced into the text because it names a column; only the query id is
        // bound as a value.
        return db.scalar(QString("SELECT %1 FROM DocumentQuerys WHERE QueryID = ?").arg(column),
                         {id});
    }

    /// Everything the writer shows of a query's criteria.
    static QStringList criteria(QWidget &w)
    {
        // The order is fixed so two calls compare element by element. Operator lists give their
        // index, so "none" shows as -1. Dates give ISO text or "" when empty. Each radio group
        // adds only the name of its checked button.
        QStringList shown;
        for (const char *name :
             {"txtfield_0", "txtfield_1", "txtfield_2", "txtfield_3", "txtfield_4"})
            shown.append(control<QLineEdit>(w, name)->text());
        for (const char *name : {"cmbDepartment", "cmbCategory"})
            shown.append(control<QComboBox>(w, name)->currentText());
        for (const char *name : {"Combo1_1", "Combo1_2", "Combo1_3", "Combo1_4", "Combo1_5",
                                 "Combo1_6", "combo2_3", "combo2_4", "ComboWorkgroups"})
            shown.append(QString::number(control<QComboBox>(w, name)->currentIndex()));
        for (const char *name : {"dateBefore", "dateAfter"}) {
            const auto date = control<NullableDateEdit>(w, name)->date();
            shown.append(date ? date->toString(Qt::ISODate) : "");
        }
        for (const char *options : {"OptionDocType_%1", "OptionAvailableTo_%1"}) {
            for (int i = 0; i < 3; ++i) {
                if (control<QRadioButton>(w, QString(options).arg(i))->isChecked())
                    shown.append(QString(options).arg(i));
            }
        }
        return shown;
    }

    // db is declared before t, so it is built first and destroyed last, and the program never
    // outlives its database.
    TestDatabase db;
    TestProgram t;
};

TEST_F(DocumentQueryWriter, EachCriterionIsStoredLoadedBackAndSelectsItsDocuments)
{
    login();
    using Fill = std::function<void(QWidget &)>;
    // The value is typed before the operator is chosen. Typing into an empty operator picks a
    // default, as the typed-without-an-operator test shows, so the later choice must override it.
    const auto text = [](const char *box, const char *list, int op, const char *value) {
        return Fill([=](QWidget &w) {
            type(w, box, value);
            choose(w, list, op);
        });
    };
    // OptionDocType_0 selects controlled documents, _1 uncontrolled and _2 both, as the expected
    // lists show.
    const auto option = [](int docType) {
        return Fill([=](QWidget &w) { click(w, QString("OptionDocType_%1").arg(docType)); });
    };
    // combo2_4 takes 0 for on, 1 for after, 2 for before and 3 for between.
    const auto dates = [](int op, const char *first, const char *second) {
        return Fill([=](QWidget &w) {
            choose(w, "combo2_4", op);
            type(w, "dateBefore", first);
            type(w, "dateAfter", second);
        });
    };
    // These indices must follow the order of items in every operator list.
    enum { Equal, Contains, Greater, Less, IsNot };
    // Comparisons ignore case and compare text. "Greater than p" picks Safety_plan, Safetyxplan
    // and Plan, but not the O'Neil titles. "Number less than 500" picks only "50% rule", since %
    // sorts before 0. Date ranges leave out both ends: between 1/15 and 12/31 gives D2 and D3
    // only.
    const struct
    {
        const char *what;
        QList<Fill> fill;
        QStringList expected;
    } cases[] = {
        {"nothing but both kinds", {option(2)}, {"D1", "D2", "D3", "D4", "D5"}},
        {"title contains an apostrophe",
         {option(2), text("txtfield_0", "Combo1_1", Contains, "o'neil")},
         {"D1"}},
        {"number contains a percent sign",
         {option(2), text("txtfield_1", "Combo1_2", Contains, "50%")},
         {"D1"}},
        {"title contains an underscore",
         {option(2), text("txtfield_0", "Combo1_1", Contains, "_")},
         {"D3"}},
        {"keyword equal in another case",
         {option(2), text("cmbDepartment", "Combo1_3", Equal, "quality")},
         {"D1", "D3"}},
        {"keyword is not",
         {option(2), text("cmbDepartment", "Combo1_3", IsNot, "Quality")},
         {"D2", "D4"}},
        {"title greater",
         {option(2), text("txtfield_0", "Combo1_1", Greater, "p")},
         {"D3", "D4", "D5"}},
        {"number less", {option(2), text("txtfield_1", "Combo1_2", Less, "500")}, {"D1"}},
        {"user field 3 contains",
         {option(2), text("txtfield_2", "Combo1_5", Contains, "_")},
         {"D1"}},
        {"controlled only", {option(0)}, {"D1", "D3", "D4"}},
        {"uncontrolled only", {option(1)}, {"D2", "D5"}},
        {"controlled and a keyword",
         {option(0), text("cmbCategory", "Combo1_4", Contains, "PROC")},
         {"D1", "D3"}},
        {"revision level equal",
         {option(2), text("txtfield_4", "combo2_3", Equal, "B")},
         {"D2", "D3"}},
        {"effective on", {option(2), dates(0, "3/15/2024", "")}, {"D2"}},
        {"effective after, typed in the stored form",
         {option(2), dates(1, "2024-06-30 00:00:00", "")},
         {"D4"}},
        {"effective before, two-digit year", {option(2), dates(2, "3/15/24", "")}, {"D1"}},
        {"effective between, ends left out",
         {option(2), dates(3, "1/15/2024", "12/31/2024")},
         {"D2", "D3"}},
    };
    // Numbering the names keeps each case's query distinct within the list.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        frmDocumentQuery &w = writer();
        // A fresh writer and query per case keeps one case's criteria from leaking into the next.
        const qint32 id = newQuery(w, QString("Query %1").arg(++n));
        for (const Fill &fill : c.fill)
            fill(w);
        // The shown criteria are captured before Save. This lets the reloaded window be compared
        // with exactly what the user saw.
        const QStringList shownBefore = criteria(w);
        click(w, "cmdSave");

        closeWriter();
        // Reopening by id loads the saved row, so equal criteria prove each control's value
        // survives storage.
        frmDocumentQuery &again = writer(id);
        EXPECT_EQ(criteria(again), shownBefore);
        EXPECT_EQ(selected(id), c.expected);
    }
}

TEST_F(DocumentQueryWriter, ConfiguredCaptionsShowTheirAmpersandsAsTheyStand)
{
    login();
    // The captions are set before the writer opens, so they are read when its labels are built.
    DataConfig &documents = *t.program().oZAD->Document()->DataServer()->Config();
    documents.setValue("Document", "R&D Doc");
    documents.setValue("DocUser1", "R&D Dept");
    t.program().oZAD->Revision()->DataServer()->Config()->setValue("Revision", "R&D Rev");
    frmDocumentQuery &w = writer();

    const QStringList texts = shownTexts(w);
    // "R&D Revs" shows the revision caption made plural and still carrying its ampersand.
    for (const char *shown : {"R&D Dept", "R&D Revs", "Controlled R&D Doc"})
        EXPECT_TRUE(texts.contains(shown)) << shown;
    EXPECT_EQ(texts.filter("RD"), QStringList()); // no ampersand taken for an access key

    // A screen reader reads each operator list by its criterion's caption.
    QStringList readNames;
    // Only the operator lists are bound to a column ending in Key. Combo1_1 to Combo1_6, combo2_3
    // and combo2_4 give the eight counted below.
    for (QComboBox *list : w.findChildren<QComboBox *>()) {
        if (dataField(list).endsWith("Key"))
            readNames << ReadName(*list);
    }
    EXPECT_EQ(readNames.size(), 8);
    EXPECT_TRUE(readNames.contains("R&D Dept comparison")) << readNames.join(", ").toStdString();
    // The pattern matches names with no ampersand after the first character. The +1 allows for the
    // single "R&D Dept comparison".
    EXPECT_EQ(readNames.filter(QRegularExpression("^\\w[^&]* comparison$")).size() + 1,
              readNames.size())
        << readNames.join(", ").toStdString();
}

TEST_F(DocumentQueryWriter, AValueTypedWithoutAnOperatorTakesTheOperatorOfClear)
{
    login();
    frmDocumentQuery &w = writer();
    const qint32 id = newQuery(w, "Typed");
    // Typing a title gives it Contains, and typing a date gives it "=", the same operators
    // cmdClearFilter sets. Of the titles containing "safety", D3 and D4, only D3 is effective on
    // 6/30/2024.
    EXPECT_EQ(control<QComboBox>(w, "Combo1_1")->currentIndex(), -1); // a new query has none
    type(w, "txtfield_0", "safety");
    type(w, "dateBefore", "6/30/2024");
    EXPECT_EQ(control<QComboBox>(w, "Combo1_1")->currentText(), "Contains");
    EXPECT_EQ(control<QComboBox>(w, "combo2_4")->currentText(), "=");
    click(w, "cmdSave");
    EXPECT_EQ(selected(id), QStringList({"D3"}));
}

TEST_F(DocumentQueryWriter, ValuesAndNamesAreStoredAsTyped)
{
    login();
    frmDocumentQuery &w = writer();
    // The name keeps its leading blanks, apostrophe, % and _.
    const qint32 id = newQuery(w, "  Bob's 50% _query");
    type(w, "txtfield_0", " 'x' OR 1=1 --");
    click(w, "cmdSave");

    EXPECT_EQ(stored(id, "QueryName").toString(), "  Bob's 50% _query");
    // The value, with its quote and comment dashes, is stored verbatim. No title contains it, so
    // it selects nothing.
    EXPECT_EQ(stored(id, "Field1").toString(), " 'x' OR 1=1 --");
    EXPECT_EQ(stored(id, "OwnerID").toString(), loggedIn());
    // A new query with no kind clicked stores 2, both kinds.
    EXPECT_EQ(stored(id, "DocType").toInt(), 2);
    EXPECT_EQ(selected(id), QStringList());
}

TEST_F(DocumentQueryWriter, ADateThatIsNoDateIsRefusedByNameAndNothingOfTheQueryChanges)
{
    login();
    frmDocumentQuery &w = writer();
    const qint32 id = newQuery(w, "Dated");
    click(w, "OptionDocType_2");
    choose(w, "combo2_4", 3);
    type(w, "dateBefore", "1/15/2024");
    type(w, "dateAfter", "12/31/2024");
    click(w, "cmdSave");
    // Dates are stored as MM/DD/YYYY and the between operator as 3. Every bad-date case below must
    // leave these values as they are.
    const QStringList kept = {stored(id, "Rev4Key").toString(), stored(id, "Rev4").toString(),
                              stored(id, "Rev5").toString()};
    ASSERT_EQ(kept, QStringList({"3", "01/15/2024", "12/31/2024"}));

    enum { On, After, Before, Between };
    const struct
    {
        int op;
        const char *first, *second;
        const char *message;
        // When the bad date is in the second box while it is hidden, focus goes to combo2_4
        // instead.
        const char *shown; // the box the window shows the user
    } cases[] = {
        {Before, "31/12/2022", "12/31/2024",
         "Effective Date: \"31/12/2022\" is not a date.  Please type it as month/day/year, such "
         "as 12/31/",
         "dateBefore"},
        {On, "2/30/2024", "12/31/2024", "Effective Date: \"2/30/2024\" is not a date",
         "dateBefore"},
        {After, "next week", "12/31/2024", "Effective Date: \"next week\" is not a date",
         "dateBefore"},
        {Between, "1/15/2024", "31/12/2024",
         "Effective Date (second date): \"31/12/2024\" is not a date", "dateAfter"},
        // Stored also while it is hidden, so refused also then.
        {On, "1/15/2024", "2024-13-01", "Effective Date (second date): \"2024-13-01\"", "combo2_4"},
    };
    // Each case types both dates under Between, where both boxes can be edited, and then chooses
    // its own operator. That can hide the second box while keeping its text.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.second);
        click(w, "cmdEdit");
        choose(w, "combo2_4", Between);
        type(w, "dateBefore", c.first);
        type(w, "dateAfter", c.second);
        choose(w, "combo2_4", c.op);
        const auto typed = [&w] {
            return control<QLineEdit>(w, "dateBefore")->text() + " " +
                   control<QLineEdit>(w, "dateAfter")->text();
        };
        const QString typedBefore = typed();
        // Save, and the question before Apply and OK, each refuse it and keep the edits.
        for (const char *button : {"cmdSave", "cmdApply", "cmdOK"}) {
            SCOPED_TRACE(button);
            // Starting on page 0 shows that the refusal switches to the dates page, index 2.
            control<QTabWidget>(w, "SSTab1")->setCurrentIndex(0);
            // Both sides are QStrings, so the text is compared rather than two pointers.
            if (button != QString("cmdSave"))
                t.messages.expect("Do you want to save changes to this Query?", MsgAnswer::Yes);
            t.messages.expect(c.message);
            click(w, button);
            EXPECT_TRUE(t.messages.done());
            EXPECT_TRUE(w.isVisible());
            EXPECT_TRUE(control<QPushButton>(w, "cmdSave")->isVisible()); // still editing
            EXPECT_EQ(control<QTabWidget>(w, "SSTab1")->currentIndex(), 2);
            EXPECT_EQ(w.focusWidget(), control<QWidget>(w, c.shown));
        }
        // The refused text stays in the boxes, and the stored row and its selection stay the
        // earlier range.
        EXPECT_EQ(typed(), typedBefore);
        EXPECT_EQ(QStringList({stored(id, "Rev4Key").toString(), stored(id, "Rev4").toString(),
                               stored(id, "Rev5").toString()}),
                  kept);
        EXPECT_EQ(selected(id), QStringList({"D2", "D3"}));
        // Reset discards the bad edits before the next case opens Edit again.
        click(w, "cmdReset");
    }
}

TEST_F(DocumentQueryWriter, TabGoesThroughThePageShownBeforeTheClosingButtons)
{
    login();
    frmDocumentQuery &w = writer();
    newQuery(w, "Keys");
    auto *tabs = control<QTabWidget>(w, "SSTab1");
    // Each page's order ends with these four buttons, whichever page is shown.
    const QStringList closing = {"cmdTips", "cmdOK", "cmdCancel", "cmdApply"};
    // Tab reaches a group of radio buttons through its choice.
    const QStringList pages[] = {
        QStringList({"OptionAvailableTo_0", "OptionDocType_2"}) + closing,
        QStringList({"Combo1_1", "txtfield_0", "Combo1_2", "txtfield_1", "Combo1_3",
                     "cmbDepartment", "Combo1_4", "cmbCategory", "Combo1_5", "txtfield_2",
                     "Combo1_6", "txtfield_3"}) +
            closing,
        QStringList({"combo2_3", "txtfield_4", "combo2_4", "dateBefore"}) + closing,
    };
    for (int page = 0; page < 3; ++page) {
        tabs->setCurrentIndex(page);
        EXPECT_EQ(tabOrder(w, tabs->tabBar()), pages[page]) << page;
    }
}

TEST_F(DocumentQueryWriter, PendingEditsAreStoredIntoTheQueryShownSoFar)
{
    login();
    frmDocumentQuery &w = writer();
    const qint32 first = newQuery(w, "First");
    click(w, "cmdSave");
    const qint32 second = newQuery(w, "Second");

    // Asked for another query by the list.
    type(w, "txtfield_1", "SP");
    // Asking for another query with unsaved edits asks to save them first. Yes stores SP into the
    // second query and leaves the first untouched.
    t.messages.expect("Do you want to save changes to this Query?", MsgAnswer::Yes);
    writer(first);
    EXPECT_EQ(stored(second, "Field2").toString(), "SP");
    EXPECT_TRUE(isNull(stored(first, "Field2")));
    EXPECT_EQ(shown(w), first);
    EXPECT_EQ(control<QLineEdit>(w, "txtfield_1")->text(), "");

    // Another query chosen in the list; a text box alone marks the query changed.
    click(w, "cmdEdit");
    type(w, "txtfield_0", "Plan");
    // No drops the edit, so the first query's Field1 stays empty while the window moves to the
    // second.
    t.messages.expect("Do you want to save changes to this Query?", MsgAnswer::No);
    choose(w, "comboFilters", control<QComboBox>(w, "comboFilters")->findData(second));
    EXPECT_TRUE(isNull(stored(first, "Field1")));
    EXPECT_EQ(control<QLineEdit>(w, "txtfield_1")->text(), "SP");

    // A query whose edits cannot be stored stays shown, with its edits.
    click(w, "cmdEdit");
    type(w, "txtfield_3", "x");
    click(w, "OptionAvailableTo_2");
    // Choosing a workgroup audience without a group makes the save fail. The switch is then
    // refused, and the second query stays shown with its edit and nothing stored.
    t.messages.expect("Do you want to save changes to this Query?", MsgAnswer::Yes);
    t.messages.expect("Please choose the workgroup this Query is available to.");
    choose(w, "comboFilters", control<QComboBox>(w, "comboFilters")->findData(first));
    EXPECT_EQ(shown(w), second);
    EXPECT_EQ(control<QLineEdit>(w, "txtfield_3")->text(), "x");
    EXPECT_TRUE(isNull(stored(second, "Field6")));

    // The list asking for the query shown keeps its edits.
    writer(second);
    EXPECT_EQ(control<QLineEdit>(w, "txtfield_3")->text(), "x");
    EXPECT_TRUE(t.messages.done());
}

TEST_F(DocumentQueryWriter, AQueryForAWorkgroupNeedsItsWorkgroupAndARangeBothDates)
{
    login();
    frmDocumentQuery &w = writer();
    const qint32 id = newQuery(w, "Shared");
    click(w, "OptionAvailableTo_2");
    EXPECT_TRUE(control<QComboBox>(w, "ComboWorkgroups")->isEnabled());
    t.messages.expect("Please choose the workgroup this Query is available to.");
    click(w, "cmdSave");
    // The refused save leaves AvailableTo at its stored 0, and the window stays in edit state.
    EXPECT_EQ(stored(id, "AvailableTo").toInt(), 0);
    EXPECT_TRUE(control<QPushButton>(w, "cmdSave")->isVisible()); // still editing

    auto *groups = control<QComboBox>(w, "ComboWorkgroups");
    // This group's id is 0, and the save below still succeeds. A chosen group is accepted even
    // when its id is zero.
    groups->setCurrentIndex(groups->findText("View Only (No permissions)"));
    choose(w, "combo2_4", 3);
    type(w, "dateBefore", "1/1/2024");
    // Between with only the first date is refused until the second is typed.
    t.messages.expect("Please enter both dates between which the");
    click(w, "cmdSave");
    type(w, "dateAfter", "2/1/2024");
    click(w, "cmdSave");
    EXPECT_EQ(stored(id, "AvailableTo").toInt(), 2);
    EXPECT_EQ(stored(id, "GroupID").toInt(), 0);
    EXPECT_EQ(stored(id, "Rev5").toString(), "02/01/2024");

    // The second date is stored also while it is hidden.
    click(w, "cmdEdit");
    choose(w, "combo2_4", 0);
    EXPECT_FALSE(control<QWidget>(w, "dateAfter")->isVisible());
    click(w, "cmdSave");
    // With the operator set to "on", dateAfter is hidden, yet its stored 02/01/2024 is kept.
    EXPECT_EQ(stored(id, "Rev4Key").toInt(), 0);
    EXPECT_EQ(stored(id, "Rev5").toString(), "02/01/2024");
    EXPECT_TRUE(t.messages.done());
}

TEST_F(DocumentQueryWriter, SaveAsMakesTheUsersOwnCopyAndClearResetsTheCriteria)
{
    login();
    frmDocumentQuery &w = writer();
    const qint32 id = newQuery(w, "Original");
    click(w, "OptionAvailableTo_1");
    type(w, "txtfield_0", "Plan");
    click(w, "cmdSave");

    // A name of blanks creates nothing, and the original stays shown.
    t.dialogs.expect("frmGetInfo", answer("   "));
    click(w, "cmdSaveAs");
    EXPECT_EQ(shown(w), id); // a blank name makes nothing

    t.dialogs.expect("frmGetInfo", answer("Copy"));
    click(w, "cmdSaveAs");
    const qint32 copy = shown(w);
    EXPECT_NE(copy, id);
    EXPECT_EQ(stored(copy, "Field1").toString(), "Plan");
    // The copy is made available only to its maker (0), while the original keeps its 1.
    EXPECT_EQ(stored(copy, "AvailableTo").toInt(), 0);
    EXPECT_EQ(stored(id, "AvailableTo").toInt(), 1);
    EXPECT_TRUE(control<QPushButton>(w, "cmdSave")->isVisible()); // editing the copy

    // Clear resets the window's criteria to their defaults without touching storage. Reset then
    // reloads the saved value.
    click(w, "cmdClearFilter");
    EXPECT_EQ(control<QComboBox>(w, "Combo1_1")->currentText(), "Contains");
    EXPECT_EQ(control<QComboBox>(w, "combo2_4")->currentText(), "=");
    EXPECT_TRUE(control<QRadioButton>(w, "OptionDocType_0")->isChecked());
    EXPECT_EQ(control<QLineEdit>(w, "txtfield_0")->text(), "");
    EXPECT_EQ(stored(copy, "Field1").toString(), "Plan"); // nothing stored until Save
    click(w, "cmdReset");
    EXPECT_EQ(control<QLineEdit>(w, "txtfield_0")->text(), "Plan");
}

TEST_F(DocumentQueryWriter, AnotherUsersQueryCanBeViewedAndCopiedButNotChanged)
{
    // Sam's group holds only the right to create document queries. Admin owns the shared query,
    // inserted directly with AvailableTo 1.
    const int group = db.addGroup("Staff", {urCreateNewdocumentquery});
    db.addUser("Sam", "", group);
    db.execute("INSERT INTO DocumentQuerys (QueryName, DocType, AvailableTo, ownerid, Field1, "
               "Field1Key) SELECT 'Shared', 2, 1, UserID, 'Plan', '1' FROM Users "
               "WHERE UserName = 'Admin'");
    login("Sam");
    frmDocumentQuery &w = writer();
    auto *list = control<QComboBox>(w, "comboFilters");
    choose(w, "comboFilters", list->findText("Shared"));
    EXPECT_EQ(control<QLineEdit>(w, "txtfield_0")->text(), "Plan");
    // Sam may view and copy the query but not edit or delete it.
    EXPECT_FALSE(control<QPushButton>(w, "cmdEdit")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(w, "cmdDelete")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(w, "cmdSaveAs")->isEnabled());

    newQuery(w, "Mine");
    // Without further rights, a new query can only be made available to its owner.
    EXPECT_TRUE(control<QRadioButton>(w, "OptionAvailableTo_0")->isEnabled());
    EXPECT_FALSE(control<QRadioButton>(w, "OptionAvailableTo_1")->isEnabled());
    EXPECT_FALSE(control<QRadioButton>(w, "OptionAvailableTo_2")->isEnabled());
    EXPECT_EQ(w.windowTitle(), "Document List Query Writer");
}

TEST_F(DocumentQueryWriter, DeletingChoosesTheFirstQueryOrNone)
{
    login();
    t.program().oZAD->DataServer()->Profile()->setSetting("UserOptions", "0000100");
    // Emptying the table leaves the list holding just A and B.
    db.execute("DELETE FROM DocumentQuerys");
    frmDocumentQuery &w = writer();
    const qint32 a = newQuery(w, "A");
    click(w, "cmdSave");
    newQuery(w, "B");
    click(w, "cmdSave");
    t.messages.expect("Are you sure you want to delete this Query?", MsgAnswer::Yes);
    // Deleting B shows the first remaining query, A. Deleting A empties the list, disables the
    // query buttons and leaves no row.
    click(w, "cmdDelete");
    EXPECT_EQ(shown(w), a);
    t.messages.expect("Are you sure you want to delete this Query?", MsgAnswer::Yes);
    click(w, "cmdDelete");
    EXPECT_EQ(control<QComboBox>(w, "comboFilters")->count(), 0);
    for (const char *button : {"cmdEdit", "cmdSaveAs", "cmdDelete", "cmdApply", "cmdOK"})
        EXPECT_FALSE(control<QPushButton>(w, button)->isEnabled()) << button;
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM DocumentQuerys").toInt(), 0);
}

TEST_F(DocumentQueryWriter, ApplyAndOkHandTheQueryToTheDocumentListButNotAsAPicker)
{
    login();
    auto *list = new ListStandIn(t.program(), "frmMasterList");
    frmDocumentQuery &w = writer();
    const qint32 id = newQuery(w, "Applied");
    type(w, "txtfield_0", "Plan");
    t.messages.expect("Do you want to save changes to this Query?", MsgAnswer::Yes);
    // Apply asks before saving, stores the edit, then hands the query to the list. OK hands it
    // again without asking because nothing is pending, then hides the window.
    click(w, "cmdApply");
    EXPECT_EQ(stored(id, "Field1").toString(), "Plan");
    click(w, "cmdOK");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(list->handed,
              QStringList({QString("Applied=%1").arg(id), QString("Applied=%1").arg(id)}));

    // The picker returns the query chosen, or 0 after Cancel, and leaves the list alone.
    qint32 picked = -1;
    // GetQuery opens the writer as a picker dialog. The handler picks the query and presses OK, so
    // picked is set to its id.
    t.dialogs.expect("frmDocumentQuery", [id](QDialog &dialog) {
        auto *filters = dialog.findChild<QComboBox *>("comboFilters");
        filters->setCurrentIndex(filters->findData(id));
        dialog.findChild<QPushButton *>("cmdOK")->click();
        return dialog.result();
    });
    w.GetQuery(picked);
    EXPECT_EQ(picked, id);
    t.dialogs.expect("frmDocumentQuery", [](QDialog &dialog) {
        dialog.findChild<QPushButton *>("cmdCancel")->click();
        return dialog.result();
    });
    // Cancel sets picked to 0. Neither pick reaches the list, which still holds only the two
    // hand-offs.
    w.GetQuery(picked);
    EXPECT_EQ(picked, 0);
    EXPECT_EQ(list->handed.size(), 2);
}

} // namespace
