// The new-document and new-revision wizards, run through their openers on a copy of the
// demonstration database.
#include "tests/app/WizardTesting.h"

#include "app/common/DesktopCommands.h"
#include "app/common/Openers.h"
#include "app/documents/frmWizNewDoc.h"
#include "app/documents/frmWizNewRev.h"
#include "dataserver/vuvIvuDocument.h"
#include "platform/data/Connection.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/RecordsetTableModel.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

// Panel indices of the new-document wizard that the tests step to. Panels between them are reached
// by number, such as 7 and 8.
enum DocumentPanel { pnlTemplate = 1, pnlControlled = 2, pnlRevision = 4, pnlClosing = 10 };

class NewDocumentWizard : public WizardTest
{
protected:
    /// Runs the wizard through the document list's opener, for a list showing `list`.
    void run(const std::function<void(WizardDialog &)> &steps,
             std::shared_ptr<Recordset> list = nullptr)
    {
        // The steps are registered before the opener runs, so they act on the wizard the opener
        // shows.
        whileShown("frmWizNewDoc", steps);
        // The list is handed on as the recordset of a document list, or null when there is none.
        NewDocument(program(), std::move(list));
        // Fails if the wizard was never shown.
        EXPECT_TRUE(demo.t.dialogs.done());
    }
    /// The document window the opener showed; null when none.
    QWidget *documentWindow()
    {
        // Null when no window of that name is registered.
        return qobject_cast<QWidget *>(program().windows().find("frmDocument"));
    }
    QString newDocument()
    {
        // The test's document is identified by its title, New. The result is empty text when there
        // is none.
        return fieldText(scalar("SELECT DocumentID FROM Documents WHERE DocumentTitle = 'New'"));
    }
};

TEST_F(NewDocumentWizard, PanelsFollowTheControlledAndReadyFlags)
{
    // For each combination of controlled and ready, these are the panels that Next visits after
    // pnlRevision, up to pnlClosing. For example, controlled and ready visits all of 5 to 10,
    // while neither visits only 7 and 10.
    const struct
    {
        bool controlled, ready;
        QList<int> next;
    } cases[] = {
        {true, true, {5, 6, 7, 8, 9, 10}},
        {false, true, {7, 9, 10}},
        {true, false, {7, 8, 10}},
        {false, false, {7, 10}},
    };
    // Turned on for the session before any case runs, including the ones that clear the controlled
    // box.
    session().SetAppOption(aoAllowUncontolledDocuments, true);
    const QList<int> before = counts();
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.controlled << c.ready);
        run([&](WizardDialog &w) {
            // Back on panel 0 beeps once per case, which gives the 4 beeps checked at the end.
            press(w, wbBack); // on panel 0 only a beep
            EXPECT_EQ(panel(w), 0);
            nextTo(w, pnlControlled);
            child<QCheckBox>(w, "Check1")->setChecked(c.controlled);
            nextTo(w, pnlRevision);
            child<QRadioButton>(w, c.ready ? "Option1" : "Option2")->click();
            EXPECT_EQ(walk(w, wbNext, pnlClosing), c.next);
            // The way back reverses the way forward, drops the closing panel it starts from, and
            // ends at pnlRevision. For example, {7, 10} becomes {10, 7}, then {7}, then {7, 4}.
            QList<int> back = c.next;
            std::reverse(back.begin(), back.end());
            back.removeFirst();
            back << pnlRevision;
            EXPECT_EQ(walk(w, wbBack, pnlRevision), back);
            press(w, wbCancel);
        });
    }
    EXPECT_EQ(messages().beeps(), 4);
    // Cancelling every case wrote nothing.
    EXPECT_EQ(counts(), before);
    EXPECT_FALSE(documentWindow());
}

TEST_F(NewDocumentWizard, CancelOnAnyPanelWritesNothing)
{
    const QList<int> before = counts();
    // Cancel is pressed from every panel index from 0 to pnlClosing, after a title has been typed.
    for (int target = 0; target <= pnlClosing; ++target) {
        run([&](WizardDialog &w) {
            child<QLineEdit>(w, "txtDocTitle")->setText("New");
            nextTo(w, target);
            press(w, wbCancel);
        });
    }
    EXPECT_EQ(counts(), before);
    EXPECT_FALSE(documentWindow());
}

TEST_F(NewDocumentWizard, BlankLevelIsRefusedAndReset)
{
    run([&](WizardDialog &w) {
        nextTo(w, pnlRevision);
        // A level of only spaces counts as blank. It is refused on Finish and reset to Rev A.
        child<QLineEdit>(w, "txtRevisionLevel")->setText("   ");
        messages().expect("You need to enter an Initial revision level for this document");
        press(w, wbFinish);
        EXPECT_EQ(panel(w), pnlRevision);
        EXPECT_EQ(child<QLineEdit>(w, "txtRevisionLevel")->text(), "Rev A");
        press(w, wbCancel);
    });
    EXPECT_TRUE(messages().done());
}

// Names with accents, umlauts and case among the templates, manuals and users.
TEST_F(NewDocumentWizard, TemplatesManualsAndUsersAreListedInTheGeneralOrder)
{
    const QStringList titles = giveGeneralOrderNames("Documents", "DocumentTitle");
    const QStringList manuals = giveGeneralOrderNames("Manuals", "ManualName");
    const QStringList users = giveGeneralOrderNames("Users", "UserName");
    // At least two manuals are needed, so there is an order to check.
    ASSERT_GE(manuals.size(), 2);
    run([&](WizardDialog &w) {
        expectGeneralOrder(texts(*child<QComboBox>(w, "Combo1")), titles);
        expectGeneralOrder(texts(*child<ListViewAdapter>(w, "listviewManuals")), manuals);
        // The four user lists must each follow the general order.
        for (const char *list :
             {"listviewUsers", "listViewApprovers", "listviewRevisors", "ListViewVirtual"}) {
            SCOPED_TRACE(list);
            expectGeneralOrder(texts(*child<ListViewAdapter>(w, list)), users);
        }
        press(w, wbCancel);
    });
}

TEST_F(NewDocumentWizard, ADateTypedTheOtherWayIsRefusedOnItsPageNamingTheForm)
{
    const QList<int> before = counts();
    run([&](WizardDialog &w) {
        child<QLineEdit>(w, "txtDocTitle")->setText("New");
        nextTo(w, pnlRevision);
        auto *date = child<QLineEdit>(w, "dateEffective");
        auto *words = child<QLabel>(w, "dateWords");
        // The first form has no month 15 when read as month/day, and the second uses dots. Both
        // are refused on Next and on Finish, and the label under the field asks for
        // month/day/year.
        for (const QString typed : {"15/01/2027", "01.02.2027"}) {
            SCOPED_TRACE(typed.toStdString());
            date->setText(typed);
            EXPECT_EQ(words->text(), "type month/day/year");
            messages().expect(QString("Effective Date: \"%1\" is not a date.  Please type it as "
                                      "month/day/year, such as 12/31/")
                                  .arg(typed));
            press(w, wbNext);
            EXPECT_EQ(panel(w), pnlRevision);
            // After refusing on Next, the wizard puts the keys back in the date field.
            EXPECT_EQ(w.focusWidget(), date);
            messages().expect(QString("\"%1\" is not a date").arg(typed));
            press(w, wbFinish);
            EXPECT_EQ(panel(w), pnlRevision);
        }
        // Read the other way round, the date shows in words before it is stored.
        date->setText("01/02/2027");
        EXPECT_EQ(words->text(), "January 2, 2027");
        press(w, wbFinish);
    });
    EXPECT_TRUE(messages().done());
    // Only the first of the counts grows, by the one document made.
    EXPECT_EQ(counts()[0], before[0] + 1);
    EXPECT_EQ(scalar("SELECT EffectiveDate FROM Revisions WHERE DocumentID = ?", {newDocument()})
                  .toDateTime()
                  .date(),
              QDate(2027, 1, 2));
}

// A German types the first of February by habit: dotted, it is refused; year first, it is
// stored as meant.
TEST_F(NewDocumentWizard, OnADayFirstDesktopADottedDateIsRefusedAndAYearFirstOneTaken)
{
    // The member shared is initialised with the default locale before the constructor sets German,
    // so the destructor restores that earlier default even when a check fails.
    const struct German
    {
        const QLocale shared;
        German() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
        ~German() { QLocale::setDefault(shared); }
    } desktop;
    run([&](WizardDialog &w) {
        child<QLineEdit>(w, "txtDocTitle")->setText("New");
        nextTo(w, pnlRevision);
        auto *date = child<QLineEdit>(w, "dateEffective");
        // The field starts with today's date in month/day/year form, even under the German locale.
        EXPECT_EQ(date->text(), rt::now().date().toString("MM/dd/yyyy"));
        date->setText("01.02.2027");
        messages().expect("Effective Date: \"01.02.2027\" is not a date.  Please type it as "
                          "month/day/year, such as 12/31/");
        press(w, wbFinish);
        EXPECT_EQ(panel(w), pnlRevision);
        // A year-first date is taken and shown in German words.
        date->setText("2027-02-01");
        EXPECT_EQ(child<QLabel>(w, "dateWords")->text(), "1. Februar 2027");
        press(w, wbFinish);
    });
    EXPECT_TRUE(messages().done());
    // The stored value is the date at midnight.
    EXPECT_EQ(scalar("SELECT EffectiveDate FROM Revisions WHERE DocumentID = ?", {newDocument()})
                  .toDateTime(),
              QDateTime(QDate(2027, 2, 1), QTime(0, 0)));
}

TEST_F(NewDocumentWizard, FinishOnTheFirstPanelMakesTheCreatorTheOwnerAndOpensTheDocument)
{
    run([&](WizardDialog &w) {
        child<QLineEdit>(w, "txtDocTitle")->setText("New");
        press(w, wbFinish);
    });
    const QString id = newDocument();
    ASSERT_FALSE(id.isEmpty());
    // The only owner is the user who ran the wizard.
    EXPECT_EQ(column("SELECT UserID FROM Owners WHERE DocumentID = ?", {id}),
              QStringList{userId("Pat Sample")});
    EXPECT_EQ(fieldText(scalar("SELECT RevisionLevel FROM Documents WHERE DocumentID = ?", {id})),
              "Rev A");
    // No personal copies are made without a template.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Personals WHERE DocumentID = ?", {id}).toInt(), 0);
    ASSERT_TRUE(documentWindow());
    EXPECT_TRUE(documentWindow()->isVisible());
}

TEST_F(NewDocumentWizard, TemplateGivesItsListsAndFields)
{
    const QString templ = documentId("QP-001");
    run([&](WizardDialog &w) {
        child<QLineEdit>(w, "txtDocTitle")->setText("New");
        nextTo(w, pnlTemplate);
        auto *combo = child<QComboBox>(w, "Combo1");
        combo->setCurrentIndex(combo->findText("Control of Documents"));
        // setCurrentIndex does not emit activated, which QComboBox sends only on user choice, so
        // it is emitted here as a pick would.
        emit combo->activated(combo->currentIndex());
        press(w, wbFinish);
    });
    const QString id = newDocument();
    ASSERT_FALSE(id.isEmpty());
    // For each query, the new document must match the template.
    for (const char *sql :
         {"SELECT UserID FROM Owners WHERE DocumentID = ?",
          "SELECT UserID FROM Routing WHERE DocumentID = ?",
          "SELECT ManualID FROM ManualContents WHERE DocumentID = ?",
          "SELECT UserID FROM Personals WHERE DocumentID = ? AND ManualID = '0' "
          "AND HardCopy <> 0",
          "SELECT UserID FROM Personals WHERE DocumentID = ? AND ManualID = '0' "
          "AND HardCopy = 0",
          "SELECT DocUser1 || '/' || DocUser2 FROM Documents WHERE DocumentID = ?"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(column(sql, {id}), column(sql, {templ}));
    }
    // These are non-empty, so the equal lists above are not two empty ones.
    EXPECT_FALSE(column("SELECT UserID FROM Routing WHERE DocumentID = ?", {id}).isEmpty());
    EXPECT_FALSE(
        column("SELECT ManualID FROM ManualContents WHERE DocumentID = ?", {id}).isEmpty());
}

TEST(NewDocumentTemplates, SecuredDocumentsServeOnlySuperUsers)
{
    for (const QString user : {"Pat Sample", "Rita Jansen"}) { // a super user, and not
        // Each user gets a separate DemoProgram.
        DemoProgram demo(user);
        demo.program().oZAD->Execute(
            "UPDATE Documents SET SecurityLevel = -1 WHERE DocumentNumber = 'QP-001'");
        frmWizNewDoc wizard(demo.program());
        // Fills the template box without showing the wizard.
        wizard.LoadNecessaryData();
        const auto *templates = wizard.findChild<QComboBox *>("Combo1");
        // The secured template is listed only for the first user, and the other template is listed
        // for both.
        EXPECT_EQ(templates->findText("Control of Documents") >= 0, user == "Pat Sample");
        EXPECT_GE(templates->findText("Control of Records"), 0);
    }
}

TEST_F(NewDocumentWizard, RefusedRelationIsToldAndTheRestIsMade)
{
    // An approver chosen before the document was made uncontrolled: uncontrolled documents
    // have no approval list.
    session().SetAppOption(aoAllowUncontolledDocuments, true);
    run([&](WizardDialog &w) {
        child<QLineEdit>(w, "txtDocTitle")->setText("New");
        // Panel 8 holds the approver and revisor lists ticked here.
        nextTo(w, 8);
        check(w, "listViewApprovers", "Dana Whitfield");
        check(w, "listviewRevisors", "Marcus Lee");
        while (panel(w) != pnlControlled)
            press(w, wbBack);
        child<QCheckBox>(w, "Check1")->setChecked(false);
        messages().expect("It was made without the following");
        press(w, wbFinish);
    });
    EXPECT_TRUE(messages().done());
    const QString id = newDocument();
    // The user ticked in listviewRevisors ends up as the only owner, and no routing rows are made.
    EXPECT_EQ(column("SELECT UserID FROM Owners WHERE DocumentID = ?", {id}),
              QStringList{userId("Marcus Lee")});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Routing WHERE DocumentID = ?", {id}).toInt(), 0);
}

TEST_F(NewDocumentWizard, FailureLeavesNoDocumentAndTheWizardOpen)
{
    // The trigger aborts every insert into Owners, so the document fails partway through.
    session().Execute("CREATE TRIGGER fail_owners BEFORE INSERT ON Owners BEGIN "
                      "SELECT RAISE(ABORT, 'forced failure'); END");
    const QList<int> before = counts();
    // A recordset and a model like the ones a document list holds, used to check that the list
    // drops the undone document.
    const auto list = session().GetRecordset("SELECT * FROM Documents ORDER BY DocumentTitle");
    RecordsetTableModel shown;
    shown.setRecordset(list);
    const int rows = shown.rowCount();
    run(
        [&](WizardDialog &w) {
            nextTo(w, 7);
            check(w, "listviewRevisors", "Marcus Lee");
            messages().expect("forced failure");
            press(w, wbFinish);
            EXPECT_TRUE(w.isVisible());
            // The wizard stays open on the panel Finish was pressed from.
            EXPECT_EQ(panel(w), 7);
            // The list forgets the undone document at once, not at its next reload.
            EXPECT_EQ(shown.rowCount(), rows);
            EXPECT_EQ(list->RecordCount(), rows);
            // Every row must still be readable, so no row refers to the removed document.
            for (int row = 0; row < rows; ++row)
                EXPECT_NO_THROW(list->valueAt(row, "DocumentID")) << row;
            press(w, wbCancel);
        },
        list);
    EXPECT_TRUE(messages().done());
    EXPECT_EQ(counts(), before);
    EXPECT_FALSE(documentWindow());
}

class NewRevisionWizard : public WizardTest
{
protected:
    // Returns the permission bits, including set-user-ID, set-group-ID and sticky, and reports a
    // failed stat.
    static mode_t modeOf(const QString &file)
    {
        struct stat status = {};
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0) << file.toStdString();
        return status.st_mode & 07777;
    }

    // Panel indices of the new-revision wizard used by these tests.
    enum { pnlWay = 2, pnlPath = 3, pnlLast = 4 };

    NewRevisionWizard()
    {
        // Each test works on QP-002, whose Location is pointed at a file in the fixture's
        // temporary directory containing "the procedure".
        document = documentId("QP-002");
        QFile file(dir.filePath("procedure.txt"));
        file.open(QIODevice::WriteOnly);
        file.write("the procedure");
        file.close();
        session().Execute("UPDATE Documents SET Location = ? WHERE DocumentID = ?",
                          {file.fileName(), document});
    }

    /// Runs the wizard through its opener; returns what the opener returned.
    qint32 run(const std::function<void(WizardDialog &)> &steps)
    {
        whileShown("frmWizNewRev", steps);
        // Returns the new revision's ID. The tests expect 0 whenever nothing was made.
        const qint32 id = ShowNewRevisionWizard(program(), document);
        EXPECT_TRUE(demo.t.dialogs.done());
        return id;
    }
    QVariant revision(qint32 id, const QString &field)
    {
        return scalar(QStringLiteral("SELECT %1 FROM Revisions WHERE RevisionID = ?").arg(field),
                      {id});
    }

    QTemporaryDir dir;
    QString document;
};

TEST_F(NewRevisionWizard, RoadWithBackNextAndCancel)
{
    const QList<int> before = counts();
    // Cancel from every panel from 0 to pnlLast must return 0.
    for (int target = 0; target <= pnlLast; ++target) {
        EXPECT_EQ(run([&](WizardDialog &w) {
                      child<QLineEdit>(w, "Text1")->setText(dir.filePath("copy.txt"));
                      nextTo(w, target);
                      press(w, wbCancel);
                  }),
                  0);
    }
    // Editing the document's file passes the path panel over; the close box cancels.
    EXPECT_EQ(run([&](WizardDialog &w) {
                  // Back on panel 0 gives the single beep checked at the end.
                  press(w, wbBack);
                  nextTo(w, pnlWay);
                  child<QRadioButton>(w, "Option5")->click();
                  // With Option5 chosen, Next goes from pnlWay straight to pnlLast, and Back
                  // returns to pnlWay.
                  press(w, wbNext);
                  EXPECT_EQ(panel(w), pnlLast);
                  press(w, wbBack);
                  EXPECT_EQ(panel(w), pnlWay);
                  w.close();
              }),
              0);
    EXPECT_EQ(messages().beeps(), 1);
    EXPECT_EQ(counts(), before);
}

TEST_F(NewRevisionWizard, PanelChecksKeepTheUserThere)
{
    // The empty folder exists, so that case fails on the file name rather than on a missing
    // folder. The none folder does not exist.
    QDir(dir.path()).mkdir("empty");
    const struct
    {
        int panel;
        const char *option, *level, *path, *message, *field;
    } cases[] = {
        {0, "Option3", "  ", "", "You must enter a value for the revision level.",
         "txtRevisionLabel"},
        {pnlPath, "Option3", "B", "empty/copy.txt", "Please enter a valid filename for copying",
         "Text1"},
        {pnlPath, "Option3", "B", "none/copy.txt",
         "The folder \"%1/none\" of the working copy does not exist. Choose another place "
         "with \"...\", or ask the administrator where the documents' folder is now.",
         "Text1"},
        {pnlPath, "Option4", "B", "missing.txt", "That file can not be found", "Text1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        run([&](WizardDialog &w) {
            child<QRadioButton>(w, c.option)->click();
            child<QLineEdit>(w, "Text1")->setText(dir.filePath(c.path));
            child<QLineEdit>(w, "txtRevisionLabel")->setText(c.level);
            nextTo(w, c.panel);
            // %1 is filled in with the temporary directory's path.
            messages().expect(QString::fromUtf8(c.message).replace("%1", dir.path()));
            // Next pressed from the keyboard: the refusal sends the keys to the field it names.
            w.findChild<QPushButton *>("Command1_2")->setFocus();
            press(w, wbNext);
            EXPECT_EQ(panel(w), c.panel);
            EXPECT_EQ(w.focusWidget(), child<QLineEdit>(w, c.field));
            press(w, wbCancel);
        });
        EXPECT_TRUE(messages().done());
    }
}

// A company moved to another place: the document's file is no more where its Location says,
// nor the folder proposed beside it. The wizard names the file and the ways on before anything
// is made.
TEST_F(NewRevisionWizard, ADocumentsFileThatIsNotThereIsToldBeforeAnythingIsMade)
{
    // Neither the file nor its folder exists under this path.
    const QString moved = dir.filePath("old/docs/procedure.txt");
    session().Execute("UPDATE Documents SET Location = ? WHERE DocumentID = ?", {moved, document});
    const QList<int> before = counts();
    run([&](WizardDialog &w) {
        child<QLineEdit>(w, "txtRevisionLabel")->setText("B");
        nextTo(w, pnlPath);
        // The proposal sits beside the missing file, named after it and the level B.
        EXPECT_EQ(child<QLineEdit>(w, "Text1")->text(), dir.filePath("old/docs/procedure_B.txt"));
        messages().expect(
            QStringLiteral("Cannot open \"%1\": No such file or directory.\n\nThe working copy is "
                           "made from the document's file. Put the file back there (from your "
                           "backup, for instance), or give the document the path where its file "
                           "is in its Location, then make the revision again.")
                .arg(moved));
        press(w, wbNext);
        EXPECT_EQ(panel(w), pnlPath);
        press(w, wbCancel);
    });
    EXPECT_TRUE(messages().done());
    EXPECT_EQ(counts(), before);
    // The missing folder was not created along the way.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("old")));
}

TEST_F(NewRevisionWizard, WorkingCopyIsMadeAndNamed)
{
    const QString copy = dir.filePath("procedure_B.txt");
    const qint32 id = run([&](WizardDialog &w) {
        child<QLineEdit>(w, "txtRevisionLabel")->setText("B");
        nextTo(w, pnlPath);
        child<QLineEdit>(w, "Text1")->setText(copy);
        nextTo(w, pnlLast);
        press(w, wbNext);
    });
    ASSERT_GT(id, 0);
    QFile made(copy);
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    EXPECT_EQ(made.readAll(), "the procedure");
    EXPECT_EQ(fieldText(revision(id, "Location")), copy);
    // RevisionStatus is expected to be 2 for a revision made with a working copy.
    EXPECT_EQ(revision(id, "RevisionStatus").toInt(), 2);
    EXPECT_EQ(fieldText(revision(id, "RevisionLevel")), "B");
    EXPECT_EQ(fieldText(revision(id, "ResponsibleID")), userId("Pat Sample"));
}

// The path panel proposes the working copy beside the document's file, named after it and the
// level; the proposal follows a level changed, a path the user typed stays, and a completed
// revision is not offered the working copy's name.
TEST_F(NewRevisionWizard, TheWorkingCopyIsProposedBesideTheDocumentsFile)
{
    const QString mine = dir.filePath("mine.txt");
    QFile completed(mine);
    ASSERT_TRUE(completed.open(QIODevice::WriteOnly));
    completed.close();
    // Presses Back until the wizard is no further than target.
    const auto backTo = [](WizardDialog &w, int target) {
        while (panel(w) > target)
            press(w, wbBack);
    };
    const qint32 id = run([&](WizardDialog &w) {
        auto *path = child<QLineEdit>(w, "Text1");
        child<QLineEdit>(w, "txtRevisionLabel")->setText("B");
        nextTo(w, pnlPath);
        EXPECT_EQ(path->text(), dir.filePath("procedure_B.txt"));
        backTo(w, 0);
        child<QLineEdit>(w, "txtRevisionLabel")->setText("C");
        nextTo(w, pnlPath);
        // Changing the level to C changes the proposed name to match.
        EXPECT_EQ(path->text(), dir.filePath("procedure_C.txt"));
        backTo(w, pnlWay);
        child<QRadioButton>(w, "Option4")->click();
        press(w, wbNext);
        // With Option4 chosen, no name is proposed.
        EXPECT_EQ(path->text(), "");
        path->setText(mine);
        backTo(w, pnlWay);
        child<QRadioButton>(w, "Option3")->click();
        press(w, wbNext);
        // The path the user typed stays when the way is switched back to Option3.
        EXPECT_EQ(path->text(), mine);
        press(w, wbFinish);
    });
    ASSERT_GT(id, 0);
    EXPECT_EQ(fieldText(revision(id, "Location")), mine);
    EXPECT_TRUE(messages().shown().isEmpty());
}

// The company's set-group-ID folder: the document's file, opened for reading, is marked
// read-only; the working copy made from it is still the group's to write, whatever the umask
// of the revision's owner.
TEST_F(NewRevisionWizard, AWorkingCopyInTheCompanysFolderIsTheGroupsToWrite)
{
    const QString shared = dir.filePath("company");
    ASSERT_TRUE(QDir().mkdir(shared));
    // 02770 is set-group-ID plus read, write and search for owner and group.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 02770), 0);
    const QString file = shared + "/procedure.txt";
    ASSERT_TRUE(QFile::copy(dir.filePath("procedure.txt"), file));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0660), 0);
    session().Execute("UPDATE Documents SET Location = ? WHERE DocumentID = ?", {file, document});
    ShellOpenFile(program(), nullptr, file, true);
    // Opening the file for reading marks it 0440, readable by owner and group only.
    ASSERT_EQ(modeOf(file), 0440u);

    const QString copy = shared + "/procedure_B.txt";
    // A umask of 077 would strip the group's bits from a new file. The old umask is put back after
    // the run.
    const mode_t umask = ::umask(077);
    const qint32 id = run([&](WizardDialog &w) {
        nextTo(w, pnlPath);
        child<QLineEdit>(w, "Text1")->setText(copy);
        press(w, wbFinish);
    });
    ::umask(umask);
    ASSERT_GT(id, 0);
    // The copy gets 0660 even so, and is not left read-only like its source.
    EXPECT_EQ(modeOf(copy), 0660u);
}

// A revision that is not made leaves no working copy behind, and a file the copy was to take the
// place of is as it was.
TEST_F(NewRevisionWizard, ARevisionThatIsNotMadeLeavesNoWorkingCopy)
{
    // The trigger aborts every insert into Revisions, so the revision fails after the copy's path
    // is given.
    session().Execute("CREATE TRIGGER fail_revisions BEFORE INSERT ON Revisions BEGIN "
                      "SELECT RAISE(ABORT, 'forced failure'); END");
    const QList<int> before = counts();
    const QString kept = dir.filePath("kept.txt");
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the owner's own");
    file.close();
    // Tried once with a new name and once with an existing file that the copy would replace.
    for (const QString &copy : {dir.filePath("procedure_B.txt"), kept}) {
        EXPECT_EQ(run([&](WizardDialog &w) {
                      child<QLineEdit>(w, "txtRevisionLabel")->setText("B");
                      nextTo(w, pnlPath);
                      child<QLineEdit>(w, "Text1")->setText(copy);
                      messages().expect("forced failure");
                      press(w, wbFinish);
                      EXPECT_TRUE(w.isVisible());
                      press(w, wbCancel);
                  }),
                  0);
        EXPECT_TRUE(messages().done());
    }
    EXPECT_EQ(counts(), before);
    // Hidden files are listed too, so any file left behind would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"kept.txt", "procedure.txt"}));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The existing file's content is untouched.
    EXPECT_EQ(file.readAll(), "the owner's own");
}

TEST_F(NewRevisionWizard, CopyOntoTheDocumentsOwnFileIsRefusedAndNothingMade)
{
    const QList<int> before = counts();
    EXPECT_EQ(run([&](WizardDialog &w) {
                  nextTo(w, pnlPath);
                  // The document's file, spelt another way.
                  child<QLineEdit>(w, "Text1")->setText(dir.path() + "/./procedure.txt");
                  messages().expect("Unable to copy file:");
                  press(w, wbFinish);
                  EXPECT_TRUE(w.isVisible());
                  press(w, wbCancel);
              }),
              0);
    EXPECT_TRUE(messages().done());
    EXPECT_EQ(counts(), before);
    QFile file(dir.filePath("procedure.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the procedure");
}

// Two programs on one file: the document is deleted in the other while the wizard is open.
// Finish says so once and ends the wizard, which makes nothing.
TEST_F(NewRevisionWizard, ADocumentAnotherProgramDeletedEndsTheWizardWithNothingMade)
{
    EXPECT_EQ(run([&](WizardDialog &w) {
                  // A second connection on the same file, logged in as the same user, deletes the
                  // document while the wizard is open.
                  vuvIVU other;
                  other.Login("Pat Sample", {},
                              Connection::connectionString(program().cDatabasePath));
                  other.Document()->Delete(document, true);
                  messages().expect("This document no longer exists: it was deleted.");
                  press(w, wbFinish);
                  EXPECT_FALSE(w.isVisible());
              }),
              0);
    EXPECT_TRUE(messages().done());
    // The database file must still pass its soundness check afterwards.
    EXPECT_EQ(TestDatabase::soundness(program().cDatabasePath), "ok");
}

TEST_F(NewRevisionWizard, EditingTheDocumentsFileUsesIt)
{
    const qint32 id = run([&](WizardDialog &w) {
        nextTo(w, pnlWay);
        child<QRadioButton>(w, "Option5")->click();
        press(w, wbFinish);
    });
    ASSERT_GT(id, 0);
    // The revision uses the document's own file, gets the level <New Revision>, and has no
    // effective date.
    EXPECT_EQ(fieldText(revision(id, "Location")), dir.filePath("procedure.txt"));
    EXPECT_EQ(fieldText(revision(id, "RevisionLevel")), "<New Revision>");
    EXPECT_TRUE(revision(id, "EffectiveDate").isNull());
}

} // namespace
