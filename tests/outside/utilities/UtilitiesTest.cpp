/*
 * Tests the helpers in Utilities: SearchCriterion builds find criteria that treat the searched
 * text as a value rather than criterion syntax, CenterForm places a window, and HandleError turns
 * an exception into a message box and tells the caller what to do next. Messages go through a
 * ScriptedMessages object that checks each text and gives a scripted answer, so no box appears.
 */
#include "outside/utilities/Utilities.h"

#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/ScriptedMessages.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using Match = Utilities::SearchMatch;

/// The titles a search finds, searching forward from the first row and on after each find.
QStringList found(Recordset &rs, const Criterion &criterion)
{
    // Find moves to the next matching row from the current one, or to Eof when none is left;
    // MoveNext after each find keeps the same row from being found again.
    QStringList titles;
    rs.MoveFirst();
    for (rs.Find(criterion); !rs.Eof(); rs.Find(criterion)) {
        titles.append(rs.value("Title").toString());
        rs.MoveNext();
    }
    return titles;
}

TEST(UtilitiesSearch, TheTextIsAValueNeverCriterionSyntax)
{
    auto rs = Recordset::inMemory({FieldInfo::make("Title", FieldType::Text, 50)});
    // The titles hold characters with a meaning in patterns or criteria, each next to a near miss
    // that would match if the character were read as a wildcard: file_name and filename, a*b and
    // axxb, [draft] plan and d plan.
    for (const char *title :
         {"O'Neil's manual", "100% cotton", "50 %", "file_name", "filename", "a*b", "axxb",
          "[draft] plan", "d plan", "Plan #7", "Plan 77", "Say \"hi\"", "Question?"}) {
        rs->AddNew();
        rs->Fields("Title").setValue(QString::fromUtf8(title));
        rs->Update();
    }
    const struct
    {
        Match match;
        const char *text;
        QStringList titles;
    } cases[] = {
        {Match::Contains, "'", {"O'Neil's manual"}},
        {Match::Contains, "NEIL'S M", {"O'Neil's manual"}}, // without regard to case
        {Match::Contains, "%", {"100% cotton", "50 %"}},
        {Match::Contains, "_", {"file_name"}},
        {Match::Contains, "*", {"a*b"}},
        {Match::Contains, "?", {"Question?"}},
        {Match::Contains, "#", {"Plan #7"}},
        {Match::Contains, "[draft]", {"[draft] plan"}},
        {Match::Contains, "\"hi\"", {"Say \"hi\""}},
        {Match::Contains, "' Or '1'='1", {}},
        {Match::StartsWith, "50", {"50 %"}},
        {Match::StartsWith, "file_", {"file_name"}},
        {Match::StartsWith, "cotton", {}},
        {Match::Exactly, "a*b", {"a*b"}},
        {Match::Exactly, "A*B", {"a*b"}},
        {Match::Exactly, "a*", {}},
        {Match::Exactly, " a*b", {}}, // spaces are part of the text
        {Match::LessThan, "2", {"100% cotton"}},
        {Match::GreaterThan, "Say", {"Say \"hi\""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(found(*rs, Utilities::SearchCriterion("Title", c.match, c.text)), c.titles);
    }
    // QuoteText wraps each special character in brackets, the opening bracket included, while a
    // closing bracket stays as it is: "[c]" becomes "[[]c]".
    EXPECT_EQ(Utilities::QuoteText("50% of a_b*[c]?#"), "50[%] of a[_]b[*][[]c][?][#]");
}

TEST(UtilitiesPlacement, CentresOnTheScreenOrOverARectangle)
{
    QWidget window;
    window.resize(200, 100);
    // Zero sizes mean centring on the available screen area.
    Utilities::CenterForm(&window, 0, 0, 0, 0);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window.frameGeometry().center(), screen.center());

    // Top 1500, left 3000, height 4500, width 6000 twips: 100, 200, 300 and 400 pixels.
    Utilities::CenterForm(&window, 1500, 3000, 4500, 6000);
    // At 15 twips per pixel, 1500/15 = 100 and 3000/15 = 200; QRect takes left, top, width and
    // height, hence 200, 100, 400, 300.
    EXPECT_EQ(window.frameGeometry().center(), QRect(200, 100, 400, 300).center());
}

TEST(UtilitiesErrors, TheAnswerSaysWhatTheCallerDoesNext)
{
    const struct
    {
        MsgAnswer answer;
        int result;
    } cases[] = {
        {MsgAnswer::Abort, Utilities::Leave},
        {MsgAnswer::Retry, Utilities::Retry},
        {MsgAnswer::Ignore, Utilities::ResumeNext},
        {MsgAnswer::Cancel, Utilities::Leave}, // the box closed without an answer
    };
    for (const auto &c : cases) {
        ScriptedMessages messages;
        // The procedure name given to HandleError appears in the first line of the message.
        messages.expect("An unexpected error occurred in frmFind.Find.", c.answer);
        try {
            throw DataError(EngineError::NoCurrentRecord, "Recordset", "No current row.");
        } catch (const DataError &) {
            // With no exception passed, HandleError works on the one being handled, so it is
            // called inside the catch.
            EXPECT_EQ(Utilities(messages).HandleError("frmFind.Find"), c.result);
        }
        const Message &shown = messages.shown().first();
        // For a DataError the message adds the description, number and source.
        EXPECT_TRUE(shown.text.contains("No current row.\n\nError number: 3021, source: Recordset"))
            << shown.text.toStdString();
        EXPECT_EQ(shown.buttons, MsgButtons::AbortRetryIgnore);
        EXPECT_EQ(shown.icon, MsgIcon::Critical);
    }

    ScriptedMessages messages;
    // With an empty procedure name the first line has no "in" part, and a plain exception
    // contributes its what() text.
    messages.expect("An unexpected error occurred.\n\nThe disk is full.", MsgAnswer::Ignore);
    EXPECT_EQ(Utilities(messages).HandleError(
                  "", std::make_exception_ptr(std::runtime_error("The disk is full."))),
              Utilities::ResumeNext);
}

// What something outside caused is told in its own words: another program's save with Retry and
// Cancel, a database that cannot be reached with OK alone; neither as an unexpected error.
TEST(UtilitiesErrors, OutsideFailuresAreToldInTheirOwnWords)
{
    const struct
    {
        qint32 number;
        MsgAnswer answer;
        MsgButtons buttons;
        int result;
    } cases[] = {
        {EngineError::Locked, MsgAnswer::Retry, MsgButtons::RetryCancel, Utilities::Retry},
        {EngineError::Locked, MsgAnswer::Cancel, MsgButtons::RetryCancel, Utilities::Leave},
        {EngineError::Unreachable, MsgAnswer::OK, MsgButtons::OK, Utilities::Leave},
    };
    for (const auto &c : cases) {
        ScriptedMessages messages;
        const QString text = "The database \"/d/qms.tdb\" is held up.";
        messages.expect(text, c.answer);
        EXPECT_EQ(
            Utilities(messages).HandleError(
                "clsCrystal.Begin", std::make_exception_ptr(DataError(c.number, "Engine", text))),
            c.result);
        // Exactly one box is shown for each error.
        ASSERT_EQ(messages.shown().size(), 1);
        // The text is the error's description as it stands, with no unexpected-error heading.
        EXPECT_EQ(messages.shown().first().text, text);
        EXPECT_EQ(messages.shown().first().buttons, c.buttons);
    }
}

} // namespace
