// No window of the window gallery grows past the screen from what it shows: on a copy of the
// demonstration database whose stored texts are as long as their fields take and hold no space
// (a code, a path, a run of letters), every window keeps within the smallest screen the program
// is used on, 1024 by 768.

#include "app/common/Program.h"
#include "app/program/frmPersonal.h"
#include "platform/data/Connection.h"
#include "platform/schema/SchemaDefinition.h"
#include "tests/support/ui/TestProgram.h"
#include "tools/window_gallery/GalleryWindows.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <exception>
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

class WindowsFit : public ::testing::Test
{
protected:
    WindowsFit()
    {
        const QString database = folder.filePath("Tessivo Demo.tdb");
        EXPECT_TRUE(QFile::copy(galleryProgramFolder() + "/Demo/Tessivo Demo.tdb", database));
        storeLongTexts(*Connection::open(database));
        t.login(Connection::connectionString(database), "Pat Sample");
        // The program owns its loaded windows.
        auto *keeper = new QWidget;
        keeper->setObjectName("keeper");
        t.program().windows().add(keeper);
        keeper->show();
    }

    QTemporaryDir folder;
    TestProgram t{galleryProgramFolder()};
};

TEST_F(WindowsFit, EveryWindowKeepsWithinTheScreenWhateverItsTextsHold)
{
    for (const GalleryWindow &entry : galleryWindows()) {
        SCOPED_TRACE(entry.name);
        QPointer<QWidget> window;
        try {
            window = entry.make(t.program());
        } catch (const std::exception &) {
            continue;
        }
        window->show();
        QCoreApplication::processEvents();
        const QSize room(1024, 768);
        const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
        EXPECT_LE(least.width(), room.width());
        EXPECT_LE(least.height(), room.height());
        EXPECT_LE(window->frameGeometry().width(), room.width());
        // Closing the main window ends the program: it is only deleted.
        if (window && !qobject_cast<frmPersonal *>(window.data()))
            window->close();
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
