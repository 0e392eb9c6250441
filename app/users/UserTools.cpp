/*
 * Turns the logged-in user's rights into the enabled state of the user window's controls. Each
 * rule names a band ("" for the window's own fields), a control and the one right it needs, and
 * every rule is answered by `userAccess` in table order. Some rules pick a different right when
 * the window shows the logged-in user.
 */
#include "app/users/UserTools.h"

QList<ToolState> userWindowToolStates(bool ownUser,
                                      const std::function<bool(eUserRight)> &userAccess)
{
    struct Rule
    {
        const char *band;
        const char *name;
        eUserRight right;
    };
    // For the user's own password the own-password right is chosen only when held; without it the
    // general urEditUserPassword decides, so either right can open the box. On the own personal
    // list one right each covers adding, and removing, documents and manuals alike.
    const Rule rules[] = {
        {"", "txtUserName", urEditUserName},
        {"", "txtPassword",
         ownUser && userAccess(urEditOwnUserPassword) ? urEditOwnUserPassword : urEditUserPassword},
        {"", "txtEmail", uredituseremail},
        {"", "txtAlias", urEditUserAlais},
        {"", "txtTitle", urEditUserTitle},
        {"", "ComboWorkgroups", urChangeUsersWorkGroup},
        {"", "UserFields", urEditCustomizableFields},
        {"mnuView", "Master Document List", urViewDocumentList},
        {"mnuView", "Manual List", urViewManualList},
        {"mnuView", "User List", urVIEWUSERLIST},
        {"bndCopies", "Add Document", urReleaseDocumentsToUsers},
        {"bndCopies", "Remove Document", urCollectDocumentsFromUsrs},
        {"bndCopies", "Add Manual", urReleaseManualsToUsers},
        {"bndCopies", "Remove Manual", urCollectManualsFromUsers},
        {"bndCopies", "View Document", urviewdocumentdetail},
        {"bndCopies", "View Manual", urViewManualdetail},
        {"bndCopies", "Set Revision",
         ownUser ? urChangeRevisionLevelOfOwnReleasedDocumentCopies
                 : urChangeRevisionLevelsOfOthersReleasedDocuments},
        {"bndVirtual", "Add Document",
         ownUser ? urADDTOPERSONAL : urAddDocumentsToOthersPersonalLists},
        {"bndVirtual", "Remove Document",
         ownUser ? urRemoveFromPersonal : urRemoveDocumentsFromOthersPersonalLists},
        {"bndVirtual", "Add Manual", ownUser ? urADDTOPERSONAL : urAddManualsToOthersPersonalLists},
        {"bndVirtual", "Remove Manual",
         ownUser ? urRemoveFromPersonal : urRemoveManualsFromOthersPersonalLists},
        {"bndVirtual", "View Document", urviewdocumentdetail},
        {"bndVirtual", "View Manual", urViewManualdetail},
        {"bndOwns", "Add Document", urAssigndocumentowners},
        {"bndOwns", "Remove Document", urAssigndocumentowners},
        {"bndOwns", "View Document", urviewdocumentdetail},
        {"bndApproves", "Add Document", urassigndocumentapprovers},
        {"bndApproves", "Remove Document", urassigndocumentapprovers},
        {"bndApproves", "View Document", urviewdocumentdetail},
    };
    QList<ToolState> states;
    // The same tool name in different bands, such as "Add Document", gets a separate state for
    // each band.
    for (const Rule &rule : rules)
        states << ToolState{QLatin1String(rule.band), QLatin1String(rule.name),
                            userAccess(rule.right)};
    return states;
}
