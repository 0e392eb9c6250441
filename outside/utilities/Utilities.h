#pragma once

#include "platform/data/Criterion.h"

#include <QString>
#include <exception>

class MessageService;
class QWidget;

/// Small services every window uses: placing a window, turning a user's search text into a
/// criterion, and asking the user what to do after an unexpected error. The program makes one
/// and keeps it for its whole run.
///
/// Passwords are not coded here: there is no EncodePassword or DecodePassword, and nothing
/// decodes a password. Windows hand the plain password to the data server, which stores a
/// salted hash and checks it at login; where a window would show a stored password it shows
/// vuvIvuUser::PasswordUnchanged, and handing that back leaves the stored password as it is.
class Utilities
{
public:
    explicit Utilities(MessageService &messages);

    /// Centres `window` on its screen when `Top`, `Left`, `Height` and `Width` are all 0;
    /// otherwise over the rectangle they give, in twips (15 to a pixel).
    static void CenterForm(QWidget *window, int Top, int Left, int Height, int Width);

    /// `text` as a pattern that matches only itself: every pattern character in it stands for
    /// itself (Criterion::literalPattern). A search puts its own "*" around the result.
    static QString QuoteText(const QString &text);

    /// How a search compares a column with the user's text (the find dialog's choices, in
    /// their order).
    enum class SearchMatch {
        Contains = 0,
        StartsWith = 1,
        Exactly = 2,
        LessThan = 3,
        GreaterThan = 4
    };

    /// The criterion that finds the rows whose `field` matches `text` as `match` says. The
    /// text is taken as a value, as typed: its apostrophes, quotes and pattern characters
    /// never become criterion syntax.
    static Criterion SearchCriterion(const QString &field, SearchMatch match, const QString &text);

    /// The answers of HandleError: what the caller does next.
    enum ErrorAnswer { ResumeNext = 0, Retry = 1, Leave = 2 };

    /// Shows `error` (by default the one being handled, so call it from a catch block) as
    /// having failed at `place` ("frmFind.Find", or empty), asks Abort, Retry or Ignore, and
    /// returns Leave for Abort (or a box closed without an answer), Retry for Retry and
    /// ResumeNext for Ignore.
    ///
    /// What something outside the program caused is no unexpected error, and no step can go on
    /// past it: it is told in its own words. A database busy with another program's save
    /// (EngineError::Locked) asks Retry or Cancel (Leave); a database that cannot be reached
    /// (EngineError::Unreachable: its share dropped, or it was moved or replaced) is told with OK
    /// alone, as every command tells it, and gives Leave.
    int HandleError(const QString &place, std::exception_ptr error = std::current_exception());

private:
    MessageService &m_messages;
};
