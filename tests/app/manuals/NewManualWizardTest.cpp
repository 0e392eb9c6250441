// The new-manual wizard, run through its opener on a copy of the demonstration database.
#include "tests/app/WizardTesting.h"

#include "app/common/Openers.h"
#include "app/manuals/frmWizNewMan.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// These values follow the wizard's panel order, so they are compared directly with panel(w) and
// with the lists walk returns.
enum Panel { pnlName, pnlFields, pnlDocuments, pnlHolders, pnlClosing };

class NewManualWizard : public WizardTest
{
protected:
    /// Runs the wizard through its opener.
    void run(const std::function<void(WizardDialog &)> &steps)
    {
        // The steps are registered before NewManual is called, so they are in place when the
        // opener shows frmWizNewMan.
        whileShown("frmWizNewMan", steps);
        NewManual(program(), nullptr);
        // This confirms that the expected wizard actually appeared, so steps that never ran fail
        // the test.
        EXPECT_TRUE(demo.t.dialogs.done());
    }
    // findText returns -1 for an unknown name, and setCurrentIndex(-1) clears the choice, so a
    // misspelt template silently leaves no template chosen.
    static void chooseTemplate(QWidget &w, const QString &name)
    {
        auto *combo = child<QComboBox>(w, "cmbManualTemplate");
        combo->setCurrentIndex(combo->findText(name));
    }
    // Tests that finish the wizard type the name New, so this finds the manual they just created.
    QString newManual()
    {
        return fieldText(scalar("SELECT ManualID FROM Manuals WHERE ManualName = 'New'"));
    }
    QString manualId(const QString &name)
    {
        return fieldText(scalar("SELECT ManualID FROM Manuals WHERE ManualName = ?", {name}));
    }
};

TEST_F(NewManualWizard, HoldersAreAskedForOnlyWithContents)
{
    // The row counts are taken before any wizard run and compared at the end, showing that
    // cancelling at each panel saves nothing.
    const QList<int> before = counts();
    run([&](WizardDialog &w) {
        // Back on the first panel has nowhere to go, and one beep is expected.
        press(w, wbBack);
        EXPECT_EQ(messages().beeps(), 1);
        // With no document checked, Next skips the holders panel. walk lists each panel reached
        // until the target.
        EXPECT_EQ(walk(w, wbNext, pnlClosing), (QList<int>{pnlFields, pnlDocuments, pnlClosing}));
        EXPECT_EQ(walk(w, wbBack, pnlName), (QList<int>{pnlDocuments, pnlFields, pnlName}));
        nextTo(w, pnlDocuments);
        check(w, "ListView1", "Control of Records");
        // Once a document is checked, the holders panel appears between documents and closing.
        EXPECT_EQ(walk(w, wbNext, pnlClosing), (QList<int>{pnlHolders, pnlClosing}));
        press(w, wbCancel);
    });
    // This cancels once at every panel, from name to closing. A document is checked each time, so
    // the holders panel is among them.
    for (int target = pnlName; target <= pnlClosing; ++target) {
        run([&](WizardDialog &w) {
            check(w, "ListView1", "Control of Records");
            nextTo(w, target);
            press(w, wbCancel);
        });
    }
    EXPECT_EQ(counts(), before);
}

// Names with accents, umlauts and case among the templates, documents and users.
TEST_F(NewManualWizard, TemplatesDocumentsAndUsersAreListedInTheGeneralOrder)
{
    const QStringList manuals = giveGeneralOrderNames("Manuals", "ManualName");
    const QStringList titles = giveGeneralOrderNames("Documents", "DocumentTitle");
    const QStringList users = giveGeneralOrderNames("Users", "UserName");
    run([&](WizardDialog &w) {
        expectGeneralOrder(texts(*child<QComboBox>(w, "cmbManualTemplate")), manuals);
        const QStringList documents = texts(*child<ListViewAdapter>(w, "ListView1"));
        expectGeneralOrder(documents, {});
        EXPECT_GE(std::count_if(titles.begin(), titles.end(),
                                [&](const QString &title) { return documents.contains(title); }),
                  5);
        expectGeneralOrder(texts(*child<ListViewAdapter>(w, "ListView2")), users);
        press(w, wbCancel);
    });
}

TEST_F(NewManualWizard, OnlyAnEmptyNameIsRefused)
{
    run([&](WizardDialog &w) {
        child<QLineEdit>(w, "txtDocTitle")->clear();
        messages().expect("You must enter a manual name to continue");
        press(w, wbNext);
        EXPECT_EQ(panel(w), pnlName);
        // A name of only spaces passes, so the refusal is for an empty field alone.
        child<QLineEdit>(w, "txtDocTitle")->setText("  ");
        press(w, wbNext);
        EXPECT_EQ(panel(w), pnlFields);
        press(w, wbCancel);
    });
    EXPECT_TRUE(messages().done());
}

TEST_F(NewManualWizard, TemplateGivesItsDocumentsHoldersAndFields)
{
    const QString templ = manualId("Shop Floor Work Instructions");
    run([&](WizardDialog &w) {
        child<QLineEdit>(w, "txtDocTitle")->setText("New");
        chooseTemplate(w, "Employee Safety Handbook");
        press(w, wbNext);
        // The first template is applied at Next and is kept after going Back. The checks below
        // expect documents and holders from both templates together.
        press(w, wbBack);
        chooseTemplate(w, "Shop Floor Work Instructions");
        press(w, wbFinish);
    });
    const QString id = newManual();
    ASSERT_FALSE(id.isEmpty());
    // The new manual opens in its window.
    auto *window = qobject_cast<QWidget *>(program().windows().find("frmManual"));
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_EQ(window->findChild<QLineEdit *>("txtManualName")->text(), "New");
    const QString contents = "SELECT DocumentID FROM ManualContents WHERE ManualID = ?";
    const QString holders = "SELECT DISTINCT UserID FROM Personals WHERE ManualID = ? AND "
                            "HardCopy <> 0";
    // The two templates' documents (those offered) and holders add up.
    const QString other = manualId("Employee Safety Handbook");
    // Offered documents are those with security level 0 and a current revision, taken from either
    // template's contents.
    EXPECT_EQ(column(contents, {id}),
              column("SELECT DocumentID FROM Documents WHERE SecurityLevel = 0 AND CurrentRevID "
                     "IS NOT NULL AND DocumentID IN (SELECT DocumentID FROM ManualContents WHERE "
                     "ManualID IN (?, ?))",
                     {templ, other}));
    QStringList users = column(holders, {templ}) + column(holders, {other});
    users.removeDuplicates();
    users.sort();
    EXPECT_EQ(column(holders, {id}), users);
    // The manual's user fields come from the template chosen last.
    EXPECT_EQ(
        column("SELECT ManUser1 || '/' || ManUser2 FROM Manuals WHERE ManualID = ?", {id}),
        column("SELECT ManUser1 || '/' || ManUser2 FROM Manuals WHERE ManualID = ?", {templ}));
    EXPECT_EQ(fieldText(scalar("SELECT ManUserMemo FROM Manuals WHERE ManualID = ?", {id})), " ");
}

TEST_F(NewManualWizard, CheckedUsersGetCopiesNumberedInListOrder)
{
    run([&](WizardDialog &w) {
        child<QLineEdit>(w, "txtDocTitle")->setText("New");
        nextTo(w, pnlDocuments);
        check(w, "ListView1", "Control of Records");
        nextTo(w, pnlHolders);
        check(w, "ListView2", "Marcus Lee");
        check(w, "ListView2", "Dana Whitfield");
        nextTo(w, pnlClosing);
        // Next on the closing panel ends the wizard and saves the manual.
        press(w, wbNext);
    });
    const QString id = newManual();
    const auto copies = session().GetRecordset(
        "SELECT Users.UserName, Personals.CopyNumber FROM Personals INNER JOIN Users ON "
        "Personals.UserID = Users.UserID WHERE ManualID = ? ORDER BY CopyNumber",
        {id});
    QStringList shown;
    for (; !copies->Eof(); copies->MoveNext())
        shown << fieldText(copies->value(0)) + ":" + fieldText(copies->value(1));
    // Copy numbers follow the list order rather than the order of checking: Marcus Lee was checked
    // first, yet Dana Whitfield gets 0001.
    EXPECT_EQ(shown, (QStringList{"Dana Whitfield:0001", "Marcus Lee:0002"}));
}

} // namespace
