#include "platform/ui/KeyboardRules.h"

#include "platform/ui/MessageService.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>

namespace {

bool isContextMenuKey(const QKeyEvent &key)
{
    return key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier;
}

/// An Alt+character that reaches a control: the shortcut map, which runs the menus' and the
/// access keys' letters, had none for it. Ctrl+Alt is left alone: some keyboards type
/// characters with it.
bool isStrayAltKey(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers held = key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return held == Qt::AltModifier && !key.text().isEmpty() && key.text().at(0).isPrint();
}

/// +1 for Ctrl+Tab, -1 for Ctrl+Shift+Tab, 0 for any other key.
int tabStep(const QKeyEvent &key)
{
    if (!(key.modifiers() & Qt::ControlModifier) || (key.modifiers() & Qt::AltModifier))
        return 0;
    if (key.key() == Qt::Key_Backtab ||
        (key.key() == Qt::Key_Tab && (key.modifiers() & Qt::ShiftModifier)))
        return -1;
    return key.key() == Qt::Key_Tab ? 1 : 0;
}

/// The tab control that holds `focus`, or else the one tab control shown in its window.
QTabWidget *tabControlOf(QWidget &focus)
{
    for (QWidget *widget = &focus; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(widget))
            return tabs;
    }
    QWidget *window = focus.window();
    QTabWidget *shown = nullptr;
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        if (tabs->window() != window || !tabs->isVisible())
            continue;
        if (shown)
            return nullptr; // which one is meant is not clear
        shown = tabs;
    }
    return shown;
}

/// Shows the next enabled tab of `tabs` in the direction of `step`; false when there is none.
bool stepTab(QTabWidget &tabs, int step)
{
    const int count = tabs.count();
    for (int i = 1; i < count; ++i) {
        const int index = ((tabs.currentIndex() + step * i) % count + count) % count;
        if (tabs.isTabEnabled(index) && tabs.isTabVisible(index)) {
            tabs.setCurrentIndex(index);
            return true;
        }
    }
    return false;
}

/// A drop-down list's popup that gets the focus with no current entry makes its first entry
/// current without marking it: nothing shows chosen, yet Down goes on to the second entry.
/// When `shown` is the popup of a list with no entry chosen, its entry is set to none before
/// it gets the focus, so that it stays none and Down reaches the first entry.
void openWithoutEntry(QObject *shown)
{
    auto *popup = qobject_cast<QWidget *>(shown);
    auto *list = popup && popup->isWindow() ? qobject_cast<QComboBox *>(popup->parent()) : nullptr;
    if (list && list->currentIndex() < 0)
        list->view()->setCurrentIndex(QModelIndex());
}

/// The buttons of the group of `button` whose choices exclude each other: its button group, or
/// the radio buttons of its parent that exclude each other; none for a button outside a group.
QList<QAbstractButton *> exclusiveGroup(QAbstractButton &button)
{
    if (QButtonGroup *group = button.group())
        return group->exclusive() ? group->buttons() : QList<QAbstractButton *>();
    if (!button.autoExclusive() || !button.parentWidget())
        return {};
    QList<QAbstractButton *> buttons;
    for (auto *other : button.parentWidget()->findChildren<QAbstractButton *>(
             QString(), Qt::FindDirectChildrenOnly)) {
        if (other->autoExclusive() && other->isCheckable())
            buttons << other;
    }
    return buttons;
}

/// Lets Tab into the group of `button`, when it is chosen, through it alone, as the toolkit
/// does for the button of a group that takes the focus.
void tabToTheChoice(QAbstractButton &button)
{
    if (!button.isChecked())
        return;
    for (QAbstractButton *other : exclusiveGroup(button)) {
        const Qt::FocusPolicy policy = other->focusPolicy();
        other->setFocusPolicy(other == &button ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                               : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
}

/// Has a radio button shown let Tab into its group through the one chosen, now and as the choice
/// changes (once for each button).
void tabToTheChoiceOf(QObject *shown)
{
    static const char *const watched = "tessivoTabsToTheChoice";
    auto *button = qobject_cast<QRadioButton *>(shown);
    if (!button || button->property(watched).toBool())
        return;
    button->setProperty(watched, true);
    QObject::connect(button, &QAbstractButton::toggled, button, [button](bool on) {
        if (on)
            tabToTheChoice(*button);
    });
    tabToTheChoice(*button);
}

/// Selects the current row of `focus`, when it is a list or tree with a row current and none
/// selected. A drop-down list's popup is left as it opened, and a grid, which selects cells and
/// columns, draws its current row itself (RecordsetGrid).
void showCurrentRow(QWidget *focus)
{
    auto *view = qobject_cast<QAbstractItemView *>(focus);
    if (!view || view->window()->windowType() == Qt::Popup || !view->selectionModel() ||
        view->selectionMode() == QAbstractItemView::NoSelection ||
        (view->selectionBehavior() != QAbstractItemView::SelectRows &&
         !qobject_cast<QListView *>(view)))
        return;
    const QModelIndex current = view->currentIndex();
    if (current.isValid() && !view->selectionModel()->hasSelection())
        view->setCurrentIndex(current); // selects it, by the view's behaviour (its row)
}

} // namespace

KeyboardRules::KeyboardRules(QApplication &application, MessageService &messages)
    : m_messages(messages)
{
    application.installEventFilter(this);
    // Told after the control has handled its focus: a list makes a row current then.
    connect(&application, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (m_focusReason != Qt::MouseFocusReason)
            showCurrentRow(now);
    });
}

bool KeyboardRules::eventFilter(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        openWithoutEntry(receiver);
        tabToTheChoiceOf(receiver);
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        m_focusReason = static_cast<QFocusEvent *>(event)->reason();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    // A key comes to the window first and then to its control: the control decides.
    auto *widget = qobject_cast<QWidget *>(receiver);
    if (!widget)
        return false;
    const auto &key = *static_cast<QKeyEvent *>(event);

    if (isContextMenuKey(key)) {
        QWindow *window = widget->window()->windowHandle();
        if (!window)
            return false;
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint(), Qt::NoModifier);
        QCoreApplication::sendEvent(window, &menu);
        return true;
    }
    // An open menu takes Alt and a letter as its entry's letter.
    if (isStrayAltKey(key) && !qobject_cast<QMenu *>(widget) && !qobject_cast<QMenuBar *>(widget)) {
        m_messages.beep();
        return true;
    }
    if (const int step = tabStep(key)) {
        QTabWidget *tabs = tabControlOf(*widget);
        if (!tabs)
            return false;
        const bool onPage = tabs->isAncestorOf(widget) && widget != tabs->tabBar();
        if (stepTab(*tabs, step) && onPage)
            tabs->tabBar()->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}
