#pragma once

#include "app/common/Program.h"
#include "app/common/ProgramEnd.h"
#include "app/reports/StandardReportWindows.h"
#include "platform/files/DesktopShellOpener.h"
#include "platform/files/DesktopTrash.h"
#include "platform/ui/CommandApplication.h"
#include "platform/ui/KeyboardRules.h"
#include "platform/ui/SingleLineFields.h"
#include "platform/ui/WindowsWithinScreen.h"
#include "tests/support/ui/RecordingServices.h"
#include "tests/support/ui/ScriptedDialogs.h"
#include "tests/support/ui/ScriptedFileDialogs.h"
#include "tests/support/ui/ScriptedMessages.h"

#include <QApplication>
#include <QList>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

/// A Program for window tests: scripted messages, dialogs and file choosers, recorded help
/// and mail, the real checks of what may be opened with nothing handed to the desktop (the
/// addresses are recorded in `launched`), the trash of the test-mode user folders, the
/// program's report windows on the scripted services (the print dialog is the scripted
/// dialog "PrintDialog"), a settings file of its own in a temporary folder, and the keys that
/// act alike in every window, as the program has them (KeyboardRules, beeping through
/// `messages`), the windows kept within the screen (WindowsWithinScreen) and single-line
/// fields that store what they show (SingleLineFields), and the errors that handlers let out
/// told through `messages` (CommandApplication), a database lost under a step told once
/// (LossTelling).
class TestProgram
{
    // Made before the services that keep what the user chose in the settings.
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;

public:
    /// `programFolder` is where the program's files would be (help/, Demo/, ...).
    explicit TestProgram(const QString &programFolder = {});
    ~TestProgram();

    /// Logs `user` in to the database of `connectionString`, as the program's session.
    void login(const QString &connectionString, const QString &user = QStringLiteral("Admin"),
               const QString &password = {});

    Program &program() { return *m_program; }
    QString settingsFile() const;

    ScriptedMessages messages;
    /// What a handler lets out is told through `messages`, as the program does.
    CommandApplication::ErrorMessages errorMessages{messages};
    ScriptedDialogs dialogs;
    ScriptedFileDialogs files;
    RecordingHelp help;
    RecordingMail mail;
    DesktopTrash trash;
    /// What would have been handed to the desktop, in order.
    QList<QUrl> launched;
    /// What the desktop answers when handed an address.
    bool desktopOpens = true;
    /// Set: the desktop's opener, once started, fails for this reason (told after the open).
    QString openerFails;
    DesktopShellOpener shell;
    StandardReportWindows reports;
    KeyboardRules keys{*qApp, messages};
    WindowsWithinScreen withinScreen{*qApp};
    SingleLineFields singleLines{*qApp};

private:
    std::unique_ptr<Program> m_program;
    /// A database lost under a step is told once, as the program tells it.
    std::unique_ptr<LossTelling> m_lossTelling;
};
