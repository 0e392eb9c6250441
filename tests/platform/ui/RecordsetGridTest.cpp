#include "platform/ui/RecordsetGrid.h"

#include "platform/data/LockWait.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"
#include "platform/ui/RecordsetTableModel.h"
#include "tests/platform/data/TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

/// 300 items "n000" .. "n299" (two pages of the recordset), every tenth without a title.
class Grids : public TestDatabase
{
protected:
    void SetUp() override
    {
        TestDatabase::SetUp();
        Transaction transaction(*db);
        for (int i = 0; i < 300; ++i) {
            addItems({{QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0')),
                       i % 10 ? QVariant(QStringLiteral("Title %1").arg(i)) : nullValue()}});
        }
        transaction.commit();
        rs = db->openRecordset("SELECT * FROM Items ORDER BY Code");
        grid.setRecordset(rs);
    }

    QString cell(int row, const QString &field) const
    {
        return grid.model()->index(row, grid.column(field)).data().toString();
    }

    std::shared_ptr<Recordset> rs;
    RecordsetGrid grid;
};

} // namespace

TEST_F(Grids, ShowsEveryRowAtOnceAndReadsCellsWithoutMoving)
{
    EXPECT_EQ(grid.model()->rowCount(), 300);
    EXPECT_EQ(grid.model()->columnCount(), rs->FieldCount());
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), "Code");
    EXPECT_EQ(rs->position(), 0);
    auto other = Connection::open(path);
    other->execute("DELETE FROM Items WHERE Code = 'n280'"); // on a page not read yet
    EXPECT_EQ(cell(299, "Code"), "n299");
    EXPECT_EQ(cell(298, "Title"), "Title 298");
    EXPECT_EQ(cell(290, "Title"), ""); // Null
    EXPECT_EQ(rs->position(), 0);
    EXPECT_EQ(cell(280, "Code"), "#Deleted");
    EXPECT_EQ(cell(281, "Code"), "n281");
}

// While another session saves, rows not read yet show nothing for the moment and are read
// again once the save is over; the rows read before stay as they were shown.
TEST_F(Grids, RowsThatMeetAnotherSessionsSaveAreReadAgainAfterIt)
{
    auto other = Connection::open(path);
    other->execute("BEGIN EXCLUSIVE");
    {
        const LockWait::Scope brief(std::chrono::milliseconds(20));
        EXPECT_EQ(cell(299, "Code"), ""); // a page not read yet
        EXPECT_EQ(cell(1, "Code"), "n001");
    }
    QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);
    other->execute("ROLLBACK");
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(changed.first().at(0).toModelIndex(), grid.model()->index(0, 0));
    EXPECT_EQ(cell(299, "Code"), "n299");
}

TEST_F(Grids, FollowsAndSetsTheCurrentRow)
{
    grid.show();
    EXPECT_EQ(grid.currentIndex().row(), 0);
    rs->MoveLast();
    EXPECT_EQ(grid.currentIndex().row(), 299);
    grid.setCurrentIndex(grid.model()->index(5, 2));
    EXPECT_EQ(rs->position(), 5);
    EXPECT_EQ(rs->value("Code"), QVariant("n005"));
    rs->MoveNext();
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(6, 2)); // the column stays
    rs->Move(1000);                                            // past the last row
    EXPECT_FALSE(grid.currentIndex().isValid());
}

// The view moves its current cell off a removed row by itself; that is no move of the user's, so
// the recordset stays where the row was deleted and goes on to the row that followed it.
TEST_F(Grids, ARowDeletedUnderTheCurrentCellLeavesTheRecordsetWhereItWas)
{
    grid.show();
    for (const int row : {0, 5, 296}) {
        rs->MoveFirst();
        rs->Move(row);
        const QVariant following = rs->valueAt(row + 1, "Code");
        rs->Delete();
        rs->MoveNext();
        EXPECT_EQ(rs->value("Code"), following) << "deleted row " << row;
        EXPECT_EQ(grid.currentIndex().row(), row) << "deleted row " << row;
    }
}

TEST_F(Grids, EditsAreStoredOrRefusedWhole)
{
    RecordsetTableModel &model = *grid.recordsetModel();
    QSignalSpy refused(&model, &RecordsetTableModel::dataError);
    const QModelIndex title = model.index(7, grid.column("Title"));
    EXPECT_TRUE(model.flags(title) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(7, grid.column("ID"))) & Qt::ItemIsEditable);

    EXPECT_TRUE(model.setData(title, "Renamed"));
    EXPECT_EQ(db->scalar("SELECT Title FROM Items WHERE Code = 'n007'"), QVariant("Renamed"));
    EXPECT_EQ(title.data().toString(), "Renamed");
    EXPECT_EQ(rs->position(), 7);

    EXPECT_TRUE(model.setData(title, "")); // the empty text is stored as Null
    EXPECT_TRUE(isNull(db->scalar("SELECT Title FROM Items WHERE Code = 'n007'")));

    EXPECT_FALSE(model.setData(title, QString(51, 'x')));                 // longer than the field
    EXPECT_FALSE(model.setData(model.index(8, grid.column("Code")), "")); // a required field
    EXPECT_EQ(refused.count(), 2);
    EXPECT_FALSE(rs->isEditing());
    EXPECT_TRUE(isNull(db->scalar("SELECT Title FROM Items WHERE Code = 'n007'")));
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Items WHERE Code = 'n008'"), QVariant(1));

    model.setReadOnly(true);
    EXPECT_FALSE(model.flags(title) & Qt::ItemIsEditable);
    grid.setRecordset(db->openRecordset("SELECT Items.Code, Tags.Name FROM Items "
                                        "LEFT JOIN Tags ON Tags.ItemID = Items.ID"));
    model.setReadOnly(false);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable); // a read-only selection
}

TEST_F(Grids, ModelStaysConsistentThroughTheRecordsetsChanges)
{
    QAbstractItemModelTester tester(grid.recordsetModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);
    rs->AddNew();
    rs->setValue("Code", "zzz");
    EXPECT_EQ(grid.model()->rowCount(), 301);
    EXPECT_EQ(cell(300, "Code"), "zzz");
    rs->Update();
    EXPECT_EQ(changed.count(), 1);
    rs->Delete();
    EXPECT_EQ(grid.model()->rowCount(), 300);
    rs->AddNew();
    rs->CancelUpdate();
    EXPECT_EQ(grid.model()->rowCount(), 300);
    rs->Close();
    EXPECT_EQ(cell(0, "Code"), ""); // a closed recordset shows nothing and throws nothing
}

TEST_F(Grids, ColumnsAreFoundHiddenAndRemovedByFieldName)
{
    grid.removeColumn("ID");
    grid.removeColumn("NoSuchField");
    EXPECT_EQ(grid.column("code"), 0);
    EXPECT_EQ(grid.column("ID"), -1);
    grid.hideColumn("Notes");
    EXPECT_TRUE(grid.isColumnHidden(grid.column("Notes")));
    grid.model()->setHeaderData(grid.column("Title"), Qt::Horizontal, "Document Title");
    EXPECT_EQ(grid.model()->headerData(grid.column("Title"), Qt::Horizontal), "Document Title");
    EXPECT_TRUE(grid.horizontalHeader()->sectionsMovable());

    grid.setRecordset(rs); // a new set: every field again, all visible
    EXPECT_EQ(grid.column("ID"), 0);
    EXPECT_FALSE(grid.isColumnHidden(grid.column("Notes")));
}

TEST_F(Grids, CutColumnsGrowIntoTheEmptySpaceBesideThem)
{
    // Widths as a layout stored from an earlier load leaves them: the titles shown are cut.
    grid.resize(800, 300);
    grid.show();
    for (int column = 0; column < grid.model()->columnCount(); ++column)
        grid.setColumnHidden(column,
                             column != grid.column("Code") && column != grid.column("Title"));
    const int title = grid.column("Title");
    const auto widthOf = [&](int column) { return grid.horizontalHeader()->sectionSize(column); };
    const int needed = grid.fontMetrics().horizontalAdvance("Title 11");
    const int cut = grid.horizontalHeader()->minimumSectionSize();
    ASSERT_LT(cut, needed);
    grid.horizontalHeader()->resizeSection(title, cut);
    const int code = grid.column("Code");
    const int codeWidth = widthOf(code);
    grid.setRecordset(rs); // the list loads again
    QCoreApplication::processEvents();
    EXPECT_GT(widthOf(title), needed);
    EXPECT_EQ(widthOf(code), codeWidth); // its texts fitted

    // A row added or changed while the rows are shown widens the column its text is cut in.
    const QString longer = "A title longer than the others of the list";
    ASSERT_GT(grid.fontMetrics().horizontalAdvance(longer), widthOf(title));
    rs->MoveFirst();
    rs->setValue("Title", longer);
    rs->Update();
    QCoreApplication::processEvents();
    EXPECT_GT(widthOf(title), grid.fontMetrics().horizontalAdvance(longer));
    const QString longest = "The longest title of all the items of the list";
    rs->AddNew();
    rs->setValue("Code", "a000");
    rs->setValue("Title", longest);
    rs->Update();
    grid.scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_GT(widthOf(title), grid.fontMetrics().horizontalAdvance(longest));

    // Without empty space beside the columns nothing grows.
    grid.horizontalHeader()->resizeSection(code, 800);
    grid.horizontalHeader()->resizeSection(title, cut);
    grid.setRecordset(rs);
    QCoreApplication::processEvents();
    EXPECT_EQ(widthOf(title), cut);
}

TEST_F(Grids, TheKeyboardSelectsColumnsAndTabLeavesTheGrid)
{
    const auto selectedColumns = [this] {
        QList<int> columns;
        for (int column = 0; column < grid.model()->columnCount(); ++column) {
            if (grid.selectionModel()->isColumnSelected(column))
                columns << column;
        }
        return columns;
    };
    const int code = grid.column("Code");
    const int title = grid.column("Title");
    grid.setCurrentIndex(grid.model()->index(5, code));
    QTest::keyClick(&grid, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(selectedColumns(), QList<int>{code});
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ControlModifier); // moves, keeping the selection
    ASSERT_EQ(grid.currentIndex().column(), title);
    EXPECT_EQ(selectedColumns(), QList<int>{code});
    QTest::keyClick(&grid, Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(selectedColumns(), (QList<int>{code, title}));
    QTest::keyClick(&grid, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(selectedColumns(), QList<int>{title});

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(&grid);
    auto *next = new QLineEdit;
    layout->addWidget(next);
    window.show();
    QApplication::setActiveWindow(&window);
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
    layout->removeWidget(&grid);
    grid.setParent(nullptr);
}
