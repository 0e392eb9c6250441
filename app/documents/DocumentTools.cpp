/*
 * Decides, from a fixed table of rules, which of the document window's fields and tools are
 * enabled for a given set of rights, and maps tool names to the status-bar text shown while their
 * command runs. documentToolStates walks the table in its own order and asks enabled() about each
 * row, so the list it returns keeps the table's order. The kind of each rule decides whether the
 * owner right, the user right, the owner or approver flags, or the write permission is consulted.
 */
#include "app/documents/DocumentTools.h"

#include <QHash>

namespace {

/// How a field or tool is decided.
enum class By {
    // Under Rights the owner flag picks which one of the two rights is tested; the other is never
    // consulted.
    Rights,    ///< owners by the owner right, others by the user right
    Owners,    ///< enabled for owners only
    Viewers,   ///< owners, approvers and users with the user right
    UserRight, ///< everyone by the user right
};

// One row of the table: the band it belongs to ("" for the record's own fields), the field or tool
// name, how it is decided, and the two rights that decision may use.
struct Rule
{
    const char *band;
    const char *name;
    By by;
    eOwnerRight owner;
    eUserRight user;
};

constexpr eOwnerRight noOwnerRight = eOwnerRight(0);

// The eight record fields come first, with cmdBrowse among them on the location's rights, and then
// each band's tools; the two "View User Info" rows are separate entries with the same rule.
const Rule rules[] = {
    {"", "txtDocNotes", By::Rights, orEditDocumentNotes, urEditDocumentNotes},
    {"", "txtDocNum", By::Rights, orEditDocumentNumber, ureditdocumentnumbers},
    {"", "txtDocTitle", By::Rights, orEditDocumentTitle, urEditDocumentTitles},
    {"", "txtDocLocation", By::Rights, orEditDocumentLocation, urEditDocumentLocation},
    {"", "cmdBrowse", By::Rights, orEditDocumentLocation, urEditDocumentLocation},
    {"", "cmbDocUser1", By::Rights, orEditDepartment, urEditdocumentuser1},
    {"", "cmbDocUser2", By::Rights, orEditCategory, urEditdocumentuser2},
    {"", "txtDocUser3", By::Rights, orEditReference, urEditdocumentuser3},
    {"", "txtDocUser4", By::Rights, orEditKeywords, urEditdocumentuser4},
    {"bndSecured", "Make Secured", By::Rights, orChangeSecurityLevel, urEditDocumentSecurityLevels},
    {"bndSecured", "Make Unsecured", By::Rights, orChangeSecurityLevel,
     urEditDocumentSecurityLevels},
    {"bndControlled", "Make Controlled", By::Rights, orchangecontrolledsetting,
     urchangecontrolledsetting},
    {"bndControlled", "Make Uncontrolled", By::Rights, orchangecontrolledsetting,
     urchangecontrolledsetting},
    {"bndRev", "Add Revision", By::Owners, noOwnerRight, eUserRight(0)},
    {"bndRev", "Delete Revision", By::Owners, noOwnerRight, eUserRight(0)},
    {"bndRev", "Edit Revision Data", By::Viewers, noOwnerRight, urViewRevisionDetail},
    {"bndUserPopup", "Set Revision", By::Rights, orChangeReleaseRevisionLevel,
     urChangeRevisionLevelOfOwnReleasedDocumentCopies},
    {"bndUserPopup", "Release to Users", By::Rights, orReleaseToUsers, urReleaseDocumentsToUsers},
    {"bndUserPopup", "Remove From User", By::Rights, orCollectFromUsers,
     urCollectDocumentsFromUsrs},
    {"bndUserPopup", "View User Info", By::UserRight, noOwnerRight, urviewuserdetail},
    {"bndManualPopup", "Add to Manuals", By::Rights, orAddToManuals,
     urAddDocumentsToManualContents},
    {"bndManualPopup", "Remove From Manual", By::Rights, orRemoveFromManuals,
     urRemoveDocumentsFromManualContents},
    {"bndManualPopup", "View Manual Info", By::UserRight, noOwnerRight, urViewManualdetail},
    {"bndOwnerPopup", "Add Owners", By::Rights, orAddRemoveOwners, urAssigndocumentowners},
    {"bndOwnerPopup", "Remove Owner", By::Rights, orAddRemoveOwners, urAssigndocumentowners},
    {"bndApproverPopup", "Add Approvers", By::Rights, oraddremoveapprovers,
     urassigndocumentapprovers},
    {"bndApproverPopup", "Remove Approver", By::Rights, oraddremoveapprovers,
     urassigndocumentapprovers},
    {"bndVirtualPopup", "Add to Users", By::Rights, orAddToUsersPersonal,
     urAddDocumentsToOthersPersonalLists},
    {"bndVirtualPopup", "Delete From User", By::Rights, orRemoveFromUserPersonal,
     urRemoveDocumentsFromOthersPersonalLists},
    {"bndVirtualPopup", "View User Info", By::UserRight, noOwnerRight, urviewuserdetail},
};

// Both callbacks must be set for the kinds that call them, since calling an empty std::function
// throws std::bad_function_call. For example, an approver without urViewRevisionDetail still gets
// "Edit Revision Data" under Viewers, but not "Add Revision", which Owners reserves for owners in
// a session that may write.
bool enabled(const Rule &rule, const DocumentRights &rights)
{
    switch (rule.by) {
    case By::Rights:
        return rights.owner ? rights.ownerAccess(rule.owner) : rights.userAccess(rule.user);
    case By::Owners:
        return rights.owner && rights.mayWrite;
    case By::Viewers:
        return rights.owner || rights.approver || rights.userAccess(rule.user);
    case By::UserRight:
        return rights.userAccess(rule.user);
    }
    // Reached only when rule.by holds none of the four enumerators, in which case the tool is
    // disabled.
    return false;
}

} // namespace

// Returns one state per row of rules, 30 with the table as given, with band and name converted
// from the table's Latin-1 texts.
QList<ToolState> documentToolStates(const DocumentRights &rights)
{
    QList<ToolState> states;
    for (const Rule &rule : rules)
        states << ToolState{QLatin1String(rule.band), QLatin1String(rule.name),
                            enabled(rule, rights)};
    return states;
}

QString documentToolProgress(const QString &tool)
{
    // Built once, on the first call. Several tools share one text, such as both "Move Approver"
    // tools. A tool not listed, for example "Make Secured", gets the empty QString that value()
    // returns, which means no progress text.
    static const QHash<QString, QString> texts = {
        {"Open Document", "Opening Document"},
        {"Add to Manuals", "Opening Manual List to add this document to a manual"},
        {"Release to Users", "Opening User List to release this Document to Users"},
        {"Add to Users", "Opening User List to add Users for this Document"},
        {"Close", "Closing Form"},
        {"Add Revision", "Adding New Revision"},
        {"Delete Revision", "Deleting Revision"},
        {"Edit Revision Data", "Opening Revision Record"},
        {"Open Revision", "Opening Revision File"},
        {"Add Approvers", "Opening User List to add Approvers for this Document"},
        {"Add Owners", "Opening User List to add Owners for this Document"},
        {"Remove From User", "Removing Document from a User"},
        {"View User Info", "Opening User Record"},
        {"Remove From Manual", "Removing Document from Manual"},
        {"View Manual Info", "Opening Manual Record"},
        {"Remove Owner", "Removing User from Owner List"},
        {"Remove Approver", "Removing User from Approvers List"},
        {"Move Approver Up", "Changing the Approval Order"},
        {"Move Approver Down", "Changing the Approval Order"},
        {"SetRevTo", "Changing Released Document Revision Level"},
        {"Previous", "Moving to previous record"},
        {"Next", "Moving to next record"},
        {"User List", "Opening User List"},
        {"Master Document List", "Opening Document List"},
        {"Manual List", "Opening Manual List"},
        {"Personal List", "Opening Personal List"},
        {"Find", "Finding Document"},
        {"Make Controlled", "Changing Control Status"},
        {"Make Uncontrolled", "Changing Control Status"},
        {"Delete From User", "Removing Document from User"},
        {"Report Wizard", "Loading Reports"},
        {"AutoReport", "Loading Report"},
        {"Check Spelling", "Loading Spell Checker"},
        {"Spell Checking Options", "Loading Spell Checker"},
        {"Reset Defaults", "Loading Spell Checker"},
        {"About", "Loading About Screen"},
        {"Help Contents", "Loading Help"},
        {"Search for a Help Topic", "Loading Help"},
        {"HowDoI", "Loading Help"},
        {"Web Intranet Support", "Connecting to the Web"},
        {"Technical Support Request", "Connecting to the Web"},
        {"How to contact support", "Loading Help"},
        {"Help", "Loading Help"},
    };
    return texts.value(tool);
}
