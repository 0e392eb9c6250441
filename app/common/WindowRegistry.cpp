#include "app/common/WindowRegistry.h"

#include <algorithm>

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
    window->deleteLater();
}
