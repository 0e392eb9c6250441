/*
 * Catches what event handlers throw. notify() wraps each delivery, and tell() shows the text
 * through the MessageService of the latest ErrorMessages, or writes it to the log. ErrorMessages
 * instances chain through `current` and m_previous, so they must be destroyed in reverse order of
 * creation.
 */
#include "platform/ui/CommandApplication.h"

#include "platform/data/DataError.h"
#include "platform/ui/MessageService.h"

#include <QtDebug>

namespace {

CommandApplication::ErrorMessages *current = nullptr;
/// A message about an error is open: an error meanwhile (a timer that fails again and again)
/// goes to the log rather than piling up boxes.
bool telling = false;

// The first matching handler wins, so DataError is tested before std::exception.
QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DataError &e) {
        return e.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("An error of an unknown kind.");
    }
}

} // namespace

CommandApplication::CommandApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool CommandApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        tell(std::current_exception());
    }
    // Reached only after a throw, and the failed event counts as handled.
    return true;
}

QString CommandApplication::errorText(const std::exception_ptr &error)
{
    return QStringLiteral("An unexpected error occurred.\n\n") + describe(error) +
           QStringLiteral("\n\nThe command was ended where it failed; the program and its open "
                          "windows go on. Try the command again, and if the error comes back, "
                          "tell your administrator what this message says.");
}

void CommandApplication::tell(const std::exception_ptr &error)
{
    const QString text = errorText(error);
    // With no ErrorMessages alive, or while a message is already open, the text goes only to the
    // log.
    if (!current || telling) {
        qCritical().noquote() << text;
        return;
    }
    telling = true;
    try {
        // A database lost under the step is no unexpected error: the program tells it once.
        bool told = false;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            // When tellsLoss reports the loss itself, no second message follows. Errors not
            // derived from std::exception always get the general message.
            told = current->m_messages.tellsLoss(e, activeWindow());
        } catch (...) {
        }
        if (!told)
            current->m_messages.inform(text, MsgIcon::Critical, activeWindow());
    } catch (...) {
        qCritical().noquote() << text;
    }
    telling = false;
}

CommandApplication::ErrorMessages::ErrorMessages(MessageService &messages)
    : m_messages(messages), m_previous(current)
{
    current = this;
}

CommandApplication::ErrorMessages::~ErrorMessages()
{
    current = m_previous;
}
