#include "app/common/OpenerFocus.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

/// Watches a window for its hiding and then activates its opener.
class OpenerFocus : public QObject
{
public:
    explicit OpenerFocus(QWidget &window) : QObject(&window)
    {
        setObjectName(QStringLiteral("OpenerFocus"));
        window.installEventFilter(this);
    }

    QPointer<QWidget> opener;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A window the desktop hides (minimised) is not closed.
        if (event->type() != QEvent::Hide || event->spontaneous() || !opener)
            return false;
        // After the window is gone, so that the opener comes back in front of it.
        QTimer::singleShot(0, opener, [opener = opener] {
            if (opener && opener->isVisible()) {
                opener->raise();
                opener->activateWindow();
            }
        });
        return false;
    }
};

} // namespace

void ReturnFocusToOpener(QWidget &window, QWidget *opener)
{
    auto *watcher = static_cast<OpenerFocus *>(
        window.findChild<QObject *>(QStringLiteral("OpenerFocus"), Qt::FindDirectChildrenOnly));
    if (!watcher)
        watcher = new OpenerFocus(window);
    watcher->opener = opener != &window ? opener : nullptr;
}
