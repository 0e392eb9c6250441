#pragma once

#include "app/settings/DatabaseSettings.h"

#include <QWidget>
#include <functional>
#include <optional>

class Program;
class QLabel;

/// A page of the database settings window (frmAdministrator): one panel of controls for a
/// group of settings. The window shows a page through loadPage(), and applies it by
/// checkPage(), then storePage() inside DatabaseSettings::apply, then pageApplied().
class SettingsPage : public QWidget
{
    Q_OBJECT
public:
    SettingsPage(Program &program, DatabaseSettings &settings, QWidget *parent = nullptr);

    /// Shows the stored values. Called each time the page is shown.
    virtual void loadPage() {}

    /// Checks the page's input and asks what must be asked before it is stored; false when the
    /// page refuses its input, having told the user why. Nothing is written here.
    virtual bool checkPage() { return true; }

    /// Puts the page's values into the held settings. Runs inside the apply and asks nothing.
    virtual void storePage() {}

    /// The switch of the user and action data set that the apply makes, as checkPage()
    /// decided it; none by default.
    virtual std::optional<UserDataSetSwitch> pendingSwitch() const { return std::nullopt; }

    /// Tells the user what follows from the apply, once it has stored the page.
    virtual void pageApplied() {}

signals:
    /// The user changed something the page has not stored yet.
    void edited();

protected:
    /// Runs a command of the page's own (a button), showing what it throws; false when it
    /// threw or another command of the page was running.
    bool command(const std::function<void()> &run);

    /// A heading label in word-wrapped text, named `name`.
    static QLabel *heading(const QString &name, const QString &text);

    Program &m_program;
    DatabaseSettings &m_settings;

private:
    bool m_commandBusy = false;
};
