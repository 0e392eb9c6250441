#pragma once

#include <QString>

// Rights and options are numbered flags. Flag n is character n (1-based) of a digit string:
// "1" means on or granted; any other character, and a position past the end, means off.

/// User rights, granted to workgroups (the workgroup's `Access` string).
/// Two rights share position 52. `General` and `Personal` only head the groups that follow
/// them when the rights are listed.
enum eUserRight : qint16 {
    urViewDocumentList = 1,
    urCreateNewDocument = 2,
    urdeletedocument = 3,
    urCreateNewdocumentquery = 4,
    urAssignDocumentQuery = 5,
    urViewManualList = 10,
    urCreateNewManual = 11,
    urDeleteManual = 12,
    urCreateNewManualQuery = 13,
    urassignManualQuery = 14,
    urVIEWUSERLIST = 20,
    urCreateNewUser = 21,
    urDeleteUser = 22,
    urCreateNewUserQuery = 23,
    urassignUserQuery = 24,
    urviewdocumentdetail = 30,
    urEditUserFields = 31,
    urEditDocumentTitles = 32,
    ureditdocumentnumbers = 33,
    urEditDocumentSecurityLevels = 34,
    urEditdocumentuser1 = 35,
    urEditdocumentuser2 = 36,
    urEditdocumentuser3 = 37,
    urEditdocumentuser4 = 38,
    urEditDocumentNotes = 39,
    urActAsDocumentOwner = 40,
    urEditDocumentLocation = 41,
    urchangecontrolledsetting = 42,
    urViewManualdetail = 50,
    urEditManualName = 51,
    urChangeUsersWorkGroup = 52,
    urEditManualUser1 = 52,
    urEditManualUser2 = 53,
    urEditManualUser3 = 54,
    urEditManualUser4 = 55,
    urEditManualNotes = 56,
    urviewuserdetail = 70,
    urEditUserName = 71,
    urEditUserAlais = 72,
    urEditUserPassword = 73,
    urEditUserTitle = 74,
    uredituseremail = 75,
    urEditCustomizableFields = 77,
    urViewRevisionDetail = 90,
    urSetCurrentRevision = 91,
    urApprovalOverride = 92,
    urEditChangeDescription = 93,
    urEditEffectiveDate = 94,
    urEditRevUser1 = 95,
    urEditRevUser2 = 96,
    General = 99,
    urAddDocumentsToManualContents = 100,
    urRemoveDocumentsFromManualContents = 101,
    urReleaseDocumentsToUsers = 102,
    urCollectDocumentsFromUsrs = 103,
    urReleaseManualsToUsers = 104,
    urCollectManualsFromUsers = 105,
    urAssigndocumentowners = 106,
    urassigndocumentapprovers = 107,
    urAddDocumentsToOthersPersonalLists = 108,
    urAddManualsToOthersPersonalLists = 109,
    urRemoveDocumentsFromOthersPersonalLists = 110,
    urRemoveManualsFromOthersPersonalLists = 111,
    urChangeRevisionLevelsOfOthersReleasedDocuments = 112,
    urEditManualCopyNumbersOfReleasedManuals = 113,
    urAddKeywordsToValidatedFields = 114,
    Personal = 129,
    urADDTOPERSONAL = 130,
    urRemoveFromPersonal = 131,
    urChangeRevisionLevelOfOwnReleasedDocumentCopies = 132,
    urEditOwnUserPassword = 133,
};

/// What the owners of a document may do with it (`ZADConfig.OwnerRights`, one setting for
/// the whole database).
enum eOwnerRight : qint16 {
    orEditDocumentTitle = 1,
    orEditDocumentNumber = 2,
    orChangeSecurityLevel = 3,
    orEditDocumentLocation = 4,
    orEditDepartment = 5,
    orEditCategory = 6,
    orEditReference = 7,
    orEditKeywords = 8,
    orEditDocumentNotes = 9,
    orAddToManuals = 10,
    orRemoveFromManuals = 11,
    orReleaseToUsers = 12,
    orCollectFromUsers = 13,
    orChangeReleaseRevisionLevel = 14,
    orAddRemoveOwners = 15,
    oraddremoveapprovers = 16,
    orChangeRoutingListOrder = 17,
    oroverrideapproval = 18,
    orchangecontrolledsetting = 19,
    orAddToUsersPersonal = 20,
    orRemoveFromUserPersonal = 21,
};

/// Database-wide options (`ZADConfig.ProgramOptions`).
enum eApplicationOption : qint16 {
    aoShowVirtual = 1,
    aoShowBoth = 2,
    aoAllowNewKeywords = 3,
    aoNotifyVirtualUsers = 4,
    aoAllowUncontolledDocuments = 5,
    aoNotifyHCUsers = 6,
    aoNotifyApprovalReq = 7,
    aoSendActions = 8,
    aoUserDecision = 9,
    aoApproveInOrder = 10,
    /// Lists of documents are sorted by number when on, by title when off.
    aoDocSortByNum = 11,
};

/// Each user's own options (the profile setting "UserOptions").
enum eUserOption : qint16 {
    uoUseNewDocumentWizard = 1,
    uoUseNewManualWizard = 2,
    uoUseNewUserWizard = 3,
    uoUseNewRevisionWizard = 4,
    uoVerifyDelete = 5,
    uoPromptToAddNewKeyword = 6,
    uoAutoAddNewKeyword = 7,
};

namespace Rights {

/// The text listed for user right n; "End" above the last right, so that a caller listing
/// the rights 1, 2, 3, ... knows where to stop; empty for a number that names no right.
QString userRightDescription(int n);

/// The text listed for owner right n; empty for a number that names no owner right.
QString ownerRightDescription(int n);

/// True when user right n only lets the user look at something (a list or a record's
/// details), never change anything.
bool viewsOnly(int n);

/// The options in effect for a user who never chose any (no "UserOptions" stored): every
/// wizard used, every deletion confirmed, and a question before a new word joins a keyword
/// list. The preferences dialog shows them and stores them on OK.
QString userOptionsOrDefault(const QString &stored);

/// True when character n (1-based) of `digits` is "1". A position past the end is off.
/// Position 0 or below is refused with an invalid-argument DataError from `source`.
bool flag(const QString &digits, int n, const QString &source);

/// `digits` with character n set to "1" or "0". A position of 0 or below, or past the end
/// of the string, is refused with an invalid-argument DataError from `source`.
QString withFlag(const QString &digits, int n, bool on, const QString &source);

} // namespace Rights
