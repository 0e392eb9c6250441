// The report wizard's data page: the rows each filter code shows, and the arguments the
// choices on them give PrintReport.
#include "app/reports/ReportWizardRules.h"

#include "platform/data/Value.h"

#include <gtest/gtest.h>

namespace {

using enum ReportDataList;

TEST(ReportWizardRules, EachFilterCodeShowsItsRows)
{
    const struct
    {
        QList<int> codes;
        ReportDataRows rows;
    } cases[] = {
        {{0, 11, 12, 13, 14, 15}, {None, Documents, None}},
        {{1}, {None, DocumentQueries, None}},
        {{21}, {DocumentQueries, FirstDate, LastDate}},
        {{2, 16, 17}, {None, Manuals, None}},
        {{3}, {None, ManualQueries, None}},
        {{4, 18, 19, 20}, {None, Users, None}},
        {{5}, {None, UserQueries, None}},
        {{6}, {None, Revisions, None}},
        {{10}, {ManualQueries, DocumentQueries, Users}},
    };
    for (const auto &c : cases) {
        for (int code : c.codes) {
            const auto rows = reportDataRows(code);
            ASSERT_TRUE(rows) << code;
            EXPECT_EQ(*rows, c.rows) << code;
        }
    }
    // A code that asks for no data passes the page over.
    for (const QVariant &code :
         {QVariant(7), QVariant(8), QVariant(9), QVariant(22), QVariant(-1), nullValue()})
        EXPECT_FALSE(reportDataRows(code)) << code.toString().toStdString();

    EXPECT_EQ(reportDataCaption(FirstDate), "Select a date range for Revisions");
    EXPECT_EQ(reportDataCaption(Revisions), "Select a revision");
    EXPECT_TRUE(isQueryList(UserQueries));
    EXPECT_FALSE(isQueryList(Users));
}

// The identifiers the data server would give the chosen documents, manuals and users.
const RecordIdentifiers ids{
    .document = [](qint32 n) { return QString("DOC%1").arg(n); },
    .manual = [](qint32 n) { return QString("MAN%1").arg(n); },
    .user = [](qint32 n) { return QString("USER%1").arg(n); },
};

TEST(ReportWizardRules, ChoicesBecomeThePrintArguments)
{
    const struct
    {
        QVariant code;
        ReportDataChoices choices;
        ReportArguments expected;
    } cases[] = {
        {12, {{std::nullopt, 4, std::nullopt}}, {.DocumentID = "DOC4"}},
        {0, {}, {}},
        {1, {{std::nullopt, 2, std::nullopt}}, {.DocQueryID = 2}},
        {1, {}, {}}, // no query: 0, which PrintReport refuses
        {17, {{std::nullopt, 3, std::nullopt}}, {.ManualID = "MAN3"}},
        {3, {{std::nullopt, 2, std::nullopt}}, {.ManQueryID = 2}},
        {19, {{std::nullopt, 7, std::nullopt}}, {.UserID = "USER7"}},
        {5, {{std::nullopt, 1, std::nullopt}}, {.UserQueryID = 1}},
        {6, {{std::nullopt, 9, std::nullopt}}, {.RevisionID = 9}},
        {10, {{2, 3, 5}}, {.UserID = "USER5", .DocQueryID = 3, .ManQueryID = 2}},
        {10, {{std::nullopt, std::nullopt, 5}}, {.UserID = "USER5"}},
        // Code 21: without a query every document (-1); the dates only as a pair.
        {21,
         {{1, std::nullopt, std::nullopt}, "3/7/2022", "10/15/2022"},
         {.DocQueryID = 1, .FirstDate = "3/7/2022", .LastDate = "10/15/2022"}},
        {21, {{}, "01/01/2020", ""}, {.DocQueryID = -1}},
        {21, {{}, "", "01/01/2020"}, {.DocQueryID = -1}},
        // Dates and entries that the code does not ask for are not passed.
        {7, {{1, 2, 3}, "1/1/2020", "1/2/2020"}, {}},
        {nullValue(), {{1, 2, 3}}, {}},
        {4, {{1, std::nullopt, 3}, "1/1/2020", "1/2/2020"}, {}},
    };
    for (const auto &c : cases) {
        const ReportArguments a = reportArguments(c.code, c.choices, ids);
        EXPECT_EQ(a, c.expected) << c.code.toString().toStdString() << ": "
                                 << a.UserID.toStdString() << "|" << a.UserQueryID << "|"
                                 << a.DocumentID.toStdString() << "|" << a.DocQueryID << "|"
                                 << a.ManualID.toStdString() << "|" << a.ManQueryID << "|"
                                 << a.RevisionID << "|" << a.FirstDate.toStdString() << "|"
                                 << a.LastDate.toStdString();
    }
}

TEST(ReportWizardRules, EveryRowChosenGivesWhatPrintReportRequires)
{
    const ReportDataChoices everything{{1, 2, 3}, "1/1/2020", "1/2/2020"};
    for (const ReportFilter &filter : reportFilters()) {
        SCOPED_TRACE(filter.code);
        EXPECT_EQ(missingReportData(filter, reportArguments(filter.code, everything, ids)), "");
        // Nothing chosen: PrintReport tells what is missing (code 21 requires nothing).
        EXPECT_EQ(missingReportData(filter, reportArguments(filter.code, {}, ids)),
                  filter.missingMessage);
    }
}

} // namespace
