// The report wizard on the demonstration database, opened through its opener: choosing a
// report and its data, printing and previewing, the pages a filter code shows or passes over,
// and the query writers opened from it as pickers.
#include "tests/app/queries/QueryWriterTesting.h"

#include "app/common/Openers.h"
#include "app/reports/clsCrystalReport.h"
#include "app/reports/frmWizReports.h"
#include "dataserver/vuvIVU.h"
#include "platform/report/Report.h"
#include "platform/ui/NullableDateEdit.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/ui/DemoProgram.h"
#include "tests/support/ui/Keyboard.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>

namespace {

class ReportWizard : public ::testing::Test
{
protected:
    // Closes every top-level window named "ReportPreview" that Finish opened with Preview chosen,
    // so none is left after the test, and then calls dropUnloaded.
    ~ReportWizard() override
    {
        // The previews the wizard opened.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == "ReportPreview")
                window->close();
        }
        dropUnloaded();
    }

    /// Opens the wizard through its opener and runs `steps` while it is shown.
    void run(const std::function<void(frmWizReports &)> &steps)
    {
        // Registers the handler for the wizard dialog before it is opened: the handler shows the
        // dialog, runs `steps` on it and returns its result. `steps` is captured by reference,
        // which holds because ShowReportWizard runs the handler before run returns.
        t.dialogs.expect("frmWizReports", [&steps](QDialog &dialog) {
            dialog.show();
            steps(static_cast<frmWizReports &>(dialog));
            return dialog.result();
        });
        // Opening through the opener consumes the expectation above. done() then checks that every
        // expected dialog was used, and after dropUnloaded the program must no longer list the
        // wizard among its windows.
        ShowReportWizard(demo.program());
        EXPECT_TRUE(t.dialogs.done());
        dropUnloaded();
        EXPECT_FALSE(demo.program().windows().find("frmWizReports"));
    }

    // In these tests page 0 is the report list, page 1 the data rows and page 2 the print choices.
    // Command1_2 is Next, Command1_1 Previous, Command1_0 Finish and Command1_3 Cancel.
    static int page(QWidget &w) { return control<QStackedWidget>(w, "Panels")->currentIndex(); }
    static void next(QWidget &w) { click(w, "Command1_2"); }
    static void previous(QWidget &w) { click(w, "Command1_1"); }

    /// Chooses the report `row` of the list (0 is the first).
    static void chooseRow(QWidget &w, int row)
    {
        // Chooses by position rather than by text, for entries whose names repeat: the two reports
        // added in a later test share one name.
        control<QListWidget>(w, "List1")->setCurrentRow(row);
    }
    static void chooseReport(QWidget &w, const QString &name)
    {
        auto *list = control<QListWidget>(w, "List1");
        // An ASSERT in this void helper returns only from the helper, so the test goes on with the
        // earlier choice and the failure is still recorded.
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << name.toStdString();
        list->setCurrentItem(found.first());
    }
    /// Chooses the entry `text` of the list of row `row` on page 1.
    static void chooseEntry(QWidget &w, int row, const QString &text)
    {
        // Each data row's list is named Combo1_ followed by the row, 0 to 2.
        auto *list = control<QComboBox>(w, QString("Combo1_%1").arg(row));
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
    }
    /// The names of the controls of page 1 that are shown.
    static QStringList shownRows(QWidget &w)
    {
        // Builds the list in a fixed order: labels, then lists, then picker buttons, each by row,
        // then the two date edits. Expected lists in the tests follow that order. isHidden reads
        // only the widget's own hidden flag, so the result does not depend on whether the dialog
        // itself is on screen.
        QStringList shown;
        for (const char *name : {"Label4_%1", "Combo1_%1", "Command2_%1"}) {
            for (int i = 0; i < 3; ++i) {
                if (!control<QWidget>(w, QString(name).arg(i))->isHidden())
                    shown << QString(name).arg(i);
            }
        }
        for (int i = 0; i < 2; ++i) {
            if (!control<QWidget>(w, QString("SSDateCombo1_%1").arg(i))->isHidden())
                shown << QString("SSDateCombo1_%1").arg(i);
        }
        return shown;
    }
    // The text of every page of the program's current report, with pages separated by form feeds.
    QString reportText()
    {
        return reporttest::textPages(*demo.program().oReport->report()).join("\f");
    }

    DemoProgram demo;
    // Declared after `demo`, so it binds to a member that is already constructed.
    TestProgram &t = demo.t;
};

TEST_F(ReportWizard, AReportIsChosenWithItsDataAndPreviewedWhileTheWizardStaysOpen)
{
    run([this](frmWizReports &w) {
        EXPECT_EQ(w.windowTitle(), "Reports & Graphs");
        // Modal over its caller only, so that its previews can be used; one at a time.
        EXPECT_EQ(w.windowModality(), Qt::WindowModal);
        // Calling the opener again while the wizard is up opens no second one; the run list still
        // holds a single frmWizReports.
        ShowReportWizard(demo.program());
        EXPECT_EQ(t.dialogs.run(), QStringList({"frmWizReports"}));
        // Page 0 hides Finish and disables Previous.
        EXPECT_TRUE(control<QWidget>(w, "Command1_0")->isHidden()); // Finish
        EXPECT_FALSE(control<QWidget>(w, "Command1_1")->isEnabled());
        EXPECT_EQ(control<QListWidget>(w, "List1")->count(), 19);

        // With no report selected, Next shows an exclamation message and stays on page 0.
        control<QListWidget>(w, "List1")->clearSelection();
        t.messages.expect("Please select a report, or press Cancel");
        next(w);
        ASSERT_FALSE(t.messages.shown().isEmpty());
        EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Exclamation);
        EXPECT_EQ(page(w), 0);

        chooseReport(w, "User List");
        EXPECT_EQ(control<QLabel>(w, "Label3")->text(),
                  "The users that a stored user query selects, by title.");
        next(w);
        EXPECT_EQ(page(w), 1);
        EXPECT_EQ(shownRows(w), QStringList({"Label4_1", "Combo1_1", "Command2_1"}));
        EXPECT_EQ(control<QLabel>(w, "Label4_1")->text(), "Select a user query");
        // The row's list starts with no choice.
        EXPECT_EQ(control<QComboBox>(w, "Combo1_1")->currentIndex(), -1);
        chooseEntry(w, 1, "All Users");
        next(w);
        EXPECT_EQ(page(w), 2);
        // Page 2 shows Finish, disables Next and has Preview chosen by default.
        EXPECT_FALSE(control<QWidget>(w, "Command1_0")->isHidden());
        EXPECT_FALSE(control<QWidget>(w, "Command1_2")->isEnabled());
        EXPECT_TRUE(control<QRadioButton>(w, "optPreview")->isChecked());

        // Finish leaves the wizard open on page 2 and sets the program's oReport; the
        // demonstration data lists 12 users.
        click(w, "Command1_0");
        ASSERT_TRUE(demo.program().oReport);
        EXPECT_TRUE(reportText().contains("Users listed: 12")) << reportText().toStdString();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(page(w), 2);

        // Back on page 1 its list is read anew, without a choice.
        previous(w);
        EXPECT_EQ(page(w), 1);
        EXPECT_EQ(control<QComboBox>(w, "Combo1_1")->currentIndex(), -1);
        // Cancel hides the wizard.
        click(w, "Command1_3");
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_TRUE(t.messages.done());
}

// The entry the list shows as chosen, with its description, is the report Next goes on with;
// an entry the user takes back leaves none chosen and no description.
TEST_F(ReportWizard, WhatLooksChosenIsChosen)
{
    run([this](frmWizReports &w) {
        auto *list = control<QListWidget>(w, "List1");
        auto *description = control<QLabel>(w, "Label3");
        // The list taking the focus makes its first entry the current one, as the arrow keys
        // make another.
        list->clearSelection();
        // The window must be active for focus changes to take effect. Moving the focus to Next and
        // then back-tabbing into the list gives the list a real focus-in.
        ASSERT_TRUE(activateForKeys(w));
        control<QWidget>(w, "Command1_2")->setFocus(Qt::TabFocusReason);
        list->setFocus(Qt::BacktabFocusReason);
        ASSERT_FALSE(description->text().isEmpty());
        EXPECT_TRUE(list->item(0)->isSelected());
        next(w);
        EXPECT_NE(page(w), 0);
        EXPECT_TRUE(t.messages.done());

        // When the first report's code has no data page, one Previous already reaches page 0.
        // Otherwise it lands on page 1, and a second Previous is needed.
        previous(w);
        if (page(w) != 0)
            previous(w);
        list->clearSelection();
        EXPECT_EQ(description->text(), "");
        t.messages.expect("Please select a report, or press Cancel");
        next(w);
        EXPECT_EQ(page(w), 0);
        click(w, "Command1_3");
    });
    EXPECT_TRUE(t.messages.done());
}

TEST_F(ReportWizard, FinishingAgainPrintsAnotherReportAndMissingDataIsTold)
{
    run([this](frmWizReports &w) {
        chooseReport(w, "Document Revision History");
        next(w);
        EXPECT_EQ(control<QLabel>(w, "Label4_1")->text(), "Select a document");
        chooseEntry(w, 1, "Quality Manual");
        next(w);
        control<QRadioButton>(w, "optPrint")->setChecked(true);
        // The printed output goes to this file. optPrint makes Finish print through the print
        // dialog instead of previewing.
        demo.printTo(demo.folder() + "/first.pdf");
        click(w, "Command1_0");
        EXPECT_TRUE(reportText().contains("Revisions: 4")) << reportText().toStdString();
        // Kept to show that the second Finish replaces oReport with another report object.
        const clsCrystalReport *first = demo.program().oReport.get();

        previous(w);
        chooseEntry(w, 1, "Control of Documents");
        next(w);
        demo.printTo(demo.folder() + "/second.pdf");
        click(w, "Command1_0");
        EXPECT_NE(demo.program().oReport.get(), first);
        EXPECT_TRUE(reportText().contains("Control of Documents"));

        // A stored-query report without its query: PrintReport says so, the wizard stays.
        previous(w);
        previous(w);
        chooseReport(w, "Document List");
        // Next twice without choosing a query: PrintReport finds no document query and says so,
        // and the wizard stays open.
        next(w);
        next(w);
        t.messages.expect("No Documents Specified");
        click(w, "Command1_0");
        EXPECT_TRUE(w.isVisible());
        click(w, "Command1_3");
    });
    EXPECT_TRUE(t.messages.done());
    // One print dialog for each of the two printed reports, after the wizard itself.
    EXPECT_EQ(t.dialogs.run(), QStringList({"frmWizReports", "PrintDialog", "PrintDialog"}));
}

TEST_F(ReportWizard, TheRevisionsByDateAskForAQueryAndADateRange)
{
    run([this](frmWizReports &w) {
        chooseReport(w, "Document Revisions by Effective Date");
        next(w);
        EXPECT_EQ(shownRows(w), QStringList({"Label4_0", "Label4_1", "Label4_2", "Combo1_0",
                                             "Command2_0", "SSDateCombo1_0", "SSDateCombo1_1"}));
        EXPECT_EQ(control<QLabel>(w, "Label4_0")->text(), "Select a document query");
        EXPECT_EQ(control<QLabel>(w, "Label4_1")->text(), "Select a date range for Revisions");
        EXPECT_EQ(control<QLabel>(w, "Label4_2")->text(), "to");
        // One date alone is no range: every document's revisions between the widest dates.
        control<NullableDateEdit>(w, "SSDateCombo1_0")->setText("01/01/2023");
        next(w);
        click(w, "Command1_0");
        EXPECT_TRUE(reportText().contains("Revisions: 81")) << reportText().toStdString();
        EXPECT_TRUE(reportText().contains("Documents: 60"));

        previous(w);
        // With a query and both dates the range applies: 26 revisions from 3/7/2022 to 10/15/2022.
        chooseEntry(w, 0, "All Documents");
        control<NullableDateEdit>(w, "SSDateCombo1_0")->setText("3/7/2022");
        control<NullableDateEdit>(w, "SSDateCombo1_1")->setText("10/15/2022");
        next(w);
        click(w, "Command1_0");
        EXPECT_TRUE(reportText().contains("Revisions: 26")) << reportText().toStdString();
        click(w, "Command1_3");
    });
}

TEST_F(ReportWizard, ADateThatCannotBeReadIsRefusedOnItsPage)
{
    run([this](frmWizReports &w) {
        chooseReport(w, "Document Revisions by Effective Date");
        next(w);
        chooseEntry(w, 0, "All Documents");
        auto *last = control<NullableDateEdit>(w, "SSDateCombo1_1");
        control<NullableDateEdit>(w, "SSDateCombo1_0")->setText("3/7/2022");
        // Read as month/day/year this has month 31, so Next refuses it, stays on page 1 and puts
        // the focus on the bad edit.
        last->setText("31/12/2022");
        demo.t.messages.expect("Last date: \"31/12/2022\" is not a date.  Please type it as "
                               "month/day/year, such as 12/31/");
        next(w);
        EXPECT_EQ(page(w), 1);
        EXPECT_EQ(w.focusWidget(), last);
        last->setText("12/31/2022");
        // A date that can be read is shown in words beside the edit.
        EXPECT_EQ(last->findChild<QLabel *>("dateWords")->text(), "December 31, 2022");
        next(w);
        EXPECT_EQ(page(w), 2);
        click(w, "Command1_3");
    });
    EXPECT_TRUE(demo.t.messages.done());
}

TEST_F(ReportWizard, ReportsAreFoundByTheirOwnEntryAndACodeWithoutDataSkipsThePage)
{
    vuvIVU &session = *demo.program().oZAD;
    // Both added reports get the same name, with an apostrophe and quotes, so the list can only
    // tell them apart by position and description. Filter code 7 asks for no data; code 5 asks for
    // a user query.
    const qint32 cover = demo.addReport("Pat's \"Twin\"", "Document List.rpt", 7);
    const qint32 users = demo.addReport("Pat's \"Twin\"", "User List.rpt", 5);
    // Gives each added report its own description, "Report <id>", so the label shows which one is
    // chosen.
    for (const qint32 id : {cover, users})
        session.Execute("UPDATE ZADReporting SET ReportDescription = ? WHERE ReportID = ?",
                        {QString("Report %1").arg(id), id});
    run([&](frmWizReports &w) {
        // The added reports follow the 19 standard ones, at rows 19 and 20 in the order added.
        chooseRow(w, 20);
        EXPECT_EQ(control<QLabel>(w, "Label3")->text(), QString("Report %1").arg(users));
        next(w);
        EXPECT_EQ(page(w), 1);
        EXPECT_EQ(control<QLabel>(w, "Label4_1")->text(), "Select a user query");

        previous(w);
        chooseRow(w, 19);
        EXPECT_EQ(control<QLabel>(w, "Label3")->text(), QString("Report %1").arg(cover));
        next(w);
        // Code 7 passes page 1 over, straight to page 2 with Finish shown. Previous from there
        // returns to page 0.
        EXPECT_EQ(page(w), 2);
        EXPECT_FALSE(control<QWidget>(w, "Command1_0")->isHidden());
        click(w, "Command1_0");
        // The document list printed with no query lists no documents.
        EXPECT_TRUE(reportText().contains("Documents listed: 0")) << reportText().toStdString();
        previous(w);
        EXPECT_EQ(page(w), 0);
        click(w, "Command1_3");
    });
}

TEST_F(ReportWizard, TheQueryWritersPickTheQueryOfTheList)
{
    // A writer that is open goes when the wizard starts.
    ShowDocumentQuery(demo.program(), 0);
    ASSERT_TRUE(demo.program().windows().find("frmDocumentQuery"));
    run([this](frmWizReports &w) {
        dropUnloaded();
        EXPECT_FALSE(demo.program().windows().find("frmDocumentQuery"));
        chooseReport(w, "Document List");
        next(w);
        auto *queries = control<QComboBox>(w, "Combo1_1");
        // Choosing "Work Instructions" in the writer and pressing OK makes it the chosen query on
        // the wizard's row 1 and closes the writer.
        t.dialogs.expect("frmDocumentQuery", [](QDialog &dialog) {
            auto *filters = dialog.findChild<QComboBox *>("comboFilters");
            filters->setCurrentIndex(filters->findText("Work Instructions"));
            dialog.findChild<QPushButton *>("cmdOK")->click();
            return dialog.result();
        });
        click(w, "Command2_1");
        EXPECT_EQ(queries->currentText(), "Work Instructions");
        EXPECT_FALSE(demo.program().windows().find("frmDocumentQuery"));
        // Cancelling the writer leaves the row with no choice.
        t.dialogs.expect("frmDocumentQuery", [](QDialog &dialog) {
            dialog.findChild<QPushButton *>("cmdCancel")->click();
            return dialog.result();
        });
        click(w, "Command2_1");
        EXPECT_EQ(queries->currentIndex(), -1);

        // A user query made in the user query writer is chosen as it is applied.
        previous(w);
        chooseReport(w, "User List");
        next(w);
        // The user query writer's New asks for a name through frmSaveAs, answered here with "Night
        // shift". OK then makes that new query the chosen one.
        t.dialogs.expect("frmUserQuery", [this](QDialog &dialog) {
            t.dialogs.expect("frmSaveAs", nameAnswer("Night shift"));
            dialog.findChild<QPushButton *>("cmdNew")->click();
            dialog.findChild<QPushButton *>("cmdOK")->click();
            return dialog.result();
        });
        click(w, "Command2_1");
        EXPECT_EQ(control<QComboBox>(w, "Combo1_1")->currentText(), "Night shift");
        // Passing 0 leaves the current choice in place.
        qint32 none = 0;
        w.SetUserQuery(none);
        EXPECT_EQ(control<QComboBox>(w, "Combo1_1")->currentText(), "Night shift");
        click(w, "Command1_3");
    });
}

} // namespace
