/*
 * Tests the find dialog that ShowFind opens over a RecordsetGrid bound to an in-memory recordset
 * of eight documents. Each test scripts the dialog through t.dialogs: the find helper hands the
 * dialog to a lambda that types and clicks, then rejects it. The recordset's current row shows
 * what a search found. The titles hold a quote, percent, underscore and asterisk, and the cases
 * show that these are matched as plain characters.
 */
#include "app/common/frmFind.h"
#include "platform/data/Recordset.h"
#include "platform/ui/RecordsetGrid.h"
#include "platform/ui/RecordsetTableModel.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/TestProgram.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

/// A list of documents in a grid, as the list windows show it, and the find dialog over it.
class FindDialog : public testing::Test
{
protected:
    FindDialog()
    {
        // Rows get IDs 1 to 8 and numbers D-1 to D-8.
        rs = Recordset::inMemory({FieldInfo::make("ID", FieldType::Long),
                                  FieldInfo::make("DocumentNumber", FieldType::Text, 20),
                                  FieldInfo::make("DocumentTitle", FieldType::Text, 50)});
        int id = 0;
        for (const char *title : {"O'Neil's manual", "100% cotton", "file_name", "filename", "a*b",
                                  "axxb", "Beta", "Alpha beta"}) {
            rs->AddNew();
            rs->setValue("ID", ++id);
            rs->setValue("DocumentNumber", QStringLiteral("D-%1").arg(id));
            rs->setValue("DocumentTitle", QString::fromLatin1(title));
            rs->Update();
        }
        // The recordset starts on row 0, as later tests assert.
        rs->MoveFirst();
        grid.setRecordset(rs);
        grid.recordsetModel()->setHeaderData(1, Qt::Horizontal, "Number");
        grid.recordsetModel()->setHeaderData(2, Qt::Horizontal, "Title");
        // The ID column has an empty header, so the dialog leaves it out and offers two columns.
        grid.recordsetModel()->setHeaderData(0, Qt::Horizontal, ""); // not offered
    }

    /// Runs the find dialog over the grid with `use` as the user.
    void find(const std::function<void(QDialog &)> &use)
    {
        // The dialog is shown so that focus and visibility can be checked. Capturing by reference
        // holds because ShowFind runs the dialog within this call.
        t.dialogs.expect("frmFind", [&](QDialog &dialog) {
            dialog.show();
            use(dialog);
            return QDialog::Rejected;
        });
        ShowFind(t.program(), rs, grid);
        // done confirms that the dialog was actually opened.
        EXPECT_TRUE(t.dialogs.done());
    }

    static QLineEdit *searchFor(QDialog &dialog)
    {
        return dialog.findChild<QLineEdit *>("txtSearchFor");
    }
    static QComboBox *combo(QDialog &dialog, const char *name)
    {
        return dialog.findChild<QComboBox *>(name);
    }
    static QPushButton *button(QDialog &dialog, const char *name)
    {
        return dialog.findChild<QPushButton *>(name);
    }

    QString currentTitle() const { return rs->value("DocumentTitle").toString(); }

    TestProgram t;
    std::shared_ptr<Recordset> rs;
    RecordsetGrid grid;
};

TEST_F(FindDialog, OffersTheGridsColumnsWithItsCurrentColumnChosen)
{
    // A current cell in column 2 chooses Title. Since ID is left out, combo index 0 is Number.
    grid.setCurrentIndex(grid.model()->index(0, 2));
    find([](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Find ...");
        QComboBox *columns = combo(dialog, "comboColumns");
        ASSERT_EQ(columns->count(), 2);
        EXPECT_EQ(columns->itemText(0), "Number");
        EXPECT_EQ(columns->currentText(), "Title");
        EXPECT_EQ(combo(dialog, "comboMatch")->currentText(), "if it contains the text");
        EXPECT_EQ(dialog.focusWidget(), searchFor(dialog));
    });
}

// Match 0 is the default "if it contains the text". Under match 1 "file_" finds only file_name and
// not filename, and under match 2 "a*b" does not find axxb, so "_" and "*" are literal.
TEST_F(FindDialog, TextsAreFoundAsTheyAreTyped)
{
    const struct
    {
        const char *text;
        int match; // the index in comboMatch
        QStringList found;
    } cases[] = {
        {"'", 0, {"O'Neil's manual"}},
        {"%", 0, {"100% cotton"}},
        {"_", 0, {"file_name"}},
        {"*", 0, {"a*b"}},
        {"file_", 1, {"file_name"}},
        {"a*b", 2, {"a*b"}},
        {"beta", 0, {"Beta", "Alpha beta"}},
        {" beta", 0, {"Alpha beta"}}, // spaces around the text are part of it
        {"beta ", 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        find([&](QDialog &dialog) {
            QTest::keyClicks(searchFor(dialog), c.text);
            combo(dialog, "comboColumns")->setCurrentIndex(1);
            combo(dialog, "comboMatch")->setCurrentIndex(c.match);
            rs->MoveFirst();
            rs->MovePrevious(); // so that the first row can be found
            QStringList found;
            // After the last hit, the wrap question is answered No, which sets done and ends the
            // loop. The cap of ten clicks stops a search that never asks.
            t.messages.expect("Continue search from beginning of file?", MsgAnswer::No);
            for (int click = 0; click < 10 && !t.messages.done(); ++click) {
                button(dialog, "cmdFind_1")->click();
                // After No the recordset sits past the end, so that click adds nothing.
                if (!rs->Eof())
                    found.append(currentTitle());
            }
            EXPECT_EQ(found, c.found);
            EXPECT_TRUE(rs->Eof());
        });
    }
}

TEST_F(FindDialog, FindsPreviousAndWrapsToTheEnd)
{
    // From "Alpha beta" on the last row, Find Previous reaches Beta on row 7. The next click meets
    // the start, is asked to wrap, and with Yes finds "Alpha beta" again.
    find([this](QDialog &dialog) {
        QTest::keyClicks(searchFor(dialog), "beta");
        combo(dialog, "comboColumns")->setCurrentIndex(1);
        rs->MoveLast();
        button(dialog, "cmdFind_0")->click();
        EXPECT_EQ(currentTitle(), "Beta");
        t.messages.expect("Continue search from end of file?", MsgAnswer::Yes);
        button(dialog, "cmdFind_0")->click();
        EXPECT_EQ(currentTitle(), "Alpha beta");
        EXPECT_EQ(grid.currentIndex().row(), rs->position()); // the grid follows
    });
}

TEST_F(FindDialog, OnlyTheFoundRowLooksSelected)
{
    grid.show();
    // Control-clicking a cell in column 2 moves the current row to 0 and keeps the selection of
    // column 1.
    grid.selectColumn(1); // whole columns stay selected, for sorting
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      grid.visualRect(grid.model()->index(0, 2)).center());
    ASSERT_EQ(rs->position(), 0);
    find([this](QDialog &dialog) {
        QTest::keyClicks(searchFor(dialog), "beta");
        combo(dialog, "comboColumns")->setCurrentIndex(1);
        button(dialog, "cmdFind_1")->click();
    });
    EXPECT_EQ(currentTitle(), "Beta");
    QSet<int> selectedRows;
    // Cells outside column 1 would be a row selection; none may remain after the find.
    for (const QModelIndex &cell : grid.selectionModel()->selectedIndexes()) {
        if (cell.column() != 1)
            selectedRows.insert(cell.row());
    }
    EXPECT_EQ(selectedRows, QSet<int>{});
    EXPECT_TRUE(grid.selectionModel()->isColumnSelected(1, {}));
}

TEST_F(FindDialog, ABlankTextIsNotSearched)
{
    // A text of spaces only keeps both buttons disabled, and Return does not start a search
    // either. One non-space character enables both, and clearing the text disables them again. The
    // recordset stays on row 0 throughout.
    find([this](QDialog &dialog) {
        QPushButton *previous = button(dialog, "cmdFind_0");
        QPushButton *next = button(dialog, "cmdFind_1");
        EXPECT_FALSE(previous->isEnabled()); // as it opens
        EXPECT_FALSE(next->isEnabled());
        QTest::keyClicks(searchFor(dialog), "  ");
        EXPECT_FALSE(previous->isEnabled());
        EXPECT_FALSE(next->isEnabled());
        QTest::keyClick(searchFor(dialog), Qt::Key_Return); // the default button is not pressed
        QTest::keyClicks(searchFor(dialog), "x");
        EXPECT_TRUE(previous->isEnabled());
        EXPECT_TRUE(next->isEnabled());
        searchFor(dialog)->clear();
        EXPECT_FALSE(next->isEnabled());
        EXPECT_EQ(rs->position(), 0);
    });
}

TEST_F(FindDialog, AFailedSearchAsksWhetherToTryAgain)
{
    find([this](QDialog &dialog) {
        QTest::keyClicks(searchFor(dialog), "beta");
        // A closed recordset makes the search fail. Retry runs the search again, which fails
        // again, and Abort then ends it with the dialog still open.
        rs->Close();
        t.messages.expect("An unexpected error occurred in frmFind.Find", MsgAnswer::Retry)
            .expect("An unexpected error occurred in frmFind.Find", MsgAnswer::Abort);
        button(dialog, "cmdFind_1")->click();
        EXPECT_TRUE(dialog.isVisible());
    });
}

} // namespace
