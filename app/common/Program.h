#pragma once

#include "app/common/WindowRegistry.h"

#include <QObject>
#include <QString>
#include <memory>

class DialogRunner;
class FileDialogs;
class HelpService;
class MailSender;
class MessageService;
class QSettings;
class ReportWindows;
class ShellOpener;
class SpellChecker;
class Trash;
class clsCrystalReport;
class vuvIVU;

/// The services through which the program talks to the user and the desktop. Tests give
/// scripted ones; the running program gives the desktop's.
struct ProgramServices
{
    MessageService &messages;
    DialogRunner &dialogs;
    FileDialogs &files;
    HelpService &help;
    ShellOpener &shell;
    MailSender &mail;
    Trash &trash;
    ReportWindows &reports;
};

/// The program-wide state: the session of the open database, the path of the current file,
/// the per-user settings store, the program's folder and the services. One exists for the
/// whole run; every window is given it when it is made.
class Program
{
public:
    /// `programFolder` is where the program's files are (Demo/, Reporting/, help/);
    /// `settings` is the per-user settings store.
    Program(ProgramServices services, QString programFolder, std::unique_ptr<QSettings> settings);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    /// The program's title, used as the title of its messages and of its settings store.
    static QString title();
    /// The program's version as "major.minor.revision".
    static QString version();

    /// The session of the open database; null when none is open.
    std::unique_ptr<vuvIVU> oZAD;
    /// The path of the current database file; kept when the database is closed.
    QString cDatabasePath;
    /// The folder of cDatabasePath, with its trailing separator.
    QString cDatabaseFolder;
    /// A database file was just created or converted; its report files are recorded at the
    /// next successful login into that file, newDatabasePath.
    bool bNewDatabase = false;
    /// The file that bNewDatabase speaks of.
    QString newDatabasePath;

    /// Set while the program ends, so that the windows it unloads do not end it again.
    bool exiting = false;
    /// Set once the system asked the program to end (EndProgramOnRequest): what it shows from
    /// then on is closed unseen, so what must be told is kept for later.
    bool endRequested = false;
    /// Set while long file work (compaction, repair, conversion, update) runs.
    bool fileWorkBusy = false;
    /// Set once the loss of the session's database (its share dropped, or the wait for it was
    /// stopped) was told with what becomes of its windows (TellDatabaseLost): closing that
    /// session tells it no more. Cleared as the session goes.
    bool lossTold = false;

    /// The report printed or previewed last; its preview window stays open while it lives.
    /// The next report replaces it. Held as a shared_ptr, whose deleter is made where the
    /// report is made, so that the program's state needs nothing of the reports' code.
    std::shared_ptr<clsCrystalReport> oReport;

    /// The record being dragged between the program's windows: set by the window where the
    /// drag starts and read by the one it is dropped on; nothing clears it after a drop.
    /// `nDragType` is 1 for a document, 2 a manual, 3 a user, 5 an approver being reordered;
    /// `cDragID` the record's identifier and `cDragName` its title or name.
    int nDragType = 0;
    QString cDragID;
    QString cDragName;

    const ProgramServices &services() const { return m_services; }
    MessageService &messages() const { return m_services.messages; }

    QString programFolder() const { return m_programFolder; }

    /// The value of `key` in `section` of the per-user settings store, `defaultValue` when
    /// it is not stored.
    QString getSetting(const QString &section, const QString &key,
                       const QString &defaultValue = {}) const;
    /// Stores `value` as `key` of `section` at once.
    void saveSetting(const QString &section, const QString &key, const QString &value);
    QSettings &settings() const { return *m_settings; }

    /// The spelling checker of every window's spelling commands, made on first use. Its custom
    /// dictionary is in the user's data folder.
    SpellChecker &spellChecker();

    /// The loaded windows. Those still loaded are deleted with the program, before its session
    /// and settings.
    WindowRegistry &windows() { return m_windows; }
    const WindowRegistry &windows() const { return m_windows; }

    /// What a timer that acts on the program later is tied to: one still to come when the
    /// program goes goes with it.
    QObject &timers() { return m_timers; }

private:
    ProgramServices m_services;
    QString m_programFolder;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<SpellChecker> m_spellChecker;
    WindowRegistry m_windows;
    QObject m_timers;
};
