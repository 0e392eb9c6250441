#pragma once

#include "platform/ui/HelpService.h"

#include <QString>
#include <memory>

class HelpWindow;

/// The help pages of the program's help folder, shown in the program's own help window
/// (made on first use and kept for the whole run).
class LocalHelp : public HelpService
{
public:
    /// `folder` holds the topics ("<context>.html"); `windowTitle` titles the help window.
    LocalHelp(QString folder, QString windowTitle);
    ~LocalHelp() override;

    bool available() const override;
    /// Each shows the help window on top of `owner`'s window, usable at once even where that
    /// window is a modal dialog.
    /// Throws std::runtime_error naming the topic and the folder when there is no such topic.
    void showContext(int context, QWidget *owner) override;
    void showSection(int context, const QString &section, QWidget *owner) override;
    void showContents(QWidget *owner) override;
    void showSearch(QWidget *owner) override;

    /// The help window; null until help was first shown.
    HelpWindow *window() const { return m_window.get(); }

private:
    /// The help window, made when there is none, kept above `owner`.
    HelpWindow &windowAbove(QWidget *owner);

    QString m_folder;
    QString m_windowTitle;
    std::unique_ptr<HelpWindow> m_window;
};
