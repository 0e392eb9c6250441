/*
 * Tests the rules behind the administrator settings window without a database: the page tree, the
 * label pages, user field type codes, scroll arithmetic and report definitions, each called with
 * fixed inputs and compared with literal results. The last test uses two temporary folders and
 * real file permissions to check that a report file copied into the database's folder takes the
 * database file's permissions and never replaces a file that is already there.
 */
#include "app/common/FieldLabels.h"
#include "app/reports/ReportDefinitions.h"
#include "app/settings/AdministratorPages.h"
#include "platform/data/Value.h"
#include "platform/files/FileError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(AdministratorPages, TreeOrderNumbersAndTheUsersPages)
{
    QStringList keys;
    // Keys are joined as "parent/key", so top-level pages read "/P0" and "/P10", and page 10 comes
    // right after the children of P0.
    for (const AdministratorPage &page : administratorPages())
        keys << page.parentKey + "/" + page.key;
    EXPECT_EQ(keys, QStringList({"/P0", "P0/P1", "P0/P2", "P0/P3", "P0/P4", "P0/P5", "/P10",
                                 "P10/P6", "P10/P7", "P10/P8", "P10/P9"}));
    EXPECT_EQ(pageNumberOfKey("P10"), 10);
    EXPECT_EQ(pageNumberOfKey("P7"), 7);
    // A key without digits yields -1.
    EXPECT_EQ(pageNumberOfKey("P"), -1);
    EXPECT_EQ(administratorPage(8)->helpContext, 78);
    EXPECT_EQ(administratorPage(10)->apply, ApplyButton::Unchanged);
    // Pages run from 0 to 10, so 11 has no page.
    EXPECT_EQ(administratorPage(11), nullptr);
    for (int page = 0; page <= 10; ++page)
        EXPECT_EQ(isUserDataSetPage(page), page == 7 || page == 8) << page;
}

TEST(FieldLabels, LabelsPageOrderAndBlankCaptions)
{
    const QList<FieldLabel> &fields = labelsPageFields();
    // 25 fields in all.
    ASSERT_EQ(fields.size(), 11 + 7 + 7);
    QStringList first;
    for (int i = 0; i < 6; ++i)
        first << fields[i].column;
    // The first six columns follow the page order, not the order of any table.
    EXPECT_EQ(first, QStringList({"Document", "Manual", "Revision", "DocumentNumber", "ManualName",
                                  "ChangeDescription"}));
    QStringList hidden;
    for (const FieldLabel &field : fields) {
        if (!field.shown)
            hidden << field.column;
    }
    EXPECT_EQ(hidden, QStringList({"Secured", "Owner", "Approver"}));
    EXPECT_EQ(fields.last().column, "Approver");
    // The last field has index 10 while it sits at position 24 of the list, so index is not the
    // list position.
    EXPECT_EQ(fields.last().index, 10);

    // One text per field, all filled, so no label is missing yet.
    QStringList texts(fields.size(), "x");
    EXPECT_EQ(firstMissingLabel(texts), -1);
    // Text made only of spaces counts as missing, and hidden fields are checked too.
    texts[24] = "  "; // a hidden row counts too
    EXPECT_EQ(firstMissingLabel(texts), 24);
    texts[12] = "";
    // The lowest missing position wins: 12 is reported before 24.
    EXPECT_EQ(firstMissingLabel(texts), 12);

    EXPECT_EQ(userLabelsPageFields()[11].column, "User11");
    // Positions 0 to 11 hold User00 to User11, and other user columns follow from position 12.
    EXPECT_EQ(userLabelsPageFields()[12].column, "UserName");
    EXPECT_EQ(userLabelsPageFields()[16].column, "Email");
    // Caption lengths depend on the table: 20 for a user caption, 50 for a document caption.
    EXPECT_EQ(captionLength(LabelTable::User, "User03"), 20);
    EXPECT_EQ(captionLength(LabelTable::Document, "DocUser1"), 50);
}

TEST(FieldLabels, StoredTypeCodes)
{
    const struct
    {
        QVariant stored;
        int index;
    } cases[] = {{1, 0}, {3, 2}, {4, 3}, {0, -1}, {5, -1}, {-1, -1}, {nullValue(), -1}, {{}, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(userFieldTypeIndex(c.stored), c.index) << c.stored.toString().toStdString();
    EXPECT_EQ(userFieldTypes()[1].text, "Validated Text");
    // The number is padded to two digits: 7 becomes "07".
    EXPECT_EQ(userFieldColumn(7, "TypeUser"), "TypeUser07");
}

TEST(FieldLabels, ScrollingBringsABoxIntoViewInSteps)
{
    const struct
    {
        int value, top, bottom, expected;
    } cases[] = {
        {0, 100, 400, 0},                                   // in view already
        {0, 5200, 5500, 3000},                              // down in steps until the bottom shows
        {3000, 200, 500, 0},                                // up to the top
        {2500, 1800, 2100, 1500}, {7000, 9000, 9800, 7500}, // never past the maximum
    };
    // 7500 is passed as the maximum, so no result goes above it, as the last case shows.
    for (const auto &c : cases)
        EXPECT_EQ(scrollToShow(c.value, 7500, 2600, c.top, c.bottom), c.expected)
            << c.value << " " << c.top;
}

TEST(ReportDefinitions, LocationsAreFileNames)
{
    // Bare file names pass, including the empty one and names that only contain "..".
    for (const QString location : {"", "Documents.rpt", "my report.rpt", "..rpt", "a..b.rpt"})
        EXPECT_TRUE(isReportFileName(location)) << location.toStdString();
    // Anything that is "." or "..", contains a forward or backward slash, or names a drive is
    // refused.
    for (const QString location :
         {"..", ".", "../x.rpt", "sub/x.rpt", "/etc/passwd", "..\\x.rpt", "C:\\Reports\\x.rpt"})
        EXPECT_FALSE(isReportFileName(location)) << location.toStdString();
}

TEST(ReportDefinitions, KindsAndTheWindowsTheyOffer)
{
    const QList<ReportFilter> &filters = reportFilters();
    // 19 filters with gaps in their codes, so lookups of unassigned codes must return nullptr.
    ASSERT_EQ(filters.size(), 19);
    EXPECT_EQ(filters.first().code, 1);
    EXPECT_EQ(filters.last().caption, "Released Copies");
    for (int unassigned : {7, 8, 9, 22, -1})
        EXPECT_EQ(reportFilter(unassigned), nullptr) << unassigned;
    // Lists, in the order of reportWindowFlags(), the captions of the window boxes a filter
    // offers.
    const auto boxes = [](int code) {
        QStringList captions;
        for (const ReportWindowFlag &flag : reportWindowFlags()) {
            if (reportFilter(code)->windowBoxes.contains(flag.box))
                captions << flag.caption;
        }
        return captions;
    };
    EXPECT_EQ(boxes(10),
              QStringList({"Document List", "Document Detail", "Manual List", "User Detail"}));
    EXPECT_EQ(boxes(4), QStringList({"Personal Window", "User Detail"}));
    EXPECT_EQ(boxes(6), QStringList({"Revision Detail"}));
    EXPECT_EQ(reportWindowFlags()[6].column, "AutoUser");
}

// The copy is the company's: it takes the database's access, not the chosen file's.
TEST(ReportDefinitions, AReportFileIsCopiedIntoTheFolderButNeverOverAnother)
{
    QTemporaryDir chosen, database;
    const QString folder = database.path() + "/";
    const auto write = [](const QString &path, const QByteArray &content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    const QString databaseFile = folder + "Plant.tdb";
    write(databaseFile, "database");
    // The database file is group readable and writable, while the chosen file is owner only.
    ASSERT_TRUE(QFile::setPermissions(databaseFile, QFile::ReadOwner | QFile::WriteOwner |
                                                        QFile::ReadGroup | QFile::WriteGroup));
    const QString source = chosen.filePath("List.rpt");
    write(source, "new");
    ASSERT_TRUE(QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner));
    // A file outside the folder whose name is not there yet.
    EXPECT_EQ(placeOfReportFile(source, folder), ReportFilePlace::NameFree);
    copyReportFile(source, databaseFile);
    EXPECT_EQ(placeOfReportFile(folder + "List.rpt", folder), ReportFilePlace::InFolder);
    // The copy takes the database file's permissions, not those of the source.
    EXPECT_EQ(QFile::permissions(folder + "List.rpt"), QFile::permissions(databaseFile));

    write(source, "newer");
    // The same name now exists in the folder, so a second copy is refused with FileError and the
    // first content "new" stays.
    EXPECT_EQ(placeOfReportFile(source, folder), ReportFilePlace::NameTaken);
    EXPECT_THROW(copyReportFile(source, databaseFile), FileError);
    QFile kept(folder + "List.rpt");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "new");
}

} // namespace
