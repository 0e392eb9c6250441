/*
 * Checks which window fields and popup tools documentToolStates enables for a given
 * DocumentRights, and in what order it lists them. rights() builds the rights from an owner flag,
 * an approver flag, two sets of right numbers and a may-write flag. enabled() reduces the returned
 * states to the set of enabled entries, so each case can state exactly what it expects.
 */
#include "app/documents/DocumentTools.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

/// The fields and tools `rights` enables, as "band/name" (a field as its name alone).
QSet<QString> enabled(const DocumentRights &rights)
{
    // Each enabled state becomes "band/name", or just the name when its band is empty, which is
    // how a window field such as "txtDocTitle" appears.
    QSet<QString> on;
    for (const ToolState &state : documentToolStates(rights)) {
        if (state.enabled == true)
            on << (state.band.isEmpty() ? state.name : state.band + '/' + state.name);
    }
    return on;
}

// The sets are captured by value in the lambdas, so the two right predicates still work after this
// helper returns. mayWrite defaults to true, meaning a session that may write to the database.
DocumentRights rights(bool owner, bool approver, QSet<int> ownerRights, QSet<int> userRights,
                      bool mayWrite = true)
{
    // The values go in the order owner, approver, owner-right test, user-right test, may-write;
    // each test is simply membership in its set.
    return {owner, approver, [=](eOwnerRight r) { return ownerRights.contains(r); },
            [=](eUserRight r) { return userRights.contains(r); }, mayWrite};
}

// Each expected set is compared whole, so an entry enabled beyond the expected ones fails the case
// as surely as a missing one. The first two cases show that an owner's title field follows the
// owner right orEditDocumentTitle and not the user right urEditDocumentTitles. The last case shows
// that a read-only session takes away adding and deleting revisions but keeps the viewing tools.
TEST(DocumentTools, EachFieldAndToolFollowsItsRightForOwnersAndForOthers)
{
    const QSet<QString> revisionTools = {"bndRev/Add Revision", "bndRev/Delete Revision",
                                         "bndRev/Edit Revision Data"};
    const struct
    {
        const char *who;
        DocumentRights rights;
        QSet<QString> on;
    } cases[] = {
        {"an owner in a database that grants owners nothing, who may view users",
         rights(true, false, {}, {urviewuserdetail, urEditDocumentTitles}),
         revisionTools +
             QSet<QString>{"bndUserPopup/View User Info", "bndVirtualPopup/View User Info"}},
        {"an owner who may edit titles and add approvers",
         rights(true, false, {orEditDocumentTitle, oraddremoveapprovers}, {}),
         revisionTools + QSet<QString>{"txtDocTitle", "bndApproverPopup/Add Approvers",
                                       "bndApproverPopup/Remove Approver"}},
        {"an approver without the right to view revisions",
         rights(false, true, {}, {}),
         {"bndRev/Edit Revision Data"}},
        {"a user who may add to others' lists but not remove from them",
         rights(false, false, {orAddToUsersPersonal}, {urAddDocumentsToOthersPersonalLists}),
         {"bndVirtualPopup/Add to Users"}},
        {"a user who may change the level of others' copies only",
         rights(false, false, {}, {urChangeRevisionLevelsOfOthersReleasedDocuments}),
         {}},
        {"a user who may change the level of own copies, view revisions and manuals",
         rights(false, false, {},
                {urChangeRevisionLevelOfOwnReleasedDocumentCopies, urViewRevisionDetail,
                 urViewManualdetail, urEditDocumentLocation}),
         {"bndUserPopup/Set Revision", "bndRev/Edit Revision Data",
          "bndManualPopup/View Manual Info", "txtDocLocation", "cmdBrowse"}},
        {"a user without rights", rights(false, false, {}, {}), {}},
        {"an owner in a session that may only read the database",
         rights(true, false, {}, {urviewuserdetail}, false),
         {"bndRev/Edit Revision Data", "bndUserPopup/View User Info",
          "bndVirtualPopup/View User Info"}},
    };
    // The case's description is streamed into the failure, so a mismatch names the kind of user.
    for (const auto &c : cases)
        EXPECT_EQ(enabled(c.rights), c.on) << c.who;
}

// A user without rights is enough here, because the list holds every field and tool whether or not
// it is enabled; only the flags change with the rights.
TEST(DocumentTools, TheOrderIsTheWindowsFieldsThenItsBands)
{
    const QList<ToolState> states = documentToolStates(rights(false, false, {}, {}));
    ASSERT_EQ(states.size(), 30);
    EXPECT_EQ(states.first().name, "txtDocNotes");
    EXPECT_EQ(states.at(9).band, "bndSecured");
    EXPECT_EQ(states.last().band, "bndVirtualPopup");
}

} // namespace
