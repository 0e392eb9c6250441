/*
 * Ties each field or tool of the manual window that depends on a right to the user right it needs,
 * in one table built on first use and shared by every caller. HandleRights walks the whole table
 * to enable controls, while manualToolRight looks up a single tool when it is clicked.
 */
#include "app/manuals/ManualTools.h"

const QList<ManualControlRight> &manualControlRights()
{
    static const QList<ManualControlRight> rights = {
        {"bndPopupDocs", "Add Documents", urAddDocumentsToManualContents},
        {"bndPopupDocs", "View Document", urviewdocumentdetail},
        {"bndPopupDocs", "Remove Document", urRemoveDocumentsFromManualContents},
        {"bndPopupUsers", "Release to Users", urReleaseManualsToUsers},
        {"bndPopupUsers", "View User", urviewuserdetail},
        {"bndPopupUsers", "Remove User", urCollectManualsFromUsers},
        {"bndPopupUsers", "Edit Copy Number", urEditManualCopyNumbersOfReleasedManuals},
        {"bndPopupVirtual", "Add to Users", urAddManualsToOthersPersonalLists},
        {"bndPopupVirtual", "View User", urviewuserdetail},
        {"bndPopupVirtual", "Remove User", urRemoveManualsFromOthersPersonalLists},
        {"bndView", "Master Document List", urViewDocumentList},
        {"bndView", "Manual List", urViewManualList},
        {"bndView", "User List", urVIEWUSERLIST},
        {{}, "txtManNotes", urEditManualNotes},
        {{}, "txtManualName", urEditManualName},
        {{}, "txtManUser3", urEditManualUser3},
        {{}, "txtManUser4", urEditManualUser4},
        {{}, "cmbManUser1", urEditManualUser1},
        {{}, "cmbManUser2", urEditManualUser2},
    };
    return rights;
}

std::optional<eUserRight> manualToolRight(const QString &band, const QString &name)
{
    for (const ManualControlRight &control : manualControlRights()) {
        // Field rows have an empty band and are skipped, so only tools answer. The band decides
        // between same-named tools: "Remove User" needs urCollectManualsFromUsers on bndPopupUsers
        // but urRemoveManualsFromOthersPersonalLists on bndPopupVirtual.
        if (!control.band.isEmpty() && control.band == band && control.name == name)
            return control.right;
    }
    // Tools missing from the table, such as "Open Document" of bndPopupDocs, need no right.
    return std::nullopt;
}
