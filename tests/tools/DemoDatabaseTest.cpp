// The demonstration database as its users meet it: every user can list documents and manuals,
// the office staff may change their own passwords, the workgroups' rights show as the workgroup
// window keeps them, owners may look after their documents, every user has the options a new
// user starts with, approvals come before their revisions take effect, and the values shown in
// validated fields are in their keyword lists.

#include "app/users/RightsTree.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/QueryStore.h"
#include "outside/redoda/WorkgroupList.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/DemoProgram.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Walks the store's query recordset to its end and collects each row's QueryName as text.
QStringList queryNames(QueryStore &store)
{
    QStringList names;
    const auto rows = store.Queries();
    for (; !rows->Eof(); rows->MoveNext())
        names << fieldText(rows->value(QStringLiteral("QueryName")));
    return names;
}

QVariant scalar(vuvIVU &session, const QString &sql)
{
    // First column of the first row; every caller asks for a COUNT, which always gives one row.
    return session.GetRecordset(sql)->value(0);
}

/// One user of each workgroup of the demo.
const QStringList workgroupMembers = {QStringLiteral("Dana Whitfield"),
                                      QStringLiteral("Rita Jansen"), QStringLiteral("Tom Okafor"),
                                      QStringLiteral("Sam Castillo")};

} // namespace

TEST(DemoDatabase, EveryUserCanListDocumentsAndManuals)
{
    for (const QString &user : workgroupMembers) {
        SCOPED_TRACE(user.toStdString());
        // Each user gets a DemoProgram of their own, so the queries shown follow that user's
        // rights.
        DemoProgram demo(user);
        vuvIVU &session = *demo.program().oZAD;
        // Document queries come from the document data server's query store, and the manual
        // queries below come from the manual's.
        const QStringList documentQueries = queryNames(*session.Document()->DataServer()->Query());
        EXPECT_TRUE(documentQueries.contains(QStringLiteral("All Documents")));
        EXPECT_TRUE(documentQueries.contains(QStringLiteral("Quality Procedures")));
        // "Work Instructions" is the shop floor's own query.
        EXPECT_EQ(documentQueries.contains(QStringLiteral("Work Instructions")),
                  user == QStringLiteral("Sam Castillo"));
        EXPECT_TRUE(queryNames(*session.Manual()->DataServer()->Query())
                        .contains(QStringLiteral("All Manuals")));
    }
}

TEST(DemoDatabase, StaffAndManagersMayChangeTheirOwnPassword)
{
    for (const QString &user : workgroupMembers) {
        SCOPED_TRACE(user.toStdString());
        DemoProgram demo(user);
        // Only Sam Castillo is expected to lack the right; every other member must hold it.
        EXPECT_EQ(demo.program().oZAD->UserAccess(urEditOwnUserPassword),
                  user != QStringLiteral("Sam Castillo")); // the shop floor's password is kept
    }
}

TEST(DemoDatabase, EveryWorkgroupHoldsTheGroupLineOfEachRightItHolds)
{
    DemoProgram demo;
    vuvIVU &session = *demo.program().oZAD;
    // Groups each right under its line; the descriptions come from the session by right number.
    const QList<RightsNode> tree =
        BuildRightsTree([&session](int n) { return session.urDescription(qint16(n)); });
    WorkgroupList &groups = *session.DataServer()->Groups();
    int checked = 0;
    for (const KeyValueItem &group : groups.Items()) {
        // Groups whose key is zero or less are skipped and not counted.
        if (group.cKey.toInt() <= 0)
            continue; // the built-in workgroups hold every right or none
        // One character per right, at position right - 1; '1' means held, so right 5 is held when
        // access[4] is '1'.
        const QString access = groups.Access(group.cKey.toInt());
        for (const RightsNode &line : tree) {
            for (const RightsNode &right : line.children) {
                // A held right under a line requires the line's own right to be held too.
                if (access.at(right.right - 1) == u'1') {
                    EXPECT_TRUE(access.at(line.right - 1) == u'1')
                        << group.vValue.toString().toStdString() << ": " << line.text.toStdString()
                        << " / " << right.text.toStdString();
                }
            }
        }
        ++checked;
    }
    // Exactly four workgroups with positive keys; a fifth one, or a lost one, fails here.
    EXPECT_EQ(checked, 4);
}

TEST(DemoDatabase, UsersHaveTheOptionsOfANewUser)
{
    // Pat Sample is checked along with the four workgroup members.
    for (const QString &user : workgroupMembers + QStringList{QStringLiteral("Pat Sample")}) {
        SCOPED_TRACE(user.toStdString());
        DemoProgram demo(user);
        vuvIVU &session = *demo.program().oZAD;
        // New-user defaults: the wizard, the delete check and the keyword prompt on, automatic
        // keyword adding off.
        EXPECT_TRUE(session.UserOption(uoUseNewDocumentWizard));
        EXPECT_TRUE(session.UserOption(uoVerifyDelete));
        EXPECT_TRUE(session.UserOption(uoPromptToAddNewKeyword));
        EXPECT_FALSE(session.UserOption(uoAutoAddNewKeyword));
    }
}

TEST(DemoDatabase, OwnersMayLookAfterTheirDocumentsButNotApproveForOthers)
{
    DemoProgram demo(QStringLiteral("Dana Whitfield"));
    vuvIVU &session = *demo.program().oZAD;
    // Every listed owner right must be held; streaming the right prints its number when one fails.
    for (const eOwnerRight right : {orEditDocumentTitle, orChangeSecurityLevel, orEditKeywords,
                                    orReleaseToUsers, orAddRemoveOwners, oraddremoveapprovers,
                                    orchangecontrolledsetting, orRemoveFromUserPersonal})
        EXPECT_TRUE(session.OwnerAccess(right)) << right;
    // Overriding an approval is the one owner right expected to be missing.
    EXPECT_FALSE(session.OwnerAccess(oroverrideapproval));
}

TEST(DemoDatabase, ApprovalsComeBeforeTheirRevisionsTakeEffect)
{
    DemoProgram demo;
    vuvIVU &session = *demo.program().oZAD;
    // Only revisions that have both an effective date and an approval date are compared.
    const QString approvedRevisions =
        QStringLiteral("FROM ApprovalRouting a JOIN Revisions r ON a.RevID = r.RevisionID "
                       "WHERE r.EffectiveDate IS NOT NULL AND a.DateApproved IS NOT NULL");
    // More than ten such pairs are required, so the checks below cannot pass on an empty set.
    ASSERT_GT(scalar(session, QStringLiteral("SELECT COUNT(*) ") + approvedRevisions).toInt(), 10);
    // No approval may be dated after its revision's effective date; equal dates pass.
    EXPECT_EQ(scalar(session, QStringLiteral("SELECT COUNT(*) ") + approvedRevisions +
                                  QStringLiteral(" AND a.DateApproved > r.EffectiveDate"))
                  .toInt(),
              0);
    // More than ten distinct approval dates, so the data cannot pass with one date used
    // everywhere.
    EXPECT_GT(scalar(session,
                     QStringLiteral("SELECT COUNT(DISTINCT a.DateApproved) ") + approvedRevisions)
                  .toInt(),
              10);
}

TEST(DemoDatabase, ValidatedFieldsShowOnlyKeywordsOfTheirLists)
{
    DemoProgram demo;
    vuvIVU &session = *demo.program().oZAD;
    // Each validated field, with the keyword table that lists its allowed values.
    const struct
    {
        const char *table;
        const char *field;
        const char *keywords;
    } fields[] = {{"Documents", "DocUser1", "ZADKeywords"},
                  {"Documents", "DocUser2", "ZADKeywords"},
                  {"Manuals", "ManUser1", "ZADKeywords"},
                  {"Manuals", "ManUser2", "ZADKeywords"},
                  {"Users", "User00", "UserKeywords"}};
    for (const auto &field : fields) {
        SCOPED_TRACE(field.field);
        // A value counts when it is neither null nor ''; IFNULL turns null into ''.
        const QString values = QStringLiteral("FROM %1 WHERE IFNULL(%2, '') <> ''")
                                   .arg(QLatin1String(field.table), QLatin1String(field.field));
        // Each field must hold at least one value, so the next check has something to test.
        EXPECT_GT(scalar(session, QStringLiteral("SELECT COUNT(*) ") + values).toInt(), 0);
        // Counts values that have no row in the keyword table with the same FieldName and Keyword;
        // a single such value makes the count 1 and fails.
        EXPECT_EQ(
            scalar(session, QStringLiteral("SELECT COUNT(*) ") + values +
                                QStringLiteral(" AND %1 NOT IN (SELECT Keyword FROM %2 "
                                               "WHERE FieldName = '%1')")
                                    .arg(QLatin1String(field.field), QLatin1String(field.keywords)))
                .toInt(),
            0);
    }
}
