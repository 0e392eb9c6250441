/*
 * Tests the helpers that fill list views, combo boxes and list widgets from recordsets or from the
 * keyword and query tables, cut over-long combo text, and keep the chosen row when a list is shown
 * again. The fixture gives each test a database with a second user and three keywords, and a
 * session logged in as Admin whose data server and main user the loaders take. It also gives a
 * parent window for the controls. rows builds in-memory recordsets as input, and contents flattens
 * a list view into strings so that whole lists are compared at once.
 */
#include "app/common/ListControls.h"
#include "app/common/ListRowItems.h"

#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/ui/ListViewAdapter.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ui/ScriptedMessages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

/// A database with a second user and keywords, a session logged in as Admin, and a window
/// for the controls.
class ListControls : public ::testing::Test
{
protected:
    ListControls()
    {
        // The second user lets the user-name lookup below resolve two IDs; the expectations pair
        // User2 with Reader and User1 with Admin.
        db.addUser("Reader", QString(), std::nullopt);
        // The keywords go in out of alphabetical order, and the keyword test expects Engineering
        // first and Quality third, so the loader sorts them.
        for (const char *keyword : {"Production", "Engineering", "Quality"})
            db.execute("INSERT INTO ZADKeywords (FieldName, Keyword) VALUES ('DocUser1', ?)",
                       {keyword});
        session.Login("Admin", QString(), db.connectionString());
    }

    /// A recordset in memory with the given fields and rows.
    static std::shared_ptr<Recordset> rows(const QList<FieldInfo> &fields,
                                           const QList<QVariantList> &values)
    {
        // Each row is added with AddNew, filled by column position and saved with Update; an empty
        // values list gives a recordset with fields but no rows.
        auto rs = Recordset::inMemory(fields);
        for (const QVariantList &row : values) {
            rs->AddNew();
            for (int i = 0; i < row.size(); ++i)
                rs->setValue(i, row.at(i));
            rs->Update();
        }
        return rs;
    }

    /// The texts of a list view's rows: "key|tag|column 0|column 1|column 2".
    static QStringList contents(const ListViewAdapter &list)
    {
        QStringList result;
        // Each row becomes its key, its tag as text and its first three column texts, joined by
        // '|', so a row without a key starts with '|'.
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = list.topLevelItem(i);
            result << QStringList{KeyedTreeWidget::key(row), fieldText(KeyedTreeWidget::tag(row)),
                                  row->text(0), row->text(1), row->text(2)}
                          .join('|');
        }
        return result;
    }

    TestDatabase db;
    vuvIVU session;
    QWidget window;
};

} // namespace

TEST_F(ListControls, ListViewRowsFromFieldsWithStatusTextsAndKeys)
{
    ListViewAdapter list(&window);
    // Statuses 0 and 1 become Out of Date and Current, while 9, outside the known statuses, gives
    // an empty column, as does the null date.
    auto revisions = rows({FieldInfo::make("RevisionLevel", FieldType::Text, 50),
                           FieldInfo::make("RevisionStatus", FieldType::Integer),
                           FieldInfo::make("EffectiveDate", FieldType::DateTime),
                           FieldInfo::make("RevisionID", FieldType::Long)},
                          {{"Rev A", 0, QDateTime(QDate(2025, 3, 1), QTime()), 11},
                           {"Rev B", 1, nullValue(), 12},
                           {"Rev C", 9, QDateTime(QDate(2026, 1, 5), QTime()), 13}});
    // The leading 1 comes back as each row's image number, checked below; no key field is named,
    // so every key part is empty and the tag part is the RevisionID.
    LoadListView(1, list, revisions.get(),
                 {.text = "RevisionLevel",
                  .firstColumn = "RevisionStatus",
                  .secondColumn = "EffectiveDate",
                  .tag = "RevisionID"},
                 *session.MainUser());
    EXPECT_EQ(contents(list), QStringList({"|11|Rev A|Out of Date|03/01/2025", "|12|Rev B|Current|",
                                           "|13|Rev C||01/05/2026"}));
    EXPECT_EQ(KeyedTreeWidget::imageNumber(list.topLevelItem(0)), 1);
    EXPECT_FALSE(list.isHidden());

    // User names come from the user datasource; a field the rows lack leaves its part empty.
    auto holders = rows({FieldInfo::make("UserID", FieldType::Text, 50),
                         FieldInfo::make("ReleaseID", FieldType::Long)},
                        {{"User2", 5}, {"User1", 6}});
    // None of UserName, No or Missing is a field of these rows: the text is looked up from the
    // user datasource by UserID, No still shows as its column's text, and Missing leaves its
    // column empty. The key is the prefix K followed by ReleaseID, so 5 gives K5.
    LoadListView(3, list, holders.get(),
                 {.text = "UserName",
                  .firstColumn = "No",
                  .secondColumn = "Missing",
                  .tag = "UserID",
                  .key = "ReleaseID",
                  .keyPrefix = "K"},
                 *session.MainUser());
    EXPECT_EQ(contents(list),
              QStringList({"K5|User2|Reader|No|", "K6|User1|Admin|No|"})); // the rows replaced
    EXPECT_EQ(list.findKey("K6")->text(0), "Admin");

    // An empty recordset still clears the two rows left from the load before.
    LoadListView(1, list, rows({FieldInfo::make("X", FieldType::Text, 5)}, {}).get(), {.text = "X"},
                 *session.MainUser());
    EXPECT_EQ(list.topLevelItemCount(), 0);
    EXPECT_FALSE(list.isHidden()); // shown also when there was nothing to add
}

TEST_F(ListControls, KeywordListsLoadOnceOrOnReloadAndKeepTheText)
{
    QComboBox combo(&window);
    combo.setEditable(true);
    combo.addItem("old");
    riRozaVaroze &server = *session.DataServer();
    LoadKeywordList(server, combo, false, "DocUser1"); // the list is there: nothing changes
    EXPECT_EQ(combo.count(), 1);
    LoadKeywordList(server, combo, true, ""); // no field named
    EXPECT_EQ(combo.count(), 1);

    // A real load drops the old item, adds the three keywords in sorted order and selects the
    // entry equal to the edit text, Quality at index 2.
    combo.setEditText("Quality");
    LoadKeywordList(server, combo, true, "DocUser1");
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "Engineering");
    EXPECT_EQ(combo.currentIndex(), 2);

    combo.setEditText("Purchasing"); // not in the list: the text stays
    LoadKeywordList(server, combo, true, "DocUser1");
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.currentText(), "Purchasing");
}

TEST_F(ListControls, QueryListCarriesTheQueryIds)
{
    db.execute("INSERT INTO DocumentQuerys (QueryName, DocType, AvailableTo, GroupID) "
               "VALUES ('Procedures', 2, 1, 0)");
    const qint32 procedures =
        db.scalar("SELECT QueryID FROM DocumentQuerys WHERE QueryName = 'Procedures'").toInt();
    QComboBox combo(&window);
    riRozaVaroze &server = *session.Document()->DataServer();
    LoadQueryList(server, combo, procedures);
    // The count of two includes one entry besides the query inserted here; the chosen entry's item
    // data is the query ID read back above.
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentText(), "Procedures");
    EXPECT_EQ(combo.currentData(), QVariant(procedures));
    // An ID of 0 selects nothing, and the count stays at two, so loading again replaces the
    // entries rather than adding to them.
    LoadQueryList(server, combo, 0);
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(ListControls, CombosAndListsFillFromRowsOrItems)
{
    auto users = rows(
        {FieldInfo::make("UserName", FieldType::Text, 50), FieldInfo::make("ID", FieldType::Long)},
        {{"Ann", 1}, {nullValue(), 2}, {"Bob", 3}});
    QComboBox combo(&window);
    combo.addItem("stale");
    // The stale item is cleared and the row with a null name is skipped, so the third row, ID 3,
    // lands at index 1; no entry is chosen afterwards.
    LoadCombo(combo, users.get(), "UserName", "ID");
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemData(1), QVariant(3));
    EXPECT_EQ(combo.currentIndex(), -1);
    LoadCombo(combo, nullptr, "UserName", "");
    EXPECT_EQ(combo.count(), 0);

    QListWidget list(&window);
    LoadCombo(list, users.get(), "UserName", "");
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(1)->text(), "Bob");
    EXPECT_FALSE(list.item(1)->data(Qt::UserRole).isValid());

    // Each pair is an ID and a text; the combo was emptied above, so the second pair lands at
    // index 1 and its ID stays the string "4".
    AddComboItem(combo, {{"-1", "SuperUser (All permissions)"}, {"4", "Editors"}});
    EXPECT_EQ(combo.itemText(1), "Editors");
    EXPECT_EQ(combo.itemData(1), QVariant("4"));
}

TEST_F(ListControls, LongComboTextIsCutWithABeep)
{
    ScriptedMessages messages;
    QComboBox combo(&window);
    combo.setEditable(true);
    combo.setEditText(QString(50, 'a'));
    LimitComboText(combo, 50, messages);
    EXPECT_EQ(messages.beeps(), 0);

    combo.setEditText(QString(25, 'a') + 'b' + QString(25, 'a'));
    combo.lineEdit()->setCursorPosition(26); // just after the character typed
    // At 51 characters the text is cut back to 50 with one beep, keeping the b at the cursor, and
    // the cursor stays just after it.
    LimitComboText(combo, 50, messages);
    EXPECT_EQ(messages.beeps(), 1);
    EXPECT_EQ(combo.currentText(), QString(25, 'a') + 'b' + QString(24, 'a'));
    EXPECT_EQ(combo.lineEdit()->cursorPosition(), 26);
}

// A list read again (a window opened from it closed, its rows changed order) keeps the row the
// user stood on, found by its key, or by its tag where rows have no keys; a row gone leaves
// none chosen.
TEST(ListRows, ReadAgainKeepTheRowTheUserStoodOn)
{
    ListViewAdapter list;
    const QList<ListRow> keyed = {{"U1", "Ann", "User1"}, {"U2", "Bob", "User2"}};
    showListRows(list, keyed);
    list.setCurrentItem(list.topLevelItem(1));
    // The rows come back in the other order; the current row is found again by its key and is now
    // the top row, not the item at its old position.
    showListRows(list, {keyed[1], keyed[0]});
    ASSERT_TRUE(list.currentItem());
    EXPECT_EQ(list.currentItem()->text(0), "Bob");
    EXPECT_EQ(list.currentItem(), list.topLevelItem(0));

    // These rows have empty keys, so the current row is found again by its tag, 12.
    const QList<ListRow> revisions = {{{}, "A", 11}, {{}, "B", 12}};
    showListRows(list, revisions);
    list.setCurrentItem(list.topLevelItem(1));
    showListRows(list, {revisions[1], revisions[0]});
    ASSERT_TRUE(list.currentItem());
    EXPECT_EQ(list.currentItem()->text(0), "B");

    // The current row's tag is no longer shown, so no row is left current and selected.
    showListRows(list, {revisions[0]});
    EXPECT_FALSE(list.currentItem() && list.currentItem()->isSelected());
}
