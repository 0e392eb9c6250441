#include "platform/runtime/DateForm.h"

#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale british(QLocale::English, QLocale::UnitedKingdom);
const QLocale german(QLocale::German, QLocale::Germany);
const QLocale french(QLocale::French, QLocale::France);
const QLocale swedish(QLocale::Swedish, QLocale::Sweden);

struct FixedClock
{
    FixedClock() { rt::setFixedNow(QDateTime(QDate(2027, 5, 4), QTime(10, 0))); }
    ~FixedClock() { rt::setFixedNow(std::nullopt); }
};

} // namespace

TEST(DateForm, NamesTheFormWithTheLocalesSeparator)
{
    const FixedClock clock;
    const struct
    {
        QLocale locale;
        const char *form, *example, *march2;
    } cases[] = {
        {english, "month/day/year", "12/31/2027", "03/02/2027"},
        {french, "month/day/year", "12/31/2027", "03/02/2027"},
        {german, "month.day.year", "12.31.2027", "03.02.2027"},
        {swedish, "month-day-year", "12-31-2027", "03-02-2027"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const DateForm form(c.locale);
        EXPECT_EQ(form.form(), QLatin1String(c.form));
        EXPECT_EQ(form.example(), QLatin1String(c.example));
        EXPECT_EQ(form.text(QDate(2027, 3, 2)), QLatin1String(c.march2));
        EXPECT_EQ(form.read(form.text(QDate(2027, 3, 2))), QDate(2027, 3, 2));
    }
}

TEST(DateForm, ReadsMonthDayYearAndRefusesTheRest)
{
    const struct
    {
        QLocale locale;
        const char *typed;
        QDate read;
    } cases[] = {
        {english, "3/2/2027", {2027, 3, 2}},
        {english, " 03/02/27 ", {2027, 3, 2}},
        {english, "12/31/2024 3:15 PM", {2024, 12, 31}},
        {english, "2027-03-02 00:00:00", {2027, 3, 2}},
        {english, "15/01/2027", {}},
        {english, "01.02.2027", {}},
        {english, "2/30/2024", {}},
        {english, "next week", {}},
        {english, "1/2", {}},
        // "/" reads everywhere; the locale's separator only where it is the locale's.
        {german, "01.02.2027", {2027, 1, 2}},
        {german, "1.2.27 10:30", {2027, 1, 2}},
        {german, "01/02/2027", {2027, 1, 2}},
        {german, "15.01.2027", {}},
        {german, "01.02/2027", {}},
        {german, "01-02-2027", {}},
        {french, "03/02/2027", {2027, 3, 2}},
        {french, "15/01/2027", {}},
        {swedish, "03-02-2027", {2027, 3, 2}},
        {swedish, "2027-03-02 00:00:00", {2027, 3, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.typed);
        const std::optional<QDate> read = DateForm(c.locale).read(QString::fromUtf8(c.typed));
        EXPECT_EQ(read, c.read.isValid() ? std::optional<QDate>(c.read) : std::nullopt);
    }
}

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
        {german, "03.02.2027", "2. März 2027"},
        {german, "   ", "month.day.year"},
        {german, "15.01.2027", "type month.day.year"},
        {french, "03/02/2027", "2 mars 2027"},
        {french, "3 février", "type month/day/year"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.typed);
        EXPECT_EQ(DateForm(c.locale).reading(QString::fromUtf8(c.typed)),
                  QString::fromUtf8(c.shown));
    }
}

TEST(DateForm, RefusesInOneWordingThatNamesTheForm)
{
    const FixedClock clock;
    EXPECT_EQ(DateForm(english).refusal("Valid From", " 15/01/2027 "),
              "Valid From: \"15/01/2027\" is not a date.  Please type it as month/day/year, such "
              "as 12/31/2027.");
    EXPECT_EQ(DateForm(german).refusal({}, "2027"),
              "\"2027\" is not a date.  Please type it as month.day.year, such as 12.31.2027.");
}
