/*
 * Serves the Documents table and the rows that hang on a document: it lists and reads documents,
 * creates them with a first revision, saves edited fields under per-field rights, deletes them,
 * and links users, manuals, owners and approvers. Most members work through the shared m_working
 * recordset, which findRow, Record or open fill before a row is read or written. Field edits are
 * checked against the editRights table, and SaveData checks every changed field before writing
 * anything inside a transaction. Relation changes go to oZAD, multi-statement deletes run in one
 * transaction through executeForDocument, and approval order uses float ListOrder values that are
 * halved or renumbered.
 */
#include "dataserver/vuvIvuDocument.h"

#include "dataserver/Enumerations.h"
#include "dataserver/Module1.h"
#include "dataserver/clsDocumentQuery.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVURevision.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/QueryStore.h"
#include "outside/redoda/SqlName.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"
#include "platform/runtime/GeneralOrder.h"
#include "platform/runtime/Runtime.h"

#include <QRegularExpression>
#include <algorithm>
#include <numeric>

namespace {

// Source name on the errors that findRow raises and on LoadData's existence check.
const QString lookupSource = QStringLiteral("LoadDocumentData");
// Table whose column names checkedColumns checks list items against.
const QString documentsTable = QStringLiteral("Documents");

/// Who may change a field of a document: holders of the user right, and the document's owners
/// while the database grants owners the owner right.
struct EditRight
{
    // Documents column the entry governs, matched without regard to case by editRightOf.
    const char *field;
    eUserRight user;
    eOwnerRight owner;
    // Message given to requireRight for when neither the user right nor ownership allows the edit.
    const char *refusal;
};

// Fields not listed here fall back to ownersField, so any column a caller names still gets a right
// check.
const EditRight editRights[] = {
    {"DocumentTitle", urEditDocumentTitles, orEditDocumentTitle,
     "You do not have the right to edit the document title"},
    {"DocumentNumber", ureditdocumentnumbers, orEditDocumentNumber,
     "You do not have the right to edit the document number"},
    {"DocUser1", urEditdocumentuser1, orEditDepartment,
     "You do not have the right to edit the document's first data field"},
    {"DocUser2", urEditdocumentuser2, orEditCategory,
     "You do not have the right to edit the document's second data field"},
    {"DocUser3", urEditdocumentuser3, orEditReference,
     "You do not have the right to edit the document's third data field"},
    {"DocUser4", urEditdocumentuser4, orEditKeywords,
     "You do not have the right to edit the document's fourth data field"},
    {"DocumentNotes", urEditDocumentNotes, orEditDocumentNotes,
     "You do not have the right to edit the document notes"},
    {"Location", urEditDocumentLocation, orEditDocumentLocation,
     "You do not have the right to edit the document location"},
    {"SecurityLevel", urEditDocumentSecurityLevels, orChangeSecurityLevel,
     "You do not have the right to change the secured state of the document"},
    {"Controlled", urchangecontrolledsetting, orchangecontrolledsetting,
     "You do not have the right to change the controlled setting of the document"},
    // The current revision's level and date, which the revision window keeps in step with the
    // revision: the rights to edit them in the revision, or the document's owners.
    {"RevisionLevel", urEditChangeDescription, RecordObject::OwnershipAlone,
     "You do not have the right to edit the revision level"},
    {"EffectiveDate", urEditEffectiveDate, RecordObject::OwnershipAlone,
     "You do not have the right to edit the effective date"},
};

/// The other fields (the current revision's id among them) are edited by the document's owners,
/// as the revision's own fields are.
const EditRight ownersField = {"", urActAsDocumentOwner, RecordObject::OwnershipAlone,
                               "Only the owners of the document may change this field"};

// Linear search over editRights: "documenttitle" finds the DocumentTitle entry, while
// "CurrentRevID" finds none and gets ownersField. The returned reference points at namespace-level
// storage, so it stays valid after the call.
const EditRight &editRightOf(const QString &field)
{
    for (const EditRight &right : editRights) {
        if (field.compare(QLatin1String(right.field), Qt::CaseInsensitive) == 0)
            return right;
    }
    return ownersField;
}

/// A field of the document row and the value a caller gives it: a text, stored as
/// SetFieldValue stores it, or a flag.
struct FieldEdit
{
    QString field;
    QVariant value;

    /// True when the value given differs from the one the caller read (`valuesRead`, as
    /// LoadData gives it), or without one from the row's stored value.
    bool changes(const Recordset &row, const QVariantMap &valuesRead) const
    {
        // Uses the caller's value for the field when valuesRead has one, else the row's current
        // value as the default.
        const QVariant before = valuesRead.value(field, row.value(field));
        // Flags compare as booleans, so a stored nonzero number and a given true count as
        // unchanged.
        if (value.typeId() == QMetaType::Bool)
            return before.toBool() != value.toBool();
        // Everything else compares as text, with the stored value passed through fieldText first.
        return fieldText(before) != value.toString();
    }

    // Writes flags as given and text through SetFieldValue, mirroring how changes compares them.
    void write(Recordset &row) const
    {
        if (value.typeId() == QMetaType::Bool)
            row.setValue(field, value);
        else
            SetFieldValue(row, field, value.toString());
    }
};

/// The fields that Add and SaveData write alike, with the values given for them.
QList<FieldEdit> recordFields(const QString &title, const QString &number, const QString &user1,
                              const QString &user2, const QString &user3, const QString &user4,
                              const QString &Notes, bool Secured, const QString &location)
{
    // SecurityLevel is built from the bool Secured, so it is compared and written as a flag rather
    // than as text.
    return {{QStringLiteral("DocumentTitle"), title}, {QStringLiteral("DocumentNumber"), number},
            {QStringLiteral("DocUser1"), user1},      {QStringLiteral("DocUser2"), user2},
            {QStringLiteral("DocUser3"), user3},      {QStringLiteral("DocUser4"), user4},
            {QStringLiteral("DocumentNotes"), Notes}, {QStringLiteral("SecurityLevel"), Secured},
            {QStringLiteral("Location"), location}};
}

} // namespace

// Application error numbers findRow raises for its three failures: LoadData passes 2601 to 2603
// and SaveData 2604 to 2606.
struct vuvIvuDocument::Lookup
{
    int notInRecordset;
    int noRows;
    int notInFile;
};

vuvIvuDocument::vuvIvuDocument()
    : RecordObject("vuvIvuDocument", "DocumentConfig", "DocumentQuerys")
{
}

// Passes the field's user right, refusal text and owner right for docid to requireRight; fields
// outside the table use urActAsDocumentOwner and ownership alone.
void vuvIvuDocument::requireEditRight(const QString &docid, const QString &FieldName,
                                      const QString &source) const
{
    const EditRight &right = editRightOf(FieldName);
    requireRight(right.user, source, QString::fromLatin1(right.refusal),
                 OwnerPath{right.owner, docid});
}

// Three cases: a non-blank cSQL runs as the whole statement; filterid 0 returns nullptr; otherwise
// a select is built. The reference arguments are written back: empty SortFields becomes
// DocumentTitle, empty Fields becomes "*", and cSQL ends as the criteria used. Example: filterid
// -1, both lists empty, not a super user gives "Select * from Documents  Where SecurityLevel = 0
// Order By " plus the sort term for DocumentTitle.
std::shared_ptr<Recordset> vuvIvuDocument::Records(qint32 filterid, QString &SortFields,
                                                   QString &cSQL, QString &Fields)
{
    if (!cSQL.trimmed().isEmpty())
        return open(cSQL);
    if (filterid == 0)
        return nullptr;

    if (SortFields.isEmpty())
        SortFields = QStringLiteral("DocumentTitle");
    if (Fields.isEmpty())
        Fields = QStringLiteral("*");
    // Both lists are checked before any statement is built, so a bad item throws without touching
    // the database.
    const QString columns = checkedColumns(Fields, false);
    const QString order = checkedColumns(SortFields, true);

    // -1 is no stored query: every document.
    cSQL.clear();
    if (filterid != -1) {
        clsDocumentQuery query;
        // A stored query id that requireQuery cannot supply stops the listing here with its error.
        query.clsquery_LoadQuery(*DataServer()->Query()->requireQuery(filterid, "Records"));
        // The stored query's text is placed between the table name and the Order By, and the
        // security clause is joined after it with "and".
        cSQL = query.clsquery_JetSQL();
    }
    // Secured documents are listed to super users only.
    if (!oZAD->DataServer()->Profile()->SuperUser())
        cSQL = cSQL.trimmed().isEmpty() ? QStringLiteral(" Where SecurityLevel = 0")
                                        : cSQL + QStringLiteral(" and SecurityLevel = 0");
    return open(QStringLiteral("Select ") + columns + QStringLiteral(" from Documents ") + cSQL +
                QStringLiteral(" Order By ") + order);
}

// Copies the arguments so that the reference overload's defaults and rewritten criteria never
// reach the caller's strings.
std::shared_ptr<Recordset> vuvIvuDocument::Records(qint32 filterid, const QString &SortFields,
                                                   const QString &cSQL, const QString &Fields)
{
    QString sortFields = SortFields;
    QString criteria = cSQL;
    QString fields = Fields;
    return Records(filterid, sortFields, criteria, fields);
}

QString vuvIvuDocument::checkedColumns(const QString &list, bool sortOrder) const
{
    // "*" or a comma-separated list of columns, each optionally qualified by the table, in a
    // sort order optionally followed by ASC or DESC. The columns are written as the table
    // spells them, so no other text reaches the statement.
    if (!sortOrder && list.trimmed() == QLatin1String("*"))
        return QStringLiteral("*");
    // Group 1 is the bare column name after an optional "Documents." prefix, group 2 an optional
    // direction. Example: " documents . DocumentTitle desc" gives DocumentTitle and DESC.
    static const QRegularExpression item(
        QStringLiteral("^\\s*(?:Documents\\s*\\.\\s*)?(\\w+)(?:\\s+(ASC|DESC))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString source = QStringLiteral("Records");
    QStringList columns;
    for (const QString &part : list.split(QLatin1Char(','))) {
        const QRegularExpressionMatch match = item.match(part);
        // A direction is accepted only in a sort order, so "DocumentTitle DESC" as a column list
        // throws. An empty part, as from a trailing comma, fails the \w+ and throws too.
        if (!match.hasMatch() || (!sortOrder && !match.captured(2).isEmpty()))
            throw DataError(EngineError::ItemNotFound, source,
                            QStringLiteral("Item not found in this collection: ") + part.trimmed());
        // The matched name goes through SqlName::column for the Documents table with the Records
        // source.
        QString column = SqlName::column(database(), documentsTable, match.captured(1), source);
        if (sortOrder)
            column = SqlName::sortTerm(database(), documentsTable, column, column);
        if (!match.captured(2).isEmpty())
            column += QLatin1Char(' ') + match.captured(2).toUpper();
        columns << column;
    }
    return columns.join(QStringLiteral(", "));
}

// The id is bound as a parameter; the recordset may hold no rows when the id is unknown.
std::shared_ptr<Recordset> vuvIvuDocument::Record(const QString &id)
{
    return open(QStringLiteral("SELECT * FROM Documents WHERE DocumentID = ?"), {id});
}

// Leaves m_working positioned on the document's row. Without rs it opens the row by key and needs
// exactly one; with rs it adopts that recordset and searches it for the key.
void vuvIvuDocument::findRow(const QString &key, const std::shared_ptr<Recordset> &rs,
                             const Lookup &lookup)
{
    // Resets m_working before building the error, so a failed lookup never leaves a half-found
    // working recordset behind.
    const auto refuse = [this](int n, const char *description) {
        m_working.reset();
        return DataError(DataError::appError(n), lookupSource, QString::fromLatin1(description));
    };
    if (!rs) {
        m_working = Record(key);
        // Zero rows and duplicate rows both fail with the notInFile number.
        if (m_working->RecordCount() != 1) {
            m_working->Close();
            throw refuse(lookup.notInFile, "Document is not found in datafile");
        }
        m_working->MoveFirst();
        return;
    }
    m_working = rs;
    if (rs->RecordCount() == 0)
        throw refuse(lookup.noRows, "No Documents found in current Recordset");
    // Moves to the first row so Find searches from the start whatever the caller's cursor position
    // was.
    rs->MoveFirst();
    rs->Find(Criterion::equals(QStringLiteral("DocumentID"), key));
    // Find leaving the cursor at either end means the key is not in the caller's recordset.
    if (rs->Eof() || rs->Bof())
        throw refuse(lookup.notInRecordset, "Document is not found in current Recordset");
}

void vuvIvuDocument::LoadData(const QString &docid, QString &title, QString &number,
                              QString &RevisionLevel, QString &EffectiveDate, QString &user1,
                              QString &user2, QString &user3, QString &user4, QString &Notes,
                              bool &securitylevel, QString &location, bool &Controlled,
                              qint32 &currentRevID, const std::shared_ptr<Recordset> &rs)
{
    // rs is given to the scope along with m_working, which findRow sets on the next line.
    WorkingScope scope(m_working, rs);
    findRow(docid, rs, {2601, 2602, 2603});
    Recordset &row = *m_working;
    if (rs) // the document as stored, not as the list read it
        resyncRow(row,
                  [&] { requireExists(database(), RecordKinds::Document, docid, lookupSource); });
    title = fieldText(row.value(QStringLiteral("DocumentTitle")));
    number = fieldText(row.value(QStringLiteral("DocumentNumber")));
    RevisionLevel = fieldText(row.value(QStringLiteral("RevisionLevel")));
    // The effective date is read through fieldDateText rather than fieldText.
    EffectiveDate = fieldDateText(row.value(QStringLiteral("EffectiveDate")));
    user1 = fieldText(row.value(QStringLiteral("DocUser1")));
    user2 = fieldText(row.value(QStringLiteral("DocUser2")));
    user3 = fieldText(row.value(QStringLiteral("DocUser3")));
    user4 = fieldText(row.value(QStringLiteral("DocUser4")));
    Notes = fieldText(row.value(QStringLiteral("DocumentNotes")));
    securitylevel = row.value(QStringLiteral("SecurityLevel")).toBool();
    location = fieldText(row.value(QStringLiteral("Location")));
    Controlled = row.value(QStringLiteral("Controlled")).toBool();
    const QVariant currentRevision = row.value(QStringLiteral("CurrentRevID"));
    // A Null CurrentRevID leaves currentRevID as the caller set it, so callers should initialise
    // it.
    if (!isNull(currentRevision))
        currentRevID = currentRevision.toInt();
}

QString vuvIvuDocument::Add(const QString &UserID, const QString &title, const QString &number,
                            const QString &user1, const QString &user2, const QString &user3,
                            const QString &user4, const QString &Notes, qint16 securitylevel,
                            const QString &location, const QString &RevisionLevel,
                            const QString &EffectiveDate, bool RevReady, bool Controlled,
                            bool Secured, const std::shared_ptr<Recordset> &rs)
{
    Q_UNUSED(securitylevel) // Secured decides SecurityLevel.
    requireRight(urCreateNewDocument, QStringLiteral("Add"),
                 QStringLiteral("You do not have the right to create documents"));
    // The document and its first revision are stored together or not at all.
    Transaction transaction(database());
    WorkingScope scope(m_working, rs);
    // Without a caller recordset, a selection of the Documents table is opened only to receive the
    // new row.
    m_working = rs ? rs : open(QStringLiteral("SELECT * FROM Documents WHERE ID = -1"));
    Recordset &row = *m_working;
    row.AddNew();

    // The predicate tells newRecordId whether a candidate id is already used by a document.
    const QString documentId = newRecordId(UserID, [this](const QString &id) {
        return database().exists(QStringLiteral("SELECT 1 FROM Documents WHERE DocumentID = ?"),
                                 {id});
    });
    SetFieldValue(row, QStringLiteral("DocumentID"), documentId);
    for (const FieldEdit &edit :
         recordFields(title, number, user1, user2, user3, user4, Notes, Secured, location))
        edit.write(row);

    row.setValue(QStringLiteral("Controlled"), Controlled);
    // An uncontrolled document gets CurrentRevID 0, the level "Uncontrolled" and a Null date; a
    // revision is still added for it below.
    if (!Controlled) {
        row.setValue(QStringLiteral("CurrentRevID"), 0);
        row.setValue(QStringLiteral("RevisionLevel"), QStringLiteral("Uncontrolled"));
        row.setValue(QStringLiteral("EffectiveDate"), nullValue());
    }
    // The document is stored before its first revision, which needs it.
    row.Update();
    const qint32 revisionId = oZAD->Revision()->Add(documentId, RevisionLevel, {}, {}, {}, location,
                                                    RevReady, UserID, EffectiveDate);
    // Only a ready revision of a controlled document becomes current; a controlled document whose
    // revision is not ready keeps the CurrentRevID it was given when added.
    if (RevReady && Controlled) {
        row.setValue(QStringLiteral("CurrentRevID"), revisionId);
        row.setValue(QStringLiteral("RevisionLevel"), RevisionLevel);
        SetFieldValue(row, QStringLiteral("EffectiveDate"), EffectiveDate); // none: Null
        row.Update();
    }
    transaction.commit();
    return documentId;
}

CreatedRecord vuvIvuDocument::AddWithRelations(const NewDocumentData &data,
                                               const std::shared_ptr<Recordset> &rs)
{
    // Wraps Add's own transaction so the document and its relations are committed together.
    Transaction transaction(database());
    CreatedRecord made;
    // The 1 passed for securitylevel is ignored by Add, which takes the secured state from
    // data.Secured.
    made.id = Add(data.UserID, data.title, data.number, data.user1, data.user2, data.user3,
                  data.user4, data.Notes, 1, data.location, data.RevisionLevel, data.EffectiveDate,
                  data.RevReady, data.Controlled, data.Secured, rs);
    const QString &id = made.id;
    // ReleaseCopy and AddUser take ReleaseID by reference, so the value one call leaves is what
    // the next receives.
    qint32 ReleaseID = 0;
    for (const QString &user : data.copies)
        tryRelation([&] { ReleaseCopy(id, user, ReleaseID); }, made.refusals);
    for (const QString &manual : data.manuals)
        tryRelation([&] { IntoManual(id, manual); }, made.refusals);
    bool owned = false;
    for (const QString &user : data.owners)
        owned = tryRelation([&] { AddOwner(id, user); }, made.refusals) || owned;
    if (!owned)
        AddCreatorAsOwner(id);
    for (const QString &user : data.approvers)
        tryRelation([&] { AddApprover(id, user); }, made.refusals);
    for (const QString &user : data.listUsers)
        tryRelation([&] { AddUser(id, user, ReleaseID); }, made.refusals);
    transaction.commit();
    return made;
}

// Always returns 0 when it returns; refusals and lookup failures are thrown instead.
qint16 vuvIvuDocument::SaveData(const QString &id, const QString &title, const QString &number,
                                const QString &user1, const QString &user2, const QString &user3,
                                const QString &user4, const QString &Notes, bool Secured,
                                bool Controlled, const QString &location,
                                const std::shared_ptr<Recordset> &rs, const QVariantMap &valuesRead)
{
    const QString source = QStringLiteral("SaveData");
    WorkingScope scope(m_working, rs);
    findRow(id, rs, {2604, 2605, 2606});
    Recordset &row = *m_working;
    QList<FieldEdit> edits =
        recordFields(title, number, user1, user2, user3, user4, Notes, Secured, location);
    // Controlled is saved here but not in recordFields, since Add sets it apart from those fields.
    edits.append({QStringLiteral("Controlled"), Controlled});
    // Every change is allowed before anything is written, so a refused save changes nothing.
    for (const FieldEdit &edit : edits) {
        // Only fields whose value changes need a right, so a caller allowed only titles can save a
        // form that passes the other fields unchanged.
        if (edit.changes(row, valuesRead))
            requireEditRight(id, edit.field, source);
    }
    Transaction transaction(database());
    // Existence is checked inside the transaction, just before the writes.
    requireExists(database(), RecordKinds::Document, id, source);
    // Every field is written, changed or not, before the row update.
    for (const FieldEdit &edit : edits)
        edit.write(row);
    UpdateRow(row, valuesRead);
    transaction.commit();
    return 0;
}

// Runs sql with docid bound, hands the resulting user ids to GetUsers with the given order, and
// closes the id recordset before returning the users.
std::shared_ptr<Recordset> vuvIvuDocument::usersOf(const QString &sql, const QString &docid,
                                                   UserServer::UsersOrder order)
{
    const auto ids = open(sql, {docid});
    auto users = oZAD->MainUser()->GetUsers(*ids, order);
    ids->Close();
    return users;
}

// Hard copies are Personals rows with HardCopy nonzero. With AllFields the users holding them are
// returned; otherwise the copy rows themselves, joined with their manual and revision.
std::shared_ptr<Recordset> vuvIvuDocument::Copies(const QString &docid, bool AllFields)
{
    if (AllFields)
        return usersOf(QStringLiteral("SELECT Personals.UserID FROM Personals WHERE "
                                      "Personals.HardCopy <> 0 AND Personals.DocumentID = ?"),
                       docid);
    return open(QStringLiteral("SELECT Personals.*, Manuals.*, Revisions.* FROM (Personals LEFT "
                               "JOIN Manuals ON Personals.ManualID = Manuals.ManualID) LEFT JOIN "
                               "Revisions ON Personals.RevisionID = Revisions.RevisionID WHERE "
                               "Personals.HardCopy <> 0 AND Personals.DocumentID = ?"),
                {docid});
}

// With AllFields, every manual column for the manuals holding the document; otherwise only their
// ids and names.
std::shared_ptr<Recordset> vuvIvuDocument::Manuals(const QString &docid, bool AllFields)
{
    if (AllFields)
        return open(QStringLiteral("SELECT Manuals.* FROM Manuals INNER JOIN ManualContents ON "
                                   "Manuals.ManualID = ManualContents.ManualID WHERE "
                                   "ManualContents.DocumentID = ?"),
                    {docid});
    return open(QStringLiteral("SELECT Manuals.ManualID, Manuals.ManualName FROM ManualContents "
                               "INNER JOIN Manuals ON ManualContents.ManualID = Manuals.ManualID "
                               "WHERE ManualContents.DocumentID = ?"),
                {docid});
}

// Ordering by rowid lists owners in the order their rows were added. IncludeDocID has no effect.
std::shared_ptr<Recordset> vuvIvuDocument::Owners(const QString &docid, bool AllFields,
                                                  bool IncludeDocID)
{
    Q_UNUSED(IncludeDocID)
    if (AllFields)
        return usersOf(QStringLiteral("SELECT Owners.UserID FROM Owners WHERE Owners.DocumentID = "
                                      "? ORDER BY Owners.rowid"),
                       docid, UserServer::UsersOrder::AsNamed);
    return open(QStringLiteral("SELECT UserID FROM Owners WHERE Owners.DocumentID = ? ORDER BY "
                               "Owners.rowid"),
                {docid});
}

std::shared_ptr<Recordset> vuvIvuDocument::Approvers(const QString &docid, bool AllFields)
{
    if (AllFields)
        return usersOf(QStringLiteral("SELECT UserID FROM Routing WHERE Routing.DocumentID = ? "
                                      "ORDER BY Routing.ListOrder, Routing.rowid"),
                       docid, UserServer::UsersOrder::AsNamed);
    // Approvers of equal order (or none) keep the order they were added in, as routing
    // copies them.
    return open(QStringLiteral("SELECT Routing.* FROM Routing WHERE Routing.DocumentID = ? ORDER "
                               "BY Routing.ListOrder, Routing.rowid"),
                {docid});
}

// Virtual copies are Personals rows with HardCopy 0; without AllFields each comes with its manual
// id, user name and release id.
std::shared_ptr<Recordset> vuvIvuDocument::Users(const QString &docid, bool AllFields)
{
    if (AllFields)
        return usersOf(QStringLiteral("SELECT Personals.UserID FROM Personals WHERE "
                                      "Personals.HardCopy = 0 AND Personals.DocumentID = ?"),
                       docid);
    return open(
        QStringLiteral("SELECT Personals.ManualID, Personals.UserID, ZADProfiles.UserName, "
                       "Personals.ReleaseID FROM ((Personals LEFT JOIN Documents ON "
                       "Personals.DocumentID = Documents.DocumentID) LEFT JOIN Manuals ON "
                       "Personals.ManualID = Manuals.ManualID) LEFT JOIN ZADProfiles ON "
                       "Personals.UserID = ZADProfiles.UserID WHERE Personals.HardCopy = 0 AND "
                       "Personals.DocumentID = ?"),
        {docid});
}

// Checked with the Controlled field's rights. Removes manual contents, hard copies, the routing
// list, and every non-current revision with its approval routing, in one transaction; owners,
// virtual copies and the current revision stay.
void vuvIvuDocument::MakeUnControlled(const QString &docid)
{
    requireEditRight(docid, QStringLiteral("Controlled"), QStringLiteral("MakeUnControlled"));
    const QString notCurrent = QStringLiteral("RevisionStatus <> %1").arg(rsCurrent);
    // Approval routing is deleted before the revisions because its subquery reads the Revisions
    // rows that the last statement removes.
    executeForDocument(
        {QStringLiteral("DELETE FROM ManualContents WHERE DocumentID = ?"),
         QStringLiteral("DELETE FROM Personals WHERE DocumentID = ? AND "
                        "HardCopy <> 0"),
         QStringLiteral("DELETE FROM Routing WHERE DocumentID = ?"),
         QStringLiteral("DELETE FROM ApprovalRouting WHERE RevID IN (SELECT "
                        "RevisionID FROM Revisions WHERE DocumentID = ? AND ") +
             notCurrent + QLatin1Char(')'),
         QStringLiteral("DELETE FROM Revisions WHERE DocumentID = ? AND ") + notCurrent},
        docid);
}

// Every statement is bound to docid as its one parameter, so each must hold exactly one
// placeholder.
void vuvIvuDocument::executeForDocument(const QStringList &statements, const QString &docid)
{
    Transaction transaction(database());
    for (const QString &statement : statements)
        connection().Execute(statement, {docid});
    transaction.commit();
}

std::shared_ptr<Recordset> vuvIvuDocument::DocRevisions(const QString &docid)
{
    return open(
        QStringLiteral("SELECT * FROM Revisions WHERE DocumentID = ? ORDER BY EffectiveDate"),
        {docid});
}

// The id is copied because DocumentUserRelation takes a modifiable string. The first flag marks a
// hard copy and the second a removal; ReleaseID is passed in and out.
bool vuvIvuDocument::ReleaseCopy(const QString &docid, const QString &UserID, qint32 &ReleaseID)
{
    QString document = docid;
    return oZAD->DocumentUserRelation(document, UserID, true, false, ReleaseID);
}

bool vuvIvuDocument::AddUser(const QString &docid, const QString &UserID, qint32 &ReleaseID)
{
    QString document = docid;
    return oZAD->DocumentUserRelation(document, UserID, false, false, ReleaseID);
}

// OutofManual makes the same call with the last argument true.
bool vuvIvuDocument::IntoManual(const QString &docid, const QString &ManualID)
{
    return oZAD->DocumentManualRelation(ManualID, docid, false);
}

bool vuvIvuDocument::AddOwner(const QString &docid, const QString &UserID)
{
    return oZAD->OwnsRelation(docid, UserID, false);
}

// Allowed only when the document id is the current user's id (without regard to case) followed by
// exactly twelve digits, the document exists, and it has no owners yet. Example: user "JS" may own
// "js123456789012" but not "JS12345".
void vuvIvuDocument::AddCreatorAsOwner(const QString &DocumentID)
{
    static const QRegularExpression creationStamp(QStringLiteral("^[0-9]{12}$"));
    const auto profile = DataServer()->Profile();
    // Without a profile the id is empty, which the check below refuses.
    const QString userId = profile ? profile->UserID() : QString();
    const bool createdByUser = !userId.isEmpty() &&
                               DocumentID.startsWith(userId, Qt::CaseInsensitive) &&
                               creationStamp.match(DocumentID.mid(userId.size())).hasMatch();
    // The checks and the insert share one transaction, so the owner test and the new row go
    // together.
    Transaction transaction(database());
    if (!createdByUser ||
        !database().exists(QStringLiteral("SELECT 1 FROM Documents WHERE DocumentID = ?"),
                           {DocumentID}) ||
        database().exists(QStringLiteral("SELECT 1 FROM Owners WHERE DocumentID = ?"),
                          {DocumentID}))
        throw DataError(LoginProfile::AccessDenied, QStringLiteral("AddCreatorAsOwner"),
                        QStringLiteral("Only the creator of a document without owners can "
                                       "become its first owner"));
    database().execute(QStringLiteral("INSERT INTO Owners (UserID, DocumentID) VALUES (?, ?)"),
                       {userId, DocumentID});
    transaction.commit();
}

bool vuvIvuDocument::AddApprover(const QString &docid, const QString &UserID)
{
    return oZAD->ApprovesRelation(docid, UserID, false);
}

// No document or user is passed; the release id alone identifies the hard copy to collect, with
// the removal flag set.
bool vuvIvuDocument::CollectCopy(qint32 cReleaseID)
{
    QString document;
    return oZAD->DocumentUserRelation(document, {}, true, true, cReleaseID);
}

bool vuvIvuDocument::RemoveUser(qint32 cReleaseID)
{
    QString document;
    return oZAD->DocumentUserRelation(document, {}, false, true, cReleaseID);
}

bool vuvIvuDocument::OutofManual(const QString &docid, const QString &ManualID)
{
    return oZAD->DocumentManualRelation(ManualID, docid, true);
}

bool vuvIvuDocument::RemoveApprover(const QString &docid, const QString &UserID)
{
    return oZAD->ApprovesRelation(docid, UserID, true);
}

bool vuvIvuDocument::RemoveOwner(const QString &docid, const QString &UserID)
{
    return oZAD->OwnsRelation(docid, UserID, true);
}

// Moves the approver named by OldPosition to just before the one named by NewPosition; both are
// user ids. Always returns false.
bool vuvIvuDocument::ChangeListOrder(const QString &docid, const QString &OldPosition,
                                     const QString &NewPosition)
{
    const QString source = QStringLiteral("ChangeListOrder");
    const QString listOrder = QStringLiteral("ListOrder");
    requireRight(urassigndocumentapprovers, source,
                 QStringLiteral("You do not have the right to change the order of the "
                                "document's approval list"),
                 OwnerPath{orChangeRoutingListOrder, docid});

    Transaction transaction(database());
    WorkingScope scope(m_working, nullptr);
    // Routing rows ordered by ListOrder then rowid, so places count from the top of the approval
    // list.
    m_working = Approvers(docid, false);
    const auto placeOf = [&](const QString &UserID) {
        m_working->MoveFirst();
        m_working->Find(Criterion::equals(QStringLiteral("UserID"), UserID));
        if (m_working->Eof())
            throw DataError(
                EngineError::NoCurrentRecord, source,
                QStringLiteral("'%1' is not in the approval list of this document.").arg(UserID));
        return m_working->position();
    };
    const auto orderAt = [&](int place) { return m_working->valueAt(place, listOrder).toFloat(); };
    const int to = placeOf(NewPosition);
    // The old position is found last so the cursor is left on the row being moved, which the
    // setValue below writes.
    const int from = placeOf(OldPosition);
    const float target = orderAt(to);
    // Moving to the top uses 0 as the order before the target.
    const float previous = to == 0 ? 0.0f : orderAt(to - 1);
    // Midway between the target and the row above it. Example: orders 10 and 20 give 15.
    const float moved = (target + previous) / 2.0f;
    // When the gap is used up, the whole list is renumbered instead. Example: previous 0 and
    // target 0.00001 give moved 0.000005, which is too close to the target.
    if (moved > previous && double(target) - double(moved) >= 0.00001) {
        m_working->setValue(listOrder, moved);
        m_working->Update();
    } else {
        renumberApprovers(from, to);
    }
    transaction.commit();
    return false;
}

// Rewrites ListOrder for every row of m_working in the order described below, at equal steps
// starting from one step.
void vuvIvuDocument::renumberApprovers(int from, int to)
{
    // The places of the rows of the working recordset in their new order: the row at `from`
    // just before the one at `to`, so that a move through a used-up gap moves too.
    QList<int> places(m_working->RecordCount());
    std::iota(places.begin(), places.end(), 0);
    if (from != to) {
        places.removeAt(from);
        // Example with four rows moving place 3 before place 1: [0,1,2,3] loses 3 and it is
        // inserted where 1 now is, giving [0,3,1,2]. indexOf is taken after the removal, so moves
        // downward land right too.
        places.insert(places.indexOf(to), from);
    }
    // The step is a whole number spreading the list over 100, and at least 1 so that long
    // lists keep their order too.
    const int step = std::max(1, rt::CLng(100.0 / double(places.size())));
    for (int rank = 0; rank < places.size(); ++rank) {
        m_working->MoveFirst();
        // MoveFirst then Move reaches the absolute place given, whatever the cursor's last
        // position.
        m_working->Move(places.at(rank));
        m_working->setValue(QStringLiteral("ListOrder"), float((rank + 1) * step));
        m_working->Update();
    }
}

// Loads the stored query with the given id into a new query object.
std::unique_ptr<clsDocumentQuery> vuvIvuDocument::GetQuery(qint32 QueryID)
{
    auto query = std::make_unique<clsDocumentQuery>();
    query->clsquery_LoadQuery(*DataServer()->Query()->GetQuery(QueryID));
    return query;
}

// Creates a stored query named "<<New Query>>" and returns it loaded into a query object.
std::unique_ptr<clsDocumentQuery> vuvIvuDocument::AddQuery()
{
    const qint32 id = DataServer()->Query()->NewQuery(QStringLiteral("<<New Query>>"));
    const auto row = DataServer()->Query()->GetQuery(id);
    auto query = std::make_unique<clsDocumentQuery>();
    query->clsquery_LoadQuery(*row);
    row->Close();
    return query;
}

void vuvIvuDocument::SaveQuery(clsDocumentQuery &oquery)
{
    // requireQuerySave is called before the stored row is read or written.
    requireQuerySave(*DataServer()->Query(), oquery, QStringLiteral("SaveQuery"));
    const auto row = DataServer()->Query()->GetQuery(oquery.clsquery_ID());
    oquery.clsquery_SaveQuery(*row);
    row->Close();
}

void vuvIvuDocument::DeleteQuery(qint32 id)
{
    DataServer()->Query()->DeleteQuery(id);
}

// Checks the field's edit right, then writes Value as given to the field; when no row has docid
// nothing is written and no error is raised.
void vuvIvuDocument::SetValue(const QString &docid, const QString &FieldName, const QVariant &Value)
{
    requireEditRight(docid, FieldName, QStringLiteral("SetValue"));
    WorkingScope scope(m_working, nullptr);
    m_working = Record(docid);
    if (m_working->RecordCount() > 0) {
        m_working->setValue(FieldName, Value);
        m_working->Update();
    }
}

void vuvIvuDocument::Delete(const QString &id, bool DeleteFromDocTable)
{
    requireRight(urdeletedocument, QStringLiteral("Delete"),
                 QStringLiteral("You do not have the right to delete documents"));
    // Approval routing is deleted before the revisions its subquery reads. All statements run in
    // one transaction.
    QStringList statements{
        QStringLiteral("DELETE FROM ManualContents WHERE DocumentID = ?"),
        QStringLiteral("DELETE FROM ApprovalRouting WHERE RevID IN (SELECT RevisionID FROM "
                       "Revisions WHERE DocumentID = ?)"),
        QStringLiteral("DELETE FROM Revisions WHERE DocumentID = ?"),
        QStringLiteral("DELETE FROM Owners WHERE DocumentID = ?"),
        QStringLiteral("DELETE FROM Routing WHERE DocumentID = ?"),
        QStringLiteral("DELETE FROM Personals WHERE DocumentID = ?"),
    };
    // With DeleteFromDocTable false, the related rows go but the Documents row stays.
    if (DeleteFromDocTable)
        statements << QStringLiteral("DELETE FROM Documents WHERE DocumentID = ?");
    executeForDocument(statements, id);
}

QString vuvIvuDocument::documentSortColumn() const
{
    // The application option picks document number or title, and the column goes through
    // GeneralOrder::ordered.
    return GeneralOrder::ordered(oZAD->AppOption(aoDocSortByNum) ? QStringLiteral("DocumentNumber")
                                                                 : QStringLiteral("DocumentTitle"));
}

// Every copy row of the user, hard and virtual, with its document's id and title.
std::shared_ptr<Recordset> vuvIvuDocument::PersonalDocuments(const QString &id)
{
    return open(QStringLiteral("SELECT Documents.DocumentID, Documents.DocumentTitle, "
                               "Personals.ManualID, Personals.CopyNumber, Personals.ReleaseID, "
                               "Personals.HardCopy FROM Personals INNER JOIN Documents ON "
                               "Personals.DocumentID = Documents.DocumentID WHERE "
                               "Personals.UserID = ? ORDER BY Personals.ManualID, Documents.") +
                    documentSortColumn(),
                {id});
}

std::shared_ptr<Recordset> vuvIvuDocument::Personals(const QString &id, bool VirtualCopies,
                                                     bool HardCopies)
{
    QString kind;
    // HardCopies false keeps only virtual copies whatever VirtualCopies says; HardCopies true with
    // VirtualCopies false keeps only hard copies; both true adds no filter.
    if (!HardCopies)
        kind = QStringLiteral(" AND Personals.HardCopy = 0");
    else if (!VirtualCopies)
        kind = QStringLiteral(" AND Personals.HardCopy <> 0");
    return open(
        QStringLiteral("SELECT Revisions.RevisionLevel, Personals.RevisionID, "
                       "Documents.CurrentRevID, Documents.DocumentID, Documents.DocumentNumber, "
                       "Documents.DocumentTitle, Manuals.ManualID, Manuals.ManualName, "
                       "Personals.UserID, Personals.ReleaseID, Personals.HardCopy, "
                       "Personals.CopyNumber FROM ((Personals LEFT JOIN Revisions ON "
                       "Personals.RevisionID = Revisions.RevisionID) LEFT JOIN Manuals ON "
                       "Personals.ManualID = Manuals.ManualID) INNER JOIN Documents ON "
                       "Personals.DocumentID = Documents.DocumentID WHERE Personals.UserID = ?") +
            kind + QStringLiteral(" ORDER BY ") + GeneralOrder::ordered("ManualName") +
            QStringLiteral(", ") + GeneralOrder::ordered("CopyNumber") + QStringLiteral(", ") +
            documentSortColumn(),
        {id});
}

// Returns the field from the selection's current row, or an invalid QVariant when it has no rows.
QVariant vuvIvuDocument::fieldOf(const QString &sql, const QVariant &key, const QString &FieldName)
{
    WorkingScope scope(m_working, nullptr);
    m_working = open(sql, {key});
    return m_working->RecordCount() > 0 ? m_working->value(FieldName) : QVariant();
}

QVariant vuvIvuDocument::Value(const QString &docid, const QString &FieldName)
{
    return fieldOf(QStringLiteral("SELECT * FROM Documents WHERE DocumentID = ?"), docid,
                   FieldName);
}

// Looks the document up by its numeric ID column rather than by DocumentID.
QVariant vuvIvuDocument::IDValue(qint32 id, const QString &FieldName)
{
    return fieldOf(QStringLiteral("SELECT * FROM Documents WHERE ID = ?"), id, FieldName);
}

bool vuvIvuDocument::HasCurrentRevision(const QString &DocumentID)
{
    // The selection stays the working recordset until the next member replaces it.
    m_working = Record(DocumentID);
    if (m_working->RecordCount() == 0)
        return false;
    const QVariant current = m_working->value(QStringLiteral("CurrentRevID"));
    // A Null CurrentRevID or 0, the value Add gives uncontrolled documents, means no current
    // revision.
    return !isNull(current) && current.toInt() > 0;
}
