/*
 * Checks that DateForm writes and reads dates in the month/day/year form whatever the locale, and
 * uses a locale's words only when showing back what was read. The same typed texts are tried under
 * each locale. Desktops that write the day first must mark slash dates that read either way as
 * possibly misread. FixedClock pins the runtime's now, so examples and refusals name the year
 * 2027; the clock must live across the assertions that depend on it.
 */
#include "platform/runtime/DateForm.h"

#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>

namespace {

// The desktops table below marks the German, French, Turkish and British locales as writing the
// day first, and the Swedish and US English locales as not.
const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale british(QLocale::English, QLocale::UnitedKingdom);
const QLocale german(QLocale::German, QLocale::Germany);
const QLocale french(QLocale::French, QLocale::France);
const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
const QLocale turkish(QLocale::Turkish, QLocale::Turkey);

// Fixes the runtime's now at 4 May 2027 10:00 on construction and clears it on destruction, so
// later tests see the real clock again.
struct FixedClock
{
    FixedClock() { rt::setFixedNow(QDateTime(QDate(2027, 5, 4), QTime(10, 0))); }
    ~FixedClock() { rt::setFixedNow(std::nullopt); }
};

} // namespace

TEST(DateForm, IsMonthDayYearWithASlashOnEveryDesktop)
{
    const FixedClock clock;
    for (const QLocale &locale : {english, french, german, swedish, turkish}) {
        SCOPED_TRACE(locale.name().toStdString());
        const DateForm form(locale);
        EXPECT_EQ(form.form(), "month/day/year");
        // With the clock fixed in 2027, the example is the last day of that year.
        EXPECT_EQ(form.example(), "12/31/2027");
        // Month and day are padded to two digits: 2 March 2027 is written 03/02/2027.
        EXPECT_EQ(form.text(QDate(2027, 3, 2)), "03/02/2027");
        EXPECT_EQ(form.read(form.text(QDate(2027, 3, 2))), QDate(2027, 3, 2));
    }
}

// Dates typed by the habits of each desktop: month/day/year and year-month-day are read the
// same everywhere, dots and dashes in another order nowhere; where the desktop writes the
// day first, a date that reads either way is one to mark.
TEST(DateForm, ReadsADateTypedByHabitOnlyAsItIsMeant)
{
    // Indexes into dates[] below. Refused maps to an invalid QDate, which means read() must return
    // nullopt.
    enum Read { Refused, Jan2, Feb1, Feb13, Mar3 };
    const struct
    {
        const char *typed;
        Read read;
        // True where the text reads as a valid date with month and day swapped, as 01/02 is 2
        // January but could be taken for 1 February.
        bool misreadWhereDayFirst;
    } cases[] = {
        {"01/02/2027", Jan2, true},
        {"1/2/27", Jan2, true},
        {" 01/02/2027 10:30 ", Jan2, true},
        {"02/13/2027", Feb13, false}, // the day over 12 shows the order
        {"03/03/2027", Mar3, false},  // either way the same day
        {"2027-02-01", Feb1, false},
        {"2027-2-1", Feb1, false},
        {"2027-02-01 00:00:00", Feb1, false},
        {"2027-02-01 10:30", Feb1, false},
        {"01.02.2027", Refused, false},
        {"1.2.27", Refused, false},
        {"13.02.2027", Refused, false},
        {"01-02-2027", Refused, false},
        {"2027.02.01", Refused, false},
        {"2027/02/01", Refused, false},
        {"13/02/2027", Refused, false},
        {"02/30/2027", Refused, false},
        {"2027-13-01", Refused, false},
        {"01/02/2027/", Refused, false},
        {"1/2", Refused, false},
        {"1. Februar 2027", Refused, false},
    };
    const QDate dates[] = {{}, {2027, 1, 2}, {2027, 2, 1}, {2027, 2, 13}, {2027, 3, 3}};
    const struct
    {
        QLocale locale;
        bool dayFirst;
    } desktops[] = {{german, true},  {french, true},   {turkish, true},
                    {british, true}, {swedish, false}, {english, false}};
    for (const auto &desktop : desktops) {
        const DateForm form(desktop.locale);
        for (const auto &c : cases) {
            SCOPED_TRACE(desktop.locale.name().toStdString() + " " + c.typed);
            // For Refused, the invalid QDate turns the expected result into nullopt.
            const QDate meant = dates[c.read];
            EXPECT_EQ(form.read(QString::fromUtf8(c.typed)),
                      meant.isValid() ? std::optional<QDate>(meant) : std::nullopt);
            // Only day-first desktops mark a date. For Swedish and US English the expectation is
            // false for every case.
            EXPECT_EQ(form.mayBeMisread(QString::fromUtf8(c.typed)),
                      desktop.dayFirst && c.misreadWhereDayFirst);
        }
    }
}

// reading() shows the date in the locale's long form. It shows the form name for blank text and a
// prompt to type month/day/year when the text can't be read.
TEST(DateForm, ShowsTheDateReadInTheLocalesWords)
{
    const struct
    {
        QLocale locale;
        const char *typed, *shown;
    } cases[] = {
        {english, "", "month/day/year"},
        {english, "3/2/2027", "March 2, 2027"},
        {english, "02/03/2027", "February 3, 2027"},
        {british, "3/2/2027", "2 March 2027"},
        {german, "03/02/2027", "2. März 2027"},
        {german, "   ", "month/day/year"},
        {german, "03.02.2027", "type month/day/year"},
        {swedish, "2027-03-02", "2 mars 2027"},
        {turkish, "03/02/2027", "2 Mart 2027"},
        {french, "03/02/2027", "2 mars 2027"},
        {french, "3 février", "type month/day/year"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.typed);
        EXPECT_EQ(DateForm(c.locale).reading(QString::fromUtf8(c.typed)),
                  QString::fromUtf8(c.shown));
    }
}

// refusal() trims and quotes the typed text, puts the field name and a colon first when one is
// given, and names the form with the fixed-year example.
TEST(DateForm, RefusesInOneWordingThatNamesTheForm)
{
    const FixedClock clock;
    EXPECT_EQ(DateForm(english).refusal("Valid From", " 15/01/2027 "),
              "Valid From: \"15/01/2027\" is not a date.  Please type it as month/day/year, such "
              "as 12/31/2027.");
    EXPECT_EQ(
        DateForm(german).refusal({}, "01.02.2027"),
        "\"01.02.2027\" is not a date.  Please type it as month/day/year, such as 12/31/2027.");
}
