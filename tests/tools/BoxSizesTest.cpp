// Every box of the gallery's windows that stores into a text column stops at the column's size:
// a longer text would only meet the database's refusal when the record is saved.

#include "app/common/ColumnSizes.h"
#include "tests/tools/GalleryProgram.h"

#include <QLineEdit>
#include <QSet>
#include <gtest/gtest.h>

namespace {

/// A box of a window (by its class) and the column it stores into.
struct BoxColumn
{
    // The window's C++ class name, as metaObject()->className() gives it.
    const char *window;
    // The objectName of the QLineEdit.
    const char *box;
    // Table and column passed to ColumnSize for the limit.
    const char *table;
    const char *column;
};

// One box name can appear in several windows (txtUserName in two); each row is its own entry and
// is tracked by its address.
const BoxColumn boxes[] = {
    {"frmDocument", "txtDocTitle", "Documents", "DocumentTitle"},
    {"frmDocument", "txtDocNum", "Documents", "DocumentNumber"},
    {"frmDocument", "txtDocLocation", "Documents", "Location"},
    {"frmDocument", "txtDocUser3", "Documents", "DocUser3"},
    {"frmDocument", "txtDocUser4", "Documents", "DocUser4"},
    {"frmRevision", "txtRevisionLevel", "Revisions", "RevisionLevel"},
    {"frmRevision", "txtUser1", "Revisions", "RevUser1"},
    {"frmRevision", "txtuser2", "Revisions", "RevUser2"},
    {"frmManual", "txtManualName", "Manuals", "ManualName"},
    {"frmManual", "txtManUser3", "Manuals", "ManUser3"},
    {"frmManual", "txtManUser4", "Manuals", "ManUser4"},
    {"frmUserMaintenance", "txtUserName", "Users", "UserName"},
    {"frmUserMaintenance", "txtAlias", "Users", "Alias"},
    {"frmUserMaintenance", "txtTitle", "Users", "Title"},
    {"frmUserMaintenance", "txtEmail", "Users", "Email"},
    {"frmWizNewUser", "txtUserName", "Users", "UserName"},
    {"frmWizNewUser", "txtAlias", "Users", "Alias"},
    {"frmWizNewUser", "txtEmail", "Users", "Email"},
    {"frmWizNewUser", "txtTitle", "Users", "Title"},
    {"frmWizNewDoc", "txtDocTitle", "Documents", "DocumentTitle"},
    {"frmWizNewDoc", "txtDocNum", "Documents", "DocumentNumber"},
    {"frmWizNewDoc", "txtLocation", "Documents", "Location"},
    {"frmWizNewDoc", "txtReference", "Documents", "DocUser3"},
    {"frmWizNewDoc", "txtKeyword", "Documents", "DocUser4"},
    {"frmWizNewDoc", "txtRevisionLevel", "Revisions", "RevisionLevel"},
    {"frmWizNewRev", "txtRevisionLabel", "Revisions", "RevisionLevel"},
    {"frmWizNewRev", "txtRevUser1", "Revisions", "RevUser1"},
    {"frmWizNewRev", "txtRevUser2", "Revisions", "RevUser2"},
    {"frmWizNewMan", "txtDocTitle", "Manuals", "ManualName"},
    {"frmWizNewMan", "txtManUser3", "Manuals", "ManUser3"},
    {"frmWizNewMan", "txtManUser4", "Manuals", "ManUser4"},
    {"frmAdministrator", "txtCompanyName", "ZADConfig", "CompanyName"},
};

TEST(BoxSizes, EveryBoxThatStoresIntoATextColumnStopsAtItsSize)
{
    GalleryProgram gallery(QStringLiteral("Pat Sample"));
    // Holds row addresses, so the same box name in two windows counts separately.
    QSet<const BoxColumn *> seen;
    gallery.forEachWindow([&](QWidget &window) {
        const QString kind = QLatin1String(window.metaObject()->className());
        // Rows are matched by class name, so every window of a listed class is checked against its
        // rows.
        for (const BoxColumn &row : boxes) {
            if (kind != QLatin1String(row.window))
                continue;
            const int size = ColumnSize(QLatin1String(row.table), QLatin1String(row.column));
            // Inside the lambda, ASSERT returns from the lambda only, ending this window's checks
            // while the other windows still run.
            ASSERT_GT(size, 0) << row.table << "." << row.column;
            // findChildren by name may find none; a row counts as seen only when at least one box
            // matches.
            for (const QLineEdit *box : window.findChildren<QLineEdit *>(row.box)) {
                // A maxLength equal to the column size passes; a QLineEdit left at Qt's default
                // maxLength of 32767 fails against, say, a 50-character column.
                EXPECT_LE(box->maxLength(), size) << row.window << " " << row.box;
                seen.insert(&row);
            }
        }
    });
    // A box renamed or gone would otherwise pass unseen.
    for (const BoxColumn &row : boxes)
        EXPECT_TRUE(seen.contains(&row)) << row.window << " " << row.box;
}

} // namespace
