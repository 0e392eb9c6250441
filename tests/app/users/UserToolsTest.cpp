/*
 * Checks which fields and tools the user window enables for the logged-in user's own record and
 * for another user's, given a workgroup's rights. The helper passes the rights as a predicate to
 * userWindowToolStates and collects each enabled state as a single string. The cases show that the
 * rights for one's own copies and lists act only on one's own record, and the rights for others
 * act only on another's.
 */
#include "app/users/UserTools.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

/// The fields and tools on for the user shown (`own`: the logged-in user) when the workgroup
/// grants `rights`, as "band/name" (a field as its name alone).
QSet<QString> enabled(bool own, const QSet<int> &rights)
{
    QSet<QString> on;
    // The predicate answers from the case's set, so each case switches on exactly the rights it
    // lists and no others.
    for (const ToolState &state :
         userWindowToolStates(own, [&](eUserRight right) { return rights.contains(right); })) {
        // A tool in a band is written "band/name" and a bare field by its name alone, which is the
        // form the cases' strings take.
        if (state.enabled == true)
            on << (state.band.isEmpty() ? state.name : state.band + '/' + state.name);
    }
    return on;
}

// Others' copies and personal lists take the rights for others; one's own take one's own.
TEST(UserTools, OthersCopiesTakeTheRightsForOthersAndOnesOwnTheOwnRights)
{
    const QSet<int> ownRights = {urADDTOPERSONAL, urRemoveFromPersonal,
                                 urChangeRevisionLevelOfOwnReleasedDocumentCopies,
                                 urEditOwnUserPassword};
    const QSet<int> othersRights = {
        urAddDocumentsToOthersPersonalLists, urRemoveDocumentsFromOthersPersonalLists,
        urAddManualsToOthersPersonalLists, urRemoveManualsFromOthersPersonalLists,
        urChangeRevisionLevelsOfOthersReleasedDocuments};
    const QSet<QString> ownTools = {"bndVirtual/Add Document", "bndVirtual/Remove Document",
                                    "bndVirtual/Add Manual",   "bndVirtual/Remove Manual",
                                    "bndCopies/Set Revision",  "txtPassword"};
    // The rights for others include no password right, so the password box stays off on another's
    // record; there it takes urEditUserPassword, as the last case shows.
    const QSet<QString> othersTools = ownTools - QSet<QString>{"txtPassword"};
    const struct
    {
        const char *what;
        bool own;
        QSet<int> rights;
        QSet<QString> on;
    } cases[] = {
        {"one's own, with the own rights", true, ownRights, ownTools},
        {"another's, with only the own rights", false, ownRights, {}},
        {"another's, with the rights for others", false, othersRights, othersTools},
        {"one's own, with only the rights for others", true, othersRights, {}},
        {"another's, releasing and collecting",
         false,
         {urReleaseDocumentsToUsers, urCollectManualsFromUsers},
         {"bndCopies/Add Document", "bndCopies/Remove Manual"}},
        {"the record's fields",
         false,
         {urEditUserName, urEditUserPassword, urChangeUsersWorkGroup, urEditCustomizableFields},
         {"txtUserName", "txtPassword", "ComboWorkgroups", "UserFields"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(enabled(c.own, c.rights), c.on) << c.what;
}

} // namespace
