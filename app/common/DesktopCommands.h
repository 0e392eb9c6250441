#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class HelpService;
class MessageService;
class Program;
class QWidget;

// The commands that leave the program: opening a document's file or a web page, help,
// the support web page and sending files by e-mail. Each tells the user, in a message titled
// with the program's title, why it could not do its work; none raises an error.

/// Opens `path`, a document's file or a web address (http or https), with the program that
/// the desktop associates with its type; `window` is the window asking. Before a local file
/// is opened it is marked read-only or writable as `readOnly` says (a file whose marks cannot
/// be changed is opened as it is), so it stays marked as it was last opened; a file the
/// desktop did not open, also when its opener fails after it started ("No program opened
/// ...", with the opener's exit status and error output), gets its mark back. Programs,
/// scripts and desktop launchers are refused, and an empty path is answered with a notice
/// (another one for the demonstration database).
void ShellOpenFile(Program &program, QWidget *window, const QString &path, bool readOnly);

/// What CallHelp shows.
enum class HelpCommand {
    /// The topic of a context number.
    Context = 1,
    /// The list of all topics.
    Contents = 11,
    /// The search over all topics.
    Search = 261,
};

/// Shows help: "Unable to display Help Contents. ..." when the program has no help pages,
/// otherwise what `command` asks for (`data` is the context number of Context), or why it
/// cannot be shown.
void CallHelp(Program &program, QWidget *window, HelpCommand command, int data);
/// CallHelp on the program's help and message services, for the windows that the services
/// make themselves; a Context shows its topic at `section` when one is given.
void CallHelp(HelpService &help, MessageService &messages, QWidget *window, HelpCommand command,
              int data, const QString &section = {});
/// The topic of `context`; context 0 shows the general topic, 24.
void ShowHelpContext(Program &program, QWidget *window, int context);
/// The topic of `context` at its part `section` (the id of an element of the page), for a
/// window whose parts each have their own help, as a wizard's panels.
void ShowHelpSection(Program &program, QWidget *window, int context, const QString &section);
/// The topic "How to contact support" (46).
void ShowContactSupportHelp(Program &program, QWidget *window);
void ShowHelpContents(Program &program, QWidget *window);
void ShowHelpSearch(Program &program, QWidget *window);

/// The support page's address: `base` with the query items "Action", "AppTitle" and "Version"
/// added (fully encoded), then the items of `extraQuery` ("key=value&key=value").
QUrl WebSupportUrl(const QUrl &base, const QString &action, const QString &appTitle,
                   const QString &version, const QString &extraQuery);

/// Opens the support page for `action` in the web browser, at the address of the setting
/// "WebSupport" of section "Settings"; an address there that is not an http or https address
/// is refused with a message.
void OpenWebSupport(Program &program, const QString &action, const QString &extraQuery);
/// The technical support request page ("techSupportRequest").
void RequestTechSupport(Program &program);

/// Starts one new e-mail with `subject` and exactly `files` attached, in the user's mail
/// program, where the user enters the recipients and sends it.
void SendFileByMail(Program &program, const QString &subject, const QStringList &files);
