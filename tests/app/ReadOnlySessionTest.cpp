/*
 * Checks that a session on a copy of the demonstration database that the account may only read
 * refuses every command that would write, with a remedy that depends on whether the file or only
 * its folder is unwritable, and that record and query windows leave no control to change. Each
 * test runs once per `Unwritable` value. SetUp makes the path unwritable before logging in again,
 * so that the new session finds it read-only, and it keeps one window shown. TearDown closes the
 * windows the tests opened.
 */
#include "app/common/Openers.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "tests/support/UnwritableFile.h"
#include "tests/support/ui/DemoProgram.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

/// What the account may not write: the database file, or its folder only (a folder copied
/// without its access), where the engine cannot make the journal of a save.
enum class Unwritable { File, Folder };

/// The program on a copy of the demonstration database that the session may only read, with
/// the windows of the program at hand.
class ReadOnlySession : public ::testing::TestWithParam<Unwritable>
{
protected:
    void SetUp() override
    {
        const QString database = program().cDatabasePath;
        // For Folder the folder holding the database is made unwritable instead of the file, which
        // leaves the file itself writable but keeps the engine from making a journal beside it.
        unwritable.emplace(GetParam() == Unwritable::File ? database
                                                          : QFileInfo(database).absolutePath());
        // Where the system ignores the change of access, the test is skipped rather than run on a
        // database the session can still write.
        if (!unwritable->ok())
            GTEST_SKIP() << "this system does not let a test make a file unwritable";
        // Logged in again, the session finds the file it may only read.
        demo.t.login("Provider=Tessivo.SQLite;Data Source=" + program().cDatabasePath,
                     "Pat Sample");
        // Every test relies on this; a failed assertion in SetUp stops the test before its body
        // runs.
        ASSERT_TRUE(session().ReadOnly());
        // A window of the program stays shown, so that closing the others does not end it.
        keeper.setObjectName("keeper");
        program().windows().add(&keeper);
        keeper.show();
    }
    // Every window the tests open has an object name starting with "frm", so the keeper stays
    // open; posted deferred deletions are then processed, so windows that closing scheduled for
    // deletion are gone before the fixture ends.
    void TearDown() override
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName().startsWith(QLatin1String("frm")))
                window->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Program &program() { return demo.program(); }
    /// What the program tells a session that may only read the database when a command would
    /// change it: the remedy for what refuses.
    QString refusal() const
    {
        // The expected message follows the parameter, so each instance checks that the remedy
        // names what is actually unwritable.
        return GetParam() == Unwritable::File
                   ? QStringLiteral("ask the administrator to give you write access")
                   : QStringLiteral("ask the administrator to let your account write the folder");
    }
    vuvIVU &session() { return *program().oZAD; }

    // First column of the first row that `sql` selects.
    QVariant scalar(const QString &sql) { return session().GetRecordset(sql)->value(0); }
    QWidget *window(const QString &name)
    {
        return qobject_cast<QWidget *>(program().windows().find(name));
    }
    // Opens the document of the first row of all documents, passing that recordset and row 0 to
    // the window.
    QWidget *documentWindow()
    {
        const auto documents = session().Document()->Records(0, {}, "SELECT * FROM Documents");
        ShowDocument(program(), fieldText(documents->value("DocumentID")), documents, 0);
        return window("frmDocument");
    }

    // Members are destroyed in reverse order, so the keeper goes first, then the file or folder
    // gets its access back, and the program goes last.
    DemoProgram demo;
    std::optional<UnwritableFile> unwritable;
    QWidget keeper;
};

// One fixture run walks every window and every writing tool, so a command that skips its read-only
// check shows up as a question, a dialog or an engine error instead of the single expected
// refusal.
TEST_P(ReadOnlySession, EveryCommandThatWritesIsRefusedBeforeItAsksAnything)
{
    const struct
    {
        const char *window;
        std::function<QWidget *()> open;
        QStringList tools;
    } cases[] = {
        {"frmPersonal",
         [this] {
             ShowPersonal(program());
             return window("frmPersonal");
         },
         {"User Options", "Change My Password", "DocList", "ManList", "Remove from Personal List",
          "Database Settings", "Workgroup Maintenance"}},
        {"frmMasterList",
         [this] {
             ShowMasterList(program(), nullptr, {});
             return window("frmMasterList");
         },
         {"New", "Delete", "Add to Personal "}},
        {"frmManualList",
         [this] {
             ShowManualList(program(), nullptr, {});
             return window("frmManualList");
         },
         {"Add", "Delete", "Add to"}},
        {"frmUserList",
         [this] {
             ShowUserList(program(), nullptr, {});
             return window("frmUserList");
         },
         {"AddUser", "DeleteUser", "Add To"}},
        {"frmDocument",
         [this] { return documentWindow(); },
         {"Add to Manuals", "Release to Users", "Add to Users", "Add Owners", "Add Approvers",
          "Add Revision", "Delete Revision", "Remove From User", "Delete From User",
          "Remove From Manual", "Remove Owner", "Remove Approver", "Move Approver Up",
          "Move Approver Down", "Make Controlled", "Make Uncontrolled", "Make Secured",
          "Make Unsecured"}},
        {"frmRevision",
         [this] {
             // The revision window is opened from a document window, on the first RevisionID the
             // session reads.
             ShowRevision(program(), documentWindow(),
                          fieldText(scalar("SELECT RevisionID FROM Revisions")));
             return window("frmRevision");
         },
         {"Approve", "Reject", "Route Revision for Approval", "Set as Current Revision"}},
        {"frmManual",
         [this] {
             const auto manuals = session().Manual()->Records(-1);
             ShowManual(program(), fieldText(manuals->value("ManualID")), manuals);
             return window("frmManual");
         },
         {"Release to Users", "Add to Users", "Add Documents", "Remove Document", "Remove User",
          "Edit Copy Number"}},
        {"frmUserMaintenance",
         [this] {
             const auto users = session().User()->Records(-1);
             ShowUserMaintenance(program(), fieldText(users->value("UserID")), users);
             return window("frmUserMaintenance");
         },
         {"Add Document", "Add Manual", "Remove Document", "Remove Manual"}},
    };
    for (const auto &c : cases) {
        QWidget *shown = c.open();
        ASSERT_TRUE(shown) << c.window;
        for (const QString &tool : c.tools) {
            SCOPED_TRACE(std::string(c.window) + " " + tool.toStdString());
            // Tools are found by the object name of their action, which is the text listed for the
            // case.
            QAction *action = shown->findChild<QAction *>(tool);
            ASSERT_TRUE(action);
            action->setEnabled(true); // refused by the command itself, whatever the tool's state
            demo.t.messages.expect(refusal());
            action->trigger();
            // The refusal alone: no question, no dialog and no error of the database engine.
            EXPECT_TRUE(demo.t.messages.done());
        }
    }
    // Across all windows and tools, no dialog may have been run at all.
    EXPECT_EQ(demo.t.dialogs.run(), QStringList());
}

// The document window's title, location and browse controls must be disabled while the session can
// only read.
TEST_P(ReadOnlySession, ARecordWindowOffersNoFieldToChange)
{
    QWidget *document = documentWindow();
    ASSERT_TRUE(document);
    for (const char *control : {"txtDocTitle", "txtDocLocation", "cmdBrowse"}) {
        SCOPED_TRACE(control);
        EXPECT_FALSE(document->findChild<QWidget *>(control)->isEnabled());
    }
}

// Both query writers must disable every button that would create, change, save or delete a stored
// query.
TEST_P(ReadOnlySession, AQueryWriterOffersNoChangeOfAStoredQuery)
{
    ShowDocumentQuery(program(), 0);
    QWidget *writer = window("frmDocumentQuery");
    ASSERT_TRUE(writer);
    for (const char *button : {"cmdEdit", "cmdSaveAs", "cmdDelete", "cmdNew"}) {
        SCOPED_TRACE(button);
        EXPECT_FALSE(writer->findChild<QPushButton *>(button)->isEnabled());
    }

    // The user query writer, on a stored query.
    ShowUserQuery(program(), nullptr, 0);
    QWidget *users = window("frmUserQuery");
    ASSERT_TRUE(users);
    auto *queries = users->findChild<QComboBox *>("comboQueries");
    ASSERT_GT(queries->count(), 0);
    // Choosing the last entry loads a stored query into the writer.
    queries->setCurrentIndex(queries->count() - 1);
    // An enabled OK button shows that a query is loaded, so the disabled buttons below reflect the
    // read-only session rather than an empty choice.
    ASSERT_TRUE(users->findChild<QPushButton *>("cmdOK")->isEnabled()); // a query is shown
    for (const char *button : {"cmdNew", "cmdEditClear", "cmdSave", "cmdDeleteReset"}) {
        SCOPED_TRACE(button);
        EXPECT_FALSE(users->findChild<QPushButton *>(button)->isEnabled());
    }
}

} // namespace

// The instances are named File and Folder after their parameter, so a failure names the case.
INSTANTIATE_TEST_SUITE_P(FileOrFolder, ReadOnlySession,
                         ::testing::Values(Unwritable::File, Unwritable::Folder),
                         [](const ::testing::TestParamInfo<Unwritable> &info) {
                             return info.param == Unwritable::File ? "File" : "Folder";
                         });
