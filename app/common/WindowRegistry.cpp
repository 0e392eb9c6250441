#include "app/common/WindowRegistry.h"

#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace {

/// Deletes `window` once control is back in the program's own event loop. Unloaded inside a
/// dialog's loop, it may be the window whose command shows that dialog or one below it (a
/// message of its own): Qt would delete it as soon as that inner loop is left, under the
/// command still running in it.
void deleteWhenBack(const QPointer<QObject> &window)
{
    if (!window)
        return;
    if (QThread::currentThread()->loopLevel() <= 1) {
        window->deleteLater();
        return;
    }
    QTimer::singleShot(std::chrono::milliseconds(100), window.data(),
                       [window] { deleteWhenBack(window); });
}

} // namespace

WindowRegistry::~WindowRegistry()
{
    // Last loaded first; a window deleted with an earlier one reads as null by then.
    for (const QList<QPointer<QObject>> *list : {&m_windows, &m_unloaded}) {
        for (auto it = list->rbegin(); it != list->rend(); ++it)
            delete it->data();
    }
}

void WindowRegistry::add(QObject *window)
{
    m_windows.removeIf([](const QPointer<QObject> &w) { return w.isNull(); });
    m_windows.append(window);
}

QObject *WindowRegistry::find(const QString &name) const
{
    const auto it =
        std::find_if(m_windows.begin(), m_windows.end(),
                     [&](const QPointer<QObject> &w) { return w && w->objectName() == name; });
    return it == m_windows.end() ? nullptr : it->data();
}

QList<QObject *> WindowRegistry::windows() const
{
    QList<QObject *> loaded;
    for (const QPointer<QObject> &w : m_windows) {
        if (w)
            loaded.append(w.data());
    }
    return loaded;
}

void WindowRegistry::unload(QObject *window)
{
    m_windows.removeIf([window](const QPointer<QObject> &w) { return w.isNull() || w == window; });
    m_unloaded.removeIf([](const QPointer<QObject> &w) { return w.isNull(); });
    m_unloaded.append(window);
    deleteWhenBack(window);
}
