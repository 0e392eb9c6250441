// The program used by keyboard alone, on copies of the demonstration database: keys go to the
// windows as a person presses them, through the program's shortcuts and its keyboard rules to
// whatever control has the focus.

#include "tests/support/ui/Keyboard.h"
#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "app/common/WindowRegistry.h"
#include "app/documents/frmDocument.h"
#include "app/program/frmNotification.h"
#include "app/program/frmPersonal.h"
#include "app/users/frmWorkGroupMaintenance.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/RecordsetGrid.h"
#include "platform/ui/RecordsetTableModel.h"
#include "platform/ui/TreeViewAdapter.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/DemoWindowTest.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Test fixture that drives the program from the keyboard as one user of the demonstration
// database. Each opener helper calls a program opener and then goes through shown(), which
// requires the window to be active for keys. The key helpers send each press to the open menu if
// there is one, else to the active window. The constructor registers a window that keeps the
// program alive. The destructor closes every window whose object name starts with "frm", so the
// next test starts with none of this test's windows.
class Keyboard : public DemoWindowTest
{
protected:
    // Derived fixtures pass another user's name so the same helpers run under that user's rights.
    explicit Keyboard(const QString &user = QStringLiteral("Pat Sample")) : DemoWindowTest(user)
    {
        // Every wizard, no question before deleting, keywords added after asking.
        profile().setSetting("UserOptions", "1111010");
        // A window of the program stays shown, so that closing the others does not end it.
        auto *keeper = new QWidget;
        // The name does not start with "frm", so neither closeWindows nor the destructor closes
        // this window. The program therefore always has one window shown.
        keeper->setObjectName("keeper");
        // Adding it to the program's window registry makes it count as one of the program's
        // windows, not a stray top-level widget.
        program().windows().add(keeper);
        keeper->show();
    }
    ~Keyboard() override
    {
        // Only windows named with the "frm" prefix are closed; the keeper and any other top-level
        // widget stay.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName().startsWith(QLatin1String("frm")))
                window->close();
        }
        // Runs the deletions that were queued while closing, so no half-closed window survives
        // into the next test's lookups.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    /// The window `name` of the program, active for keys.
    QWidget *shown(const QString &name)
    {
        // qobject_cast yields null when the registry holds no widget under that name. Both a
        // missing window and one that cannot be made active throw, which ends the test with the
        // window's name in the message.
        auto *window = qobject_cast<QWidget *>(program().windows().find(name));
        if (!window || !activateForKeys(*window))
            throw std::runtime_error("no active window " + name.toStdString());
        return window;
    }
    QWidget *mainWindow()
    {
        ShowPersonal(program());
        return shown("frmPersonal");
    }
    QWidget *documentList()
    {
        ShowMasterList(program(), nullptr, {});
        return shown("frmMasterList");
    }
    QWidget *manualList()
    {
        ShowManualList(program(), nullptr, {});
        return shown("frmManualList");
    }
    QWidget *userList()
    {
        ShowUserList(program(), nullptr, {});
        return shown("frmUserList");
    }
    QWidget *documentWindow(const QString &number)
    {
        // The window is opened over a recordset of every document ordered by number, so moving
        // between records follows document numbers.
        ShowDocument(
            program(), documentId(number),
            session().Document()->Records(0, {}, "SELECT * FROM Documents ORDER BY DocumentNumber"),
            0);
        return shown("frmDocument");
    }
    QWidget *userWindow(const QString &name)
    {
        ShowUserMaintenance(program(), userId(name), session().User()->Records(-1));
        return shown("frmUserMaintenance");
    }
    QWidget *manualWindow(const QString &name)
    {
        // The manual's ID is looked up by its name in the Manuals table and passed to the opener.
        ShowManual(program(), id("Manuals", "ManualID", "ManualName", name),
                   session().Manual()->Records(-1));
        return shown("frmManual");
    }
    /// Closes `window` and lets what its closing started run: its opener takes the keys back,
    /// and the window is deleted.
    static void closeWindow(QWidget &window)
    {
        // Steps after close() depend on their order. First, processEvents runs the queued handling
        // by which the opener takes the keys back. Then the deferred deletes run, after which a
        // QPointer to the window reads null, as the tests check.
        window.close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    /// Runs `steps` on the dialog `name` when the program shows it, active for keys.
    void whenShown(const QString &name, const std::function<void(QDialog &)> &steps)
    {
        // The expectation must be registered before the program shows the dialog. It hands back
        // dialog.result() as the steps leave it, so steps that call reject() or press Finish
        // decide the outcome the caller sees.
        demo.t.dialogs.expect(name, [steps](QDialog &dialog) {
            if (!activateForKeys(dialog))
                throw std::runtime_error("the dialog is not active");
            steps(dialog);
            return dialog.result();
        });
    }
    static QString focusName()
    {
        // Returns "nothing" when no widget has the focus, so failed comparisons still print a
        // readable name instead of crashing on null.
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QStringLiteral("nothing");
    }
    /// Presses `keys` one after the other, each in the menu that is open, else in the window
    /// that is active.
    static void pressKeys(const QList<QKeyCombination> &keys)
    {
        // The target is looked up again for each key, because the previous key may have opened a
        // menu or a window. For example, Alt+V opens the View menu, so the next key N goes to that
        // popup.
        for (const QKeyCombination key : keys) {
            QWidget *target = QApplication::activePopupWidget();
            if (!target)
                target = QApplication::activeWindow();
            if (!target)
                throw std::runtime_error("no window is active for the keys");
            // Only a bare Alt combination is treated as an access key. Qt::ALT | Qt::Key_F goes to
            // pressAccessKey with Key_F, while Qt::CTRL | Qt::SHIFT | Qt::Key_F goes to pressKey
            // with both modifiers.
            if (key.keyboardModifiers() == Qt::AltModifier)
                pressAccessKey(*target, key.key()); // a button it presses acts a moment later
            else
                pressKey(*target, key.key(), key.keyboardModifiers());
            // Processing events after each key lets a menu opened by one key become the active
            // popup before the next key is sent.
            QCoreApplication::processEvents();
        }
    }
    /// The window `name`, when the program has it shown.
    QWidget *shownWindow(const QString &name)
    {
        // The registry may still hold a window that is hidden, so only a visible one counts as
        // shown.
        auto *window = qobject_cast<QWidget *>(program().windows().find(name));
        return window && window->isVisible() ? window : nullptr;
    }
    /// Closes every window of the program but the one that keeps it running.
    static void closeWindows()
    {
        // Same sweep as the destructor, but callable mid-test, so each table case can start from
        // only the keeper window.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName().startsWith(QLatin1String("frm")))
                window->close();
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    /// How many notices of the logged-in user are open.
    int openNotices()
    {
        // Counts Actions rows assigned to the logged-in user that have no closing date. Tests
        // compare this count before and after acknowledging.
        return scalar("SELECT COUNT(*) FROM Actions WHERE AssigneeID = ? AND DateClosed IS NULL",
                      {profile().UserID()})
            .toInt();
    }
    /// The approvers of the document numbered `number`.
    int approvers(const QString &number)
    {
        // Counts the document's rows in Routing, so adding an approver raises the count by one.
        return scalar("SELECT COUNT(*) FROM Routing WHERE DocumentID = ?", {documentId(number)})
            .toInt();
    }
    /// The user list opened by the document window of `number` to pick its approvers, its
    /// grid on the row of `user`.
    RecordsetGrid *approverPicker(const QString &number, const QString &user)
    {
        QWidget *document = documentWindow(number);
        // The tool "Add Approvers" in the band "bndApproverPopup" is expected to show the user
        // list. shown() then fails if it did not become active.
        tool(document, "bndApproverPopup", "Add Approvers")->trigger();
        auto *grid = child<RecordsetGrid>(shown("frmUserList"), "gridUsers");
        // The grid takes the focus before its row is set, so the keys sent next reach its rows.
        grid->setFocus();
        moveToUser(*grid, user);
        return grid;
    }
    /// Makes the row of `user` current in the user list's grid.
    static void moveToUser(RecordsetGrid &grid, const QString &user)
    {
        // Scans every row of the model. When several rows match, the last one becomes current;
        // when none match, the current index is left as it was.
        RecordsetTableModel *rows = grid.recordsetModel();
        const int name = grid.column(QStringLiteral("UserName"));
        for (int row = 0; row < rows->rowCount(); ++row) {
            if (rows->index(row, name).data().toString() == user)
                grid.setCurrentIndex(rows->index(row, name));
        }
    }
    /// The access key of the label `label` of `window`, as a key.
    static Qt::Key accessKey(QWidget &window, const char *label)
    {
        // mnemonic() gives the Alt sequence for the & letter of the label's text, and key() drops
        // the modifier. For example, "&Title" gives Alt+T and then Qt::Key_T. A text with no &
        // letter gives an empty sequence and Qt::Key_unknown.
        const QKeySequence key = QKeySequence::mnemonic(child<QLabel>(&window, label)->text());
        return key.isEmpty() ? Qt::Key_unknown : key[0].key();
    }
};

// Checks that Alt with a letter no menu claims leaves the focused field's text as it was, beeps,
// and changes nothing in the database.
TEST_F(Keyboard, AnAltLetterThatNoMenuTakesChangesNoRecord)
{
    const QString dana = userId("Dana Whitfield");
    const QString manual = documentId("QM-001");
    // Each case pairs a window opener with a text field of that window whose value must survive
    // the unclaimed Alt letters.
    const struct
    {
        std::function<QWidget *()> open;
        const char *field;
    } cases[] = {
        {[&] { return userWindow("Dana Whitfield"); }, "txtUserName"},
        {[&] { return documentWindow("QM-001"); }, "txtDocTitle"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        // A QPointer is used so the check after closing can tell whether the window was actually
        // deleted.
        QPointer<QWidget> window = c.open();
        auto *field = child<QLineEdit>(window, c.field);
        const QString before = field->text();
        field->setFocus();
        // End puts the cursor at the end of the text, so an Alt letter that was typed as a
        // character would show up as a change to the text.
        pressKey(*window, Qt::Key_End);
        for (Qt::Key letter : {Qt::Key_R, Qt::Key_Q})
            pressKey(*window, letter, Qt::AltModifier);
        EXPECT_EQ(field->text(), before);
        closeWindow(*window);
        EXPECT_FALSE(window) << "closing was held up";
    }
    // Two windows times two unclaimed letters gives four beeps, one per press.
    EXPECT_EQ(messages().beeps(), 4);
    // The stored values are read back, to confirm that closing did not save a changed record.
    EXPECT_EQ(fieldText(scalar("SELECT UserName FROM Users WHERE UserID = ?", {dana})),
              "Dana Whitfield");
    EXPECT_EQ(
        fieldText(scalar("SELECT DocumentTitle FROM Documents WHERE DocumentID = ?", {manual})),
        "Quality Manual");
}

TEST_F(Keyboard, WhatIsTypedInTheNewRevisionWizardGoesIntoItsFields)
{
    const QString document = documentId("QP-002");
    // The steps are registered before the wizard opens, because ShowNewRevisionWizard runs the
    // dialog and only returns once it has closed.
    whenShown("frmWizNewRev", [&](QDialog &wizard) {
        EXPECT_EQ(focusName(), "txtRevisionLabel");
        typeText(wizard, "Rev C");
        pressAccessKey(wizard, Qt::Key_N); // Next
        EXPECT_EQ(focusName(), "txtChangeDescription");
        // The text holds spaces and an apostrophe. The check after it catches a space that reached
        // a button instead of the field.
        typeText(wizard, "The spelling of O'Neill mended");
        EXPECT_TRUE(wizard.isVisible()) << "a space pressed a button";
        pressAccessKey(wizard, Qt::Key_F); // Finish
    });
    // The value returned is used as the ID of the new revision, and the test requires it to be
    // positive.
    const qint32 made = ShowNewRevisionWizard(program(), document);
    ASSERT_GT(made, 0);
    EXPECT_EQ(fieldText(scalar("SELECT RevisionLevel FROM Revisions WHERE RevisionID = ?", {made})),
              "Rev C");
    EXPECT_EQ(
        fieldText(scalar("SELECT ChangeDescription FROM Revisions WHERE RevisionID = ?", {made})),
        "The spelling of O'Neill mended");
}

// For each wizard, records which control holds the focus on each panel that Next reaches, and
// compares that list with the expected one.
TEST_F(Keyboard, EachWizardOpensOnItsFirstFieldAndEachPanelOnItsFirstInput)
{
    const struct
    {
        const char *dialog;
        /// On each panel that Next shows, until the last, whose Finish Enter presses.
        QStringList focused;
        std::function<void()> open;
    } cases[] = {
        {"frmWizNewDoc",
         {"txtDocTitle", "Combo1", "Check1", "cmbDepartment", "txtRevisionLevel", "listviewManuals",
          "listviewUsers", "listviewRevisors", "listViewApprovers", "ListViewVirtual",
          "Command1_0"},
         [&] { NewDocument(program(), nullptr); }},
        {"frmWizNewMan",
         {"txtDocTitle", "cmbManUser1", "ListView1", "Command1_0"},
         [&] { NewManual(program(), nullptr); }},
        {"frmWizNewUser",
         {"txtUserName", "txtPassword", "cmbTemplateUser", "cmbWorkGroups", "ListViewHardCopies",
          "ListViewVirtual", "Command1_0"},
         [&] { NewUser(program(), session().User()->Records(-1)); }},
        {"frmWizReports", {"List1"}, [&] { ShowReportWizard(program()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dialog);
        QStringList focused;
        whenShown(c.dialog, [&](QDialog &wizard) {
            auto *panels = child<QStackedWidget>(&wizard, "Panels");
            // Records the focused name on each step and stops after the last expected entry.
            // Otherwise it presses Return and stops early when the stacked widget's index still
            // equals the step, meaning Next did not advance. For frmWizReports, with one entry, it
            // records "List1" and stops without pressing Return.
            for (int step = 0; step < c.focused.size(); ++step) {
                focused << focusName();
                if (step + 1 == c.focused.size())
                    break;
                pressKey(wizard, Qt::Key_Return); // Next
                if (panels->currentIndex() == step)
                    break;
            }
            // Cancelling ends the wizard without making anything, so the next case starts on an
            // unchanged database.
            wizard.reject();
        });
        c.open();
        EXPECT_EQ(focused, c.focused);
    }
}

TEST_F(Keyboard, TheNewDocumentWizardsFieldsHaveAccessKeysAndItsPlaceholderIsTypedOver)
{
    whenShown("frmWizNewDoc", [&](QDialog &wizard) {
        // The text is typed straight after the wizard opens. It must replace any placeholder
        // entirely, leaving exactly the typed text.
        typeText(wizard, "Quality Plan");
        EXPECT_EQ(child<QLineEdit>(&wizard, "txtDocTitle")->text(), "Quality Plan");
        pressAccessKey(wizard, accessKey(wizard, "label_1"));
        EXPECT_EQ(focusName(), "txtDocNum");
        pressAccessKey(wizard, accessKey(wizard, "label_0"));
        EXPECT_EQ(focusName(), "txtDocTitle");
        // Each Alt+N is Next. Four presses from the first panel reach the fifth, whose first input
        // in the wizard test above is txtRevisionLevel.
        for (int panel = 0; panel < 4; ++panel)
            pressAccessKey(wizard, Qt::Key_N);
        // Label23's own letter is used, so the test follows whatever letter the label's text
        // carries.
        pressAccessKey(wizard, accessKey(wizard, "Label23"));
        EXPECT_EQ(focusName(), "txtRevisionLevel");
        wizard.reject();
    });
    NewDocument(program(), nullptr);
    // Fails if the wizard never showed, in which case its steps never ran.
    EXPECT_TRUE(demo.t.dialogs.done());
}

TEST_F(Keyboard, TheFindKeyLeadsToTheFindBoxOfARecordWindowWhereEnterFinds)
{
    const struct
    {
        std::function<QWidget *()> open;
        const char *field;
        const char *typed;
        const char *found;
    } cases[] = {
        {[&] { return documentWindow("QM-001"); }, "txtDocNum", "lathe chuck", "WI-101"},
        {[&] { return manualWindow("Quality Manual and Procedures"); }, "txtManualName", "Safety",
         "Employee Safety Handbook"},
        {[&] { return userWindow("Dana Whitfield"); }, "txtUserName", "Marcus", "Marcus Lee"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        QWidget *window = c.open();
        // Ctrl+F in a record window moves the focus to its find box, whose object name contains a
        // space.
        pressKey(*window, Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(focusName(), "Find Text");
        typeText(*window, c.typed);
        pressKey(*window, Qt::Key_Return);
        // Return searches for the typed text. The window then shows the found record, whose key
        // field holds the expected value.
        EXPECT_EQ(child<QLineEdit>(window, c.field)->text(), c.found);
        window->close();
    }
}

TEST_F(Keyboard, TheFindBoxStaysInSightInAWindowNarrowerThanItsToolBand)
{
    // A small screen leaves the document window narrower than its tool band, which wraps.
    QWidget *window = documentWindow("QM-001");
    // 600 pixels is narrower than the tool band. Processing events lets the layout run again at
    // that width before the box is checked.
    window->resize(600, window->height());
    QCoreApplication::processEvents();
    auto *box = child<QLineEdit>(window, "Find Text");
    // The box must still be visible at this width, not pushed out of sight.
    EXPECT_TRUE(box->isVisible());

    pressKey(*window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(focusName(), "Find Text");
    typeText(*window, "lathe chuck");
    pressKey(*window, Qt::Key_Return);
    EXPECT_EQ(child<QLineEdit>(window, "txtDocNum")->text(), "WI-101");
    // Showing the found record must not lay the band out again so that the box disappears.
    EXPECT_TRUE(box->isVisible());
}

TEST_F(Keyboard, CtrlTabShowsTheNextTabFromAnyField)
{
    QWidget *document = documentWindow("QM-001");
    child<QLineEdit>(document, "txtDocTitle")->setFocus();
    // Ctrl+Tab turns the tab widget from its first tab to the second, while the focus stays in the
    // field where it was.
    pressKey(*document, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(child<QTabWidget>(document, "SSTab1")->currentIndex(), 1);
    EXPECT_EQ(focusName(), "txtDocTitle");

    whenShown("frmWorkGroupMaintenance", [&](QDialog &workgroups) {
        auto *tabs = child<QTabWidget>(&workgroups, "SSTab1");
        child<QComboBox>(&workgroups, "Combo1")->setFocus();
        pressKey(workgroups, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(tabs->currentIndex(), 1);
        // Ctrl+Shift+Tab turns back, so from the second tab it returns to the first.
        pressKey(workgroups, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(tabs->currentIndex(), 0);
        workgroups.reject();
    });
    ShowWorkGroupMaintenance(program());
    EXPECT_TRUE(demo.t.dialogs.done());
}

// A list reached by the keys shows the row they go on from: its first row is selected as the
// list takes the focus, and Down selects the second. In the report wizard a user who meant
// the first report and pressed Down once got the third.
TEST_F(Keyboard, EveryListShowsTheRowTheKeysGoOnFrom)
{
    // Returns -1 unless exactly one row is selected, so both no selection and several selected
    // rows fail the comparison with {0, 1}.
    const auto selectedRow = [](QAbstractItemView *view) {
        const QModelIndexList selected = view->selectionModel()->selectedRows();
        return selected.size() == 1 ? selected.first().row() : -1;
    };
    // Returns the selected row before Down and after it. {0, 1} means the first row was already
    // selected and Down moved to the second.
    const auto rowsByKeys = [&](QWidget &window, QAbstractItemView *view) {
        QList<int> rows{selectedRow(view)};
        pressKey(window, Qt::Key_Down);
        rows << selectedRow(view);
        return rows;
    };

    QWidget *document = documentWindow("WI-102");
    auto *tabs = child<QTabWidget>(document, "SSTab1");
    tabs->setCurrentIndex(1);
    // Focusing the tab bar with TabFocusReason and then pressing Tab brings the focus to the list
    // the way a keyboard user reaches it.
    tabs->tabBar()->setFocus(Qt::TabFocusReason);
    pressKey(*document, Qt::Key_Tab);
    ASSERT_EQ(focusName(), "listviewRevisions");
    EXPECT_EQ(rowsByKeys(*document, child<QAbstractItemView>(document, "listviewRevisions")),
              QList<int>({0, 1}));
    // Closing the document window first leaves only the wizard, which is shown next, active for
    // keys.
    closeWindows();

    whenShown("frmWizReports", [&](QDialog &wizard) {
        ASSERT_EQ(focusName(), "List1");
        EXPECT_EQ(rowsByKeys(wizard, child<QAbstractItemView>(&wizard, "List1")),
                  QList<int>({0, 1}));
        wizard.reject();
    });
    ShowReportWizard(program());

    whenShown("frmAdministrator", [&](QDialog &settings) {
        auto *pages = child<TreeViewAdapter>(&settings, "TreeView1");
        pages->setCurrentItem(pages->findKey("P3"));
        // The combo box is focused one Tab before the keywords list, so the list receives the
        // focus by Tab.
        child<QComboBox>(&settings, "comboValidatedFields")->setFocus(Qt::TabFocusReason);
        pressKey(settings, Qt::Key_Tab);
        ASSERT_EQ(focusName(), "ListKeywords");
        EXPECT_EQ(rowsByKeys(settings, child<QAbstractItemView>(&settings, "ListKeywords")),
                  QList<int>({0, 1}));
        settings.reject();
    });
    ShowAdministrator(program());
    EXPECT_TRUE(demo.t.dialogs.done());
}

TEST_F(Keyboard, EscapeClosesTheUserWindow)
{
    QPointer<QWidget> window = userWindow("Dana Whitfield");
    pressKey(*window, Qt::Key_Escape);
    // Runs the queued deletions so the QPointer reads null once Escape has closed the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
}

TEST_F(Keyboard, TheMainWindowsToolsViewAndEnterOnAnEntryOpenIt)
{
    QWidget *main = mainWindow();
    auto *tree = child<TreeViewAdapter>(main, "TreeViewPersonal");
    // The entry the focus shows opens, as soon as the window is up.
    messages().expect("are not real documents");
    pressKey(*main, Qt::Key_Return);
    EXPECT_TRUE(messages().done());

    // The first document of the personal list.
    QTreeWidgetItem *documentNode = nullptr;
    QTreeWidgetItem *manualNode = nullptr;
    // Sorts each top-level node by its key: a key starting with 'M' marks a manual, any other key
    // a document.
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
        QTreeWidgetItem *node = tree->topLevelItem(row);
        (KeyedTreeWidget::key(node).startsWith('M') ? manualNode : documentNode) = node;
    }
    ASSERT_TRUE(documentNode && manualNode);

    // Enter on a manual shows its documents, as a double click does.
    tree->setFocus();
    tree->setCurrentItem(manualNode);
    pressKey(*main, Qt::Key_Return);
    EXPECT_TRUE(manualNode->isExpanded());
    EXPECT_GT(manualNode->childCount(), 0);

    tree->setCurrentItem(documentNode);
    // Alt+T opens the Tools menu. V chooses its view entry, which is expected to open a document
    // window.
    pressKey(*main, Qt::Key_T, Qt::AltModifier);
    pressKey(*child<QMenu>(main, "bndTools"), Qt::Key_V);
    EXPECT_TRUE(program().windows().find("frmDocument"));
}

TEST_F(Keyboard, TheKeysGoBackToTheListWhenAWindowOpenedFromItCloses)
{
    QWidget *list = documentList();
    auto *grid = child<RecordsetGrid>(list, "TDBGrid1");
    // The list must open with its grid holding the focus, before any key is pressed.
    ASSERT_EQ(QApplication::focusWidget(), grid);
    // Waits until the list is active again and checks that the grid, not some other control, has
    // the focus back.
    const auto keysBackOnTheRows = [&](const char *after) {
        SCOPED_TRACE(after);
        EXPECT_TRUE(QTest::qWaitForWindowActive(list));
        EXPECT_EQ(QApplication::focusWidget(), grid);
    };

    // Enter opens the document of the row, and closing its window comes back to the rows.
    pressKey(*list, Qt::Key_Down);
    // Down moves from the first row to the second. Return then opens that row's document, which is
    // why row 1, column 0 is compared with the document number.
    pressKey(*list, Qt::Key_Return);
    QWidget *document = shown("frmDocument");
    EXPECT_EQ(child<QLineEdit>(document, "txtDocNum")->text(),
              grid->model()->index(1, 0).data().toString());
    // Alt+F opens the File menu, and C chooses its Close entry.
    pressKey(*document, Qt::Key_F, Qt::AltModifier);
    pressKey(*child<QMenu>(document, "bndFile"), Qt::Key_C);
    keysBackOnTheRows("the document window");

    // The find dialog, ended by Escape.
    whenShown("frmFind", [](QDialog &find) {
        typeText(find, "Control");
        pressKey(find, Qt::Key_Escape);
    });
    // In the list, Ctrl+F opens a find dialog rather than focusing a box in the window.
    pressKey(*list, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(demo.t.dialogs.done());
    keysBackOnTheRows("the find dialog");
}

TEST_F(Keyboard, EveryCommandOfTheApprovalRoadHasItsKeys)
{
    // Pat Sample waits for two notices; QM-001 has Dana and Marcus as approvers.
    const int notices = openNotices();
    // At least two notices are needed, because two cases each acknowledge one and the count
    // carries over between cases: first notices - 1, then notices - 2.
    ASSERT_GT(notices, 1);
    // The check factories return closures, so each case's check runs only after its keys have been
    // pressed.
    const auto opened = [this](const char *name) {
        return [this, name] { EXPECT_TRUE(shownWindow(name)) << name << " is not shown"; };
    };
    const auto focusOn = [](const char *control) {
        return [control] { EXPECT_EQ(focusName(), control); };
    };
    const auto menuOpen = [](const char *band) {
        return [band] {
            QWidget *popup = QApplication::activePopupWidget();
            EXPECT_EQ(popup ? popup->objectName() : QString(), band);
        };
    };
    const auto main = [this] { return mainWindow(); };
    const auto notifications = [this] {
        ShowNotification(program());
        return shown("frmNotification");
    };
    const auto documentList = [this] { return this->documentList(); };
    const auto manualList = [this] { return this->manualList(); };
    const auto userList = [this] { return this->userList(); };
    /// A query writer opened from its list, showing the list's query.
    const auto writer = [this](const std::function<QWidget *()> &list, const char *name) {
        return [this, list, name] {
            list();
            pressKeys({Qt::CTRL | Qt::SHIFT | Qt::Key_F});
            return shown(name);
        };
    };
    const auto document = [this] { return documentWindow("QM-001"); };
    /// The document window on its revisions, the focus on its tabs, one Tab before the rows.
    const auto revisions = [this] {
        QWidget *window = documentWindow("QM-001");
        showTab(window, 1);
        child<QTabWidget>(window, "SSTab1")->tabBar()->setFocus();
        return window;
    };
    // The revisions of QM-001 and QP-003 that wait for their second approver.
    const auto waiting = [this](const QString &number) {
        return fieldText(
            scalar("SELECT RevisionID FROM Revisions WHERE DocumentID = ? AND RevisionStatus = 3",
                   {documentId(number)}));
    };
    // Shows the waiting revision over its document window and makes the second approval row, index
    // 1, current.
    const auto secondApprover = [this, waiting](const QString &number) {
        return [this, waiting, number] {
            ShowRevision(program(), documentWindow(number), waiting(number));
            QWidget *window = shown("frmRevision");
            auto *approvals = DemoWindowTest::list(window, "lstViewApprovals");
            approvals->setCurrentItem(approvals->topLevelItem(1));
            return window;
        };
    };
    // Reads the approval status of the second approver by ListOrder, which the OFFSET 1 skips to.
    // The cases expect 1 after Approve and 2 after Reject.
    const auto decided = [this](const QString &revision, int status) {
        return [this, revision, status] {
            EXPECT_EQ(scalar("SELECT ApprovalStatus FROM ApprovalRouting WHERE RevID = ? "
                             "ORDER BY ListOrder LIMIT 1 OFFSET 1",
                             {revision})
                          .toInt(),
                      status);
        };
    };
    // The arguments to decided() call waiting() while this table is built. The revision IDs are
    // therefore read before any case presses a key.
    const struct
    {
        const char *what;
        std::function<QWidget *()> open;
        QList<QKeyCombination> keys;
        std::function<void()> check;
        /// The dialog the keys open, cancelled by the script.
        const char *dialog = nullptr;
        /// A question the keys lead to, answered No.
        const char *question = nullptr;
        /// A message the keys lead to, answered OK.
        const char *message = nullptr;
    } cases[] = {
        {"the notices key of the main window",
         main,
         {Qt::CTRL | Qt::SHIFT | Qt::Key_N},
         opened("frmNotification")},
        {"the notices entry of the main window's View menu",
         main,
         {Qt::ALT | Qt::Key_V, Qt::Key_N},
         opened("frmNotification")},
        {"Acknowledge",
         notifications,
         {Qt::CTRL | Qt::Key_Return},
         [&] { EXPECT_EQ(openNotices(), notices - 1); }},
        {"Acknowledge in the notices' Notice menu, which shows its key",
         [&] {
             // Before any key is pressed, checks that the Notice menu's first entry carries
             // Ctrl+Return as its shortcut.
             QWidget *window = notifications();
             QAction *entry = child<QMenu>(window, "bndNotice")->actions().value(0);
             EXPECT_EQ(entry ? entry->shortcut() : QKeySequence(),
                       QKeySequence(Qt::CTRL | Qt::Key_Return));
             return window;
         },
         {Qt::ALT | Qt::Key_N, Qt::Key_A, Qt::Key_F1},
         [&] {
             EXPECT_EQ(openNotices(), notices - 2);
             EXPECT_EQ(demo.t.help.calls.value(0), "context 19"); // the keys stay the window's
         }},
        {"Escape closes the notices",
         notifications,
         {Qt::Key_Escape},
         [&] { EXPECT_FALSE(shownWindow("frmNotification")); }},
        {"the query writer in the document list's Tools menu",
         documentList,
         {Qt::ALT | Qt::Key_T, Qt::Key_Q},
         opened("frmDocumentQuery")},
        {"the query writer in the manual list's Tools menu",
         manualList,
         {Qt::ALT | Qt::Key_T, Qt::Key_Q},
         opened("frmManualQuery")},
        {"the query writer in the user list's Tools menu",
         userList,
         {Qt::ALT | Qt::Key_T, Qt::Key_Q},
         opened("frmUserQuery")},
        {"Edit in the document query writer",
         writer(documentList, "frmDocumentQuery"),
         {Qt::ALT | Qt::Key_E},
         focusOn("txtfield_0")},
        {"Edit in the manual query writer",
         writer(manualList, "frmManualQuery"),
         {Qt::ALT | Qt::Key_E},
         focusOn("txtManualName")},
        {"Edit in the user query writer",
         writer(userList, "frmUserQuery"),
         {Qt::ALT | Qt::Key_E},
         focusOn("txt_0")},
        {"New in the user query writer",
         writer(userList, "frmUserQuery"),
         {Qt::ALT | Qt::Key_N},
         [] {},
         "frmSaveAs"},
        {"Login as new User in the main window's File menu",
         main,
         {Qt::ALT | Qt::Key_F, Qt::Key_L},
         [] {},
         "frmLogin"},
        {"Close Window in the user list's File menu",
         userList,
         {Qt::ALT | Qt::Key_F, Qt::Key_C},
         [&] { EXPECT_FALSE(shownWindow("frmUserList")); }},
        {"Owners in the document window's Tools menu",
         document,
         {Qt::ALT | Qt::Key_T, Qt::Key_O},
         menuOpen("bndOwnerPopup")},
        {"Approvers in the document window's Tools menu",
         document,
         {Qt::ALT | Qt::Key_T, Qt::Key_A},
         menuOpen("bndApproverPopup")},
        {"Users in the document window's Tools menu",
         document,
         {Qt::ALT | Qt::Key_T, Qt::Key_U},
         menuOpen("bndVirtualPopup")},
        {"Releases in the document window's Tools menu",
         document,
         {Qt::ALT | Qt::Key_T, Qt::Key_L},
         menuOpen("bndUserPopup")},
        {"Check Spelling in the manual window's Tools menu",
         [this] { return manualWindow("Quality Manual and Procedures"); },
         {Qt::ALT | Qt::Key_T, Qt::Key_H, Qt::Key_C},
         [] {},
         nullptr,
         nullptr,
         "Spell Check Operation Complete"},
        {"Security in the document window's Tools menu",
         document,
         {Qt::ALT | Qt::Key_T, Qt::Key_S},
         menuOpen("bndSecured")},
        {"Controlled in the document window's Tools menu",
         document,
         {Qt::ALT | Qt::Key_T, Qt::Key_C},
         menuOpen("bndControlled")},
        {"User List in the document window's View menu",
         document,
         {Qt::ALT | Qt::Key_V, Qt::Key_U},
         opened("frmUserList")},
        {"Personal List in the document window's View menu",
         document,
         {Qt::ALT | Qt::Key_V, Qt::Key_P},
         opened("frmPersonal")},
        {"Released Copies in the main window's View menu",
         main,
         {Qt::ALT | Qt::Key_V, Qt::Key_R},
         [&] {
             // The Released Copies entry is expected to switch the personal window's view selector
             // to index 1.
             EXPECT_EQ(child<QComboBox>(shownWindow("frmPersonal"), "SelectView")->currentIndex(),
                       1);
         }},
        {"Enter on a revision of the document window",
         revisions,
         {Qt::Key_Tab, Qt::Key_Return},
         opened("frmRevision")},
        {"Approve in the revision window's Approval menu",
         secondApprover("QM-001"),
         {Qt::ALT | Qt::Key_A, Qt::Key_A},
         decided(waiting("QM-001"), 1),
         nullptr,
         "send a notification to the next approver"},
        {"Reject in the revision window's Approval menu",
         secondApprover("QP-003"),
         {Qt::ALT | Qt::Key_A, Qt::Key_R},
         decided(waiting("QP-003"), 2)},
    };
    // Each case registers its expected dialog and messages, opens its window, presses its keys and
    // runs its check. It then closes any menu left open and every "frm" window, so the next case
    // starts from nothing.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.dialog)
            demo.t.dialogs.expect(c.dialog, QDialog::Rejected);
        if (c.question)
            messages().expect(c.question, MsgAnswer::No);
        if (c.message)
            messages().expect(c.message, MsgAnswer::OK);
        c.open();
        pressKeys(c.keys);
        c.check();
        EXPECT_TRUE(demo.t.dialogs.done()) << "the dialog did not open";
        EXPECT_TRUE(messages().done()) << "the question was not asked";
        // Cases that check an open menu leave it showing. It is closed here so it does not catch
        // the next case's keys.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        closeWindows();
    }
}

/// What keeps the entries of `menu` and of the menus it opens from being chosen by their
/// letters, one line a fault: an entry without a letter, or a letter two entries of one menu
/// share (which only moves between them). Each menu is opened, so that the entries it is
/// filled with as it opens count.
QStringList letterFaults(QMenu &menu)
{
    // The menu is popped up so that entries added as it opens are counted. It is closed again
    // before any submenu is opened, so only one menu is open at a time.
    menu.popup({});
    QCoreApplication::processEvents();
    QStringList faults;
    QMap<QChar, QStringList> entries;
    QList<QMenu *> submenus;
    for (QAction *entry : menu.actions()) {
        // Separators and hidden entries are skipped, since keys cannot reach them.
        if (entry->isSeparator() || !entry->isVisible())
            continue;
        // A null character means the entry's text has no access letter.
        const QChar key = accessKeyOf(entry->text());
        if (key.isNull())
            faults << menu.objectName() + ": \"" + entry->text() + "\" has no letter";
        else
            entries[key] << entry->text();
        if (entry->menu())
            submenus << entry->menu();
    }
    menu.close();
    // A letter gathered from more than one entry becomes one fault. For example, "&Open" and
    // "&Options" in bndFile give "bndFile: O is shared by &Open, &Options".
    for (auto shared = entries.cbegin(); shared != entries.cend(); ++shared) {
        if (shared.value().size() > 1)
            faults << menu.objectName() + ": " + shared.key() + " is shared by " +
                          shared.value().join(", ");
    }
    // Submenus are checked recursively, and their faults come after those of the menu that opens
    // them.
    for (QMenu *submenu : std::as_const(submenus))
        faults << letterFaults(*submenu);
    return faults;
}

TEST_F(Keyboard, EachEntryOfTheMenusIsChosenByALetterOfItsOwn)
{
    const struct
    {
        const char *what;
        std::function<QWidget *()> open;
        QList<const char *> menus;
    } cases[] = {
        {"the main window",
         [this] { return mainWindow(); },
         {"bndFile", "bndTools", "bndView", "bndHelp"}},
        {"the document list",
         [this] { return documentList(); },
         {"bndFile", "bndTools", "bndHelp"}},
        {"the manual list", [this] { return manualList(); }, {"bndFile", "bndTools", "bndHelp"}},
        {"the user list",
         [this] { return userList(); },
         {"mnuFile", "mnuEdit", "bndPopup", "mnuHelp"}},
        {"the document window",
         [this] { return documentWindow("QM-001"); },
         {"bndTools", "bndHelp"}},
        {"the manual window",
         [this] { return manualWindow("Quality Manual and Procedures"); },
         {"bndTools", "bndHelp"}},
        {"the user window", [this] { return userWindow("Dana Whitfield"); }, {"bndHelp"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget *window = c.open();
        for (const char *menu : c.menus)
            EXPECT_EQ(letterFaults(*child<QMenu>(window, menu)), QStringList());
        closeWindows();
    }
}

TEST_F(Keyboard, TheViewMenuOpensEachListByOneLetterInEveryWindow)
{
    const struct
    {
        const char *what;
        std::function<QWidget *()> open;
        const char *menu;
    } cases[] = {
        {"the main window", [this] { return mainWindow(); }, "bndView"},
        {"the document list", [this] { return documentList(); }, "bndView"},
        {"the manual list", [this] { return manualList(); }, "bndView"},
        {"the user list", [this] { return userList(); }, "mnuView"},
        {"the document window", [this] { return documentWindow("QM-001"); }, "bndView"},
        {"the manual window", [this] { return manualWindow("Quality Manual and Procedures"); },
         "bndView"},
        {"the user window", [this] { return userWindow("Dana Whitfield"); }, "mnuView"},
    };
    // Maps each list entry's object name to the letter it must use, the same in every window.
    const QHash<QString, QChar> letters = {{"Master Document List", 'D'},
                                           {"Manual List", 'M'},
                                           {"User List", 'U'},
                                           {"Personal List", 'P'}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget *window = c.open();
        for (QAction *entry : child<QMenu>(window, c.menu)->actions()) {
            // Only entries named in the map are checked; other entries of the View menu are
            // ignored.
            if (letters.contains(entry->objectName())) {
                EXPECT_EQ(accessKeyOf(entry->text()), letters[entry->objectName()])
                    << entry->text().toStdString();
            }
        }
        closeWindows();
    }
    // Alt+V, M opens the manual list from the document list.
    documentList();
    // In the document list, Alt+V opens the View menu and M opens the manual list.
    pressKeys({Qt::ALT | Qt::Key_V, Qt::Key_M});
    EXPECT_TRUE(shownWindow("frmManualList"));
}

TEST_F(Keyboard, F1OpensTheTopicOfTheWindowInFront)
{
    QWidget *manual = manualWindow("Quality Manual and Procedures");
    // Help calls are recorded in order. The first comes from the manual window and the second from
    // the wizard.
    pressKey(*manual, Qt::Key_F1);
    closeWindows();
    whenShown("frmWizReports", [](QDialog &wizard) {
        pressKey(wizard, Qt::Key_F1);
        wizard.reject();
    });
    ShowReportWizard(program());
    EXPECT_EQ(demo.t.help.calls, QStringList({"context 28", "context 29#report"}));
}

TEST_F(Keyboard, TheApproverJustDecidedForStaysTheRowOfTheKeys)
{
    // QM-001 and QP-003 each have a revision waiting for its second approver.
    const struct
    {
        const char *what;
        const char *number;
        Qt::Key entry;
        const char *question;
    } cases[] = {
        {"Approve", "QM-001", Qt::Key_A, "send a notification to the next approver"},
        {"Reject", "QP-003", Qt::Key_R, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The revision ID is read before the decision is made, so the later lookups use this
        // revision.
        const QString revision = fieldText(
            scalar("SELECT RevisionID FROM Revisions WHERE DocumentID = ? AND RevisionStatus = 3",
                   {documentId(c.number)}));
        ShowRevision(program(), documentWindow(c.number), revision);
        QWidget *window = shown("frmRevision");
        auto *approvals = list(window, "lstViewApprovals");
        approvals->setFocus();
        approvals->setCurrentItem(approvals->topLevelItem(1));
        // The tag of the second row is the approver's user ID. It is later compared with the row
        // that stays current after the decision.
        const QString approver = ListViewAdapter::tag(approvals->topLevelItem(1)).toString();
        if (c.question)
            messages().expect(c.question, MsgAnswer::No);

        // Alt+A opens the Approval menu, and the case's letter chooses Approve or Reject.
        pressKeys({Qt::ALT | Qt::Key_A, c.entry});

        EXPECT_TRUE(messages().done());
        // The status is read back for this approver on this revision: 1 after Approve, 2 after
        // Reject.
        EXPECT_EQ(scalar("SELECT ApprovalStatus FROM ApprovalRouting WHERE RevID = ? AND "
                         "UserID = ?",
                         {revision, approver})
                      .toInt(),
                  c.entry == Qt::Key_A ? 1 : 2);
        // The list shows the decision, and the keys go on from the row they were on.
        const QTreeWidgetItem *current = approvals->currentItem();
        // The current row must still be the same approver, found by tag rather than by position,
        // and it must be selected.
        EXPECT_EQ(current ? ListViewAdapter::tag(current).toString() : QString(), approver);
        EXPECT_TRUE(current && current->isSelected());
        closeWindows();
    }
}

TEST_F(Keyboard, ThePickingUserListAddsByEnterAndItsMenuAndKeepsTheKeys)
{
    const int before = approvers("QM-001");
    RecordsetGrid *grid = approverPicker("QM-001", "Sam Castillo");
    QWidget *list = grid->window();
    const auto keysOnTheRows = [&](const char *after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(QApplication::activeWindow(), list);
        EXPECT_EQ(QApplication::focusWidget(), grid);
    };

    // Return adds the user of the current row, which raises the approver count by one.
    pressKeys({Qt::Key_Return});
    EXPECT_EQ(approvers("QM-001"), before + 1);
    keysOnTheRows("Enter");
    // The next row is the next user added, not the last one again.
    pressKeys({Qt::Key_Down, Qt::ALT | Qt::Key_T, Qt::Key_A});
    EXPECT_EQ(approvers("QM-001"), before + 2);
    keysOnTheRows("the Tools menu's entry");

    // A user the document refuses is told over the document window, which that brings to the
    // front; the keys come back to the list all the same.
    QWidget *document = shownWindow("frmDocument");
    // While the refusal message is up, its handler brings the document window to the front. The
    // check that follows then shows that the keys come back to the list.
    messages().expect("already in the approval list", MsgAnswer::OK,
                      [document] { activateForKeys(*document); });
    // Makes current a user who is already an approver, so Return leads to the refusal.
    moveToUser(*grid, "Dana Whitfield");
    pressKeys({Qt::Key_Return});
    EXPECT_TRUE(messages().done());
    keysOnTheRows("a refusal");

    // The tool band's Add tool names what it does in its tip, and leaves room for the others.
    QAction *add = tool(list, "Standard", "Add To");
    EXPECT_EQ(add->text(), "Add To");
    EXPECT_TRUE(
        add->toolTip().startsWith("Add the selected users to the Approval Routing List for"))
        << add->toolTip().toStdString();

    // The context key on no row offers no menu of the tool bands, which could hide them.
    grid->clearFocus();
    // With no control holding the focus, Shift+F10 must open no popup, and the band must remain
    // visible.
    pressKeys({Qt::SHIFT | Qt::Key_F10});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(child<QToolBar>(list, "Standard")->isVisible());
}

TEST_F(Keyboard, NoTwoControlsOfASettingsPageShareAnAccessKey)
{
    whenShown("frmAdministrator", [&](QDialog &settings) {
        auto *pages = child<TreeViewAdapter>(&settings, "TreeView1");
        // Every page of the settings tree is visited in turn, and only the controls visible on
        // that page are gathered.
        for (QTreeWidgetItemIterator node(pages); *node; ++node) {
            pages->setCurrentItem(*node);
            QMap<QChar, QStringList> controls;
            for (QWidget *control : settings.findChildren<QWidget *>()) {
                const auto *label = qobject_cast<QLabel *>(control);
                const auto *button = qobject_cast<QAbstractButton *>(control);
                // Only buttons and labels with a buddy are counted, since a label without a buddy
                // gives its letter to no control.
                if (!control->isVisible() || !(button || (label && label->buddy())))
                    continue;
                const QChar key = accessKeyOf(button ? button->text() : label->text());
                if (!key.isNull())
                    controls[key] << control->objectName();
            }
            for (auto shared = controls.cbegin(); shared != controls.cend(); ++shared)
                EXPECT_EQ(shared.value().size(), 1) << (*node)->text(0).toStdString() << ": Alt+"
                                                    << QString(shared.key()).toStdString() << " "
                                                    << shared.value().join(", ").toStdString();
        }
        // On the first page that holds fields, Alt+L changes the logo and Alt+C closes the
        // window.
        pages->setCurrentItem(pages->findKey("P1"));
        // An answer is queued for the file request, so the request Alt+L makes is answered and
        // recorded.
        demo.t.files.answer({});
        pressAccessKey(settings, Qt::Key_L);
        EXPECT_EQ(demo.t.files.calls().size(), 1) << "Alt+L did not ask for a logo";
        pressAccessKey(settings, Qt::Key_C);
        EXPECT_FALSE(settings.isVisible()) << "Alt+C did not close";
    });
    ShowAdministrator(program());
    EXPECT_TRUE(demo.t.dialogs.done());
}

/// The tools of the Edit menu of `window` that are enabled when it is opened by its letter.
QStringList enabledEditTools(QWidget &window)
{
    // Alt+E opens the Edit menu, and the enabled states are read while it is open.
    pressKey(window, Qt::Key_E, Qt::AltModifier);
    auto *edit = window.findChild<QMenu *>("bndEdit");
    QStringList enabled;
    for (const QAction *tool : edit->actions()) {
        if (tool->isEnabled())
            enabled << tool->objectName();
    }
    // Escape closes the menu, and a second one leaves the menu bar.
    pressKey(*edit, Qt::Key_Escape);
    // If the first Escape leaves the focus on the menu bar, a second Escape leaves it, so the next
    // Alt+E starts the same way.
    if (qobject_cast<QMenuBar *>(QApplication::focusWidget()))
        pressKey(window, Qt::Key_Escape);
    return enabled;
}

/// Rows of lists that their user may only view: the Edit menu offers nothing on them, and on a
/// text what can be done with it.
class KeyboardOfAViewer : public Keyboard
{
protected:
    explicit KeyboardOfAViewer(const QString &user) : Keyboard(user) {}

    // Shows the tab, makes the first row of the list current with the list focused, and expects no
    // enabled Edit entry.
    void expectNoEditOnRows(QWidget *window, int tab, const char *list)
    {
        SCOPED_TRACE(list);
        showTab(window, tab);
        auto *rows = DemoWindowTest::list(window, list);
        // The list must have rows; otherwise an empty Edit menu would prove nothing.
        ASSERT_GT(rows->topLevelItemCount(), 0);
        rows->setFocus();
        rows->setCurrentItem(rows->topLevelItem(0));
        EXPECT_EQ(enabledEditTools(*window), QStringList());
    }
};

// Runs the viewer checks as the user whose own document is QP-011.
class KeyboardOfTom : public KeyboardOfAViewer
{
protected:
    KeyboardOfTom() : KeyboardOfAViewer(QStringLiteral("Tom Okafor")) {}
};

// Runs the viewer checks as another user with only viewing rights to the manual's rows.
class KeyboardOfSam : public KeyboardOfAViewer
{
protected:
    KeyboardOfSam() : KeyboardOfAViewer(QStringLiteral("Sam Castillo")) {}
};

TEST_F(KeyboardOfTom, EditOffersNothingOnTheOwnersOfAnotherOnesDocument)
{
    QWidget *window = documentWindow("QM-001");
    // Tab 4 of the document window holds the owners list.
    expectNoEditOnRows(window, 4, "listviewOwners");

    // Tom's own document: a text he may change and what he selected in it.
    closeWindow(*window);
    window = documentWindow("QP-011");
    showTab(window, 0);
    auto *title = child<QLineEdit>(window, "txtDocTitle");
    title->setFocus();
    // Selecting the first four characters of the title makes Cut, Copy, Paste and Delete
    // available. With no selection, only Paste remains.
    title->setSelection(0, 4);
    EXPECT_EQ(enabledEditTools(*window), QStringList({"Cut", "Copy", "Paste", "Delete"}));
    title->deselect();
    EXPECT_EQ(enabledEditTools(*window), QStringList({"Paste"}));
}

TEST_F(KeyboardOfSam, EditOffersNothingOnAManualsUsersAndCopies)
{
    QWidget *window = manualWindow("Quality Manual and Procedures");
    // The manual window's users and copies lists sit on tabs 2 and 3.
    expectNoEditOnRows(window, 2, "listviewUsers");
    expectNoEditOnRows(window, 3, "ListViewVirtual");
}

} // namespace
