/*
 * Gives each user-right and owner-right number its listing text. Also reads or sets single flags
 * in the digit strings that hold rights and options. Each text table is a map from right number to
 * text, built once and looked up by number, so a number with no entry reads as the empty string.
 * flag and withFlag use the same 1-based positions and report a bad position through the same
 * invalid-argument DataError. flag treats a position past the end as off; withFlag refuses it,
 * since it never grows the string.
 */
#include "dataserver/Rights.h"

#include "platform/data/DataError.h"

#include <QHash>

namespace Rights {

namespace {

// The highest user right number, 133. userRightDescription answers "End" for anything above it.
constexpr int LastUserRight = urEditOwnUserPassword;

// The map is a function-local static, so it is built on the first call and shared by every later
// one.
const QHash<int, QString> &userRightTexts()
{
    static const QHash<int, QString> texts{
        {urViewDocumentList, "View the document list"},
        {urCreateNewDocument, "Create a new document"},
        {urdeletedocument, "Delete a document"},
        {urCreateNewdocumentquery, "Create a new document query"},
        {urAssignDocumentQuery, "Share Document Queries with others"},
        {urViewManualList, "View the manual list"},
        {urCreateNewManual, "Create a new manual"},
        {urDeleteManual, "Delete a manual"},
        {urCreateNewManualQuery, "Create a new manual query"},
        {urassignManualQuery, "Share manual queries with others"},
        {urVIEWUSERLIST, "View the user list"},
        {urCreateNewUser, "Create a new user"},
        {urDeleteUser, "Delete a user"},
        {urCreateNewUserQuery, "Create a new user query"},
        {urassignUserQuery, "Share User Queries with others"},
        {urviewdocumentdetail, "View a document's detail form"},
        {urEditUserFields, "Edit the Customizable User Fields"},
        {urEditDocumentTitles, "Edit the document title field"},
        {ureditdocumentnumbers, "Edit the document number field"},
        {urEditDocumentSecurityLevels, "Change the secured state of a document"},
        {urEditdocumentuser1, "Edit the document's first data field"},
        {urEditdocumentuser2, "Edit the document's second data field"},
        {urEditdocumentuser3, "Edit the document's third data field"},
        {urEditdocumentuser4, "Edit the document's fourth data field"},
        {urEditDocumentNotes, "Edit the document notes field"},
        {urActAsDocumentOwner, "Owner rights for all documents"},
        {urEditDocumentLocation, "Edit the document location field"},
        {urchangecontrolledsetting, "Change the Controlled Setting for a document"},
        {urViewManualdetail, "View the manual's detail form"},
        {urEditManualName, "Edit the manual name field"},
        // Position 52 is shared by urChangeUsersWorkGroup and urEditManualUser1.
        {urChangeUsersWorkGroup, "Change which workgroup a user is in"},
        {urEditManualUser2, "Edit the manual's second data field"},
        {urEditManualUser3, "Edit the manual's third data field"},
        {urEditManualUser4, "Edit the manual's fourth data field"},
        {urEditManualNotes, "Edit the manual notes field"},
        {urviewuserdetail, "View the user's detail form"},
        {urEditUserName, "Edit the User Name Field"},
        {urEditUserAlais, "Edit the User Alias field"},
        {urEditUserPassword, "Edit the User Password Field"},
        {urEditUserTitle, "Edit the User Title Field"},
        {uredituseremail, "Edit the User E-mail field"},
        {urEditCustomizableFields, "Edit the Customized User Fields"},
        {urViewRevisionDetail, "View the revision's detail form"},
        {urSetCurrentRevision, "Set a revision as the current revision of a document"},
        {urApprovalOverride, "Approve new revisions in place of the assigned approvers"},
        {urEditChangeDescription, "Edit the Revision Change Description Field"},
        {urEditEffectiveDate, "Edit the Revision Effective Date Field"},
        {urEditRevUser1, "Edit the Revision's first Data Field"},
        {urEditRevUser2, "Edit the revision's second data field"},
        {General, "Other"},
        {urAddDocumentsToManualContents, "Add documents to manual contents"},
        {urRemoveDocumentsFromManualContents, "Remove documents from the contents of a manual"},
        {urReleaseDocumentsToUsers, "Release hard copies of documents to users"},
        {urCollectDocumentsFromUsrs, "Collect released document copies from users"},
        {urReleaseManualsToUsers, "Release hard copies of manuals to users"},
        {urCollectManualsFromUsers, "Collect released manual copies from users"},
        {urAssigndocumentowners, "(Add / Remove) users to a document's Owners List"},
        {urassigndocumentapprovers, "(Add / Remove) users to a document's Approval List"},
        {urAddDocumentsToOthersPersonalLists, "Add documents to other user's personal lists"},
        {urAddManualsToOthersPersonalLists, "Add manuals to other user's personal lists"},
        {urRemoveDocumentsFromOthersPersonalLists,
         "Remove documents from other users' personal lists"},
        {urRemoveManualsFromOthersPersonalLists, "Remove manuals from other users' personal lists"},
        {urChangeRevisionLevelsOfOthersReleasedDocuments,
         "Change the revision level of others released document copies"},
        {urEditManualCopyNumbersOfReleasedManuals,
         "Edit the copy numbers of released manual copies"},
        {urAddKeywordsToValidatedFields, "Add keywords to the validated text fields"},
        {Personal, "Personal"},
        {urADDTOPERSONAL, "Add documents & manuals to their own personal list"},
        {urRemoveFromPersonal, "Remove documents and manuals from their personal list"},
        {urChangeRevisionLevelOfOwnReleasedDocumentCopies,
         "Change the revision level of their own released document copies"},
        {urEditOwnUserPassword, "Change their own password"},
    };
    return texts;
}

const QHash<int, QString> &ownerRightTexts()
{
    // Keyed 1 to 21, one entry for each owner right, in the same way as the user right table.
    static const QHash<int, QString> texts{
        {orEditDocumentTitle, "Edit the document title field"},
        {orEditDocumentNumber, "Edit the document number field"},
        {orChangeSecurityLevel, "Change Secured Status"},
        {orEditDocumentLocation, "Edit the document location field"},
        {orEditDepartment, "Edit the document department field"},
        {orEditCategory, "Edit the document category field"},
        {orEditReference, "Edit the document reference field"},
        {orEditKeywords, "Edit the document keyword field"},
        {orEditDocumentNotes, "Edit the document notes field"},
        {orAddToManuals, "Add document to a manual"},
        {orRemoveFromManuals, "Remove document from a manual"},
        {orReleaseToUsers, "Release document copies to users"},
        {orCollectFromUsers, "Collect document copies from users"},
        {orChangeReleaseRevisionLevel, "Edit the revision level of a released document copy"},
        {orAddRemoveOwners, "(Add to / Remove from) the document's owners list"},
        {oraddremoveapprovers, "(Add to / Remove from) the document's approval routing list"},
        {orChangeRoutingListOrder, "Change the order of the document's approval routing list"},
        {oroverrideapproval, "Approve / Reject new revisions in place of the users in the "
                             "approval routing list"},
        {orchangecontrolledsetting, "Change the controlled/uncontrolled setting for the document"},
        {orAddToUsersPersonal, "Add the document to users' personal lists"},
        {orRemoveFromUserPersonal, "Remove the document from users' personal lists"},
    };
    return texts;
}

// Marked noreturn, so a refusing branch in flag or withFlag needs no return value after calling
// it.
[[noreturn]] void invalidPosition(const QString &source)
{
    throw DataError(EngineError::InvalidArgument, source, "Invalid procedure call or argument");
}

} // namespace

QString userRightDescription(int n)
{
    // Checked before the lookup: 134 gives "End". A gap such as 6, or a number below 1, gives the
    // empty string from QHash::value.
    if (n > LastUserRight)
        return QStringLiteral("End");
    return userRightTexts().value(n);
}

QString ownerRightDescription(int n)
{
    // Numbers outside 1 to 21 give the empty string; owner rights have no "End" marker.
    return ownerRightTexts().value(n);
}

bool viewsOnly(int n)
{
    // True for exactly the seven view rights. The headings General and Personal, and every editing
    // right, give false.
    switch (n) {
    case urViewDocumentList:
    case urViewManualList:
    case urVIEWUSERLIST:
    case urviewdocumentdetail:
    case urViewManualdetail:
    case urviewuserdetail:
    case urViewRevisionDetail:
        return true;
    default:
        return false;
    }
}

QString userOptionsOrDefault(const QString &stored)
{
    // Only an empty stored string is replaced. A stored string of any other length, even one
    // shorter than seven, is kept as it is, and flag reads its missing positions as off. In the
    // default, character 7 (uoAutoAddNewKeyword) is the one "0".
    return stored.isEmpty() ? QStringLiteral("1111110") : stored;
}

bool flag(const QString &digits, int n, const QString &source)
{
    // Zero and negative positions are refused before any indexing, since n - 1 would fall before
    // the string.
    if (n < 1)
        invalidPosition(source);
    // The length test runs first, so at() stays in range. flag("1101", 3) reads '0' and gives
    // false; flag("1101", 5) gives false without reading.
    return n <= digits.size() && digits.at(n - 1) == QLatin1Char('1');
}

QString withFlag(const QString &digits, int n, bool on, const QString &source)
{
    // Unlike in flag, a position past the end is refused, since setting it would need the string
    // to grow.
    if (n < 1 || n > digits.size())
        invalidPosition(source);
    // Works on a copy: withFlag("1101", 3, true) returns "1111" and leaves digits unchanged.
    QString result = digits;
    // Every other character, including one that is not a digit, is kept as it was.
    result[n - 1] = on ? QLatin1Char('1') : QLatin1Char('0');
    return result;
}

} // namespace Rights
