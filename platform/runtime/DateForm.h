#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

/// The one form in which people type dates into the program's date boxes, and the texts that
/// tell it: month, day and year in that order with "/" ("03/02/2027"), on every desktop, the
/// form of the short date text that lists, reports and stored queries show. The year-first
/// form ("2027-03-02") is read as well, since no one reads it another way. A date written with
/// dots or dashes in another order ("02.03.2027", "02-03-2027") is refused, never read month
/// first: where the desktop writes dates with dots, people mean the day first.
///
/// Beside the typed text a box shows the date it read in words of the person's language, so
/// that a day and month taken the other way round are seen before the date is stored; where
/// the person's locale writes the day first, a text that reads either way is marked
/// (mayBeMisread). Whatever a box reads is handed on as the short date text
/// (rt::shortDateText), so that nothing stored depends on the locale.
class DateForm
{
public:
    /// The form for people of `locale`: the words of its language and the order of its dates.
    explicit DateForm(const QLocale &locale = QLocale());

    /// The form named in words: "month/day/year".
    QString form() const;

    /// A date in the form, one whose day is over 12 so that its order shows: the last day of
    /// the present year (rt::now()), "12/31/2027".
    QString example() const;

    /// `date` in the form, with two-digit month and day: "03/02/2027".
    QString text(QDate date) const;

    /// The date `typed` names: month/day/year, the year of two or four digits, or year-month-day
    /// with a four-digit year, either optionally followed by a time; or the stored form (see
    /// rt::parseDateText, whose rules it follows). Blanks around it are ignored. nullopt for
    /// any other text, such as a day before the month over 12 ("15/01/2027"), a date with dots
    /// ("01.02.2027") or with dashes in another order ("01-02-2027").
    std::optional<QDate> read(const QString &typed) const;

    /// True where the locale writes the day before the month and `typed` reads as a
    /// month/day/year date whose day could be the month as well (12 or less) and is not the
    /// month: a date its typist may have meant the other way round.
    bool mayBeMisread(const QString &typed) const;

    /// `date` in words of the locale's language, without the weekday: "March 2, 2027",
    /// "2. März 2027", "2 mars 2027".
    QString words(QDate date) const;

    /// What a box shows beside `typed`: the form while it is empty, the date it read in words,
    /// or the form to type when it reads no date.
    QString reading(const QString &typed) const;

    /// The refusal of `typed` in the box named `field` ("" for a box without a name), the one
    /// wording everywhere: `Valid From: "15/01/2027" is not a date.  Please type it as
    /// month/day/year, such as 12/31/2027.`
    QString refusal(const QString &field, const QString &typed) const;

private:
    QLocale m_locale;
    QString m_wordsFormat;
    bool m_dayFirst;
};
