/*
 * SearchRecordset looks for a row meeting a criterion, forward or backward, starting just past the
 * current row. On reaching the end it asks through the messages whether to go on from the other
 * end, and when the wrapped search also fails it reports that no records match. titles() gives
 * five rows with Beta twice, at codes 1 and 3, so each case shows which match was reached, and
 * where() reads the position afterwards.
 */
#include "app/common/RecordsetSearch.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/ScriptedMessages.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using Direction = Recordset::SearchDirection;

/// Codes 0 .. 4 with the titles Alpha, Beta, Gamma, Beta, Delta.
std::shared_ptr<Recordset> titles()
{
    auto rs = Recordset::inMemory(
        {FieldInfo::make("Code", FieldType::Long), FieldInfo::make("Title", FieldType::Text, 50)});
    int code = 0;
    for (const char *title : {"Alpha", "Beta", "Gamma", "Beta", "Delta"}) {
        rs->AddNew();
        rs->setValue("Code", code++);
        rs->setValue("Title", QString::fromLatin1(title));
        rs->Update();
    }
    return rs;
}

/// The current row's code, or BOF / EOF.
QString where(const Recordset &rs)
{
    if (rs.Bof())
        return "BOF";
    if (rs.Eof())
        return "EOF";
    return rs.value("Code").toString();
}

TEST(SearchRecordset, SkipsTheCurrentRowAndOffersToWrap)
{
    const QString fromStart = "Continue search from beginning of file?";
    const QString fromEnd = "Continue search from end of file?";
    const QString none = "Sorry, no records meet your criteria";
    // The criterion matches titles whatever their case. From code 3 forward, the current Beta is
    // skipped and the end is reached: Yes wraps to code 1, and No leaves the rows at EOF. A
    // wrapped search that fails ends on the first row going forward and on the last row going
    // backward.
    const struct
    {
        const char *title;
        int from;
        Direction direction;
        std::optional<MsgAnswer> wrap; // the answer to the wrap question, when asked
        bool found;
        const char *after;
    } cases[] = {
        {"beta", 0, Direction::Forward, {}, true, "1"},
        {"beta", 1, Direction::Forward, {}, true, "3"},
        {"beta", 3, Direction::Forward, MsgAnswer::Yes, true, "1"},
        {"beta", 3, Direction::Forward, MsgAnswer::No, false, "EOF"},
        {"alpha", 0, Direction::Forward, MsgAnswer::Yes, true, "0"}, // the first row counts
        {"beta", 4, Direction::Backward, {}, true, "3"},
        {"beta", 1, Direction::Backward, MsgAnswer::Yes, true, "3"},
        {"beta", 1, Direction::Backward, MsgAnswer::No, false, "BOF"},
        {"delta", 4, Direction::Backward, MsgAnswer::Yes, true, "4"}, // the last row counts
        {"Zeta", 2, Direction::Forward, MsgAnswer::Yes, false, "0"},
        {"Zeta", 2, Direction::Backward, MsgAnswer::Yes, false, "4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 from %2 %3")
                         .arg(c.title)
                         .arg(c.from)
                         .arg(c.direction == Direction::Forward ? "forward" : "backward")
                         .toStdString());
        ScriptedMessages messages;
        if (c.wrap)
            messages.expect(c.direction == Direction::Forward ? fromStart : fromEnd, *c.wrap);
        // The not-found message is expected only after a Yes to the wrap question.
        if (c.wrap == MsgAnswer::Yes && !c.found)
            messages.expect(none);
        auto rs = titles();
        rs->MoveFirst();
        // MoveFirst and then Move by the start code put the rows on the row with that code.
        rs->Move(c.from);
        EXPECT_EQ(SearchRecordset(*rs, Criterion::equals("Title", c.title), c.direction, messages),
                  c.found);
        EXPECT_EQ(where(*rs), c.after);
        for (const Message &shown : messages.shown()) {
            EXPECT_EQ(shown.icon, shown.text == none ? MsgIcon::Information : MsgIcon::Question);
            EXPECT_TRUE(shown.title.isEmpty()); // the program's title
        }
    }
}

TEST(SearchRecordset, AnEmptyListFindsNothing)
{
    ScriptedMessages messages;
    messages.expect("Continue search from end of file?", MsgAnswer::Yes)
        .expect("Sorry, no records meet your criteria");
    auto rs = Recordset::inMemory({FieldInfo::make("Title", FieldType::Text, 50)});
    // An empty recordset still gets the wrap question and the not-found message, and it ends at
    // EOF.
    EXPECT_FALSE(
        SearchRecordset(*rs, Criterion::equals("Title", "x"), Direction::Backward, messages));
    EXPECT_TRUE(rs->Eof());
}

} // namespace
