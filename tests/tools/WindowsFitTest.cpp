// No window of the window gallery grows past the screen from what it shows: on a copy of the
// demonstration database whose stored texts are as long as their fields take and hold no space
// (a code, a path, a run of letters), every window keeps within the smallest screen the program
// is used on, 1024 by 768.

#include "platform/data/Connection.h"
#include "platform/schema/SchemaDefinition.h"
#include "tests/tools/GalleryProgram.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

/// The texts the windows show in labels, lists and boxes, that no window looks a record up by.
const struct
{
    const char *table;
    QStringList columns;
} longTexts[] = {
    {"ZADConfig", {"CompanyName"}},
    {"ZADReporting", {"ReportDescription", "ReportLocation", "FormNumber"}},
    {"Documents", {"DocumentTitle", "Location", "DocUser3", "DocUser4"}},
    {"Revisions", {"RevUser1", "RevUser2", "ChangeDescription", "Location"}},
    {"Manuals", {"ManUser3", "ManUser4"}},
    {"Users", {"Alias", "Title", "Email"}},
};

/// `length` letters without a space.
QString unbroken(int length)
{
    return QString(length, QLatin1Char('W'));
}

/// Fills the columns of longTexts with texts as long as their fields take, and adds to every
/// keyword list a keyword as long as a keyword may be.
void storeLongTexts(Connection &db)
{
    for (const auto &entry : longTexts) {
        const TableDefinition *table = SchemaDefinition::table(QLatin1String(entry.table));
        for (const QString &column : entry.columns) {
            const int size = table->field(column)->size;
            db.execute(QStringLiteral("UPDATE %1 SET %2 = ?").arg(table->name, column),
                       {unbroken(size > 0 ? size : 255)});
        }
    }
    const int keyword = SchemaDefinition::table("ZADKeywords")->field("Keyword")->size;
    db.execute("INSERT INTO ZADKeywords (FieldName, Keyword) SELECT DISTINCT FieldName, ? FROM "
               "ZADKeywords",
               {unbroken(keyword)});
}

TEST(WindowsFit, EveryWindowKeepsWithinTheScreenWhateverItsTextsHold)
{
    GalleryProgram gallery("Pat Sample", storeLongTexts);
    gallery.forEachWindow([](QWidget &window) {
        QCoreApplication::processEvents();
        const QSize room(1024, 768);
        const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
        EXPECT_LE(least.width(), room.width());
        EXPECT_LE(least.height(), room.height());
        EXPECT_LE(window.frameGeometry().width(), room.width());
    });
}

} // namespace
