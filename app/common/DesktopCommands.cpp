#include "app/common/DesktopCommands.h"

#include "app/common/Program.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/files/FileError.h"
#include "platform/files/FileOps.h"
#include "platform/ui/HelpService.h"
#include "platform/ui/MailSender.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ShellOpener.h"

#include <QFileInfo>
#include <QUrlQuery>
#include <stdexcept>

namespace {

/// Where the support page is when the settings name no other address.
const QString defaultWebSupport = QStringLiteral("https://support.tessivo.example/");

constexpr int generalHelpTopic = 24;
constexpr int contactSupportTopic = 46;

bool isWebAddress(const QUrl &url)
{
    return url.isValid() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool isDemoDatabase(const Program &program)
{
    const riRozaVaroze *server = program.oZAD ? program.oZAD->DataServer() : nullptr;
    const auto profile = server ? server->Profile() : nullptr;
    return profile && profile->DemoDatabase();
}

/// Marks a local file read-only or writable before it is opened; true when its mark changed.
/// A file whose marks cannot be changed (another user's file on a share) is still opened as
/// it is; one that stays read-only when it should open writable is told, since the user would
/// find out only when his changes cannot be saved.
bool markReadOnly(Program &program, QWidget *window, const QString &path, bool readOnly)
{
    if (!QFileInfo(path).isFile())
        return false;
    try {
        if (files::isReadOnly(path) == readOnly)
            return false;
        files::setReadOnly(path, readOnly);
        return true;
    } catch (const FileError &e) {
        // Opening matters more than the mark; the file opens with the marks it has.
        if (!readOnly)
            program.messages().inform(
                QStringLiteral("%1.\n\nThe file opens read-only: only its owner can make it "
                               "writable.")
                    .arg(e.description()),
                MsgIcon::Exclamation, window);
        return false;
    }
}

/// Why the desktop did not open `url`, shown to the user as `shown`; empty when it did.
QString refusal(ShellOpener::Result result, const QUrl &url, const QString &shown)
{
    switch (result) {
    case ShellOpener::Result::Opened:
        break;
    case ShellOpener::Result::FileNotFound:
        return QStringLiteral("File not found: \"%1\". It was moved, renamed or deleted: ask its "
                              "owner where it is now, and have the record's file location "
                              "changed.")
            .arg(shown);
    case ShellOpener::Result::PathNotFound:
        return QStringLiteral("Path not found: the folder of \"%1\" does not exist. It was moved, "
                              "renamed or deleted, or its disk or share is not connected: ask "
                              "the file's owner or the administrator where it is now.")
            .arg(shown);
    case ShellOpener::Result::NoAssociation:
        if (url.isLocalFile())
            return QStringLiteral("There is no associated executable for this file type");
        return QStringLiteral("No web browser could open \"%1\". Ask your administrator to set "
                              "up a web browser on this computer, or type the address into a web "
                              "browser yourself.")
            .arg(shown);
    case ShellOpener::Result::NotAFile:
        return QStringLiteral("\"%1\" is not a file.").arg(shown);
    case ShellOpener::Result::NotReadable:
        return QStringLiteral("Cannot open \"%1\": you may not read this file. Ask its owner or "
                              "the administrator to give your account read access to the file "
                              "and its folder.")
            .arg(shown);
    case ShellOpener::Result::Program:
        return QStringLiteral("\"%1\" is a program or a desktop launcher. Tessivo opens "
                              "documents only and does not run programs.")
            .arg(shown);
    case ShellOpener::Result::NotSupported:
        return QStringLiteral("\"%1\" is neither a file nor a web address that can be opened.")
            .arg(shown);
    }
    return {};
}

/// What the user is told when the desktop's program for the file `path` failed: `why`, and
/// where else the file can be opened.
QString notOpened(const QString &path, const QString &why)
{
    const QString suffix = QFileInfo(path).suffix();
    return QStringLiteral("No program opened \"%1\": %2. Open it from the file manager, or "
                          "choose a program for %3 there.")
        .arg(path, why,
             suffix.isEmpty() ? QStringLiteral("files of its type")
                              : QStringLiteral(".%1 files").arg(suffix));
}

/// Hands `url` to the desktop and tells the user why it was not opened, if it was not; true
/// when it was handed on. `failed` is told when the desktop fails to open it later.
bool openAddress(Program &program, QWidget *window, const QUrl &url, const QString &shown,
                 ShellOpener::Failed failed = {})
{
    const QString text = refusal(program.services().shell.open(url, std::move(failed)), url, shown);
    if (!text.isEmpty())
        program.messages().inform(text, MsgIcon::Exclamation, window);
    return text.isEmpty();
}

} // namespace

void ShellOpenFile(Program &program, QWidget *window, const QString &path, bool readOnly)
{
    if (path.isEmpty()) {
        if (isDemoDatabase(program))
            program.messages().inform(QStringLiteral("The documents listed in the demo database "
                                                     "are not real documents, therefore they "
                                                     "cannot be opened."),
                                      MsgIcon::Information, window);
        else
            program.messages().inform(
                QStringLiteral("There is no filename listed for this document / revision."),
                MsgIcon::Exclamation, window);
        return;
    }
    const QUrl web(path, QUrl::StrictMode);
    if (isWebAddress(web)) {
        openAddress(program, window, web, path);
        return;
    }
    // A file that is not opened keeps its marks.
    const QUrl file = QUrl::fromLocalFile(path);
    const QString refused = refusal(program.services().shell.check(file), file, path);
    if (!refused.isEmpty()) {
        program.messages().inform(refused, MsgIcon::Exclamation, window);
        return;
    }
    const bool marked = markReadOnly(program, window, path, readOnly);
    // A file that the desktop did not open gets its mark back, also when that shows later,
    // when the window asking may be gone: that is told over the window the user is in.
    const auto markBack = [&program, path, readOnly, marked](QWidget *over) {
        if (marked)
            markReadOnly(program, over, path, !readOnly);
    };
    if (!openAddress(program, window, file, path, [&program, path, markBack](const QString &why) {
            markBack(nullptr);
            program.messages().inform(notOpened(path, why), MsgIcon::Exclamation);
        }))
        markBack(window);
}

void CallHelp(Program &program, QWidget *window, HelpCommand command, int data)
{
    CallHelp(program.services().help, program.messages(), window, command, data);
}

void CallHelp(HelpService &help, MessageService &messages, QWidget *window, HelpCommand command,
              int data, const QString &section)
{
    if (!help.available()) {
        messages.inform(QStringLiteral("Unable to display Help Contents. There is no "
                                       "Help associated with this program."),
                        MsgIcon::Information, window);
        return;
    }
    try {
        switch (command) {
        case HelpCommand::Context:
            if (section.isEmpty())
                help.showContext(data, window);
            else
                help.showSection(data, section, window);
            break;
        case HelpCommand::Contents:
            help.showContents(window);
            break;
        case HelpCommand::Search:
            help.showSearch(window);
            break;
        }
    } catch (const std::runtime_error &e) {
        messages.inform(QString::fromStdString(e.what()), MsgIcon::Exclamation, window);
    }
}

void ShowHelpContext(Program &program, QWidget *window, int context)
{
    CallHelp(program, window, HelpCommand::Context, context == 0 ? generalHelpTopic : context);
}

void ShowHelpSection(Program &program, QWidget *window, int context, const QString &section)
{
    CallHelp(program.services().help, program.messages(), window, HelpCommand::Context, context,
             section);
}

void ShowContactSupportHelp(Program &program, QWidget *window)
{
    ShowHelpContext(program, window, contactSupportTopic);
}

void ShowHelpContents(Program &program, QWidget *window)
{
    CallHelp(program, window, HelpCommand::Contents, 0);
}

void ShowHelpSearch(Program &program, QWidget *window)
{
    CallHelp(program, window, HelpCommand::Search, 0);
}

QUrl WebSupportUrl(const QUrl &base, const QString &action, const QString &appTitle,
                   const QString &version, const QString &extraQuery)
{
    QUrlQuery query(base);
    // Item values are taken as plain text: every delimiter in them ("&", "=", "+", "#") is
    // encoded, so no value can add or change an item.
    const auto add = [&query](const QString &key, const QString &value) {
        query.addQueryItem(QUrl::toPercentEncoding(key), QUrl::toPercentEncoding(value));
    };
    add(QStringLiteral("Action"), action);
    add(QStringLiteral("AppTitle"), appTitle);
    add(QStringLiteral("Version"), version);
    for (const auto &[key, value] : QUrlQuery(extraQuery).queryItems(QUrl::FullyDecoded))
        add(key, value);
    QUrl url = base;
    url.setQuery(query);
    return url;
}

void OpenWebSupport(Program &program, const QString &action, const QString &extraQuery)
{
    const QString base = program.getSetting(QStringLiteral("Settings"),
                                            QStringLiteral("WebSupport"), defaultWebSupport);
    const QUrl baseUrl(base, QUrl::StrictMode);
    if (!isWebAddress(baseUrl)) {
        program.messages().inform(QStringLiteral("The support address \"%1\" of the setting "
                                                 "\"WebSupport\" is not a web address.")
                                      .arg(base),
                                  MsgIcon::Exclamation);
        return;
    }
    const QUrl url =
        WebSupportUrl(baseUrl, action, Program::title(), Program::version(), extraQuery);
    openAddress(program, nullptr, url, url.toString());
}

void RequestTechSupport(Program &program)
{
    OpenWebSupport(program, QStringLiteral("techSupportRequest"), QString());
}

void SendFileByMail(Program &program, const QString &subject, const QStringList &files)
{
    try {
        program.services().mail.send(subject, files);
    } catch (const std::runtime_error &e) {
        program.messages().inform(QString::fromStdString(e.what()), MsgIcon::Exclamation);
    }
}
