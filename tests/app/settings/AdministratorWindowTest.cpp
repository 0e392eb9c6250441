#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "app/settings/ActionPages.h"
#include "app/settings/AdministratorPages.h"
#include "app/settings/DatabaseSettings.h"
#include "app/settings/frmAdministrator.h"
#include "dataserver/Rights.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/ui/ScrollingPanel.h"
#include "platform/ui/TreeViewAdapter.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ui/DemoProgram.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

/// The settings window on a copy of the demonstration database, opened by its super user.
class AdministratorWindow : public ::testing::Test
{
protected:
    AdministratorWindow()
    {
        // Deleting asks first.
        program().oZAD->DataServer()->Profile()->setSetting("UserOptions", "1111111");
    }

    Program &program() { return demo.program(); }

    /// The window, shown, as the opener makes it.
    frmAdministrator &open()
    {
        window = std::make_unique<frmAdministrator>(program());
        window->show();
        return *window;
    }

    /// Chooses the page of the node `key` in the tree.
    void choose(const QString &key)
    {
        auto *tree = window->findChild<TreeViewAdapter *>("TreeView1");
        tree->setCurrentItem(tree->findKey(key));
    }

    template <typename T> T *child(const QString &name)
    {
        T *found = window->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    QPushButton *apply() { return child<QPushButton>("cmdApply"); }
    void click(const QString &button) { child<QPushButton>(button)->click(); }

    QVariant stored(const QString &sql, const QVariantList &params = {})
    {
        return Connection::open(program().cDatabasePath)->scalar(sql, params);
    }

    /// Whether the application option `option` is stored on.
    bool storedOption(eApplicationOption option)
    {
        return stored("SELECT ProgramOptions FROM ZADConfig").toString().mid(option - 1, 1) == "1";
    }
    /// Whether the owners hold the right `right` as stored.
    bool storedOwnerRight(eOwnerRight right)
    {
        return stored("SELECT OwnerRights FROM ZADConfig").toString().mid(right - 1, 1) == "1";
    }

    /// Another administrator applies `change` in a program of their own on the same file.
    void theyApply(const std::function<void(DatabaseSettings &)> &change)
    {
        vuvIVU other;
        other.Login("Pat Sample", {}, Connection::connectionString(program().cDatabasePath));
        DatabaseSettings theirs(other);
        theirs.apply([&] { change(theirs); });
    }

    /// Types `text` over the whole text of the box `name`, as the user does.
    void retype(const QString &name, const QString &text)
    {
        auto *box = child<QLineEdit>(name);
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    QString text(const QString &name) { return child<QLineEdit>(name)->text(); }

    /// Chooses the entry `text` of the combo box `name`, as the user does.
    void pick(const QString &name, const QString &text)
    {
        auto *combo = child<QComboBox>(name);
        combo->setCurrentIndex(combo->findText(text));
        emit combo->activated(combo->currentIndex());
    }

    DemoProgram demo;
    std::unique_ptr<frmAdministrator> window;
};

/// A dialog's handler that checks what `check` says and closes the dialog.
ScriptedDialogs::Handler closing(std::function<void(QDialog &)> check)
{
    return [check](QDialog &dialog) {
        dialog.show();
        check(dialog);
        dialog.close();
        return dialog.result();
    };
}

TEST_F(AdministratorWindow, OnlySuperUsersAndAdministratorsOpenIt)
{
    // Both openers show the welcome page with nothing pending.
    for (auto opener : {&ShowAdministrator, &ShowDatabaseSettings}) {
        demo.t.dialogs.expect("frmAdministrator", closing([](QDialog &dialog) {
                                  EXPECT_EQ(dialog.windowTitle(), "Database Configuration");
                                  auto *tree = dialog.findChild<TreeViewAdapter *>("TreeView1");
                                  EXPECT_EQ(KeyedTreeWidget::key(tree->selectedItem()), "P0");
                                  auto *applyButton = dialog.findChild<QPushButton *>("cmdApply");
                                  EXPECT_FALSE(applyButton->isVisible());
                                  EXPECT_TRUE(
                                      dialog.findChild<QWidget *>("Picture4_0")->isVisible());
                              }));
        opener(program());
    }
    EXPECT_TRUE(demo.t.dialogs.done());

    // Anyone else is told, and no window opens.
    demo.t.login("Provider=Tessivo.SQLite;Data Source=" + program().cDatabasePath, "Tom Okafor");
    for (auto opener : {&ShowAdministrator, &ShowDatabaseSettings}) {
        demo.t.messages.expect("Only a super user or an administrator may change");
        opener(program());
    }
    EXPECT_TRUE(demo.t.messages.done());
    EXPECT_EQ(demo.t.dialogs.run().size(), 2);
}

// Leaving a page with edits asks; No drops them, Yes stores exactly them.
TEST_F(AdministratorWindow, LeavingAPageAsksAboutItsEdits)
{
    const QVariant company = stored("SELECT CompanyName FROM ZADConfig");
    open();
    choose("P1");
    EXPECT_TRUE(apply()->isVisible());
    EXPECT_FALSE(apply()->isEnabled());
    auto *name = child<QLineEdit>("txtCompanyName");
    EXPECT_EQ(name->text(), fieldText(company));
    QTest::keyClicks(name, " Ltd");
    EXPECT_TRUE(apply()->isEnabled());

    demo.t.messages.expect("Would you like to save changes?", MsgAnswer::No);
    choose("P5");
    EXPECT_EQ(stored("SELECT CompanyName FROM ZADConfig"), company);
    choose("P1"); // no question: nothing is pending
    EXPECT_EQ(name->text(), fieldText(company));

    QTest::keyClicks(name, " Ltd");
    demo.t.messages.expect("Would you like to save changes?", MsgAnswer::Yes);
    choose("P3");
    EXPECT_EQ(stored("SELECT CompanyName FROM ZADConfig").toString(), fieldText(company) + " Ltd");
    EXPECT_FALSE(apply()->isVisible()); // the keywords act at once
    EXPECT_TRUE(demo.t.messages.done());
}

TEST_F(AdministratorWindow, DocumentOptionsAreStoredByApply)
{
    program().oZAD->Execute("UPDATE Documents SET Controlled = 0 WHERE DocumentID IN "
                            "(SELECT DocumentID FROM Documents LIMIT 2)");
    program().oZAD->SetAppOption(aoAllowUncontolledDocuments, true);
    open();
    choose("P5");
    choose("P1");
    choose("P5"); // a second visit fills the list afresh
    auto *sortOrder = child<QComboBox>("Combo3");
    ASSERT_EQ(sortOrder->count(), 2);
    auto *allow = child<QCheckBox>("chkAllowUncontrolled");
    EXPECT_TRUE(allow->isChecked());
    allow->click();
    sortOrder->setCurrentIndex(sortOrder->currentIndex() == 0 ? 1 : 0);
    const bool byNumber = sortOrder->currentText() == "Document Number";
    click("cmdApply");
    EXPECT_FALSE(apply()->isEnabled());
    EXPECT_EQ(stored("SELECT COUNT(*) FROM Documents WHERE Controlled = 0").toInt(), 0);
    EXPECT_FALSE(storedOption(aoAllowUncontolledDocuments));
    EXPECT_EQ(storedOption(aoDocSortByNum), byNumber);
}

// A refused Labels page stores nothing and stays pending, so that Close asks and stays open.
TEST_F(AdministratorWindow, ARefusedLabelsPageKeepsTheWindowOpen)
{
    const QVariant department = stored("SELECT DocUser1 FROM DocumentConfig");
    const QVariant documentWord = stored("SELECT Document FROM DocumentConfig");
    open();
    choose("P2");
    child<QLineEdit>("txtDocumentLabel_0")->setText("Record");
    auto *box = child<QLineEdit>("txtDocumentLabel_4");
    EXPECT_EQ(box->text(), fieldText(department));
    box->clear();
    QTest::keyClicks(box, "   ");
    demo.t.messages.expect("You must specify a field label for each field");
    click("cmdApply");
    EXPECT_TRUE(apply()->isEnabled());
    EXPECT_EQ(stored("SELECT Document FROM DocumentConfig"), documentWord);

    demo.t.messages.expect("Would you like to save your changes?", MsgAnswer::Yes)
        .expect("You must specify a field label for each field");
    click("cmdCancel");
    EXPECT_TRUE(window->isVisible());

    demo.t.messages.expect("Would you like to save your changes?", MsgAnswer::No);
    click("cmdCancel");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(stored("SELECT DocUser1 FROM DocumentConfig"), department);
    EXPECT_TRUE(demo.t.messages.done());
}

TEST_F(AdministratorWindow, KeywordsActAtOnce)
{
    const auto answer = [](const QString &text) {
        return [text](QDialog &dialog) {
            dialog.show();
            dialog.findChild<QLineEdit *>("Text1")->setText(text);
            dialog.findChild<QPushButton *>("cmdOK")->click();
            return dialog.result();
        };
    };
    const auto keywords = [this] {
        return stored("SELECT COUNT(*) FROM ZADKeywords WHERE FieldName = 'DocUser1'").toInt();
    };
    open();
    choose("P3");
    auto *list = child<QListWidget>("ListKeywords");
    EXPECT_EQ(list->count(), keywords());
    EXPECT_TRUE(child<QComboBox>("comboValidatedFields")->currentText().startsWith("Doc- "));

    const int before = keywords();
    demo.t.dialogs.expect("frmGetInfo", answer("Night Shift"));
    click("cmdAddKeyword");
    EXPECT_EQ(keywords(), before + 1);
    ASSERT_EQ(list->findItems("Night Shift", Qt::MatchExactly).size(), 1);

    demo.t.dialogs.expect("frmGetInfo", answer("Night Shift"));
    demo.t.messages.expect("Night Shift is already in this list");
    click("cmdAddKeyword");
    EXPECT_EQ(keywords(), before + 1);

    // The stored list decides, in any letter case: another program added "Day Shift" after
    // the page showed its list.
    Connection::open(program().cDatabasePath)
        ->execute("INSERT INTO ZADKeywords (FieldName, Keyword) VALUES ('DocUser1', 'Day Shift')");
    demo.t.dialogs.expect("frmGetInfo", answer("day shift"));
    demo.t.messages.expect("day shift is already in this list");
    click("cmdAddKeyword");
    EXPECT_EQ(keywords(), before + 2);
    EXPECT_EQ(list->findItems("Day Shift", Qt::MatchExactly).size(), 1);

    click("cmdDeleteAllKeywords");
    EXPECT_EQ(keywords(), 0);
    EXPECT_EQ(list->count(), 0);

    // The users' keywords: Add without a chosen field stores nothing.
    choose("P8");
    const int beeps = demo.t.messages.beeps();
    const QVariant userKeywords = stored("SELECT COUNT(*) FROM UserKeywords");
    click("cmdAddUserKeyword");
    EXPECT_EQ(demo.t.messages.beeps(), beeps + 1);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM UserKeywords"), userKeywords);
    EXPECT_TRUE(demo.t.dialogs.done());
    EXPECT_TRUE(demo.t.messages.done());
}

TEST_F(AdministratorWindow, ReportDefinitions)
{
    const auto definitions = [this] { return stored("SELECT COUNT(*) FROM ZADReporting").toInt(); };
    const QString shipped = demo.programFolder() + "/Reporting/User List.rpt";
    const QString copied = program().cDatabaseFolder + "User List.rpt";
    open();
    choose("P4");
    auto *list = child<QListWidget>("listReports");
    const int before = definitions();
    ASSERT_EQ(list->count(), before);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(child<QLabel>("lblReportFileName")->text(),
              stored("SELECT ReportLocation FROM ZADReporting ORDER BY ReportID").toString());

    // Add copies the file beside the database and records it.
    demo.t.files.answer(shipped);
    click("cmdAddReport");
    EXPECT_TRUE(QFile::exists(copied));
    EXPECT_EQ(definitions(), before + 1);
    EXPECT_EQ(list->count(), before + 1);

    // Another file of that name is only put in its place when the user agrees.
    QTemporaryDir elsewhere;
    const QString other = elsewhere.filePath("User List.rpt");
    ASSERT_TRUE(QFile::copy(demo.programFolder() + "/Reporting/Manual List.rpt", other));
    demo.t.files.answer(other);
    demo.t.messages.pressEnter("A file of the same name may already be in use");
    click("cmdAddReport");
    EXPECT_EQ(definitions(), before + 1);

    // Edit: a location with a folder is refused; without a chosen kind the stored one stays.
    const int id = stored("SELECT max(ReportID) FROM ZADReporting").toInt();
    program().oZAD->Execute("UPDATE ZADReporting SET Filters = 8 WHERE ReportID = ?", {id});
    list->setCurrentRow(before);
    demo.t.dialogs.expect("frmReporting", [this](QDialog &dialog) {
        dialog.show();
        auto *location = dialog.findChild<QLineEdit *>("txtReportLocation");
        EXPECT_EQ(location->text(), "User List.rpt");
        EXPECT_EQ(dialog.findChild<QComboBox *>("Combo3")->currentIndex(), -1);
        dialog.findChild<QLineEdit *>("txtReportName")->setText("Everyone");
        dialog.findChild<QLineEdit *>("txtReportDescription")->setText("Every user by name");
        location->setText("../User List.rpt");
        demo.t.messages.expect("names a folder");
        dialog.findChild<QPushButton *>("Command2")->click();
        EXPECT_TRUE(dialog.isVisible());
        location->setText("User List.rpt");
        dialog.findChild<QPushButton *>("Command2")->click();
        return dialog.result();
    });
    click("cmdEditReport");
    EXPECT_EQ(stored("SELECT ReportName FROM ZADReporting WHERE ReportID = ?", {id}), "Everyone");
    EXPECT_EQ(stored("SELECT Filters FROM ZADReporting WHERE ReportID = ?", {id}).toInt(), 8);
    EXPECT_EQ(list->item(before)->text(), "Everyone");
    // The definition stays chosen and shows what was stored.
    EXPECT_EQ(list->currentRow(), before);
    EXPECT_EQ(child<QLabel>("lblReportDescription")->text(), "Every user by name");

    // Delete asks, removes the definition and leaves its file.
    list->setCurrentRow(before);
    demo.t.messages.expect("Are you sure you want to delete Everyone?", MsgAnswer::Yes);
    click("cmdDeleteReport");
    EXPECT_EQ(definitions(), before);
    EXPECT_TRUE(QFile::exists(copied));
    EXPECT_TRUE(demo.t.messages.done());
    EXPECT_TRUE(demo.t.dialogs.done());
}

// The editor refuses a definition without a name; one stored without a name earlier is
// listed, so that it can be named or deleted.
TEST_F(AdministratorWindow, ADefinitionWithoutANameIsListedAndCannotBeStored)
{
    const auto insertNameless = [this] {
        program().oZAD->Execute(
            "INSERT INTO ZADReporting (ReportLocation, Filters) VALUES ('User List.rpt', 5)");
        return stored("SELECT max(ReportID) FROM ZADReporting").toInt();
    };
    const qint32 first = insertNameless();
    const qint32 second = insertNameless();
    const int count = stored("SELECT COUNT(*) FROM ZADReporting").toInt();
    open();
    choose("P4");
    auto *list = child<QListWidget>("listReports");
    ASSERT_EQ(list->count(), count);
    EXPECT_EQ(list->item(count - 2)->text(), "(No name)");

    list->setCurrentRow(count - 2);
    EXPECT_EQ(child<QLabel>("lblReportFileName")->text(), "User List.rpt");
    demo.t.dialogs.expect("frmReporting", [this](QDialog &dialog) {
        dialog.show();
        auto *name = dialog.findChild<QLineEdit *>("txtReportName");
        EXPECT_EQ(name->text(), "");
        for (const char *blank : {"", "   "}) {
            name->setText(blank);
            demo.t.messages.expect("Please enter a name for the report");
            dialog.findChild<QPushButton *>("Command2")->click();
            EXPECT_TRUE(dialog.isVisible());
        }
        name->setText("Everyone");
        dialog.findChild<QPushButton *>("Command2")->click();
        return dialog.result();
    });
    click("cmdEditReport");
    EXPECT_EQ(stored("SELECT ReportName FROM ZADReporting WHERE ReportID = ?", {first}),
              "Everyone");

    // A definition named empty earlier is refused as well when it is edited and left empty.
    list->setCurrentRow(count - 1);
    demo.t.dialogs.expect("frmReporting", [this](QDialog &dialog) {
        dialog.show();
        demo.t.messages.expect("Please enter a name for the report");
        dialog.findChild<QPushButton *>("Command2")->click();
        dialog.findChild<QPushButton *>("Command3")->click();
        return dialog.result();
    });
    click("cmdEditReport");
    EXPECT_TRUE(isNull(stored("SELECT ReportName FROM ZADReporting WHERE ReportID = ?", {second})));

    list->setCurrentRow(count - 1);
    demo.t.messages.expect("Are you sure you want to delete (No name)?", MsgAnswer::Yes);
    click("cmdDeleteReport");
    EXPECT_EQ(stored("SELECT COUNT(*) FROM ZADReporting WHERE ReportID = ?", {second}).toInt(), 0);
    EXPECT_EQ(list->count(), count - 1);
    EXPECT_TRUE(demo.t.messages.done());
    EXPECT_TRUE(demo.t.dialogs.done());
}

TEST_F(AdministratorWindow, TextsWithoutSpacesKeepTheWindowWithinTheScreen)
{
    // A code or a path of a report definition, and the database's path, as long as they may be.
    const QString code = QString(255, 'W');
    program().oZAD->Execute("UPDATE ZADReporting SET ReportDescription = ?, ReportLocation = ?, "
                            "FormNumber = ? WHERE ReportID = (SELECT min(ReportID) FROM "
                            "ZADReporting)",
                            {code, code, code.left(50)});
    program().cDatabasePath = "/" + QString(300, 'D') + ".tdb";
    open();
    choose("P4");
    QCoreApplication::processEvents();
    ASSERT_EQ(child<QLabel>("lblReportDescription")->text(), code);
    // The smallest screen the program is used on; the offscreen screen is smaller still.
    const QSize screen(1024, 768);
    EXPECT_LE(window->minimumSizeHint().width(), screen.width());
    EXPECT_LE(window->frameGeometry().width(), screen.width());
    EXPECT_LE(window->frameGeometry().height(), screen.height());
}

// On a small screen (800 by 600, or 1024 by 768 at 125%) every page lays out to the width the
// window has: each control lies whole within what the page shows, without scrolling sideways,
// its texts wrapped rather than cut.
TEST_F(AdministratorWindow, EveryPageFitsASmallWindowWithoutScrollingSideways)
{
    open();
    const QSize small(800, 600 - 30); // less the title bar
    EXPECT_LE(window->minimumSizeHint().width(), small.width());
    window->resize(small);
    for (const AdministratorPage &page : administratorPages()) {
        SCOPED_TRACE(page.key.toStdString());
        choose(page.key);
        QCoreApplication::processEvents();
        ScrollingPanel *shown = nullptr;
        for (ScrollingPanel *panel : window->findChildren<ScrollingPanel *>()) {
            if (panel->isVisible())
                shown = panel;
        }
        ASSERT_TRUE(shown);
        EXPECT_FALSE(shown->horizontalScrollBar()->isVisible());
        const QRect room = shown->viewport()->rect();
        for (QWidget *control : shown->widget()->findChildren<QWidget *>()) {
            const bool text =
                qobject_cast<QAbstractButton *>(control) || qobject_cast<QLabel *>(control) ||
                qobject_cast<QComboBox *>(control) || qobject_cast<QLineEdit *>(control);
            if (!control->isVisible() || !(text || qobject_cast<QAbstractItemView *>(control) ||
                                           qobject_cast<QGroupBox *>(control)))
                continue;
            const QString name = control->objectName() + " " + control->metaObject()->className();
            const QRect place(control->mapTo(shown->viewport(), QPoint()), control->size());
            EXPECT_GE(place.left(), room.left()) << name.toStdString();
            EXPECT_LE(place.right(), room.right()) << name.toStdString();
            if (!text || control->parentWidget()->inherits("QAbstractSpinBox") ||
                qobject_cast<QComboBox *>(control->parentWidget()))
                continue;
            EXPECT_GE(control->width(), control->minimumSizeHint().width()) << name.toStdString();
            if (control->hasHeightForWidth()) {
                EXPECT_GE(control->height(), control->heightForWidth(control->width()))
                    << name.toStdString();
            }
        }
    }
}

// Another administrator applies the same page meanwhile. On every page that collects edits a
// setting both changed refuses the apply, named by its caption with the value stored now; the
// page keeps its user's values and shows the other's where its user changed nothing, and the
// next Apply stores the user's changes and nothing else. Settings that share a stored row or
// flag string but were changed apart are stored at the first Apply.
TEST_F(AdministratorWindow, EveryPageKeepsItsUsersChangesBesideAnotherAdministrators)
{
    const QString notes = stored("SELECT DocumentNotes FROM DocumentConfig").toString();
    const struct
    {
        const char *page;
        std::function<void(DatabaseSettings &)> theirs;
        std::function<void()> mine;
        /// What the refusal names; empty when the first Apply stores.
        QString refusal;
        /// What the page shows after the first Apply, and what is stored after the last.
        std::function<void()> shown, storedAtLast;
    } cases[] = {
        {"P1", [](DatabaseSettings &s) { s.setCompanyName("Their Company"); },
         [&] { retype("txtCompanyName", "My Company"); }, "Your company name is: Their Company",
         [&] { EXPECT_EQ(text("txtCompanyName"), "My Company"); },
         [&] { EXPECT_EQ(stored("SELECT CompanyName FROM ZADConfig"), "My Company"); }},
        {"P2",
         [](DatabaseSettings &s) {
             s.setCaption(LabelTable::Document, "DocUser2", "Cat A");
             s.setCaption(LabelTable::Document, "DocUser4", "Tags A");
         },
         [&] {
             retype("txtDocumentLabel_5", "Cat B");
             retype("txtDocumentLabel_3", "Remarks B");
         },
         "Category (Documents): Cat A",
         [&] {
             EXPECT_EQ(text("txtDocumentLabel_5"), "Cat B");
             EXPECT_EQ(text("txtDocumentLabel_3"), "Remarks B");
             EXPECT_EQ(text("txtDocumentLabel_7"), "Tags A");
             EXPECT_EQ(stored("SELECT DocumentNotes FROM DocumentConfig"), notes);
         },
         [&] {
             EXPECT_EQ(stored("SELECT DocUser2 || '/' || DocUser4 || '/' || DocumentNotes "
                              "FROM DocumentConfig"),
                       "Cat B/Tags A/Remarks B");
         }},
        {"P5",
         [](DatabaseSettings &s) {
             DocumentOptions options = s.documentOptions();
             options.sortByNumber = true;
             options.ownerRights[orChangeSecurityLevel - 1].granted = false;
             s.setDocumentOptions(options);
         },
         [&] {
             child<QCheckBox>("chkAllowUncontrolled")->click();
             child<QTreeWidget>("treeviewOwnerRights")
                 ->topLevelItem(orEditDocumentTitle - 1)
                 ->setCheckState(0, Qt::Unchecked);
         },
         {},
         [&] {
             EXPECT_EQ(child<QComboBox>("Combo3")->currentText(), "Document Number");
             EXPECT_EQ(child<QTreeWidget>("treeviewOwnerRights")
                           ->topLevelItem(orChangeSecurityLevel - 1)
                           ->checkState(0),
                       Qt::Unchecked);
         },
         [&] {
             EXPECT_FALSE(storedOption(aoAllowUncontolledDocuments));
             EXPECT_TRUE(storedOption(aoDocSortByNum));
             EXPECT_FALSE(storedOwnerRight(orEditDocumentTitle));
             EXPECT_FALSE(storedOwnerRight(orChangeSecurityLevel));
             EXPECT_TRUE(storedOwnerRight(orEditDocumentNumber));
         }},
        {"P6",
         [](DatabaseSettings &s) {
             s.setUserActionSettings({false, {}, Originator::None, {}});
         },
         [&] { child<QRadioButton>("optOriginator_0")->click(); },
         "Action Originator Should Be: None",
         [&] { EXPECT_TRUE(child<QRadioButton>("optOriginator_0")->isChecked()); },
         [&] { EXPECT_EQ(stored("SELECT Originator FROM ZADConfig").toInt(), 0); }},
        {"P7",
         [](DatabaseSettings &s) {
             s.setCaption(LabelTable::User, "User03", "Shift");
             s.setUserFieldType(3, uftNumber);
         },
         [&] { retype("txtUserLabel_3", "Crew"); }, "User Field 4: Shift",
         [&] {
             EXPECT_EQ(text("txtUserLabel_3"), "Crew");
             EXPECT_EQ(child<QComboBox>("Combo1_3")->currentText(), "Number");
         },
         [&] {
             EXPECT_EQ(stored("SELECT User03 || '/' || TypeUser03 FROM UserConfig"), "Crew/3");
         }},
        {"P9",
         [](DatabaseSettings &s) {
             s.setActionOptions({ActionSending::Always, false, true, true});
         },
         [&] { child<QRadioButton>("optNeverSend")->click(); },
         "Sending actions: Automatically send actions",
         [&] {
             EXPECT_TRUE(child<QRadioButton>("optNeverSend")->isChecked());
             EXPECT_FALSE(child<QCheckBox>("chkActionHCUsers")->isChecked());
         },
         [&] {
             EXPECT_FALSE(storedOption(aoSendActions));
             EXPECT_FALSE(storedOption(aoNotifyHCUsers));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        open();
        choose(c.page);
        theyApply(c.theirs);
        c.mine();
        if (!c.refusal.isEmpty())
            demo.t.messages.expect(c.refusal);
        click("cmdApply");
        ASSERT_TRUE(demo.t.messages.done());
        c.shown();
        if (!c.refusal.isEmpty()) {
            // Only the setting both changed is named.
            EXPECT_EQ(demo.t.messages.shown().last().text.section("\r\n\r\n", 1, 1), c.refusal);
            EXPECT_TRUE(apply()->isEnabled());
            click("cmdApply");
        }
        EXPECT_FALSE(apply()->isEnabled());
        c.storedAtLast();
        window.reset();
    }
}

TEST_F(AdministratorWindow, UserAndActionSettings)
{
    open();
    choose("P6");
    // An external data set needs a file that exists; nothing is stored without one.
    child<QRadioButton>("optExternalActions")->click();
    child<QLineEdit>("txtActionDBName")->setText(program().cDatabaseFolder + "missing.tdb");
    demo.t.messages.expect("You must select a Amendra 5 compatible datasource");
    click("cmdApply");
    EXPECT_TRUE(child<QRadioButton>("optInternalActions")->isChecked());
    EXPECT_EQ(stored("SELECT ExternalActionSystem FROM ZADConfig").toInt(), 0);
    EXPECT_TRUE(apply()->isEnabled()); // still pending

    // Picking the originator's user is an edit of its own.
    demo.t.messages.expect("Would you like to save changes?", MsgAnswer::No);
    choose("P1");
    choose("P6");
    child<QRadioButton>("optOriginator_1")->click();
    demo.t.messages.expect("Please specify the user");
    click("cmdApply");
    EXPECT_FALSE(apply()->isEnabled());
    auto *users = child<QComboBox>("combo2");
    ASSERT_GT(users->count(), 1);
    users->setCurrentIndex(1);
    emit users->activated(1);
    EXPECT_TRUE(apply()->isEnabled());
    click("cmdApply");
    EXPECT_EQ(stored("SELECT Originator FROM ZADConfig").toInt(), 1);
    EXPECT_EQ(stored("SELECT u.UserName FROM ZADConfig c JOIN Users u ON u.UserID = c.OriginatorID")
                  .toString(),
              users->itemText(1));
    EXPECT_TRUE(demo.t.messages.done());
}

// The switch to an external data set: a warning, the choice of its super user, and one
// transaction; declining either changes nothing.
TEST_F(AdministratorWindow, SwitchingToAnExternalUserDataSet)
{
    const TestDatabase external("users.tdb", "Outsider");
    const QVariant profiles = stored("SELECT COUNT(*) FROM ZADProfiles");
    open();
    choose("P6");
    auto *page = child<UserActionPage>("Picture4_6");
    bool proceed = false;
    QString chosen;
    QStringList listed;
    page->setDialogs([&] { return proceed; },
                     [&](Recordset &users) {
                         for (users.MoveFirst(); !users.Eof(); users.MoveNext())
                             listed << users.value("UserName").toString();
                         return chosen;
                     });
    const auto chooseExternal = [&] {
        child<QRadioButton>("optExternalActions")->click();
        child<QLineEdit>("txtActionDBName")->setText(external.path());
    };

    chooseExternal();
    click("cmdApply"); // the warning declined: the rest of the page is stored, no switch
    EXPECT_EQ(stored("SELECT ExternalActionSystem FROM ZADConfig").toInt(), 0);
    EXPECT_EQ(stored("SELECT UserDBLocation FROM ZADConfig").toString(), external.path());
    // The page shows the system in effect, with nothing left to apply.
    EXPECT_TRUE(child<QRadioButton>("optInternalActions")->isChecked());
    EXPECT_FALSE(apply()->isEnabled());

    proceed = true;
    chooseExternal();
    demo.t.messages.expect("No super user was chosen");
    click("cmdApply");
    EXPECT_EQ(listed, QStringList({"Outsider"}));
    EXPECT_EQ(stored("SELECT ExternalActionSystem FROM ZADConfig").toInt(), 0);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM ZADProfiles"), profiles);
    EXPECT_TRUE(apply()->isEnabled());

    chosen = "User1";
    demo.t.messages.expect("You will need to restart Tessivo");
    click("cmdApply");
    EXPECT_NE(stored("SELECT ExternalActionSystem FROM ZADConfig").toInt(), 0);
    EXPECT_EQ(stored("SELECT UserID || ':' || GroupID FROM ZADProfiles").toString(), "User1:-1");
    EXPECT_EQ(stored("SELECT COUNT(*) FROM ZADProfiles").toInt(), 1);
    EXPECT_TRUE(demo.t.messages.done());

    // Back to the database's own users, declined: the page shows the external set still used.
    proceed = false;
    child<QRadioButton>("optInternalActions")->click();
    click("cmdApply");
    EXPECT_NE(stored("SELECT ExternalActionSystem FROM ZADConfig").toInt(), 0);
    EXPECT_TRUE(child<QRadioButton>("optExternalActions")->isChecked());
    EXPECT_EQ(text("txtActionDBName"), external.path());
    EXPECT_FALSE(apply()->isEnabled());

    // The users' own pages are not offered now.
    demo.t.messages.expect("That Option is unavailable when using an external action sytem");
    choose("P7");
    EXPECT_FALSE(child<QWidget>("Picture4_7")->isVisible());
}

// A file that cannot be the external data set is refused before the warning, saying why; the
// page keeps what the user chose, to be mended.
TEST_F(AdministratorWindow, AnUnusableDataSetIsRefusedBeforeTheWarning)
{
    QTemporaryDir dir(QDir::tempPath() + "/a folder whose name makes the path too long-XXXXXX");
    const QString longPath = dir.filePath("users.tdb");
    {
        const TestDatabase external("users.tdb", "Outsider");
        ASSERT_TRUE(QFile::copy(external.path(), longPath));
    }
    const QVariant profiles = stored("SELECT COUNT(*) FROM ZADProfiles");
    open();
    choose("P6");
    auto *page = child<UserActionPage>("Picture4_6");
    int asked = 0;
    page->setDialogs([&] { return ++asked, true; }, [&](Recordset &) { return ++asked, "User1"; });
    for (const auto &[path, why] :
         {std::pair{program().cDatabasePath, QString("is this database itself")},
          {longPath, "may be at most 50 characters long"}}) {
        child<QRadioButton>("optExternalActions")->click();
        child<QLineEdit>("txtActionDBName")->setText(path);
        demo.t.messages.expect(why);
        click("cmdApply");
        EXPECT_TRUE(demo.t.messages.done());
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(child<QRadioButton>("optExternalActions")->isChecked());
        EXPECT_EQ(text("txtActionDBName"), path);
        EXPECT_TRUE(apply()->isEnabled());
    }
    EXPECT_EQ(stored("SELECT ExternalActionSystem FROM ZADConfig").toInt(), 0);
    EXPECT_TRUE(isNull(stored("SELECT UserDBLocation FROM ZADConfig")));
    EXPECT_EQ(stored("SELECT COUNT(*) FROM ZADProfiles"), profiles);
}

// The window asks through the program's own dialogs of the switch.
TEST_F(AdministratorWindow, TheSwitchAsksThroughTheWarningAndTheLoginNameDialogs)
{
    const TestDatabase external("users.tdb", "Outsider");
    open();
    choose("P6");
    child<QRadioButton>("optExternalActions")->click();
    child<QLineEdit>("txtActionDBName")->setText(external.path());
    const auto clicking = [](const char *button) {
        return [button](QDialog &dialog) {
            dialog.show();
            dialog.findChild<QAbstractButton *>(button)->click();
            return dialog.result();
        };
    };
    demo.t.dialogs.expect("frmWarnAgainst", clicking("cmdContinue"))
        .expect("frmSelectLoginName", [&](QDialog &dialog) {
            dialog.findChild<QListWidget *>("List1")->setCurrentRow(0);
            return clicking("cmdSelect")(dialog);
        });
    demo.t.messages.expect("You will need to restart Tessivo");
    click("cmdApply");
    EXPECT_TRUE(demo.t.dialogs.done());
    EXPECT_NE(stored("SELECT ExternalActionSystem FROM ZADConfig").toInt(), 0);
    EXPECT_EQ(stored("SELECT GroupID FROM ZADProfiles").toInt(), -1);
}

TEST_F(AdministratorWindow, ActionOptions)
{
    program().oZAD->SetAppOption(aoSendActions, false);
    program().oZAD->SetAppOption(aoUserDecision, true);
    program().oZAD->SetAppOption(aoNotifyHCUsers, true);
    program().oZAD->SetAppOption(aoNotifyApprovalReq, false);
    open();
    choose("P9");
    EXPECT_TRUE(child<QRadioButton>("optNeverSend")->isChecked());
    auto *hardCopies = child<QCheckBox>("chkActionHCUsers");
    EXPECT_TRUE(hardCopies->isChecked()); // as stored, but not usable
    EXPECT_FALSE(hardCopies->isEnabled());

    child<QRadioButton>("optDecSend")->click();
    EXPECT_TRUE(hardCopies->isEnabled());
    child<QCheckBox>("chkActionApprovalReq")->click();
    click("cmdApply");
    EXPECT_TRUE(storedOption(aoSendActions));
    EXPECT_TRUE(storedOption(aoUserDecision));
    EXPECT_TRUE(storedOption(aoNotifyApprovalReq));
    EXPECT_TRUE(storedOption(aoNotifyHCUsers));
}

} // namespace
