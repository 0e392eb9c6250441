/*
 * Tests the shared window helpers. These save and restore a window's place under a settings
 * section named after it, paint status text, look up loaded windows, grey disabled controls,
 * select text, run clipboard commands on the focused control and pick the folders the file
 * choosers open in. The Placement fixture builds a document window with a fixed design geometry
 * and reads its stored values back. TextControls shows an active window holding three text
 * controls. The chooser tests build a TestProgram on a chosen program folder and check the folder
 * each chooser call records.
 */
#include "app/common/WindowHelpers.h"
#include "app/common/ChooserFolder.h"
#include "app/common/EditCommands.h"
#include "app/common/FileChoosers.h"
#include "platform/ui/StatusPanels.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/TestProgram.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class Placement : public ::testing::Test
{
protected:
    /// A document window of a design size and place.
    static std::unique_ptr<QWidget> window()
    {
        // The object name selects the section "frmDocument_Settings"; the design place is 10,20
        // with a size of 300 by 200.
        auto w = std::make_unique<QWidget>();
        w->setObjectName("frmDocument");
        w->move(10, 20);
        w->resize(300, 200);
        return w;
    }

    QString stored(const char *key)
    {
        // Returns "none" when no value has been saved under the key.
        return t.program().getSetting("frmDocument_Settings", key, "none");
    }

    TestProgram t;
};

TEST_F(Placement, StoredInTwipsAndRestored)
{
    auto closed = window();
    closed->move(30, 45);
    closed->resize(400, 310);
    SaveFormPosition(t.program(), closed.get());
    // Positions are stored in twips, fifteen per pixel here: left 30, top 45, width 400 and height
    // 310 give 450, 675, 6000 and 4650.
    EXPECT_EQ(stored("left"), "450");
    EXPECT_EQ(stored("top"), "675");
    EXPECT_EQ(stored("width"), "6000");
    EXPECT_EQ(stored("height"), "4650");

    auto opened = window();
    // A fresh window reads the stored twips and converts them back, so it lands on the saved place
    // rather than its design one.
    LoadFormPosition(t.program(), opened.get());
    EXPECT_EQ(opened->pos(), QPoint(30, 45));
    EXPECT_EQ(opened->size(), QSize(400, 310));
}

TEST_F(Placement, WithoutARecordTheDesignPlaceStays)
{
    auto w = window();
    // With nothing stored, loading leaves the geometry untouched and writes no record.
    LoadFormPosition(t.program(), w.get());
    EXPECT_EQ(w->geometry(), QRect(10, 20, 300, 200));
    EXPECT_EQ(stored("left"), "none");

    // A value edited by hand that is no number keeps the window's own; one off the present
    // screen is applied as it is.
    t.program().saveSetting("frmDocument_Settings", "left", "west");
    t.program().saveSetting("frmDocument_Settings", "top", "150000");
    LoadFormPosition(t.program(), w.get());
    // "west" leaves the left at 10, while 150000 twips divided by fifteen gives a top of 10000,
    // even though that lies off any present screen.
    EXPECT_EQ(w->pos(), QPoint(10, 10000));
}

TEST_F(Placement, NothingIsStoredFromAMinimisedOrMaximisedWindow)
{
    auto w = window();
    // The design window is saved first, so left holds 150, which is 10 pixels times fifteen; each
    // later save must leave it there.
    SaveFormPosition(t.program(), w.get());
    for (const Qt::WindowState state :
         {Qt::WindowMinimized, Qt::WindowMaximized, Qt::WindowFullScreen}) {
        auto other = window();
        other->move(500, 500);
        // A window in any of these states is skipped on save, so its 500 pixels, which would be
        // 7500 twips, never reach the record.
        other->setWindowState(state);
        SaveFormPosition(t.program(), other.get());
        EXPECT_EQ(stored("left"), "150");
    }
}

TEST(WindowHelpers, StatusTextIsPaintedAtOnce)
{
    StatusPanels bar(3);
    bool pendingRan = false;
    // The call is queued before the text is set and has run by the time SetStatusText returns,
    // which shows the helper processes pending events so the new text paints at once.
    QMetaObject::invokeMethod(
        qApp, [&] { pendingRan = true; }, Qt::QueuedConnection);
    SetStatusText(&bar, "Opening Document List", 1);
    EXPECT_EQ(bar.text(1), "Opening Document List");
    EXPECT_TRUE(pendingRan);
}

TEST(WindowHelpers, LoadedWindowsByExactName)
{
    // Held in a unique_ptr so the test can end the program midway and see what that does to
    // windows still loaded.
    auto t = std::make_unique<TestProgram>();
    QPointer<QWidget> list = new QWidget;
    list->setObjectName("frmMasterList");
    t->program().windows().add(list);
    EXPECT_TRUE(IsFormLoaded(t->program(), "frmMasterList"));
    // The lookup matches the object name exactly, including letter case.
    EXPECT_FALSE(IsFormLoaded(t->program(), "frmmasterlist"));
    EXPECT_FALSE(IsFormLoaded(t->program(), "frmManualList"));

    QPointer<QWidget> other = new QWidget;
    other->setObjectName("frmManualList");
    t->program().windows().add(other);
    // Deleting a window drops it from the registry, so it is no longer reported loaded and only
    // list remains.
    delete other;
    EXPECT_FALSE(IsFormLoaded(t->program(), "frmManualList"));
    EXPECT_EQ(t->program().windows().windows(), QList<QObject *>{list.data()});

    t.reset(); // the program's end unloads the windows still loaded
    EXPECT_TRUE(list.isNull());
}

TEST(WindowHelpers, EnableControlGreysTheBackground)
{
    QLineEdit box;
    // Disabling sets the Disabled Base colour to grey C0C0C0, and enabling sets the Active Base
    // colour to white; each check follows its own call.
    EnableControl(&box, false);
    EXPECT_FALSE(box.isEnabled());
    EXPECT_EQ(box.palette().color(QPalette::Disabled, QPalette::Base), QColor(0xC0C0C0));
    EnableControl(&box, true);
    EXPECT_TRUE(box.isEnabled());
    EXPECT_EQ(box.palette().color(QPalette::Active, QPalette::Base), QColor(0xFFFFFF));
}

/// A window with a few text controls, shown and active, so that one has the focus.
class TextControls : public ::testing::Test
{
protected:
    TextControls()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(line = new QLineEdit("Safety Manual"));
        layout->addWidget(plain = new QPlainTextEdit("first line"));
        layout->addWidget(combo = new QComboBox);
        combo->setEditable(true);
        combo->setEditText("Keyword");
        window.show();
        // The clipboard commands act on whichever control has focus, so the window must be active
        // first; EXPECT rather than ASSERT lets the test go on if activation times out.
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    // The layout reparents these controls to window, which deletes them with itself, so the
    // pointers hold for the fixture's life.
    QLineEdit *line;
    QPlainTextEdit *plain;
    QComboBox *combo;
};

TEST_F(TextControls, SelectAllTextSelectsAndFocuses)
{
    // For an editable combo box the text is selected in its line edit.
    SelectAllText(combo);
    EXPECT_EQ(combo->lineEdit()->selectedText(), "Keyword");
    SelectAllText(plain);
    EXPECT_EQ(plain->textCursor().selectedText(), "first line");
    EXPECT_TRUE(plain->hasFocus());
    SelectAllText(line);
    EXPECT_EQ(line->selectedText(), "Safety Manual");
    EXPECT_TRUE(line->hasFocus());
}

TEST_F(TextControls, ClipboardCommandsActOnTheFocusedControl)
{
    QClipboard *clipboard = QApplication::clipboard();
    // Seeding the clipboard shows that the copy with no selection overwrote it with empty text
    // rather than leaving it alone.
    clipboard->setText("earlier");
    line->setFocus();
    line->setCursorPosition(0);
    EditCopy(); // without a selection the clipboard ends up empty
    EXPECT_EQ(clipboard->text(), "");

    // Cutting the first six characters takes "Safety" and leaves " Manual"; pasting at 0 restores
    // the whole text, and removing the seven characters from position 6 leaves "Safety".
    line->setSelection(0, 6);
    EditCut();
    EXPECT_EQ(clipboard->text(), "Safety");
    EXPECT_EQ(line->text(), " Manual");
    line->setCursorPosition(0);
    EditPaste();
    EXPECT_EQ(line->text(), "Safety Manual");
    line->setSelection(6, 7);
    EditDelete();
    EXPECT_EQ(line->text(), "Safety");
    EditDelete(); // nothing selected: nothing removed
    EXPECT_EQ(line->text(), "Safety");

    // With the line read-only, cut, delete and paste change nothing, but copy still works.
    line->setReadOnly(true); // a locked control: copy only
    line->selectAll();
    EditCut();
    EditDelete();
    EditPaste();
    EXPECT_EQ(line->text(), "Safety");
    EditCopy();
    EXPECT_EQ(clipboard->text(), "Safety");

    // Focus moves to the combo box, so paste replaces its selected "Keyword" with the clipboard's
    // "Safety".
    combo->setFocus();
    combo->lineEdit()->selectAll();
    EditPaste();
    EXPECT_EQ(combo->currentText(), "Safety");

    plain->setFocus();
    plain->selectAll();
    EditCut();
    EXPECT_EQ(plain->toPlainText(), "");
    EXPECT_EQ(clipboard->text(), "first line");
}

TEST(FileChoosers, OpenInTheProgramsFolderOnlyWhereTheUserMayWriteThere)
{
    // Three folders are prepared inside a temporary one: the writable temporary folder itself, a
    // path under a plain file that can never be created, and "installed", readable but not
    // writable by its owner.
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString readOnly = dir.filePath("installed");
    ASSERT_TRUE(QDir(dir.path()).mkdir("installed"));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    // The folder the open chooser falls back to when the program folder cannot be written.
    const QString own = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    struct Case
    {
        const char *name;
        QString programFolder, opensIn;
    };
    QList<Case> cases = {
        {"a folder the user may write in", dir.path(), dir.path()},
        // Root may write in every folder, but in none below a file.
        {"a folder that cannot be written", dir.filePath("file/Tessivo"), own},
    };
    // Root ignores permission bits, so the read-only case is only added for other users.
    if (::geteuid() != 0)
        cases.append({"an install the user may not write in", readOnly, own});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a program on its own program folder.
        TestProgram t(c.programFolder);
        // One answer for each of the two choosers called below.
        t.files.answer("").answer("");
        BrowseOpenFile(t.program(), "Report Files (*.rpt)");
        // What the user makes, the user finds among his or her documents.
        BrowseSaveFile(t.program(), "All Files (*)");
        ASSERT_EQ(t.files.calls().size(), 2);
        EXPECT_EQ(t.files.calls()[0].folder, c.opensIn);
        // The save chooser opens in DocumentsFolder whatever the program folder is.
        EXPECT_EQ(t.files.calls()[1].folder, DocumentsFolder());
    }
    // Write permission is given back so the temporary folder can be removed with its contents.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(FileChoosers, WhatTheUserMakesGoesToTheDocumentsFolderOrElseHome)
{
    QTemporaryDir home;
    // HOME points at an empty temporary folder so that QStandardPaths places Documents inside it;
    // the real value is put back at the end.
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_TRUE(documents.startsWith(home.path())) << documents.toStdString();
    EXPECT_EQ(DocumentsFolder(), home.path()); // not made in the user's home unasked
    ASSERT_TRUE(QDir().mkpath(documents));
    // Once the Documents folder exists, DocumentsFolder returns it instead of the home folder.
    EXPECT_EQ(DocumentsFolder(), documents);
    qputenv("HOME", realHome);
}

} // namespace
