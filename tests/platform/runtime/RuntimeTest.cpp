/*
 * Checks the runtime's number reading, rounding, date text and pattern helpers against tables of
 * inputs and expected results. Each table is walked under SCOPED_TRACE so a failure names its
 * input. Date texts are checked both ways: what is written must read back to the same moment, and
 * stored dates must sort as the times do. The fixed clock is process-wide state, so the test that
 * sets it clears it and then checks that the real clock has moved past it.
 */
#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Builds a local date-time; time parts left out default to midnight.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

} // namespace

// Val skips blanks anywhere in the number and stops at the first character that can't continue it.
// So "1 2 3" gives 123, "1,000" stops at the comma for 1, and "1d2" takes d as an exponent for
// 100.
TEST(Runtime, ValReadsTheLeadingNumber)
{
    const struct
    {
        const char *text;
        double value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"  \t42", 42},
        {"1 2 3", 123},
        {"1615 198th Street", 1615198},
        {"-5", -5},
        {"- 5", -5},
        {"+7", 7},
        {".5", 0.5},
        {"1.2.3", 1.2},
        {"1,000", 1},
        {"12abc", 12},
        {"1.5e3", 1500},
        {"2E-2", 0.02},
        {"1d2", 100},
        {"1e", 1},
        {"1e+x", 1},
        {"-", 0},
        {".", 0},
        {"1e-400", 0},
        {"&H1F", 31},
        {"&hff", 255},
        {"&HFFFF", -1},
        {"&H8000", -32768},
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&O17", 15},
        {"&17", 15},
        {"&H", 0},
        {"&HFG", 15},
        {"0003", 3},
    };
    // &H reads hex and &O or a bare & reads octal. Up to four hex digits wrap as 16-bit signed
    // (&HFFFF is -1, &H8000 is -32768) and up to eight as 32-bit (&H10000 is 65536, &HFFFFFFFF is
    // -1). A bad digit ends the number, so &HFG reads 15.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(rt::Val(QString::fromUtf8(c.text)), c.value);
    }
}

// An exponent past double's range, and a hex value over eight digits, throw overflow_error.
// "1e-400" instead reads as 0, as the table above shows.
TEST(Runtime, ValOverflows)
{
    EXPECT_THROW(rt::Val("1e400"), std::overflow_error);
    EXPECT_THROW(rt::Val("&H100000000"), std::overflow_error);
}

// Halves go to the nearest even integer (2.5 gives 2, 3.5 gives 4, -2.5 gives -2); other values
// round to the nearest integer. -2147483648.5 rounds to the even -2147483648, the qint32 minimum.
TEST(Runtime, CLngRoundsHalvesToEven)
{
    const struct
    {
        double value;
        qint32 result;
    } cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {2.4999, 2},
        {2.5001, 3},
        {-7.6, -8},
        {2147483647.4, 2147483647},
        {-2147483648.5, -2147483647 - 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(rt::CLng(c.value), c.result);
    }
}

TEST(Runtime, CLngOverflows)
{
    // 2147483647.5 rounds to the even 2147483648, one past the qint32 maximum, so it throws, as do
    // NaN and infinity.
    for (const double v : {2147483647.5, -2147483649.0, 1e20, std::nan(""), HUGE_VAL}) {
        SCOPED_TRACE(v);
        EXPECT_THROW(rt::CLng(v), std::overflow_error);
    }
}

// An empty QVariant counts as numeric and a null pointer does not. A string counts when, blanks
// aside, it has an optional sign, digits with at most one point, and an E or D exponent that has
// digits.
TEST(Runtime, IsNumeric)
{
    const struct
    {
        QVariant value;
        bool numeric;
    } cases[] = {
        {QVariant(), true},
        {QVariant::fromValue(nullptr), false},
        {true, true},
        {42, true},
        {2.5, true},
        {1.5f, true},
        {qlonglong(1) << 40, true},
        {QDateTime::currentDateTime(), false},
        {QByteArray("12"), false},
        {"0001", true},
        {" 12 ", true},
        {"\t-3.5", true},
        {"+ 4", true},
        {".5", true},
        {"5.", true},
        {"1e5", true},
        {"1.5D-3", true},
        {"", false},
        {"   ", false},
        {".", false},
        {"1e", false},
        {"12a", false},
        {"1 2", false},
        {"$5", false},
        {"--5", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        EXPECT_EQ(rt::IsNumeric(c.value), c.numeric);
    }
}

// The stamp is MMDDYYhhmmss with a two-digit year and 24-hour time: 15 January 2000 14:30:59 gives
// 011500143059.
TEST(Runtime, FormatStampIsMonthDayYearTwentyFourHourTime)
{
    EXPECT_EQ(rt::formatStamp(at(2000, 1, 15, 14, 30, 59)), "011500143059");
    EXPECT_EQ(rt::formatStamp(at(2001, 3, 5, 14, 7, 9)), "030501140709");
    EXPECT_EQ(rt::formatStamp(at(2026, 12, 31, 0, 0, 0)), "123126000000");
}

TEST(Runtime, ShortDateTextHasTwoDigitMonthAndDayAndTheTimeOnlyWhenNotMidnight)
{
    EXPECT_EQ(rt::shortDateText(at(2026, 1, 5)), "01/05/2026");
    EXPECT_EQ(rt::shortDateText(at(2026, 11, 25, 13, 4, 5)), "11/25/2026 1:04:05 PM");
    EXPECT_EQ(rt::shortDateText(at(2026, 3, 9, 0, 0, 1)), "03/09/2026 12:00:01 AM");
    EXPECT_EQ(rt::shortDateText(at(2026, 3, 9, 12, 0, 0)), "03/09/2026 12:00:00 PM");
    EXPECT_EQ(rt::shortDateText(QDateTime(QDate(2026, 3, 9), QTime(0, 0, 0, 500))), "03/09/2026");
}

// Two-digit years 00 to 29 become 20xx and 30 to 99 become 19xx (29 gives 2029, 30 gives 1930).
// Times may be 12-hour with am or pm in either case, or 24-hour, with seconds optional. The stored
// year-month-day form is read too.
TEST(Runtime, ParseDateTextAcceptsTheShortAndStoredForms)
{
    const struct
    {
        const char *text;
        QDateTime when;
    } cases[] = {
        {"1/5/2026", at(2026, 1, 5)},
        {" 12/31/1999 ", at(1999, 12, 31)},
        {"01/05/26", at(2026, 1, 5)},
        {"1/5/29", at(2029, 1, 5)},
        {"1/5/30", at(1930, 1, 5)},
        {"11/25/2026 1:04:05 PM", at(2026, 11, 25, 13, 4, 5)},
        {"3/9/2026 12:00:01 am", at(2026, 3, 9, 0, 0, 1)},
        {"3/9/2026 12:30 PM", at(2026, 3, 9, 12, 30)},
        {"3/9/2026 17:45:10", at(2026, 3, 9, 17, 45, 10)},
        {"2026-03-09 17:45:10", at(2026, 3, 9, 17, 45, 10)},
        {"2/29/2024", at(2024, 2, 29)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = rt::parseDateText(QString::fromUtf8(c.text));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, c.when);
    }
    // Refused here: impossible dates, a three-digit year, a 12-hour hour outside 1 to 12 next to
    // AM or PM, hour 24, dotted dates and trailing text.
    for (const char *bad : {"", "abc", "2/30/2026", "13/1/2026", "1/5/226", "1/5/2026 13:00 PM",
                            "1/5/2026 0:10 AM", "1/5/2026 24:00:00", "5.1.2026", "1/5/2026x"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(rt::parseDateText(QString::fromUtf8(bad)).has_value());
    }
}

// Each shortDateText output, including the PM form and a time just after midnight, must parse back
// to the same moment.
TEST(Runtime, ShortDateTextReadsBack)
{
    for (const QDateTime &when :
         {at(2026, 1, 5), at(2026, 11, 25, 23, 59, 59), at(1999, 7, 4, 0, 5)})
        EXPECT_EQ(rt::parseDateText(rt::shortDateText(when)), when);
}

// The stored form is exactly yyyy-MM-dd HH:mm:ss, zero-padded (year 999 gives 0999).
// fromStoredDate refuses a missing time, unpadded fields, a T separator or a leading blank, and an
// invalid QDateTime throws when stored.
TEST(Runtime, StoredDateForm)
{
    EXPECT_EQ(rt::toStoredDate(at(2026, 3, 9)), "2026-03-09 00:00:00");
    EXPECT_EQ(rt::toStoredDate(at(999, 12, 1, 7, 8, 9)), "0999-12-01 07:08:09");
    EXPECT_EQ(rt::fromStoredDate("2026-03-09 17:45:10"), at(2026, 3, 9, 17, 45, 10));
    EXPECT_EQ(rt::fromStoredDate(rt::toStoredDate(at(2000, 2, 29, 23, 0, 1))),
              at(2000, 2, 29, 23, 0, 1));
    for (const char *bad : {"", "2026-03-09", "2026-3-9 1:02:03", "2026-02-30 00:00:00",
                            "2026-03-09 25:00:00", "2026-03-09T17:45:10", " 2026-03-09 17:45:10"})
        EXPECT_FALSE(rt::fromStoredDate(QString::fromUtf8(bad)).has_value()) << bad;
    EXPECT_THROW(rt::toStoredDate(QDateTime()), std::invalid_argument);
}

// Fixed-width fields, largest first, make string order match time order across day and year
// boundaries.
TEST(Runtime, StoredDatesSortAsTimes)
{
    EXPECT_LT(rt::toStoredDate(at(2026, 1, 9, 23)), rt::toStoredDate(at(2026, 1, 10, 1)));
    EXPECT_LT(rt::toStoredDate(at(2025, 12, 31)), rt::toStoredDate(at(2026, 1, 1)));
}

// * matches any run, ? one character, # one digit, and [..] a set or range, with ! to negate.
// Inside brackets -, *, ?, # and [ are literal; a lone ] is literal, and [] matches nothing, so
// "a[]b" matches "ab". Case is ignored, Ä against ä included, and an unclosed bracket throws
// invalid_argument.
TEST(Runtime, LikeMatchesPatternsWithoutRegardToCase)
{
    const struct
    {
        const char *text;
        const char *pattern;
        bool match;
    } cases[] = {
        {"", "", true},
        {"", "*", true},
        {"a", "", false},
        {"abc", "abc", true},
        {"ABC", "abc", true},
        {"abc", "ABD", false},
        {"abc", "a*", true},
        {"abc", "*c", true},
        {"abc", "*b*", true},
        {"abc", "*d*", false},
        {"abcbc", "*bc", true},
        {"abcbd", "a*bc", false},
        {"aXbXc", "a*b*c", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"a1c", "a#c", true},
        {"abc", "a#c", false},
        {"b", "[a-c]", true},
        {"B", "[a-c]", true},
        {"d", "[a-c]", false},
        {"d", "[!a-c]", true},
        {"b", "[!a-c]", false},
        {"x", "[xyz]", true},
        {"-", "[a-]", true},
        {"-", "[-a]", true},
        {"*", "[*]", true},
        {"a", "[*]", false},
        {"?", "[?]", true},
        {"#", "[#]", true},
        {"[", "[[]", true},
        {"]", "]", true},
        {"ab", "a[]b", true},
        {"User12", "User##", true},
        {"User1", "user1", true},
        {"Doc 5", "D?c [0-9]", true},
        {"Ärger", "ä*", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " like " + c.pattern);
        EXPECT_EQ(rt::like(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.match);
    }
    EXPECT_THROW(rt::like("a", "[a"), std::invalid_argument);
}

// setFixedNow makes now() return the given moment until it is cleared with nullopt. After that
// now() returns the real clock, which is later than 2001.
TEST(Runtime, NowCanBeFixed)
{
    const QDateTime fixed = at(2001, 3, 5, 14, 7, 9);
    rt::setFixedNow(fixed);
    EXPECT_EQ(rt::now(), fixed);
    EXPECT_EQ(rt::formatStamp(rt::now()), "030501140709");
    rt::setFixedNow(std::nullopt);
    EXPECT_GT(rt::now(), fixed);
}
