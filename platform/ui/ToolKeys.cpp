/*
 * Gives standard-command keys with a fallback, and makes tool buttons name their action's key in
 * their tool tip. showKeysInToolTips creates a KeyToolTips owned by the tool bar, which filters
 * the bar and each of its tool buttons. The tip is built when it is asked for, so later changes to
 * the action's tip or key are shown.
 */
#include "platform/ui/ToolKeys.h"

#include <QAction>
#include <QChildEvent>
#include <QHelpEvent>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

namespace {

/// Watches the buttons of a tool bar and answers their tool tip requests.
class KeyToolTips : public QObject
{
public:
    explicit KeyToolTips(QToolBar &toolBar) : QObject(&toolBar)
    {
        toolBar.installEventFilter(this);
        for (QToolButton *button : toolBar.findChildren<QToolButton *>())
            button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A child added later gets the filter too; returning false lets the addition proceed.
        if (event->type() == QEvent::ChildAdded && watched == parent()) {
            // The button is still being built: only its tool tip requests are looked at later.
            static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
            return false;
        }
        if (event->type() != QEvent::ToolTip)
            return false;
        auto *button = qobject_cast<QToolButton *>(watched);
        const QAction *action = button ? button->defaultAction() : nullptr;
        // Buttons without an action or without a key keep their normal tip.
        if (!action || action->shortcut().isEmpty())
            return false;
        const QString tip = QStringLiteral("%1 (%2)").arg(
            action->toolTip(), action->shortcut().toString(QKeySequence::NativeText));
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, button);
        return true;
    }
};

} // namespace

QList<QKeySequence> desktopKeys(QKeySequence::StandardKey key, const QKeySequence &fallback)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty() && !fallback.isEmpty())
        keys.append(fallback);
    return keys;
}

void showKeysInToolTips(QToolBar &toolBar)
{
    // Owned by the tool bar through its QObject parent and deleted with it.
    new KeyToolTips(toolBar);
}
