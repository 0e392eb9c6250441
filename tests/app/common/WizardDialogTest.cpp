/*
 * Tests WizardDialog, which lays out a stack of panels beside a picture column with Finish, Back,
 * Next and Cancel buttons below, and WizardStart, which loads the wizard's data and runs it from
 * panel 0. SampleWizard supplies three panels with Validation and Testing rules, records each hook
 * it receives in calls, and closes the dialog from its end hooks. Each test scripts clicks and
 * keys through t.dialogs, then checks the panel shown, focus, default button, announced text,
 * result and hooks called. SampleRecordWizard checks how RecordWizard finishes with a made record
 * and clears it on cancel.
 */
#include "app/common/WizardDialog.h"
#include "dataserver/RecordObject.h"
#include "platform/ui/ScreenReader.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/TestProgram.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

/// A small wizard: a name (required) and a choice on panel 0, details on panel 1 only when
/// the choice is made, a summary on panel 2.
class SampleWizard : public WizardDialog
{
public:
    explicit SampleWizard(Program &program) : WizardDialog(program)
    {
        setObjectName(QStringLiteral("SampleWizard"));
        auto *first = new QWidget;
        auto *rows = new QVBoxLayout(first);
        rows->addWidget(txtName = new QLineEdit);
        rows->addWidget(chkDetails = new QCheckBox(QStringLiteral("Add details")));
        // Panels are numbered in the order they are added, so this is panel 0 and the two labels
        // are panels 1 and 2.
        addPanel(first);
        addPanel(new QLabel(QStringLiteral("Details")));
        addPanel(new QLabel(QStringLiteral("Summary")));
    }

    // Only panel 0 can refuse: without a name it fails, so Next and Finish stay where they are.
    bool Validation(int panel) override { return panel != 0 || !txtName->text().isEmpty(); }
    // Panel 1 applies only while the box is checked; with it clear, Next from panel 0 goes
    // straight to panel 2.
    bool Testing(int panel) override { return panel != 1 || chkDetails->isChecked(); }
    void LoadNecessaryData() override { calls.append(QStringLiteral("LoadNecessaryData")); }
    // Each end hook records its name and closes the dialog, Finished and Completed with Accepted
    // and Canceled with Rejected, so a test can check both the hooks called and the result.
    void Finished() override { end(QStringLiteral("Finished"), Accepted); }
    void Completed() override { end(QStringLiteral("Completed"), Accepted); }
    void Canceled() override { end(QStringLiteral("Canceled"), Rejected); }

    // Command1 is indexed by the wb button constants.
    void click(int button) { Command1[button]->click(); }
    // Panels is the stacked widget, so this is the panel actually on screen, which tests compare
    // with CurrentPanel.
    int shown() const { return Panels->currentIndex(); }

    QLineEdit *txtName;
    QCheckBox *chkDetails;
    QStringList calls;

private:
    void end(const QString &call, int result)
    {
        calls.append(call);
        done(result);
    }
};

class WizardDialogTest : public testing::Test
{
protected:
    TestProgram t;
    // Declared after t, so it is built from the test program and destroyed before it.
    SampleWizard wizard{t.program()};
};

TEST_F(WizardDialogTest, StartShowsTheFirstPanelAfterLoadingItsData)
{
    t.dialogs.expect("SampleWizard", [this](QDialog &dialog) {
        dialog.show();
        EXPECT_EQ(wizard.calls, QStringList({"LoadNecessaryData"}));
        EXPECT_EQ(wizard.shown(), 0);
        const QRect picture = dialog.findChild<QLabel *>("Image1")->geometry();
        const QRect panels = dialog.findChild<QStackedWidget *>("Panels")->geometry();
        const QRect next = dialog.findChild<QPushButton *>("Command1_2")->geometry();
        EXPECT_LT(picture.right(), panels.left()); // the picture column at the left
        EXPECT_LT(panels.bottom(), next.top());    // the buttons below
        // The minimum size in pixels is the twip size divided by fifteen: 5625 gives 375 and 4380
        // gives 292.
        EXPECT_GE(dialog.width(), 375);            // 5625 by 4380 twips at least
        EXPECT_GE(dialog.height(), 292);
        return QDialog::Accepted;
    });
    wizard.CurrentPanel = 2; // left over: the wizard starts from panel 0 again
    EXPECT_EQ(WizardStart(wizard), QDialog::Accepted);
}

TEST_F(WizardDialogTest, ButtonsStepThroughThePanelsThatApply)
{
    t.dialogs.expect("SampleWizard", [this](QDialog &dialog) {
        dialog.show();
        // Back on panel 0 has nowhere to go and beeps, counted by the test program's messages.
        wizard.click(wbBack);
        EXPECT_EQ(t.messages.beeps(), 1);
        wizard.click(wbNext); // no name yet
        EXPECT_EQ(wizard.shown(), 0);
        QTest::keyClicks(wizard.txtName, "Plan");
        // With a name, panel 0 validates, Testing refuses panel 1 and the wizard lands on 2, with
        // CurrentPanel kept in step.
        wizard.click(wbNext); // the details do not apply
        EXPECT_EQ(wizard.shown(), 2);
        EXPECT_EQ(wizard.CurrentPanel, 2);
        // A panel shown is told, its keys on its first input or the button that Enter presses.
        EXPECT_EQ(AnnouncedText(dialog), "Next page");
        // Panel 2 has no input of its own, so focus goes to Finish, Command1_0.
        EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QPushButton *>("Command1_0"));
        wizard.click(wbBack);
        EXPECT_EQ(AnnouncedText(dialog), "Previous page");
        // Going back to panel 0 puts focus on its first input, the name box.
        EXPECT_EQ(dialog.focusWidget(), wizard.txtName);
        wizard.chkDetails->setChecked(true);
        wizard.click(wbNext);
        EXPECT_EQ(wizard.shown(), 1);
        wizard.click(wbNext);
        // Next on the last panel calls Completed, not Finished, and that closes the dialog.
        wizard.click(wbNext); // on the last panel
        EXPECT_FALSE(dialog.isVisible());
        return dialog.result();
    });
    EXPECT_EQ(WizardStart(wizard), QDialog::Accepted);
    EXPECT_EQ(wizard.calls, QStringList({"LoadNecessaryData", "Completed"}));
}

TEST_F(WizardDialogTest, EnterPressesNextAndOnTheLastPanelOrWithoutNextFinish)
{
    t.dialogs.expect("SampleWizard", [this](QDialog &dialog) {
        dialog.show();
        auto *next = dialog.findChild<QPushButton *>("Command1_2");
        auto *finish = dialog.findChild<QPushButton *>("Command1_0");
        // Next is the default button while a next panel exists, so Enter from the text box steps
        // forward.
        EXPECT_TRUE(next->isDefault());
        EXPECT_FALSE(finish->isDefault());
        QTest::keyClicks(wizard.txtName, "Plan");
        QTest::keyClick(wizard.txtName, Qt::Key_Return); // Next, from the text box
        EXPECT_EQ(wizard.shown(), 2);
        EXPECT_TRUE(finish->isDefault());
        EXPECT_FALSE(next->isDefault());
        wizard.click(wbBack);
        EXPECT_TRUE(next->isDefault());
        // A wizard that takes Next away leaves Enter to Finish, and gives it back.
        next->setEnabled(false);
        EXPECT_TRUE(finish->isDefault());
        next->setEnabled(true);
        EXPECT_TRUE(next->isDefault());
        wizard.click(wbNext);
        // Enter on the last panel presses Finish, hence Finished in calls rather than Completed.
        QTest::keyClick(&dialog, Qt::Key_Return);
        return dialog.result();
    });
    EXPECT_EQ(WizardStart(wizard), QDialog::Accepted);
    EXPECT_EQ(wizard.calls, QStringList({"LoadNecessaryData", "Finished"}));
}

TEST_F(WizardDialogTest, CloseBoxAndEscapeAreCancel)
{
    const std::function<void(QDialog &)> closes[] = {
        [](QDialog &dialog) { dialog.close(); },
        [](QDialog &dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
        [this](QDialog &) { wizard.click(wbCancel); },
    };
    // The same wizard is reused, so its calls are cleared before each way of closing is tried.
    for (const auto &close : closes) {
        wizard.calls.clear();
        t.dialogs.expect("SampleWizard", [&](QDialog &dialog) {
            dialog.show();
            close(dialog);
            EXPECT_FALSE(dialog.isVisible());
            return dialog.result();
        });
        // Each route ends in Canceled and a Rejected result.
        EXPECT_EQ(WizardStart(wizard), QDialog::Rejected);
        EXPECT_EQ(wizard.calls, QStringList({"LoadNecessaryData", "Canceled"}));
    }
}

TEST_F(WizardDialogTest, FinishEndsFromAnyPanelThatValidates)
{
    t.dialogs.expect("SampleWizard", [this](QDialog &dialog) {
        dialog.show();
        // Finish is refused on a panel that fails Validation, and the dialog stays open.
        wizard.click(wbFinish); // no name yet
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClicks(wizard.txtName, "Plan");
        wizard.click(wbFinish);
        return dialog.result();
    });
    EXPECT_EQ(WizardStart(wizard), QDialog::Accepted);
    EXPECT_EQ(wizard.calls, QStringList({"LoadNecessaryData", "Finished"}));
}

/// A wizard of one panel that makes the record `made`, leaving everything else to the base.
class SampleRecordWizard : public RecordWizard
{
public:
    // made carries the record's id and a list of names; the test below expects the finish message
    // to show those names after "without the following:".
    SampleRecordWizard(Program &program, CreatedRecord made)
        : RecordWizard(program), m_made(std::move(made))
    {
        setObjectName(QStringLiteral("SampleRecordWizard"));
        addPanel(new QLabel(QStringLiteral("Summary")));
    }

    bool Validation(int) override { return true; }
    void LoadNecessaryData() override {}
    // finishWith does the rest: in the test below, the id is kept, the message is shown and the
    // dialog closes with Accepted.
    void Finished() override { finishWith(m_made); }

    void click(int button) { Command1[button]->click(); }

private:
    CreatedRecord m_made;
};

TEST_F(WizardDialogTest, ARecordWizardFinishesOnNextTellsRefusalsAndForgetsTheRecordOnCancel)
{
    SampleRecordWizard record(t.program(), {QStringLiteral("Doc7"), {QStringLiteral("Owner")}});
    // The expected text ends with the listed name, separated from the lead-in by two CR LF pairs.
    t.messages.expect("without the following:\r\n\r\nOwner");
    t.dialogs.expect("SampleRecordWizard", [&record](QDialog &dialog) {
        dialog.show();
        record.click(wbNext); // the last panel: Next finishes
        EXPECT_FALSE(dialog.isVisible());
        return dialog.result();
    });
    // Start is called directly rather than through WizardStart, so the result is read from the
    // dialog afterwards.
    record.Start();
    EXPECT_EQ(record.result(), QDialog::Accepted);
    EXPECT_EQ(record.id, "Doc7");
    EXPECT_TRUE(t.messages.done());

    t.dialogs.expect("SampleRecordWizard", [&record](QDialog &dialog) {
        dialog.show();
        record.click(wbCancel);
        return dialog.result();
    });
    // A second run of the same wizard, cancelled, leaves id empty, so an id from an earlier finish
    // does not survive a cancel.
    record.Start();
    EXPECT_EQ(record.result(), QDialog::Rejected);
    EXPECT_TRUE(record.id.isEmpty());
}

} // namespace
