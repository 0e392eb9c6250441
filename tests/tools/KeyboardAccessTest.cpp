// Every window of the window gallery, opened on a copy of the demonstration database and closed
// again: each entry of its menus and each tool of its tool bars can be reached from the
// keyboard, and each button takes the focus.

#include "app/shell/Program.h"
#include "app/shell/frmPersonal.h"
#include "dataserver/vuvIVU.h"
#include "platform/data/Connection.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/TestProgram.h"
#include "tools/window_gallery/GalleryWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

/// The objectNames of the entries of `menu` and of the menus it opens.
void collectEntries(const QMenu &menu, QSet<QString> &entries, QSet<const QMenu *> &seen)
{
    if (seen.contains(&menu))
        return;
    seen.insert(&menu);
    for (QAction *action : menu.actions()) {
        entries.insert(action->objectName());
        if (action->menu())
            collectEntries(*action->menu(), entries, seen);
    }
}

/// True for a button without a text whose control has another part that takes the focus.
bool partOfAControl(const QAbstractButton &button)
{
    if (!button.text().isEmpty() || !button.parentWidget())
        return false;
    for (const QWidget *sibling :
         button.parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (sibling != &button && (sibling->focusPolicy() & Qt::TabFocus))
            return true;
    }
    return false;
}

/// What is wrong with the keyboard access of `window`, one line a fault.
QStringList keyboardFaults(QWidget &window)
{
    QStringList faults;
    QSet<QString> menuEntries;
    QSet<const QMenu *> seen;
    // The menu bar opens with Alt and each menu's own letter; a menu walks with the arrows.
    for (QMenuBar *bar : window.findChildren<QMenuBar *>()) {
        if (!bar->isVisibleTo(&window))
            continue;
        QSet<int> letters;
        for (QAction *action : bar->actions()) {
            if (!action->isVisible() || action->isSeparator())
                continue;
            const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
            if (mnemonic.isEmpty())
                faults << "menu \"" + plain(action->text()) + "\" has no letter";
            else if (letters.contains(mnemonic[0].toCombined()))
                faults << "menu \"" + plain(action->text()) + "\" shares its letter";
            letters.insert(mnemonic[0].toCombined());
            if (action->menu())
                collectEntries(*action->menu(), menuEntries, seen);
        }
    }
    // The window's other menus open from the keyboard too (the context menu key); a tool
    // also stands in a band where its entry has a shortcut.
    QSet<QString> shortcuts;
    for (QMenu *menu : window.findChildren<QMenu *>())
        collectEntries(*menu, menuEntries, seen);
    for (QAction *action : window.findChildren<QAction *>()) {
        if (!action->shortcut().isEmpty())
            shortcuts.insert(action->objectName());
    }
    // A tool bar's buttons take no focus: each tool needs a menu entry or a shortcut.
    for (QToolBar *toolBar : window.findChildren<QToolBar *>()) {
        if (!toolBar->isVisibleTo(&window))
            continue;
        for (QAction *action : toolBar->actions()) {
            if (!action->isVisible() || action->isSeparator() || action->text().isEmpty())
                continue;
            auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action));
            const bool focusable = !button || (button->focusPolicy() & Qt::TabFocus);
            if (!focusable && !shortcuts.contains(action->objectName()) &&
                !menuEntries.contains(action->objectName()))
                faults << "tool \"" + plain(action->text()) + "\" of " + toolBar->objectName() +
                              " is out of the keyboard's reach";
        }
    }
    // Every other button is reached with Tab, but for the arrow buttons of a control that
    // takes the keys itself (a date box's calendar button beside its text).
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(&window) || qobject_cast<QToolBar *>(button->parentWidget()) ||
            qobject_cast<QTabBar *>(button->parentWidget()) || partOfAControl(*button))
            continue;
        if (!(button->focusPolicy() & Qt::TabFocus) && button->shortcut().isEmpty())
            faults << "button \"" + plain(button->text()) + "\" (" + button->objectName() +
                          ") takes no focus";
    }
    return faults;
}

/// The faults the windows still have, by gallery entry: the tools that stand only in a tool
/// bar, the menus without a letter, the buttons outside the focus chain. Each is work left for
/// its window; an entry that no longer occurs fails the test, so the table only shrinks.
const QHash<QString, QStringList> knownGaps = {
    {"ReportPreview",
     {"tool \"Export...\" of PreviewTools is out of the keyboard's reach",
      "tool \"Fit Width\" of PreviewTools is out of the keyboard's reach"}},
    {"frmWizReports-ByDate", {"button \"\" () takes no focus", "button \"\" () takes no focus"}},
    {"frmWizNewDoc-4", {"button \"\" () takes no focus"}},
    {"frmMasterList",
     {"tool \"Find\" of Band2 is out of the keyboard's reach",
      "tool \"Query\" of Band2 is out of the keyboard's reach"}},
    {"frmDocument",
     {"tool \"Previous\" of Band2 is out of the keyboard's reach",
      "tool \"Next\" of Band2 is out of the keyboard's reach",
      "tool \"Find\" of Band2 is out of the keyboard's reach"}},
    {"frmDocument-Revisions",
     {"tool \"Previous\" of Band2 is out of the keyboard's reach",
      "tool \"Next\" of Band2 is out of the keyboard's reach",
      "tool \"Find\" of Band2 is out of the keyboard's reach"}},
    {"frmDocument-ReleasedCopies",
     {"tool \"Previous\" of Band2 is out of the keyboard's reach",
      "tool \"Next\" of Band2 is out of the keyboard's reach",
      "tool \"Find\" of Band2 is out of the keyboard's reach"}},
    {"frmDocument-Management",
     {"tool \"Previous\" of Band2 is out of the keyboard's reach",
      "tool \"Next\" of Band2 is out of the keyboard's reach",
      "tool \"Find\" of Band2 is out of the keyboard's reach"}},
    {"frmDocument-Uncontrolled",
     {"tool \"Previous\" of Band2 is out of the keyboard's reach",
      "tool \"Next\" of Band2 is out of the keyboard's reach",
      "tool \"Find\" of Band2 is out of the keyboard's reach"}},
    {"frmRevision",
     {"menu \"Open Document\" has no letter", "menu \"Cut\" has no letter",
      "menu \"Copy\" has no letter", "menu \"Paste\" has no letter",
      "menu \"Revision\" has no letter", "button \"\" () takes no focus"}},
    {"frmUserMaintenance",
     {"tool \"Previous\" of Standard is out of the keyboard's reach",
      "tool \"Next\" of Standard is out of the keyboard's reach",
      "tool \"Find\" of Standard is out of the keyboard's reach",
      "tool \"Help\" of Standard is out of the keyboard's reach"}},
    {"frmUserMaintenance-Copies",
     {"tool \"Previous\" of Standard is out of the keyboard's reach",
      "tool \"Next\" of Standard is out of the keyboard's reach",
      "tool \"Find\" of Standard is out of the keyboard's reach",
      "tool \"Help\" of Standard is out of the keyboard's reach"}},
    {"frmUserMaintenance-Owns",
     {"tool \"Previous\" of Standard is out of the keyboard's reach",
      "tool \"Next\" of Standard is out of the keyboard's reach",
      "tool \"Find\" of Standard is out of the keyboard's reach",
      "tool \"Help\" of Standard is out of the keyboard's reach"}},
    {"frmManual",
     {"tool \"Previous\" of Band2 is out of the keyboard's reach",
      "tool \"Next\" of Band2 is out of the keyboard's reach",
      "tool \"Find\" of Band2 is out of the keyboard's reach"}},
    {"frmManual-Contents",
     {"tool \"Previous\" of Band2 is out of the keyboard's reach",
      "tool \"Next\" of Band2 is out of the keyboard's reach",
      "tool \"Find\" of Band2 is out of the keyboard's reach"}},
    {"frmManual-ReleasedCopies",
     {"tool \"Previous\" of Band2 is out of the keyboard's reach",
      "tool \"Next\" of Band2 is out of the keyboard's reach",
      "tool \"Find\" of Band2 is out of the keyboard's reach"}},
    {"frmManual-Users",
     {"tool \"Previous\" of Band2 is out of the keyboard's reach",
      "tool \"Next\" of Band2 is out of the keyboard's reach",
      "tool \"Find\" of Band2 is out of the keyboard's reach"}},
    {"frmUserList",
     {"tool \"Add To\" of Standard is out of the keyboard's reach",
      "tool \"Query\" of Standard is out of the keyboard's reach"}},
    {"frmWorkGroupMaintenance",
     {"tool \"New Workgroup\" of ActiveBar1 is out of the keyboard's reach",
      "tool \"Delete Workgroup\" of ActiveBar1 is out of the keyboard's reach",
      "tool \"Help\" of ActiveBar1 is out of the keyboard's reach"}},
    {"frmWorkGroupMaintenance-Rights",
     {"tool \"New Workgroup\" of ActiveBar1 is out of the keyboard's reach",
      "tool \"Delete Workgroup\" of ActiveBar1 is out of the keyboard's reach",
      "tool \"Help\" of ActiveBar1 is out of the keyboard's reach"}},
    {"frmManualList",
     {"tool \"Add to\" of Band2 is out of the keyboard's reach",
      "tool \"Query\" of Band2 is out of the keyboard's reach"}},
    {"frmManualList-details",
     {"tool \"Add to\" of Band2 is out of the keyboard's reach",
      "tool \"Find\" of Band2 is out of the keyboard's reach",
      "tool \"Query\" of Band2 is out of the keyboard's reach"}},
    {"frmNotification",
     {"tool \"Acknowledge\" of Band2 is out of the keyboard's reach",
      "tool \"Help\" of Band2 is out of the keyboard's reach"}},
};

TEST(KeyboardAccess, EveryWindowOfTheGalleryOpensClosesAndIsReachedByKeyboard)
{
    QTemporaryDir folder;
    const QString database = folder.filePath("Tessivo Demo.tdb");
    ASSERT_TRUE(QFile::copy(galleryProgramFolder() + "/Demo/Tessivo Demo.tdb", database));
    TestProgram t(galleryProgramFolder());
    t.login(Connection::connectionString(database), "Pat Sample");
    // A window of the program stays shown, so that closing the others does not end it.
    auto *keeper = new QWidget;
    keeper->setObjectName("keeper");
    t.program().windows().add(keeper);
    keeper->show();
    for (const GalleryWindow &entry : galleryWindows()) {
        SCOPED_TRACE(entry.name);
        QPointer<QWidget> window = entry.make(t.program());
        window->show();
        EXPECT_EQ(keyboardFaults(*window), knownGaps.value(entry.name));
        // Closing the main window ends the program: it is only deleted.
        if (!qobject_cast<frmPersonal *>(window.data()))
            window->close();
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(t.program().exiting) << "closing it ended the program";
    }
}

} // namespace
