/*
 * Carries out the HelpService calls on one HelpWindow, made on first use from the folder and title
 * and kept in m_window for this object's life. Every showing call goes through windowAbove, which
 * places the window above the caller's window before the request runs.
 */
#include "platform/help/LocalHelp.h"

#include "platform/help/HelpWindow.h"

#include <QDir>
#include <stdexcept>
#include <utility>

LocalHelp::LocalHelp(QString folder, QString windowTitle)
    : m_folder(std::move(folder)), m_windowTitle(std::move(windowTitle))
{
}

LocalHelp::~LocalHelp() = default;

// Looks at the folder on each call, without making the window.
bool LocalHelp::available() const
{
    return HelpTopics::anyIn(m_folder);
}

void LocalHelp::showContext(int context, QWidget *owner)
{
    showSection(context, {}, owner);
}

void LocalHelp::showSection(int context, const QString &section, QWidget *owner)
{
    // The window is made and placed before the check, so it exists even when context 42 has no
    // "42.html" and this throws.
    if (!windowAbove(owner).showTopic(context, section))
        throw std::runtime_error(QStringLiteral("The help topic %1 cannot be shown: there is no "
                                                "file \"%1.html\" in the help folder \"%2\".")
                                     .arg(context)
                                     .arg(QDir::toNativeSeparators(m_folder))
                                     .toStdString());
}

void LocalHelp::showContents(QWidget *owner)
{
    windowAbove(owner).showContents();
}

void LocalHelp::showSearch(QWidget *owner)
{
    windowAbove(owner).showSearch();
}

HelpWindow &LocalHelp::windowAbove(QWidget *owner)
{
    if (!m_window)
        m_window = std::make_unique<HelpWindow>(m_folder, m_windowTitle);
    m_window->keepAbove(owner);
    return *m_window;
}
