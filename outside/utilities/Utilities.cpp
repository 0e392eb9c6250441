/*
 * Provides window placement, search criteria built from typed text, and the dialog shown after a
 * failure. Errors arrive as an exception_ptr and are rethrown inside describe and outsideFailure
 * only to learn their type. HandleError first asks outsideFailure whether the error is a locked or
 * unreachable database, which gets its own short dialog; otherwise it shows the full text from
 * describe with Abort, Retry and Ignore. The answer is mapped to one of the ErrorAnswer values the
 * caller acts on.
 */
#include "outside/utilities/Utilities.h"

#include "platform/data/DataError.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <optional>

namespace {

/// The text of an error for the user; DataError adds its number and source.
QString describe(const std::exception_ptr &error)
{
    if (!error)
        return QStringLiteral("Unknown error.");
    try {
        std::rethrow_exception(error);
    } catch (const DataError &e) {
        // For example, a DataError numbered 3265 from "GetUsers" ends with "Error number: 3265,
        // source: GetUsers".
        QString text = e.description() + QStringLiteral("\n\nError number: %1").arg(e.number());
        if (!e.source().isEmpty())
            text += QStringLiteral(", source: ") + e.source();
        return text;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

/// `error` when something outside the program caused it, which is told in its own words: another
/// program's save that holds the database, or a database that cannot be reached.
std::optional<DataError> outsideFailure(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const DataError &e) {
        if (e.number() == EngineError::Locked || e.number() == EngineError::Unreachable)
            return e;
    } catch (...) {
    }
    // Any other exception, DataError or not, falls through to nullopt and is then told as an
    // unexpected error.
    return std::nullopt;
}

} // namespace

Utilities::Utilities(MessageService &messages) : m_messages(messages) {}

void Utilities::CenterForm(QWidget *window, int Top, int Left, int Height, int Width)
{
    QRect area(Twips::toPixels(Left), Twips::toPixels(Top), Twips::toPixels(Width),
               Twips::toPixels(Height));
    // All four being zero means no rectangle was given; the window's own screen, or else the
    // primary one, supplies its free area.
    if (Top == 0 && Left == 0 && Height == 0 && Width == 0) {
        const QScreen *screen =
            window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        area = screen->availableGeometry();
    }
    QRect frame = window->frameGeometry();
    // The frame, borders included, is centred, and the window is moved by the frame's top-left
    // corner.
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

QString Utilities::QuoteText(const QString &text)
{
    return Criterion::literalPattern(text);
}

Criterion Utilities::SearchCriterion(const QString &field, SearchMatch match, const QString &text)
{
    switch (match) {
    case SearchMatch::Contains:
        // QuoteText runs before the stars are added, so only these outer stars act as wildcards.
        return Criterion::like(field, u'*' + QuoteText(text) + u'*');
    case SearchMatch::StartsWith:
        return Criterion::like(field, QuoteText(text) + u'*');
    case SearchMatch::LessThan:
        return Criterion::less(field, text);
    case SearchMatch::GreaterThan:
        return Criterion::greater(field, text);
    case SearchMatch::Exactly:
        // Exactly leaves the switch to share the equality criterion below with any other value of
        // the enum.
        break;
    }
    return Criterion::equals(field, text);
}

int Utilities::HandleError(const QString &place, std::exception_ptr error)
{
    if (const std::optional<DataError> outside = outsideFailure(error)) {
        if (outside->number() == EngineError::Unreachable) {
            // An unreachable database is only told, and always ends the operation.
            m_messages.tellError(*outside, outside->description(), MsgIcon::Critical);
            return Leave;
        }
        return m_messages.show({outside->description(),
                                MsgIcon::Exclamation,
                                MsgButtons::RetryCancel,
                                0,
                                {}}) == MsgAnswer::Retry
                   ? Retry
                   : Leave;
    }
    const QString where = place.isEmpty()
                              ? QStringLiteral("An unexpected error occurred.")
                              : QStringLiteral("An unexpected error occurred in %1.").arg(place);
    const MsgAnswer answer = m_messages.show(
        {where + QStringLiteral("\n\n") + describe(error) +
             QStringLiteral("\n\nAbort leaves the operation, Retry tries the failed step again, "
                            "Ignore goes on with the next step."),
         MsgIcon::Critical,
         MsgButtons::AbortRetryIgnore,
         0,
         {}});
    switch (answer) {
    case MsgAnswer::Retry:
        return Retry;
    case MsgAnswer::Ignore:
        return ResumeNext;
    default:
        return Leave;
    }
}
