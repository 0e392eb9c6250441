#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

/// The program's loaded windows, known by their names (objectName). Most window classes have
/// one instance, loaded on first use and found here again; the document, manual and release
/// properties windows have one per record. A window is added when it is made and drops out
/// when it is destroyed. The windows still loaded when the registry ends (the program's end)
/// are deleted with it, so the registry must end before the QApplication.
class WindowRegistry
{
public:
    WindowRegistry() = default;
    ~WindowRegistry();
    WindowRegistry(const WindowRegistry &) = delete;
    WindowRegistry &operator=(const WindowRegistry &) = delete;

    void add(QObject *window);

    /// The first loaded window named exactly `name` (letter case counts); null when none.
    QObject *find(const QString &name) const;

    /// Every loaded window, in the order they were loaded.
    QList<QObject *> windows() const;

    /// Unloads `window`: it is no longer found or listed, and is deleted once control returns
    /// to the program's own event loop, out of every dialog's (so a window may be unloaded from
    /// inside its own handlers, also while one of them shows a dialog), or with the registry at
    /// the latest.
    void unload(QObject *window);

private:
    QList<QPointer<QObject>> m_windows;
    QList<QPointer<QObject>> m_unloaded;
};
