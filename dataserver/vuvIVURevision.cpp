/*
 * Keeps the revisions of documents and their approval routing in the database: it adds, edits,
 * loads, describes and deletes revision rows, and moves a revision from being revised through
 * approval to current. Each edit compares every guarded field with the value that was read, and
 * refuses a change the logged-in user may not make before anything is written. Routing copies a
 * document's approvers into rows for each revision, and RoutingStatus holds the 1-based position
 * of the approver in turn. Each approval or rejection passes through requireDecisionRight,
 * recordDecision and NotifyNextapprover, which either advance that position or settle the
 * revision. Setting a revision current marks the former one out of date and updates the document
 * in one transaction, then notifies holders of copies through action records written by
 * sendNotice.
 */
#include "dataserver/vuvIVURevision.h"

#include "dataserver/Enumerations.h"
#include "dataserver/Module1.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"
#include "platform/files/FileOps.h"
#include "platform/runtime/Runtime.h"
#include "platform/schema/SchemaDefinition.h"
#include "platform/schema/SchemaSql.h"

#include <QFileInfo>
#include <QtDebug>
#include <algorithm>

namespace {

// The error number SaveData raises when a non-blank location is not an existing file.
constexpr qint32 fileNotFoundError = 55666;
/// The field of an approval list that keeps the approver's name once the account is deleted.
const QString approverNameField = QStringLiteral("ApproverName");

/// A revision or release number given as text: a whole number, else a type mismatch (the
/// text never reaches the SQL).
qint32 wholeNumber(const QString &text, const QString &source)
{
    bool ok = false;
    // Surrounding blanks are dropped first, so " 12 " gives 12, while "12a" or an empty text fails
    // toInt and throws.
    const qint32 number = text.trimmed().toInt(&ok);
    if (!ok)
        throw DataError(EngineError::TypeMismatch, source, QStringLiteral("Type mismatch"));
    return number;
}

/// The condition on the location in `column` of the rows that may name `file`, a file that
/// `names` name; its values are added to `params`. A file that exists may be named by a link of
/// any name, so every location is looked at. Of one that does not, only a location that is one
/// of `names` alone, or ends in a folder and one of them, without regard to case (a file system
/// may ignore it).
QString mayNameFile(const QString &column, const QString &file, const QStringList &names,
                    QVariantList &params)
{
    // For a file that exists, the caller's own file comparison decides, so any non-empty location
    // is a candidate and no name parameters are added.
    if (QFileInfo::exists(file))
        return column + QStringLiteral(" <> ''");
    QStringList terms;
    // Each name adds an exact match and a suffix match, with three values in placeholder order.
    // For "a.doc" the values are "a.doc", "/a.doc", "/a.doc", so "x/A.DOC" matches but "xa.doc"
    // does not.
    for (const QString &name : names) {
        terms << column + QStringLiteral(" = ?")
              << QStringLiteral("substr(%1, -length(?)) = ? COLLATE NOCASE").arg(column);
        params << name << QLatin1Char('/') + name << QLatin1Char('/') + name;
    }
    // With two names the result is four terms joined by OR; FileOwner wraps it in parentheses
    // where it follows another condition.
    return terms.join(QStringLiteral(" OR "));
}

/// A date text for a date field: Null when empty, otherwise the text for the data layer to
/// convert.
QVariant dateValue(const QString &text)
{
    // An empty text gives Null, so clearing a date empties the field.
    return text.isEmpty() ? nullValue() : QVariant(text);
}

/// Who may change a field of a revision: holders of the user right, and the owners of its
/// document (vuvIvuUser::UserIsOwner), who may change all of them.
struct EditRight
{
    const char *field;
    eUserRight right;
    const char *refusal;
};

// SaveData and SaveRevisionRow gather old values by walking this array, and requireEditRights
// reads them back by index. Each entry's position therefore ties its old value to its right and
// its refusal text.
const EditRight editRights[] = {
    // No right of its own names the level: it goes with the description of the change.
    {"RevisionLevel", urEditChangeDescription,
     "You do not have the right to edit the revision level"},
    {"EffectiveDate", urEditEffectiveDate,
     "You do not have the right to edit the revision's effective date"},
    {"RevUser1", urEditRevUser1,
     "You do not have the right to edit the revision's first data field"},
    {"RevUser2", urEditRevUser2,
     "You do not have the right to edit the revision's second data field"},
    {"ChangeDescription", urEditChangeDescription,
     "You do not have the right to edit the revision's change description"},
    {"Location", urActAsDocumentOwner,
     "Only the owners of the document may change the location of a revision's file"},
};

/// User ids are keys that the database compares without regard to letter case.
bool sameUser(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

vuvIVURevision::vuvIVURevision() : RecordObject("vuvIVURevision", "RevisionConfig", "") {}

qint32 vuvIVURevision::Add(const QString &DocumentID, const QString &RevisionLevel,
                           const QString &user1, const QString &user2,
                           const QString &ChangeDescription, const QString &location, bool current,
                           const QString &responsibleid, const QString &dateEffective)
{
    // A revision belongs to a document: one that another session deleted gets none.
    Transaction transaction(database());
    // A missing document throws before any row is begun, so no revision is written for it.
    requireExists(database(), RecordKinds::Document, DocumentID, QStringLiteral("Add"));
    // The new row is known by the counter it gets when it is begun, so it is written whole in
    // one insert and never looked for again.
    const auto rs = open(QStringLiteral("SELECT * FROM Revisions WHERE RevisionID = -1"));
    rs->AddNew();
    try {
        SetFieldValue(*rs, QStringLiteral("RevisionLevel"), RevisionLevel);
        SetFieldValue(*rs, QStringLiteral("RevUser1"), user1);
        SetFieldValue(*rs, QStringLiteral("RevUser2"), user2);
        SetFieldValue(*rs, QStringLiteral("ChangeDescription"), ChangeDescription);
        SetFieldValue(*rs, QStringLiteral("Location"), location);
        SetFieldValue(*rs, QStringLiteral("DocumentID"), DocumentID);
        SetFieldValue(*rs, QStringLiteral("ResponsibleID"), responsibleid);
        // The date goes through dateValue rather than SetFieldValue so that an empty text becomes
        // Null.
        rs->setValue(QStringLiteral("EffectiveDate"), dateValue(dateEffective));
        // A new revision has no approver in turn; RouteForApproval later sets position 1.
        rs->setValue(QStringLiteral("RoutingStatus"), 0);
        // The flag picks the status directly. Add neither marks another revision out of date nor
        // updates the document, as SetAsCurrentRevision does.
        rs->setValue(QStringLiteral("RevisionStatus"), current ? rsCurrent : rsBeingRevised);
        // The id is read while the new row is still open, before Update and Close.
        const qint32 revisionId = rs->value(QStringLiteral("RevisionID")).toInt();
        rs->Update();
        rs->Close();
        // Commit runs only after Update succeeds. An exception from any setter lands in the catch,
        // which cancels the pending row and rethrows without committing.
        transaction.commit();
        return revisionId;
    } catch (...) {
        rs->CancelUpdate();
        throw;
    }
}

void vuvIVURevision::SaveData(qint32 RevisionID, const QString &RevisionLevel, const QString &user1,
                              const QString &user2, const QString &ChangeDescription,
                              const QString &location, const QString &EffectiveDate)
{
    // The exact path must be a file: no pattern matching, no directories.
    if (!location.trimmed().isEmpty() && !QFileInfo(location).isFile())
        throw DataError(fileNotFoundError, QStringLiteral("Revision.SaveData"),
                        QStringLiteral("No File Found at present location.  To save this "
                                       "revision data a valide file location is required."));

    // A blank location passed the check above, so a revision may be saved with no file.
    const auto rs =
        open(QStringLiteral("SELECT * FROM Revisions WHERE RevisionID = ?"), {RevisionID});
    // A revision id with no row writes nothing and raises no error.
    if (rs->RecordCount() > 0) {
        // The old values are captured before any setter runs, so requireEditRights compares the
        // edited row with what the database held.
        QVariantList stored;
        for (const EditRight &edit : editRights)
            stored << rs->value(QLatin1String(edit.field));
        try {
            // The date is set before the status check below, so a current revision left with an
            // empty date gets today instead of Null.
            rs->setValue(QStringLiteral("EffectiveDate"), dateValue(EffectiveDate));
            SetFieldValue(*rs, QStringLiteral("RevisionLevel"), RevisionLevel);
            // A current revision always carries a date.
            if (rs->value(QStringLiteral("RevisionStatus")).toInt() == rsCurrent &&
                isNull(rs->value(QStringLiteral("EffectiveDate"))))
                rs->setValue(QStringLiteral("EffectiveDate"), rt::now().date());
            SetFieldValue(*rs, QStringLiteral("RevUser1"), user1);
            SetFieldValue(*rs, QStringLiteral("RevUser2"), user2);
            SetFieldValue(*rs, QStringLiteral("ChangeDescription"), ChangeDescription);
            SetFieldValue(*rs, QStringLiteral("Location"), location);
            // Rights are checked after every field is set and before Update. A refusal throws into
            // the catch, which cancels all the edits together, so the row is never partly saved.
            requireEditRights(*rs, stored, fieldText(rs->value(QStringLiteral("DocumentID"))));
            rs->Update();
        } catch (...) {
            rs->CancelUpdate();
            throw;
        }
    }
    rs->Close();
}

void vuvIVURevision::requireEditRights(Recordset &edited, const QVariantList &stored,
                                       const QString &DocumentID) const
{
    // Each field that changes needs the right to change it, before anything is stored.
    const OwnerPath owners{OwnershipAlone, DocumentID};
    // Only fields whose new value differs from the old one need a right, so saving unchanged
    // values passes for any user. Changing only RevUser1 asks for urEditRevUser1 alone.
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const EditRight &edit = editRights[i];
        if (!sameValue(edited.value(QLatin1String(edit.field)), stored.at(i)))
            requireRight(edit.right, QStringLiteral("SaveData"), QString::fromLatin1(edit.refusal),
                         owners);
    }
}

void vuvIVURevision::SaveRevisionRow(Recordset &rs, const QVariantMap &valuesRead)
{
    try {
        // The stored row serves for its DocumentID and for the fields the caller did not read.
        const auto stored = open(QStringLiteral("SELECT * FROM Revisions WHERE RevisionID = ?"),
                                 {rs.value(QStringLiteral("RevisionID"))});
        // When the stored row is gone, the rights check is skipped and the row goes straight to
        // Update.
        if (stored->RecordCount() > 0) {
            QVariantList values;
            for (const EditRight &edit : editRights) {
                const QString field = QLatin1String(edit.field);
                // The caller's value wins over the stored one. If the caller read "A" and the
                // database now holds "B", an edit to "B" still counts as a change and needs its
                // right.
                values << valuesRead.value(field, stored->value(field));
            }
            requireEditRights(rs, values, fieldText(stored->value(QStringLiteral("DocumentID"))));
        }
        stored->Close();
        // valuesRead is passed on to Update as well. Any exception, a refused right included,
        // cancels the caller's pending edits.
        rs.Update(valuesRead);
    } catch (...) {
        rs.CancelUpdate();
        throw;
    }
}

bool vuvIVURevision::LoadRevisionData(qint32 RevisionID, QString &DocumentID, qint16 &RoutingStatus,
                                      qint16 &RevisionStatus, QString &RevisionLevel,
                                      QString &user1, QString &user2, QString &EffectiveDate,
                                      QString &ChangeDescription, QString &location,
                                      QString &statusstring, std::shared_ptr<Recordset> &approvals)
{
    // With no row, false is returned and every output is left as the caller passed it.
    const auto rs = GetRevRS(RevisionID);
    if (rs->RecordCount() == 0) {
        rs->Close();
        return false;
    }
    DocumentID = fieldText(rs->value(QStringLiteral("DocumentID")));
    RevisionLevel = fieldText(rs->value(QStringLiteral("RevisionLevel")));
    user1 = fieldText(rs->value(QStringLiteral("RevUser1")));
    user2 = fieldText(rs->value(QStringLiteral("RevUser2")));
    EffectiveDate = fieldDateText(rs->value(QStringLiteral("EffectiveDate")));
    ChangeDescription = fieldText(rs->value(QStringLiteral("ChangeDescription")));
    location = fieldText(rs->value(QStringLiteral("Location")));
    // The approval list is handed to the caller open, and approverAt below leaves its cursor on
    // the approver in turn.
    approvals = GetRevApprovalList(RevisionID);
    RoutingStatus = qint16(rs->value(QStringLiteral("RoutingStatus")).toInt());
    RevisionStatus = qint16(rs->value(QStringLiteral("RevisionStatus")).toInt());

    // For a status not listed here, statusstring is left untouched.
    switch (RevisionStatus) {
    case rsOutOfDate:
        statusstring = QStringLiteral("Out of date revision");
        break;
    case rsCurrent:
        statusstring = QStringLiteral("Current Revision");
        break;
    case rsBeingRevised:
        statusstring = QStringLiteral("Being Revised by ") +
                       userName(fieldText(rs->value(QStringLiteral("ResponsibleID"))));
        break;
    // RoutingStatus is a 1-based position in the approval list, so 2 names the second approver.
    // With an empty list no name is added.
    case rsAwaitingApproval: {
        const QString approver = approverAt(*approvals, RoutingStatus);
        statusstring = approvals->RecordCount() > 0
                           ? QStringLiteral("Awaiting Approval from ") + approver
                           : QStringLiteral("Awaiting Approval");
        break;
    }
    case rsApproved:
        statusstring = QStringLiteral("Approved");
        break;
    case rsRejected:
        statusstring = QStringLiteral("Rejected");
        break;
    default:
        break;
    }
    rs->Close();
    return true;
}

QString vuvIVURevision::RevStatusDescription(Recordset &rs)
{
    // The first two cases use the configured label for a revision rather than a fixed word.
    switch (rs.value(QStringLiteral("RevisionStatus")).toInt()) {
    case rsOutOfDate:
        return QStringLiteral("Out of date ") +
               DataServer()->Config()->Label(QStringLiteral("revision"));
    case rsCurrent:
        return QStringLiteral("Current ") +
               DataServer()->Config()->Label(QStringLiteral("Revision"));
    case rsBeingRevised:
        return QStringLiteral("Being Revised by ") +
               userName(fieldText(rs.value(QStringLiteral("Responsibleid"))));
    case rsAwaitingApproval: {
        // Here the list is opened, used and closed, unlike in LoadRevisionData, where it is handed
        // back to the caller.
        const auto list = approvals(rs.value(QStringLiteral("RevisionID")).toInt());
        const QString approver =
            approverAt(*list, rs.value(QStringLiteral("RoutingStatus")).toInt());
        const bool hasApprovers = list->RecordCount() > 0;
        list->Close();
        return hasApprovers ? QStringLiteral("Awaiting Approval from ") + approver
                            : QStringLiteral("Awaiting Approval");
    }
    case rsApproved:
        return QStringLiteral("Approved");
    case rsRejected:
        return QStringLiteral("Rejected");
    default:
        // An unknown status gives an empty text.
        return {};
    }
}

QString vuvIVURevision::approverAt(Recordset &list, int routingStatus) const
{
    // An empty list gives an empty name without moving any cursor.
    if (list.RecordCount() == 0)
        return {};
    list.MoveFirst();
    // MoveFirst then Move(routingStatus - 1) lands on the 1-based position: 1 stays on the first
    // row, 3 moves two rows on. The list's cursor is left there.
    list.Move(routingStatus - 1);
    return userName(fieldText(list.value(QStringLiteral("UserID"))));
}

QString vuvIVURevision::userName(const QString &userId) const
{
    // From the user set itself, so that a user without a settings row still has a name.
    return oZAD->MainUser()->UserField(userId, QStringLiteral("UserName"));
}

std::shared_ptr<Recordset> vuvIVURevision::GetRevRS(qint32 RevID)
{
    return open(QStringLiteral("SELECT * FROM Revisions WHERE RevisionID = ?"), {RevID});
}

std::shared_ptr<Recordset> vuvIVURevision::GetRevApprovalList(qint32 id)
{
    // Rows of equal order keep the order routing copied them in.
    return open(QStringLiteral("SELECT * FROM ApprovalRouting WHERE RevID = ? ORDER BY ListOrder, "
                               "rowid"),
                {id});
}

std::shared_ptr<Recordset> vuvIVURevision::approvals(qint32 RevisionID)
{
    return GetRevApprovalList(RevisionID);
}

QString vuvIVURevision::ApproverName(const Recordset &approvals) const
{
    const QString name = userName(fieldText(approvals.value(QStringLiteral("UserID"))));
    // The live user name comes first. The stored ApproverName is used only when that name is empty
    // and the column exists, which it does once keepApproverNames has added it.
    if (!name.isEmpty() || approvals.indexOf(approverNameField) < 0)
        return name;
    return fieldText(approvals.value(approverNameField));
}

std::shared_ptr<Recordset> vuvIVURevision::ApprovalsForReport(qint32 RevisionID)
{
    // The report is an in-memory set built row by row from the routing list, with the decision
    // given in words instead of a status number.
    const auto report = Recordset::inMemory({
        FieldInfo::make(QStringLiteral("RevID"), FieldType::Long),
        FieldInfo::make(QStringLiteral("UserID"), FieldType::Text, 50),
        FieldInfo::make(QStringLiteral("UserName"), FieldType::Text, 50),
        FieldInfo::make(QStringLiteral("Decision"), FieldType::Text, 20),
        FieldInfo::make(QStringLiteral("DateApproved"), FieldType::DateTime),
        FieldInfo::make(QStringLiteral("Notes"), FieldType::Memo),
    });
    const auto list = GetRevApprovalList(RevisionID);
    // The loop runs from where the freshly opened list stands to its end.
    for (; !list->Eof(); list->MoveNext()) {
        const qint32 status = list->value(QStringLiteral("ApprovalStatus")).toInt();
        // Anything other than approved or rejected, Null included, is reported as Pending.
        const bool decided = status == asApproved || status == asRejected;
        report->AddNew();
        // RevID, UserID and Notes are copied as they are. The user name goes through ApproverName,
        // so a deleted account can still show its kept name.
        for (const char *field : {"RevID", "UserID", "Notes"})
            report->setValue(QLatin1String(field), list->value(QLatin1String(field)));
        report->setValue(QStringLiteral("UserName"), ApproverName(*list));
        report->setValue(QStringLiteral("Decision"),
                         status == asApproved   ? QStringLiteral("Approved")
                         : status == asRejected ? QStringLiteral("Rejected")
                                                : QStringLiteral("Pending"));
        // A pending row keeps the date of an earlier round of routing: it is not this round's.
        if (decided)
            report->setValue(QStringLiteral("DateApproved"),
                             list->value(QStringLiteral("DateApproved")));
        report->Update();
    }
    list->Close();
    // When the report has rows it is left on the first one, ready to be read.
    if (report->RecordCount() > 0)
        report->MoveFirst();
    return report;
}

void vuvIVURevision::keepApproverNames(const QString &UserID, const QString &name)
{
    // An empty name is never written, so a name kept earlier is not blanked.
    if (name.isEmpty())
        return;
    Connection &db = database();
    const TableDefinition &approvals = *SchemaDefinition::table(QStringLiteral("ApprovalRouting"));
    const QList<FieldInfo> fields = db.fields(approvals.name);
    // The column is looked for without regard to case and is added through the schema's own
    // statement only when absent, so repeated calls add it once.
    if (std::none_of(fields.begin(), fields.end(), [](const FieldInfo &field) {
            return field.name.compare(approverNameField, Qt::CaseInsensitive) == 0;
        }))
        db.execute(SchemaSql::addColumnStatement(approvals, approverNameField));
    // Every approval row of the user, across all revisions, gets the name.
    db.execute(
        QStringLiteral("UPDATE ApprovalRouting SET %1 = ? WHERE UserID = ?").arg(approverNameField),
        {name, UserID});
}

QVariant vuvIVURevision::GetRevFileName(const QString &RevisionID)
{
    // The id is parsed first, so a text that is not a whole number throws TypeMismatch before any
    // query.
    const auto rs = open(QStringLiteral("SELECT Location FROM Revisions WHERE RevisionID = ?"),
                         {wholeNumber(RevisionID, QStringLiteral("GetRevFileName"))});
    // A missing revision gives an invalid QVariant, which a caller can tell apart from an empty
    // location text.
    QVariant result;
    if (rs->RecordCount() > 0)
        result = fieldText(rs->value(QStringLiteral("Location")));
    rs->Close();
    return result;
}

QString vuvIVURevision::FileOwner(const QString &path, const QString &exceptDocumentID)
{
    // Links are followed, so a path and the file it points to can each be found.
    const QString file = files::followLinks(path);
    // Both the given and the resolved file names are looked for; when they are equal,
    // removeDuplicates leaves one.
    QStringList names = {QFileInfo(path).fileName(), QFileInfo(file).fileName()};
    names.removeDuplicates();
    // No document has an empty DocumentID.
    QVariantList params = {exceptDocumentID};
    // Documents other than exceptDocumentID are checked first. The SQL only narrows the
    // candidates, and isSameFile decides.
    const auto documents =
        open(QStringLiteral("SELECT DocumentNumber, DocumentTitle, Location FROM Documents WHERE "
                            "DocumentID <> ? AND (") +
                 mayNameFile(QStringLiteral("Location"), file, names, params) + QLatin1Char(')'),
             params);
    for (; !documents->Eof(); documents->MoveNext()) {
        if (files::isSameFile(file, fieldText(documents->value(QStringLiteral("Location")))))
            return documentNamed(*documents);
    }
    // The parameters are rebuilt for the revision query, which excludes no document, so a revision
    // of exceptDocumentID can still be reported.
    params.clear();
    const auto revisions = open(
        QStringLiteral("SELECT Revisions.RevisionLevel, Revisions.Location, "
                       "Documents.DocumentNumber, Documents.DocumentTitle FROM Revisions LEFT "
                       "JOIN Documents ON Revisions.DocumentID = Documents.DocumentID WHERE ") +
            mayNameFile(QStringLiteral("Revisions.Location"), file, names, params),
        params);
    for (; !revisions->Eof(); revisions->MoveNext()) {
        if (!files::isSameFile(file, fieldText(revisions->value(QStringLiteral("Location")))))
            continue;
        const QString level = fieldText(revisions->value(QStringLiteral("RevisionLevel")));
        // For level "B" the text reads like Revision B of Document 12 "Pump", with the configured
        // words in place of Revision and Document. An empty level drops the level and its space.
        return revisionWord() + (level.isEmpty() ? QString() : QLatin1Char(' ') + level) +
               QStringLiteral(" of ") + documentNamed(*revisions);
    }
    // An empty text means no document or revision matched the file.
    return {};
}

bool vuvIVURevision::DeleteRevision(qint32 id)
{
    try {
        // The check and both deletes run in one transaction; returning early skips the commit, and
        // nothing is deleted.
        Transaction transaction(database());
        // The revision in force for a document stays: deleting it would leave the document
        // pointing at nothing.
        if (database().exists(
                QStringLiteral(
                    "SELECT 1 FROM Revisions WHERE RevisionID = ? AND RevisionStatus = ? "
                    "UNION SELECT 1 FROM Documents WHERE CurrentRevID = ?"),
                {id, rsCurrent, id}))
            return false;
        // Approval rows are deleted first, so none is left naming a deleted revision.
        connection().Execute(QStringLiteral("DELETE FROM ApprovalRouting WHERE RevID = ?"), {id});
        connection().Execute(QStringLiteral("DELETE FROM Revisions WHERE RevisionID = ?"), {id});
        transaction.commit();
        return true;
    } catch (const DataError &error) {
        // The member reports failure by its result; the cause goes to the log.
        qWarning().noquote() << "DeleteRevision" << id << "failed:" << error.description();
        // Only DataError is caught here; other exception types still reach the caller.
        return false;
    }
}

bool vuvIVURevision::SetUsersRevisionTo(const QString &ReleaseID, const QString &RevisionID)
{
    const QString source = QStringLiteral("SetUsersRevisionTo");
    // Both texts must be whole numbers; a bad one throws TypeMismatch before anything is read.
    const qint32 revision = wholeNumber(RevisionID, source);
    const qint32 release = wholeNumber(ReleaseID, source);
    const auto copy = open(QStringLiteral("SELECT UserID, DocumentID FROM Personals WHERE "
                                          "ReleaseID = ?"),
                           {release});
    // A release with no copy changes nothing and raises nothing.
    if (copy->RecordCount() > 0) {
        // The copy's holder, compared without case against the logged-in user, decides which of
        // the two rights is needed.
        const bool own = sameUser(fieldText(copy->value(QStringLiteral("UserID"))),
                                  DataServer()->Profile()->UserID());
        requireRight(own ? urChangeRevisionLevelOfOwnReleasedDocumentCopies
                         : urChangeRevisionLevelsOfOthersReleasedDocuments,
                     source,
                     own ? QStringLiteral("You do not have the right to change the revision level "
                                          "of your own released copies")
                         : QStringLiteral("You do not have the right to change the revision level "
                                          "of others' released copies"),
                     OwnerPath{orChangeReleaseRevisionLevel,
                               fieldText(copy->value(QStringLiteral("DocumentID")))});
        // A copy is of one document: only a revision of that document may stand in it.
        const qint64 repointed = connection().Execute(
            QStringLiteral("UPDATE Personals SET RevisionID = ? WHERE ReleaseID = ? AND EXISTS "
                           "(SELECT 1 FROM Revisions WHERE RevisionID = ? AND "
                           "Revisions.DocumentID = Personals.DocumentID)"),
            {revision, release, revision});
        // Zero updated rows means the revision is missing or belongs to another document, and the
        // refusal carries the access-denied code.
        if (repointed == 0)
            throw DataError(LoginProfile::AccessDenied, source,
                            QStringLiteral("The revision %1 is not a revision of the copy's "
                                           "document.")
                                .arg(revision));
    }
    copy->Close();
    return false;
}

// The revision road: approval routing and setting the current revision.

namespace {

/// Notices are due five days after they are written.
constexpr int noticeDueDays = 5;
/// Titles longer than this are cut in the subject of a holder notice.
constexpr int subjectTitleLength = 60;

/// An approval row's status; -1 for Null, which is neither pending nor rejected.
int approvalStatus(Recordset &list)
{
    const QVariant value = list.value(QStringLiteral("ApprovalStatus"));
    return isNull(value) ? -1 : value.toInt();
}

// The texts of the notices. `revision` and `document` are the users' words for them.

QString firstApproverDescription(const QString &revision, const QString &level,
                                 const QString &title, const QString &document)
{
    return revision + u' ' + level + QStringLiteral(" of the ") + title + u' ' + document +
           QStringLiteral(" requires your approval.");
}

QString nextApproverDescription(const QString &revision, const QString &level, const QString &title,
                                const QString &document)
{
    return QStringLiteral("Your Approval is required for ") + revision + u' ' + level +
           QStringLiteral(" of the ") + title + u' ' + document + u'.';
}

QString rejectionDescription(const QString &revision, const QString &level, const QString &title,
                             const QString &document)
{
    // The rejection and release texts put the document word before the title, unlike the two
    // approval texts: Revision B of Document Pump has been rejected.
    return revision + u' ' + level + QStringLiteral(" of ") + document + u' ' + title +
           QStringLiteral(" has been rejected.");
}

QString releaseDescription(const QString &revision, const QString &level, const QString &title,
                           const QString &document)
{
    return revision + u' ' + level + QStringLiteral(" of ") + document + u' ' + title +
           QStringLiteral(" has been released.");
}

/// The subject of a holder notice stays within the action table's subject field.
QString updatedSubject(const QString &title)
{
    const QString ending = QStringLiteral(" has been updated.");
    // A title of 61 characters or more is cut to 58 and given "...", so the title part is at most
    // 61 characters; a 60-character title stays whole.
    return title.size() > subjectTitleLength
               ? title.left(subjectTitleLength - 2) + QStringLiteral("...") + ending
               : title + ending;
}

} // namespace

void vuvIVURevision::requireStateAsRead(Recordset &rs, const QString &source) const
{
    // Only the two state fields are read back from the database to compare with the caller's row.
    const auto stored =
        open(QStringLiteral("SELECT RevisionStatus, RoutingStatus FROM Revisions WHERE "
                            "RevisionID = ?"),
             {rs.value(QStringLiteral("RevisionID"))});
    // A deleted revision throws RecordDeleted rather than a conflict.
    if (stored->RecordCount() == 0)
        throw DataError(EngineError::RecordDeleted, source,
                        QStringLiteral("This revision no longer exists: another user deleted it."));
    // An empty status or position counts as 0, as the revision window shows it.
    for (const char *field : {"RevisionStatus", "RoutingStatus"}) {
        // Both fields must match. A status or position changed by another session throws
        // WriteConflict before the caller writes anything.
        if (stored->value(QLatin1String(field)).toInt() != rs.value(QLatin1String(field)).toInt())
            throw DataError(EngineError::WriteConflict, source,
                            QStringLiteral("Another user changed the state of this revision "
                                           "since it was read: nothing was done."));
    }
}

QVariant vuvIVURevision::RouteForApproval(Recordset &rs, bool sendaction)
{
    // The check and the routing are one transaction, so no other session comes in between.
    Transaction transaction(database());
    // The check runs inside the transaction, before any routing row is written.
    requireStateAsRead(rs, QStringLiteral("RouteForApproval"));
    const QVariant revisionId = rs.value(QStringLiteral("RevisionID"));
    // The list is copied from the document's approvers once, in the order the document
    // shows them; later routings restart it.
    if (!database().exists(QStringLiteral("SELECT 1 FROM ApprovalRouting WHERE RevID = ?"),
                           {revisionId}))
        connection().Execute(
            QStringLiteral("INSERT INTO ApprovalRouting (RevID, UserID, ListOrder, "
                           "ApprovalStatus) SELECT ?, UserID, ListOrder, ? FROM "
                           "Routing WHERE DocumentID = ? ORDER BY ListOrder, rowid"),
            {revisionId, asPending, rs.value(QStringLiteral("DocumentID"))});
    else
        connection().Execute(
            QStringLiteral("UPDATE ApprovalRouting SET ApprovalStatus = ? WHERE RevID = ?"),
            {asPending, revisionId});
    // A later routing only resets the existing rows to pending and keeps their DateApproved and
    // notes, which is why ApprovalsForReport hides the dates of pending rows. Position 1 and the
    // status are set on the caller's row only; no Update is called on it here.
    rs.setValue(QStringLiteral("RoutingStatus"), 1);
    rs.setValue(QStringLiteral("RevisionStatus"), rsAwaitingApproval);

    const auto list = GetRevApprovalList(revisionId.toInt());
    // A document with no approvers in Routing gives an empty list.
    if (list->RecordCount() == 0) {
        // Nobody has to approve: the revision is approved at once.
        rs.setValue(QStringLiteral("RevisionStatus"), rsApproved);
    } else if (sendaction) {
        // The notice goes to the approver at position 1. Its reference is the DocumentID, whereas
        // the notices of NotifyNextapprover refer to the RevisionID.
        list->MoveFirst();
        sendNotice({fieldText(list->value(QStringLiteral("UserID"))),
                    QStringLiteral("Your approval is required"),
                    firstApproverDescription(revisionWord(),
                                             fieldText(rs.value(QStringLiteral("RevisionLevel"))),
                                             documentTitle(rs), documentWord()),
                    fieldText(rs.value(QStringLiteral("DocumentID")))});
    }
    list->Close();
    transaction.commit();
    return {};
}

bool vuvIVURevision::ApproveRevision(Recordset &rsrevisions, const QString &CurrentUserID,
                                     const QString &UserApproveForID, Recordset &rsApprovals,
                                     bool sendaction)
{
    const QString source = QStringLiteral("ApproveRevision");
    // The right is checked before the option is read. A refusal throws, so false comes back only
    // when recordDecision finds it is not this approver's turn.
    requireDecisionRight(rsrevisions, CurrentUserID, UserApproveForID, source);
    return recordDecision(rsrevisions, CurrentUserID, UserApproveForID, rsApprovals, sendaction,
                          asApproved, oZAD->AppOption(aoApproveInOrder), source);
}

bool vuvIVURevision::RejectRevision(Recordset &rsrevisions, const QString &CurrentUserID,
                                    const QString &UserRejectforID, Recordset &rsApprovals,
                                    bool sendaction)
{
    const QString source = QStringLiteral("RejectRevision");
    requireDecisionRight(rsrevisions, CurrentUserID, UserRejectforID, source);
    // A rejection reads the option as stored in the database.
    const QString options =
        fieldText(database().scalar(QStringLiteral("SELECT ProgramOptions FROM ZADConfig")));
    return recordDecision(rsrevisions, CurrentUserID, UserRejectforID, rsApprovals, sendaction,
                          asRejected, Rights::flag(options, aoApproveInOrder, source), source);
}

void vuvIVURevision::refuse(const QString &source, const QString &description) const
{
    // refuse never returns: it always throws the profile's refusal built from source and
    // description.
    throw LoginProfile::refusal(DataServer()->Profile().get(), source, description);
}

void vuvIVURevision::requireDecisionRight(Recordset &rsrevisions, const QString &CurrentUserID,
                                          const QString &approverId, const QString &source)
{
    // The decision is recorded for the logged-in user only, and only when that user may make
    // it now: the caller's word is not enough.
    const QString loginUser = DataServer()->Profile()->UserID();
    // An empty login id is refused outright, so no decision is recorded without a known user.
    if (loginUser.isEmpty() || !sameUser(CurrentUserID, loginUser))
        refuse(source, QStringLiteral("An approval or rejection can only be recorded for the "
                                      "logged-in user."));
    requireStateAsRead(rsrevisions, source);
    // The status is compared only after requireStateAsRead has confirmed that the caller's row
    // matches the stored one.
    if (rsrevisions.value(QStringLiteral("RevisionStatus")) != QVariant(rsAwaitingApproval))
        refuse(source, QStringLiteral("This revision is not awaiting approval."));
    // CanApprove is given the login id from the profile.
    if (!CanApprove(loginUser, rsrevisions.value(QStringLiteral("RevisionID")).toInt(), approverId))
        refuse(source, QStringLiteral("You may not approve or reject this revision for this "
                                      "approver now."));
}

void vuvIVURevision::requireUndecided(qint32 RevisionID, const QString &approverId,
                                      const QString &source)
{
    // The status is read from the database rather than from the caller's list, so a decision
    // recorded by another session since the list was read is refused.
    const int status = database()
                           .scalar(QStringLiteral("SELECT ApprovalStatus FROM ApprovalRouting "
                                                  "WHERE RevID = ? AND UserID = ?"),
                                   {RevisionID, approverId})
                           .toInt();
    if (status == asApproved || status == asRejected)
        refuse(source,
               QStringLiteral("%1 has already %2 this revision. Nothing was recorded.")
                   .arg(userName(approverId), status == asApproved ? QStringLiteral("approved")
                                                                   : QStringLiteral("rejected")));
}

bool vuvIVURevision::recordDecision(Recordset &rsrevisions, const QString &CurrentUserID,
                                    const QString &approverId, Recordset &rsApprovals,
                                    bool sendaction, int decision, bool approveInOrder,
                                    const QString &source)
{
    if (approveInOrder) {
        // Only the approver whose turn it is.
        rsApprovals.MoveFirst();
        // RoutingStatus 2 lands on the second row. A different UserID there returns false with
        // nothing set.
        rsApprovals.Move(rsrevisions.value(QStringLiteral("RoutingStatus")).toInt() - 1);
        if (!sameUser(fieldText(rsApprovals.value(QStringLiteral("UserID"))), approverId))
            return false;
    } else {
        rsApprovals.Find(Criterion::equals(QStringLiteral("UserID"), approverId));
    }
    // The stored row is checked just before the status is set, so a second decision for the same
    // approver is refused.
    requireUndecided(rsrevisions.value(QStringLiteral("RevisionID")).toInt(), approverId, source);
    rsApprovals.setValue(QStringLiteral("ApprovalStatus"), decision);
    // Who acted and when are recorded only in order mode; otherwise only the status changes.
    if (approveInOrder) {
        SetFieldValue(rsApprovals, QStringLiteral("ApprovedBy"), CurrentUserID);
        rsApprovals.setValue(QStringLiteral("DateApproved"), rt::now().date());
    }
    // The status is set on rsApprovals before NotifyNextapprover scans it, so the scan sees this
    // decision.
    NotifyNextapprover(rsrevisions, rsApprovals, sendaction);
    return true;
}

void vuvIVURevision::NotifyNextapprover(Recordset &rsrevisions, Recordset &rsApprovals,
                                        bool sendaction)
{
    // notify builds the texts from the revision row, and its reference is the RevisionID.
    const auto notify = [&](const QString &assigneeId, const QString &subject, auto describe) {
        sendNotice(
            {assigneeId, subject,
             describe(revisionWord(), fieldText(rsrevisions.value(QStringLiteral("RevisionLevel"))),
                      documentTitle(rsrevisions), documentWord()),
             fieldText(rsrevisions.value(QStringLiteral("RevisionID")))});
    };

    // A rejection anywhere in the list decides the revision.
    for (rsApprovals.MoveFirst(); !rsApprovals.Eof(); rsApprovals.MoveNext()) {
        // The whole list is searched for a rejection first, so a rejection decides even when rows
        // before it are still pending.
        if (approvalStatus(rsApprovals) == asRejected) {
            rsrevisions.setValue(QStringLiteral("RevisionStatus"), rsRejected);
            // Telling the responsible user needs only aoNotifyApprovalReq, while the next-approver
            // notice also needs aoSendActions.
            if (sendaction && oZAD->AppOption(aoNotifyApprovalReq))
                notify(fieldText(rsrevisions.value(QStringLiteral("ResponsibleID"))),
                       QStringLiteral("A revision has been rejected."), rejectionDescription);
            return;
        }
    }
    // position counts rows from 1 to match RoutingStatus, so a first pending row that is third in
    // the list sets RoutingStatus 3.
    int position = 1;
    for (rsApprovals.MoveFirst(); !rsApprovals.Eof(); rsApprovals.MoveNext(), ++position) {
        // Rows with Null status, read as -1, are passed over just like approved ones.
        if (approvalStatus(rsApprovals) == asPending) {
            rsrevisions.setValue(QStringLiteral("RoutingStatus"), position);
            if (sendaction && oZAD->AppOption(aoNotifyApprovalReq) &&
                oZAD->AppOption(aoSendActions))
                notify(fieldText(rsApprovals.value(QStringLiteral("UserID"))),
                       QStringLiteral("Your Approval is required."), nextApproverDescription);
            return;
        }
    }
    // With no row rejected and none pending, every row is approved or Null, and the revision is
    // approved.
    rsrevisions.setValue(QStringLiteral("RevisionStatus"), rsApproved);
}

bool vuvIVURevision::CanApprove(const QString &UserID, qint32 RevisionID,
                                const QString &ApprovingForID)
{
    // A superuser may always approve, even a revision that is not awaiting approval.
    if (DataServer()->Profile()->SuperUser())
        return true;
    const auto revision = GetRevRS(RevisionID);
    const bool awaiting =
        revision->RecordCount() > 0 &&
        revision->value(QStringLiteral("RevisionStatus")) == QVariant(rsAwaitingApproval);
    // The document id is read before Close, because the set is closed before the owner check.
    const QString documentId =
        awaiting ? fieldText(revision->value(QStringLiteral("DocumentID"))) : QString();
    revision->Close();
    if (!awaiting)
        return false;
    // An owner of the document approves for anyone only when owner access includes overriding
    // approval.
    if (oZAD->User()->UserIsOwner(UserID, documentId) && oZAD->OwnerAccess(oroverrideapproval))
        return true;
    // Only the approver whose turn it is acts for themself.
    return sameUser(UserID, ApprovingForID) && sameUser(approverInTurn(RevisionID), UserID);
}

QString vuvIVURevision::approverInTurn(qint32 RevisionID)
{
    const auto revision = GetRevRS(RevisionID);
    // A missing revision, or one not awaiting approval, has no approver in turn.
    if (revision->RecordCount() == 0 ||
        revision->value(QStringLiteral("RevisionStatus")) != QVariant(rsAwaitingApproval))
        return {};
    const int routingStatus = revision->value(QStringLiteral("RoutingStatus")).toInt();
    revision->Close();
    const auto list = GetRevApprovalList(RevisionID);
    QString approver;
    if (list->RecordCount() > 0) {
        list->MoveFirst();
        list->Move(routingStatus - 1);
        // A RoutingStatus past the end or below 1 leaves the cursor off the list and gives an
        // empty id.
        if (!list->Eof() && !list->Bof())
            approver = fieldText(list->value(QStringLiteral("UserID")));
    }
    list->Close();
    return approver;
}

void vuvIVURevision::SaveApprovalNotes(const QString &Notes, const QString &UserID, qint32 RevID)
{
    // An approver writes their own notes; others only for an approver they may act for now.
    const QString loginUser = DataServer()->Profile()->UserID();
    // An approver may write their own notes at any time, without CanApprove. Notes for another
    // approver need the logged-in user to be able to approve for them now.
    if (loginUser.isEmpty() ||
        (!sameUser(UserID, loginUser) && !CanApprove(loginUser, RevID, UserID)))
        refuse(QStringLiteral("SaveApprovalNotes"),
               QStringLiteral("You may not write the approval notes of this approver."));
    const auto rs = open(QStringLiteral("SELECT * FROM ApprovalRouting WHERE RevID = ? AND "
                                        "UserID = ?"),
                         {RevID, UserID});
    // With no routing row for that user and revision, nothing is written.
    if (rs->RecordCount() > 0) {
        SetFieldValue(*rs, QStringLiteral("Notes"), Notes);
        UpdateRow(*rs);
    }
    rs->Close();
}

void vuvIVURevision::SetAsCurrentRevision(Recordset &rsRevision,
                                          std::shared_ptr<Recordset> &rsDocuments, bool SendActions,
                                          const std::function<void()> &beforeCommit,
                                          const QString &replacedFileKeptAt)
{
    const QString documentId = fieldText(rsRevision.value(QStringLiteral("DocumentID")));
    // The right is checked before any set is opened or moved.
    requireSetCurrentRight(documentId);

    // callerRow stays invalid unless the caller's set has a current row; only then is that
    // position restored after the change.
    QVariant callerRow;
    // rsDocuments is both input and output. When it is empty, the document's own set is opened and
    // handed back to the caller.
    if (!rsDocuments)
        rsDocuments =
            open(QStringLiteral("SELECT * FROM Documents WHERE DocumentID = ?"), {documentId});
    else if (!rsDocuments->Eof() && !rsDocuments->Bof())
        callerRow = rsDocuments->Bookmark();
    Recordset &documents = *rsDocuments;
    // The search starts from the first row, so a document before the current position is still
    // found. Eof afterwards means the document is not in the set.
    documents.MoveFirst();
    documents.Find(Criterion::equals(QStringLiteral("DocumentID"), documentId));
    if (documents.Eof())
        throw DataError(DataError::appError(40), QStringLiteral("SetAsCurrentRevision"),
                        QStringLiteral("The Document is not present in the current set."));

    // The former current revision, the new one and the document change together or not at
    // all; on a failure the caller's rows show what the database holds.
    try {
        Transaction transaction(database());
        requireStateAsRead(rsRevision, QStringLiteral("SetAsCurrentRevision"));
        // An empty replacedFileKeptAt leaves every revision's Location as it is.
        if (!replacedFileKeptAt.isEmpty())
            pointReplacedAt(documentId, rsRevision.value(QStringLiteral("RevisionID")),
                            replacedFileKeptAt);
        // The revision itself is written through its row, which checks what it read.
        connection().Execute(
            QStringLiteral("UPDATE Revisions SET RevisionStatus = ? WHERE RevisionStatus = ? AND "
                           "DocumentID = ? AND RevisionID <> ?"),
            {rsOutOfDate, rsCurrent, documents.value(QStringLiteral("DocumentID")),
             rsRevision.value(QStringLiteral("RevisionID"))});
        // One date serves both the revision and the document, so the two agree.
        const QDate today = rt::now().date();
        rsRevision.setValue(QStringLiteral("RevisionStatus"), rsCurrent);
        rsRevision.setValue(QStringLiteral("EffectiveDate"), today);
        documents.setValue(QStringLiteral("RevisionLevel"),
                           rsRevision.value(QStringLiteral("RevisionLevel")));
        documents.setValue(QStringLiteral("EffectiveDate"), today);
        documents.setValue(QStringLiteral("CurrentRevID"),
                           rsRevision.value(QStringLiteral("RevisionID")));
        rsRevision.Update();
        documents.Update();
        // beforeCommit runs after both rows are written and before commit. An exception from it
        // reaches the catch below, which cancels both rows and skips the commit.
        if (beforeCommit)
            beforeCommit();
        transaction.commit();
    } catch (...) {
        rsRevision.CancelUpdate();
        documents.CancelUpdate();
        throw;
    }

    // The title and id are read before the bookmark is restored, while the set is still on the
    // changed document.
    const QString title = fieldText(documents.value(QStringLiteral("DocumentTitle")));
    const QString reference = fieldText(documents.value(QStringLiteral("DocumentID")));
    if (callerRow.isValid())
        documents.setBookmark(callerRow);
    // Told only once the change is in place: a failure here leaves it whole.
    if (SendActions && oZAD->AppOption(aoSendActions))
        notifyHolders(rsRevision, title, reference);
}

void vuvIVURevision::requireSetCurrentRight(const QString &documentId)
{
    const auto profile = DataServer()->Profile();
    // Any one of superuser, the set-current right or ownership of the document is enough.
    if (profile->SuperUser() || oZAD->UserAccess(urSetCurrentRevision) ||
        oZAD->User()->UserIsOwner(profile->UserID(), documentId))
        return;
    refuse(QStringLiteral("SetAsCurrentRevision"),
           QStringLiteral("You do not have the right to set the current revision of this "
                          "document."));
}

void vuvIVURevision::pointReplacedAt(const QString &documentId, const QVariant &newCurrentId,
                                     const QString &keptAt)
{
    // Only a revision that shared the document's file, or had none, is the kept copy's.
    const QVariant replacedId = database().scalar(
        QStringLiteral("SELECT r.RevisionID FROM Documents d JOIN Revisions r ON r.RevisionID = "
                       "d.CurrentRevID WHERE d.DocumentID = ? AND r.RevisionID <> ? AND "
                       "(r.Location IS NULL OR r.Location = d.Location COLLATE BINARY)"),
        {documentId, newCurrentId});
    // Nothing is found when the current revision changed, is the new one, or has a file of its
    // own. COLLATE BINARY makes the location comparison exact in case. The throw leaves the
    // caller's transaction uncommitted.
    if (isEmpty(replacedId))
        throw DataError(EngineError::WriteConflict, QStringLiteral("SetAsCurrentRevision"),
                        QStringLiteral("Another user changed the current revision of this "
                                       "document or its file since it was read: nothing was "
                                       "done."));
    // The replaced revision's Location is set to the path of the kept copy.
    connection().Execute(QStringLiteral("UPDATE Revisions SET Location = ? WHERE RevisionID = ?"),
                         {keptAt, replacedId});
}

void vuvIVURevision::notifyHolders(Recordset &rsRevision, const QString &title,
                                   const QString &reference)
{
    const bool hardCopies = oZAD->AppOption(aoNotifyHCUsers);
    const bool virtualCopies = oZAD->AppOption(aoNotifyVirtualUsers);
    // With neither option set, no query is run.
    if (!hardCopies && !virtualCopies)
        return;
    // Only the query for both kinds uses DISTINCT. Each single-kind query returns one row per
    // copy, with HardCopy non-zero for hard copies and zero for virtual ones.
    const QString sql =
        hardCopies && virtualCopies
            ? QStringLiteral("SELECT DISTINCT UserID FROM Personals WHERE DocumentID = ?")
        : hardCopies ? QStringLiteral("SELECT UserID FROM Personals WHERE DocumentID = ? AND "
                                      "HardCopy <> 0")
                     : QStringLiteral("SELECT UserID FROM Personals WHERE DocumentID = ? AND "
                                      "HardCopy = 0");
    const auto holders = open(sql, {rsRevision.value(QStringLiteral("DocumentID"))});
    // GetUsers may return no set, and either no set or an empty set sends no notice.
    const auto users = oZAD->MainUser()->GetUsers(*holders);
    holders->Close();
    // A notice for many users has no single assignee: the empty assignee id is not written, and
    // the users set goes on to SendActions.
    if (users && users->RecordCount() > 0)
        sendNotice({QString(), updatedSubject(title),
                    releaseDescription(revisionWord(),
                                       fieldText(rsRevision.value(QStringLiteral("RevisionLevel"))),
                                       title, documentWord()),
                    reference},
                   users.get());
}

void vuvIVURevision::sendNotice(const Notice &notice, Recordset *users)
{
    const auto action = oZAD->ActionRecord();
    action->AddNew();
    // The assignee fields are written only for a notice to a single user.
    if (!users) {
        SetFieldValue(*action, QStringLiteral("AssigneeID"), notice.assigneeId);
        SetFieldValue(*action, QStringLiteral("Assignee"), userName(notice.assigneeId));
    }
    writeOriginator(*action);
    SetFieldValue(*action, QStringLiteral("Subject"), notice.subject);
    const QDate today = rt::now().date();
    action->setValue(QStringLiteral("DateOpened"), today);
    // DateDue is noticeDueDays calendar days after DateOpened, weekends included.
    action->setValue(QStringLiteral("DateDue"), today.addDays(noticeDueDays));
    SetFieldValue(*action, QStringLiteral("Description"), notice.description);
    // ReferenceID carries the database's DBID value from configuration, while Reference carries
    // the notice's own reference.
    SetFieldValue(*action, QStringLiteral("ReferenceID"),
                  fieldText(oZAD->DataServer()->Config()->value(QStringLiteral("DBID"))));
    SetFieldValue(*action, QStringLiteral("Reference"), notice.reference);
    action->setValue(QStringLiteral("ActionType"), 1);
    // The action goes to SendActions with or without a users set; no Update is called on it here.
    oZAD->SendActions(*action, users);
}

void vuvIVURevision::writeOriginator(Recordset &action) const
{
    DataConfig &config = *oZAD->DataServer()->Config();
    const QVariant rule = config.value(QStringLiteral("Originator"));
    // A Null or empty rule writes no originator.
    if (isNull(rule) || isEmpty(rule))
        return;
    switch (rule.toInt()) {
    case 0: { // the user who acts
        const auto profile = oZAD->DataServer()->Profile();
        SetFieldValue(action, QStringLiteral("Originator"), profile->UserName());
        SetFieldValue(action, QStringLiteral("OriginatorID"), profile->UserID());
        break;
    }
    case 1: { // a configured user
        const QString originatorId = fieldText(config.value(QStringLiteral("OriginatorID")));
        SetFieldValue(action, QStringLiteral("OriginatorID"), originatorId);
        SetFieldValue(action, QStringLiteral("Originator"), userName(originatorId));
        break;
    }
    default: // no originator
        break;
    }
}

QString vuvIVURevision::revisionWord() const
{
    return DataServer()->Config()->Label(QStringLiteral("Revision"));
}

QString vuvIVURevision::documentWord() const
{
    // The document word comes from the document object's configuration, and the revision word from
    // this object's own.
    return oZAD->Document()->DataServer()->Config()->Label(QStringLiteral("Document"));
}

QString vuvIVURevision::documentNamed(Recordset &row) const
{
    const QString number = fieldText(row.value(QStringLiteral("DocumentNumber")));
    // Number "12" and title "Pump" give Document 12 "Pump" with the configured word; an empty
    // number drops the number and its space.
    return documentWord() + (number.isEmpty() ? QString() : QLatin1Char(' ') + number) +
           QStringLiteral(" \"") + fieldText(row.value(QStringLiteral("DocumentTitle"))) +
           QLatin1Char('"');
}

QString vuvIVURevision::documentTitle(Recordset &revision) const
{
    // The title is read through the document object by DocumentID, not from the revision row.
    return fieldText(oZAD->Document()->Value(
        fieldText(revision.value(QStringLiteral("DocumentID"))), QStringLiteral("DocumentTitle")));
}
