/*
 * Tests the manual query writer the same way as the document one, against three seeded manuals.
 * The fixture logs in from its constructor, so the tests do not. Each criterion has an operator
 * list, Combos_0 to Combos_4, beside its box. Unlike the document writer, Apply saves without
 * asking, Save As ends in browse state, and Clear leaves operators empty and stores -1.
 */
#include "QueryWriterTesting.h"

#include "app/common/Openers.h"
#include "app/queries/frmManualQuery.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ui/TestProgram.h"

#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <functional>

namespace {

class ManualQueryWriter : public ::testing::Test
{
protected:
    // "it's" against "its" and "5%" against "50" show that quotes and percent signs are matched as
    // themselves. M3 has neither user field, so criteria on them never select it.
    ManualQueryWriter()
    {
        const auto manual = [this](const char *id, const char *name, const QVariant &user1,
                                   const QVariant &user3) {
            db.execute("INSERT INTO Manuals (ManualID, ManualName, ManUser1, ManUser3) "
                       "VALUES (?, ?, ?, ?)",
                       {id, name, user1, user3});
        };
        manual("M1", "Quality", "it's", "5%");
        manual("M2", "Safety", "its", "50");
        manual("M3", "quality plus", nullValue(), nullValue());
        t.login(db.connectionString());
    }

    frmManualQuery &writer(qint32 id = 0)
    {
        ShowManualQuery(t.program(), id);
        return *qobject_cast<frmManualQuery *>(t.program().windows().find("frmManualQuery"));
    }

    qint32 newQuery(frmManualQuery &w, const QString &name)
    {
        t.dialogs.expect("frmGetInfo", answer(name));
        click(w, "cmdNew");
        return control<QComboBox>(w, "comboFilters")->currentData().toInt();
    }

    QStringList selected(qint32 id)
    {
        const auto rs = t.program().oZAD->Manual()->Records(id, "ManualID");
        QStringList ids;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            ids.append(rs->value("ManualID").toString());
        return ids;
    }

    QVariant stored(qint32 id, const QString &column)
    {
        return db.scalar(QString("SELECT %1 FROM ManualQuerys WHERE QueryID = ?").arg(column),
                         {id});
    }

    // Operators are read by their text, so an empty one appears as whatever the list shows.
    static QStringList criteria(QWidget &w)
    {
        QStringList shown;
        for (const char *name : {"txtManualName", "txtManUser3", "txtManUser4"})
            shown.append(control<QLineEdit>(w, name)->text());
        for (const char *name : {"cmbManUser1", "cmbManUser2"})
            shown.append(control<QComboBox>(w, name)->currentText());
        for (int i = 0; i < 5; ++i)
            shown.append(control<QComboBox>(w, QString("Combos_%1").arg(i))->currentText());
        return shown;
    }

    TestDatabase db;
    TestProgram t;
};

TEST_F(ManualQueryWriter, EachCriterionIsStoredLoadedBackAndSelectsItsManuals)
{
    enum { Equal, Contains, Greater, Less, IsNot };
    // Equal "QUALITY" picks M1 but not "quality plus", so equality ignores case but not extra
    // text. Greater "R" picks only Safety. Less "6" picks "5%" and "50" as text, and M3's empty
    // field matches nothing.
    const struct
    {
        const char *box;
        const char *list;
        int op;
        const char *value;
        QStringList expected;
    } cases[] = {
        {"txtManualName", "Combos_0", Equal, "QUALITY", {"M1"}},
        {"txtManualName", "Combos_0", Contains, "quality", {"M1", "M3"}},
        {"txtManualName", "Combos_0", Greater, "R", {"M2"}},
        {"cmbManUser1", "Combos_1", Equal, "it's", {"M1"}},
        {"cmbManUser1", "Combos_1", IsNot, "it's", {"M2"}},
        {"txtManUser3", "Combos_3", Contains, "%", {"M1"}},
        {"txtManUser3", "Combos_3", Less, "6", {"M1", "M2"}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        frmManualQuery &w = writer();
        const qint32 id = newQuery(w, QString("Query %1").arg(++n));
        type(w, c.box, c.value);
        choose(w, c.list, c.op);
        const QStringList shownBefore = criteria(w);
        click(w, "cmdSave");
        // Closing and dropping the window makes the next writer() reload the query from storage.
        w.close();
        dropUnloaded();

        qint32 asked = id;
        EXPECT_EQ(criteria(writer(asked)), shownBefore);
        EXPECT_EQ(selected(id), c.expected);
    }
}

TEST_F(ManualQueryWriter, TabGoesThroughThePageShownBeforeTheClosingButtons)
{
    frmManualQuery &w = writer();
    newQuery(w, "Keys");
    auto *tabs = control<QTabWidget>(w, "SSTab1");
    tabs->setCurrentIndex(1);
    EXPECT_EQ(tabOrder(w, tabs->tabBar()),
              QStringList({"Combos_0", "txtManualName", "Combos_1", "cmbManUser1", "Combos_2",
                           "cmbManUser2", "Combos_3", "txtManUser3", "Combos_4", "txtManUser4",
                           "cmdTips", "cmdOK", "cmdCancel", "cmdApply"}));
}

TEST_F(ManualQueryWriter, SetupWithoutAQueryHandsBackTheOneShownAndClearStoresNoOperator)
{
    frmManualQuery &w = writer();
    const qint32 id = newQuery(w, "Mine");
    // A new query's empty operators show "=".
    EXPECT_EQ(control<QComboBox>(w, "Combos_0")->currentText(), "=");
    qint32 asked = 0;
    // Asked for query 0 while the writer is open, ShowManualQuery writes back the id of the query
    // shown.
    ShowManualQuery(t.program(), asked);
    EXPECT_EQ(asked, id);

    click(w, "cmdEdit");
    click(w, "cmdClearFilter");
    // After Clear the operator list has no item chosen, and Save stores -1 for it. With no
    // operators, the query selects all three manuals.
    EXPECT_EQ(control<QComboBox>(w, "Combos_2")->currentIndex(), -1);
    click(w, "cmdSave");
    EXPECT_EQ(stored(id, "Field3Key").toInt(), -1);
    EXPECT_EQ(stored(id, "OwnerID").toString(),
              t.program().oZAD->DataServer()->Profile()->UserID());
    EXPECT_EQ(selected(id), QStringList({"M1", "M2", "M3"}));

    // A name of blanks makes nothing.
    EXPECT_EQ(newQuery(w, "  "), id);
    t.dialogs.expect("frmGetInfo", answer("  "));
    click(w, "cmdSaveAs");
    EXPECT_EQ(control<QComboBox>(w, "comboFilters")->currentData().toInt(), id);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM ManualQuerys").toInt(), 2); // and All Manuals
}

TEST_F(ManualQueryWriter, ApplyStoresWithoutAskingAndOkAsks)
{
    auto *list = new ListStandIn(t.program(), "frmManualList");
    frmManualQuery &w = writer();
    const qint32 id = newQuery(w, "Applied");
    type(w, "txtManualName", "Safety");
    // Apply saves without asking and leaves edit state.
    click(w, "cmdApply");
    EXPECT_EQ(stored(id, "Field1").toString(), "Safety");
    EXPECT_TRUE(control<QPushButton>(w, "cmdEdit")->isVisible()); // back in browse state

    click(w, "cmdEdit");
    type(w, "txtManualName", "Quality");
    // OK with pending edits asks to save. No keeps the stored "Safety", and the list is still
    // handed the query a second time.
    t.messages.expect("Do you want to save changes to this Query?", MsgAnswer::No);
    click(w, "cmdOK");
    EXPECT_EQ(stored(id, "Field1").toString(), "Safety");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(list->handed,
              QStringList({QString("Applied=%1").arg(id), QString("Applied=%1").arg(id)}));
}

TEST_F(ManualQueryWriter, AQueryForAWorkgroupNeedsItsWorkgroup)
{
    frmManualQuery &w = writer();
    const qint32 id = newQuery(w, "Shared");
    click(w, "OptionAvailableTo_2");
    t.messages.expect("Please choose the workgroup this Query is available to.");
    click(w, "cmdSave");
    EXPECT_EQ(stored(id, "AvailableTo").toInt(), 0);

    choose(w, "ComboWorkgroups", 0);
    click(w, "cmdSave");
    EXPECT_EQ(stored(id, "AvailableTo").toInt(), 2);
    // The stored GroupID is the item data of the chosen workgroup.
    EXPECT_EQ(stored(id, "GroupID").toInt(),
              control<QComboBox>(w, "ComboWorkgroups")->itemData(0).toInt());
    EXPECT_TRUE(t.messages.done());
}

TEST_F(ManualQueryWriter, SaveAsEndsInBrowseStateOnTheCopy)
{
    frmManualQuery &w = writer();
    const qint32 id = newQuery(w, "Original");
    type(w, "txtManUser4", "x");
    click(w, "cmdSave");
    t.dialogs.expect("frmGetInfo", answer("Copy"));
    // Unlike the document writer, the copy is left in browse state, with cmdEdit showing.
    click(w, "cmdSaveAs");
    const qint32 copy = control<QComboBox>(w, "comboFilters")->currentData().toInt();
    EXPECT_NE(copy, id);
    EXPECT_EQ(stored(copy, "Field5").toString(), "x");
    EXPECT_TRUE(control<QPushButton>(w, "cmdEdit")->isVisible());
    EXPECT_EQ(w.windowTitle(), "Manual Queries");
}

} // namespace
