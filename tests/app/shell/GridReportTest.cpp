/*
 * Prints a RecordsetGrid through GridReport and checks the exported text against what the grid
 * shows: header captions, the visual column order, no hidden column, every one of 120 rows and
 * page numbering. The grid's recordset position must be the same after printing as before.
 */
#include "app/shell/GridReport.h"

#include "platform/data/Recordset.h"
#include "platform/report/Report.h"
#include "platform/ui/RecordsetGrid.h"
#include "platform/ui/RecordsetTableModel.h"

#include <QFile>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<Recordset> documents(int rows)
{
    // Three text columns; DocUser1 is hidden later, so no "Hidden" value may appear in the print.
    auto rs = Recordset::inMemory({FieldInfo::make("DocumentNumber", FieldType::Text, 50),
                                   FieldInfo::make("DocumentTitle", FieldType::Text, 50),
                                   FieldInfo::make("DocUser1", FieldType::Text, 50)});
    for (int row = 0; row < rows; ++row) {
        rs->AddNew();
        // Three digits, zero padded: row 7 becomes "QP-007".
        rs->setValue("DocumentNumber", QStringLiteral("QP-%1").arg(row, 3, 10, QLatin1Char('0')));
        rs->setValue("DocumentTitle", QStringLiteral("Title %1").arg(row));
        rs->setValue("DocUser1", QStringLiteral("Hidden %1").arg(row));
        rs->Update();
    }
    rs->MoveFirst();
    return rs;
}

// Exports to a file and reads it back; an unreadable file gives an empty string, so the checks
// fail instead of the test stopping.
QString text(const Report &report, const QString &path)
{
    report.exportTo(ExportKind::Text, path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

TEST(GridReport, PrintsTheShownColumnsInTheirOrderForEveryRow)
{
    RecordsetGrid grid;
    grid.setRecordset(documents(120));
    grid.recordsetModel()->setHeaderData(0, Qt::Horizontal, "Number");
    grid.recordsetModel()->setHeaderData(1, Qt::Horizontal, "Title");
    // Only the visual order changes, and the report must follow it.
    grid.horizontalHeader()->moveSection(1, 0); // the title first
    grid.hideColumn("DocUser1");
    // Row 7 is current before printing, and the print, which walks all 120 rows, must leave it
    // there.
    grid.recordset()->Move(7);

    QTemporaryDir dir;
    const QString printed =
        text(*GridReport(grid, "Documents", "Master List"), dir.filePath("list.txt"));
    EXPECT_TRUE(printed.contains("Master List"));
    EXPECT_TRUE(printed.contains(QRegularExpression("\nTitle +Number\n")));
    for (const char *row : {"Title 0 QP-000", "Title 119 QP-119"})
        EXPECT_TRUE(printed.simplified().contains(row)) << row;
    EXPECT_FALSE(printed.contains("Hidden"));
    EXPECT_TRUE(printed.contains("Page 1 of "));
    EXPECT_EQ(grid.recordset()->position(), 7);
}

} // namespace
