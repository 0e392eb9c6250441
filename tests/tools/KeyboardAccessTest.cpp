// Every window of the window gallery, opened on a copy of the demonstration database and closed
// again: each entry of its menus and each tool of its tool bars can be reached from the
// keyboard, each button takes the focus, no key is claimed twice and no text shows an access
// key's ampersand; Tab alone goes through every control that takes the focus, and each shows
// that it has it; and the tools' keys run them.

#include "app/common/Program.h"
#include "app/program/frmPersonal.h"
#include "dataserver/vuvIVU.h"
#include "platform/data/Connection.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/WrappingToolBar.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/TestProgram.h"
#include "tools/window_gallery/GalleryWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QShortcut>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QtTest/QTest>
#include <algorithm>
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

/// True for a button without a text that is a part of a control taking the focus: the button
/// inside a field (a date box's calendar button) or beside another part of its control.
bool partOfAControl(const QAbstractButton &button)
{
    const QWidget *control = button.parentWidget();
    if (!button.text().isEmpty() || !control)
        return false;
    if (control->focusPolicy() & Qt::TabFocus)
        return true;
    for (const QWidget *sibling : control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (sibling != &button && (sibling->focusPolicy() & Qt::TabFocus))
            return true;
    }
    return false;
}

/// True for an option button that Tab passes by because Tab reaches an option beside it, from
/// which the arrow keys reach it (Qt keeps Tab for the option that last had the focus).
bool besideAnOptionTabReaches(const QAbstractButton &button)
{
    if (!qobject_cast<const QRadioButton *>(&button) || !button.autoExclusive())
        return false;
    const auto options =
        button.parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
    return std::any_of(options.begin(), options.end(), [](const QRadioButton *option) {
        return option->focusPolicy() & Qt::TabFocus;
    });
}

/// The name of a control in a fault: its objectName, else its class and text.
QString nameOf(const QWidget *control)
{
    if (!control)
        return QStringLiteral("nothing");
    if (!control->objectName().isEmpty())
        return control->objectName();
    QString name = QString::fromLatin1(control->metaObject()->className());
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        name += " \"" + plain(button->text()) + "\"";
    return name;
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
    // A tool bar's buttons take no focus: each tool needs a menu entry or a shortcut. Every
    // tool is in sight, not behind an extension button, which no key opens.
    for (QToolBar *toolBar : window.findChildren<QToolBar *>()) {
        if (!toolBar->isVisibleTo(&window))
            continue;
        auto *rows = qobject_cast<WrappingToolBar *>(toolBar);
        for (QAction *action : toolBar->actions()) {
            if (!action->isVisible() || action->isSeparator())
                continue;
            QWidget *shown =
                rows ? rows->widgetForAction(action) : toolBar->widgetForAction(action);
            if (!shown || !shown->isVisibleTo(&window))
                faults << "tool " + action->objectName() + " of " + toolBar->objectName() +
                              " is out of sight";
            if (action->text().isEmpty())
                continue;
            auto *button = qobject_cast<QToolButton *>(shown);
            const bool focusable = !button || (button->focusPolicy() & Qt::TabFocus);
            if (!focusable && !shortcuts.contains(action->objectName()) &&
                !menuEntries.contains(action->objectName()))
                faults << "tool \"" + plain(action->text()) + "\" of " + toolBar->objectName() +
                              " is out of the keyboard's reach";
        }
    }
    // Alt and a letter that two controls shown together claim only moves the focus between
    // them: it never presses the button. The menu bar's letters count as well.
    QMap<QChar, QStringList> letters;
    for (QWidget *control : window.findChildren<QWidget *>()) {
        const auto *label = qobject_cast<QLabel *>(control);
        const auto *button = qobject_cast<QAbstractButton *>(control);
        if (!control->isVisibleTo(&window) || !(button || (label && label->buddy())))
            continue;
        const QChar key = accessKeyOf(button ? button->text() : label->text());
        if (!key.isNull())
            letters[key] << nameOf(control);
    }
    for (QMenuBar *bar : window.findChildren<QMenuBar *>()) {
        for (const QAction *menu : bar->actions()) {
            const QChar key = accessKeyOf(menu->text());
            if (bar->isVisibleTo(&window) && menu->isVisible() && !key.isNull())
                letters[key] << "menu " + plain(menu->text());
        }
    }
    for (auto shared = letters.cbegin(); shared != letters.cend(); ++shared) {
        if (shared.value().size() > 1)
            faults << "Alt+" + QString(shared.key()) + " is shared by " + shared.value().join(", ");
    }
    // Qt runs neither of two claims on one key in a window.
    QMap<QKeySequence, int> claims;
    for (const QAction *action : window.findChildren<QAction *>()) {
        if (action->shortcutContext() != Qt::WidgetShortcut) {
            for (const QKeySequence &key : action->shortcuts())
                ++claims[key];
        }
    }
    for (const QShortcut *shortcut : window.findChildren<QShortcut *>()) {
        for (const QKeySequence &key : shortcut->keys())
            ++claims[key];
    }
    for (auto claim = claims.cbegin(); claim != claims.cend(); ++claim) {
        if (claim.value() > 1)
            faults << "the key " + claim.key().toString() + " is claimed " +
                          QString::number(claim.value()) + " times";
    }
    // A text without a control of its own shows its ampersands as they are: one before a
    // letter, or a doubled one, was meant as an access key or as one ampersand.
    static const QRegularExpression marked(QStringLiteral("&[&\\w]"));
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        const bool plainText =
            label->textFormat() == Qt::PlainText ||
            (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
        if (label->isVisibleTo(&window) && !label->buddy() && plainText &&
            label->text().contains(marked))
            faults << "text \"" + label->text() + "\" shows an ampersand";
    }
    // Every other button is reached with Tab, but for the arrow buttons of a control that
    // takes the keys itself (a date box's calendar button beside its text).
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(&window) || qobject_cast<QToolBar *>(button->parentWidget()) ||
            qobject_cast<QTabBar *>(button->parentWidget()) || partOfAControl(*button))
            continue;
        if (!(button->focusPolicy() & Qt::TabFocus) && button->shortcut().isEmpty() &&
            !besideAnOptionTabReaches(*button))
            faults << "button \"" + plain(button->text()) + "\" (" + button->objectName() +
                          ") takes no focus";
    }
    return faults;
}

/// The control that shows that `focus` has the focus: `focus`, or the control whose focus
/// proxy it is (an editable list box for its text).
QWidget *controlOf(QWidget *focus)
{
    QWidget *control = focus;
    for (QWidget *parent = control->parentWidget(); parent && !parent->isWindow();
         parent = parent->parentWidget()) {
        QWidget *proxy = parent->focusProxy();
        while (proxy && proxy != focus)
            proxy = proxy->focusProxy();
        if (!proxy)
            break;
        control = parent;
    }
    return control;
}

/// The controls of `window` that Tab should reach: shown, enabled, taking the focus by Tab.
QList<QWidget *> tabControls(QWidget &window)
{
    QList<QWidget *> controls;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (widget->window() == &window && widget->isVisible() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
            controls << widget;
    }
    return controls;
}

QWidget *pressTab(QWindow *keys)
{
    QTest::keyClick(keys, Qt::Key_Tab);
    return QApplication::focusWidget();
}

/// What is wrong with going through the active window `window` by Tab alone, one line a
/// fault: a control that takes the focus but that Tab never reaches, a control that Tab
/// does not leave, and a stop that looks the same with and without the focus.
QStringList tabFaults(QWidget &window)
{
    QStringList faults;
    QWindow *keys = window.windowHandle();
    if (tabControls(window).isEmpty())
        return {}; // a window of texts, closed with Escape or Enter
    QWidget *start = QApplication::focusWidget();
    if (!start || start->window() != &window)
        start = pressTab(keys);
    if (!start || start->window() != &window)
        return {"Tab reaches no control"};
    QList<QWidget *> stops{start};
    bool round = false;
    for (;;) {
        // Tab may first go through the parts of a control (the links of a text).
        QWidget *focus = pressTab(keys);
        for (int part = 0; focus == stops.last() && part < 100; ++part)
            focus = pressTab(keys);
        if (focus == start) {
            round = true;
            break;
        }
        if (focus == stops.last()) {
            faults << "Tab does not leave " + nameOf(focus);
            break;
        }
        if (!focus || stops.contains(focus)) {
            faults << "Tab goes round without coming back to " + nameOf(start);
            break;
        }
        stops << focus;
    }
    for (QWidget *control : tabControls(window)) {
        if (!stops.contains(control))
            faults << nameOf(control) + " takes the focus but Tab does not reach it";
    }
    // Once more round, each stop seen before and after Tab brings the focus to it (a lone
    // stop seen without the focus first).
    if (stops.size() == 1)
        start->clearFocus();
    else
        start->setFocus(Qt::TabFocusReason);
    for (qsizetype i = 1; i < stops.size() + (round ? 1 : 0); ++i) {
        QWidget *stop = stops.at(i % stops.size());
        QWidget *control = controlOf(stop);
        const QImage before = control->grab().toImage();
        QWidget *focus = pressTab(keys);
        for (int part = 0; focus != stop && focus == stops.at(i - 1) && part < 100; ++part)
            focus = pressTab(keys);
        if (focus != stop)
            break;
        if (control->grab().toImage() == before)
            faults << nameOf(control) + " shows no mark when it has the focus";
    }
    return faults;
}

/// What Enter would press in the dialog `window` after Tab has gone through its buttons, one
/// line a fault: each button takes Enter while it has the focus (the toolkit's way), and once
/// the focus is on a field again Enter goes back to the dialog's own default button.
QStringList enterFaults(QWidget &window)
{
    const QList<QWidget *> controls = tabControls(window);
    const auto field = std::find_if(controls.begin(), controls.end(), [](QWidget *control) {
        return !qobject_cast<QPushButton *>(control);
    });
    if (field == controls.end())
        return {};
    // The default while a field has the focus: the one the dialog names, not one that is
    // default because it had the focus.
    (*field)->setFocus(Qt::TabFocusReason);
    QPushButton *byDefault = nullptr;
    QList<QPushButton *> buttons;
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (button->window() != &window || !button->isVisible())
            continue;
        if (button->isDefault())
            byDefault = button;
        else if (button->isEnabled() && button->autoDefault())
            buttons << button;
    }
    if (!byDefault)
        return {};
    QStringList faults;
    for (QPushButton *button : buttons) {
        button->setFocus(Qt::TabFocusReason);
        (*field)->setFocus(Qt::TabFocusReason);
        if (!byDefault->isDefault())
            faults << "after " + nameOf(button) + " had the focus, Enter in " + nameOf(*field) +
                          " no longer presses " + nameOf(byDefault);
    }
    return faults;
}

/// A program logged in to a copy of the demonstration database as Pat Sample. A window of the
/// program stays shown, so that closing the others does not end it.
class GalleryWindows : public ::testing::Test
{
protected:
    GalleryWindows()
    {
        const QString database = folder.filePath("Tessivo Demo.tdb");
        EXPECT_TRUE(QFile::copy(galleryProgramFolder() + "/Demo/Tessivo Demo.tdb", database));
        t.login(Connection::connectionString(database), "Pat Sample");
        auto *keeper = new QWidget;
        keeper->setObjectName("keeper");
        t.program().windows().add(keeper);
        keeper->show();
    }

    /// Closes and deletes `window`, as the program would.
    void close(QPointer<QWidget> window)
    {
        // Closing the main window ends the program: it is only deleted.
        if (window && !qobject_cast<frmPersonal *>(window.data()))
            window->close();
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir folder;
    TestProgram t{galleryProgramFolder()};
};

TEST_F(GalleryWindows, EveryWindowOpensClosesAndIsReachedByKeyboard)
{
    for (const GalleryWindow &entry : galleryWindows()) {
        SCOPED_TRACE(entry.name);
        QPointer<QWidget> window = entry.make(t.program());
        window->show();
        EXPECT_EQ(keyboardFaults(*window), QStringList());
        close(window);
        ASSERT_FALSE(t.program().exiting) << "closing it ended the program";
    }
}

TEST_F(GalleryWindows, TabGoesThroughEveryWindowShowingWhereItIs)
{
    for (const GalleryWindow &entry : galleryWindows()) {
        SCOPED_TRACE(entry.name);
        QPointer<QWidget> window = entry.make(t.program());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        EXPECT_EQ(tabFaults(*window), QStringList());
        close(window);
    }
}

TEST_F(GalleryWindows, EnterPressesTheDefaultButtonOnceTabHasPassedTheOthers)
{
    for (const GalleryWindow &entry : galleryWindows()) {
        SCOPED_TRACE(entry.name);
        QPointer<QWidget> window = entry.make(t.program());
        if (!qobject_cast<QDialog *>(window.data())) {
            close(window);
            continue;
        }
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        EXPECT_EQ(enterFaults(*window), QStringList());
        close(window);
    }
}

TEST_F(GalleryWindows, ToolKeysRunTheirTools)
{
    const struct
    {
        const char *window;
        QKeySequence key;
        /// The dialog the key opens (cancelled by the script), the help it asks for, or the
        /// field whose text changes as the window steps to another record.
        QString dialog = {};
        QString help = {};
        const char *field = nullptr;
    } cases[] = {
        {"frmMasterList", QKeySequence::Find, "frmFind"},
        {"frmUserList", QKeySequence::Find, "frmFind"},
        {"frmManual", QKeySequence(Qt::ALT | Qt::Key_Right), {}, {}, "txtManualName"},
        {"frmDocument", QKeySequence::HelpContents, {}, "context 22"},
        {"frmUserMaintenance", QKeySequence::HelpContents, {}, "context 26"},
        {"frmRevision", QKeySequence::HelpContents, {}, "context 102"},
        {"frmWorkGroupMaintenance", QKeySequence::New, "frmGetInfo"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(std::string(test.window) + " " + test.key.toString().toStdString());
        const auto entry =
            std::find_if(galleryWindows().begin(), galleryWindows().end(),
                         [&](const GalleryWindow &e) { return qstrcmp(e.name, test.window) == 0; });
        ASSERT_NE(entry, galleryWindows().end());
        QPointer<QWidget> window = entry->make(t.program());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        const auto *field = test.field ? window->findChild<QLineEdit *>(test.field) : nullptr;
        const QString shown = field ? field->text() : QString();
        const qsizetype dialogsRun = t.dialogs.run().size();
        if (!test.dialog.isEmpty())
            t.dialogs.expect(test.dialog, QDialog::Rejected);
        t.help.calls.clear();

        QTest::keySequence(window, test.key);

        EXPECT_EQ(t.dialogs.run().mid(dialogsRun),
                  test.dialog.isEmpty() ? QStringList() : QStringList{test.dialog});
        EXPECT_EQ(t.help.calls, test.help.isEmpty() ? QStringList() : QStringList{test.help});
        if (field) {
            EXPECT_NE(field->text(), shown);
        }
        close(window);
    }
}

} // namespace
