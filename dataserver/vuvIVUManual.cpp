/*
 * Keeps the manuals of the database: lists of manuals, filtered by stored queries and with
 * caller-given column lists checked against the tables; reading and saving one manual's fields
 * under per-field user rights; adding and deleting manuals; listing their contents, copies and
 * holders; ordering the contents; and numbering hard copies. The member m_working is the row the
 * one-manual members work on: findManual, Add and fieldOf point it at the caller's recordset or at
 * a freshly read row, and writeFields writes into its current row. Relations of a manual with
 * documents and users are not changed here but handed to the session (oZAD), which tests rights
 * and states. Each change runs in a Transaction and is committed only after its last step, so a
 * refusal part-way leaves the database as it was.
 */
#include "dataserver/vuvIVUManual.h"

#include "dataserver/IncrementString.h"
#include "dataserver/Module1.h"
#include "dataserver/Rights.h"
#include "dataserver/clsManualQuery.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuUser.h"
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

namespace {

// The one-row read by ManualID, bound as a parameter; shared by Record, Value, SetValue and
// findManual.
const QString manualRow = QStringLiteral("Select * From Manuals Where ManualID = ?");

/// Positions closer than this to the row before leave no room for later moves.
constexpr double minimumGap = 0.00005;
/// Renumbered positions stay below this, so documents added later (at 100) follow them.
constexpr double renumberedSpan = 99;

// A null Position counts as 0, which RepositionContents treats as the start of the list.
double positionOf(Recordset &rs)
{
    const QVariant value = rs.value(QStringLiteral("Position"));
    return isNull(value) ? 0 : value.toDouble();
}

/// Who may change a field of a manual: holders of its user right.
struct EditRight
{
    // Matched against field names without regard to letter case.
    const char *field;
    eUserRight right;
    // The text requireRight refuses with when the user lacks `right`.
    const char *refusal;
};

// The six fields a user right may open; any other field name falls to the administrator test in
// requireEditRight.
const EditRight editRights[] = {
    {"ManualName", urEditManualName, "You do not have the right to edit the manual name"},
    {"ManUser1", urEditManualUser1,
     "You do not have the right to edit the manual's first data field"},
    {"ManUser2", urEditManualUser2,
     "You do not have the right to edit the manual's second data field"},
    {"ManUser3", urEditManualUser3,
     "You do not have the right to edit the manual's third data field"},
    {"ManUser4", urEditManualUser4,
     "You do not have the right to edit the manual's fourth data field"},
    {"ManUserMemo", urEditManualNotes, "You do not have the right to edit the manual notes"},
};

// Linear search; null for a field with no listed right, such as ManualID, so the caller can tell
// the two cases apart.
const EditRight *editRightOf(const QString &field)
{
    for (const EditRight &right : editRights) {
        if (field.compare(QLatin1String(right.field), Qt::CaseInsensitive) == 0)
            return &right;
    }
    return nullptr;
}

} // namespace

// The six editable fields paired with their new texts in a fixed order, shared by SaveData (rights
// test, then write) and Add (write only).
QList<vuvIVUManual::FieldEdit>
vuvIVUManual::manualFields(const QString &ManualName, const QString &user1, const QString &user2,
                           const QString &user3, const QString &user4, const QString &Notes)
{
    return {{QStringLiteral("ManualName"), ManualName}, {QStringLiteral("ManUser1"), user1},
            {QStringLiteral("ManUser2"), user2},        {QStringLiteral("ManUser3"), user3},
            {QStringLiteral("ManUser4"), user4},        {QStringLiteral("ManUserMemo"), Notes}};
}

// The error numbers findManual raises for each caller: LoadData passes 2701, 2702, 2703 and
// SaveData 2704, 2705, 2706, in the order of these fields.
struct vuvIVUManual::Lookup
{
    QString source;
    int notInRecordset;
    int emptyRecordset;
    int notInDatafile;
};

vuvIVUManual::vuvIVUManual() : RecordObject("vuvIVUManual", "ManualConfig", "ManualQuerys") {}

vuvIVUManual::~vuvIVUManual() = default;

QueryStore &vuvIVUManual::queries() const
{
    connection(); // the stored queries are there once the object is connected
    return *DataServer()->Query();
}

// Lists of manuals.

std::shared_ptr<Recordset> vuvIVUManual::Records(qint32 filterid, QString &SortFields,
                                                 QString &cSQL, QString &Fields)
{
    // A non-blank cSQL is run as it stands and overrides every other argument; otherwise empty
    // SortFields and Fields are filled with defaults and written back to the caller.
    if (!cSQL.trimmed().isEmpty())
        return open(cSQL);
    if (SortFields.isEmpty())
        SortFields = QStringLiteral("ManualName");
    if (Fields.isEmpty())
        Fields = QStringLiteral("*");
    const QStringList tables{QStringLiteral("Manuals")};
    const QString source = QStringLiteral("Records");
    // Only columns that the Manuals table has reach the statement, spelled as the table spells
    // them.
    const QString select =
        "Select " + checkedColumns(Fields, tables, false, source) + " from Manuals ";
    const QString order = " Order By " + checkedColumns(SortFields, tables, true, source);
    // -1 asks for no filter; any other id is read as a stored query, and cSQL receives its
    // criteria so the caller sees the filter that was used.
    if (filterid == -1)
        return open(select + order);
    cSQL = listedCriteria(filterid, source);
    return open(select + cSQL + order);
}

// Copies the arguments so that defaults and criteria are not written back to the caller.
std::shared_ptr<Recordset> vuvIVUManual::Records(qint32 filterid, const QString &SortFields,
                                                 const QString &cSQL, const QString &Fields)
{
    QString sort = SortFields, sql = cSQL, fields = Fields;
    return Records(filterid, sort, sql, fields);
}

std::unique_ptr<clsManualQuery> vuvIVUManual::loadQuery(qint32 QueryID)
{
    auto query = std::make_unique<clsManualQuery>();
    query->LoadQuery(*queries().GetQuery(QueryID));
    return query;
}

QString vuvIVUManual::listedCriteria(qint32 QueryID, const QString &source)
{
    // Unlike loadQuery, the query is fetched through requireQuery, which is given `source` for its
    // refusal; the criteria text is appended straight after the from clause by both list members.
    clsManualQuery query;
    query.LoadQuery(*queries().requireQuery(QueryID, source));
    return query.JetSQL();
}

std::unique_ptr<clsManualQuery> vuvIVUManual::GetQuery(qint32 QueryID)
{
    return loadQuery(QueryID);
}

std::unique_ptr<clsManualQuery> vuvIVUManual::NewQuery()
{
    // Makes a stored query named "<<New Query>>" and returns it loaded, with its new id.
    return loadQuery(queries().NewQuery(QStringLiteral("<<New Query>>")));
}

void vuvIVUManual::SaveQuery(clsManualQuery &oquery)
{
    // The test comes first, so a refused save writes nothing into the stored query of the same id.
    requireQuerySave(queries(), oquery, QStringLiteral("SaveQuery"));
    oquery.SaveQuery(*queries().GetQuery(oquery.id()));
}

QString vuvIVUManual::documentOrder() const
{
    // The application option aoDocSortByNum decides whether documents are ordered by number or by
    // title, in every list and reordering of contents here.
    return oZAD->AppOption(aoDocSortByNum) ? QStringLiteral("DocumentNumber")
                                           : QStringLiteral("DocumentTitle");
}

std::shared_ptr<Recordset> vuvIVUManual::RecordsWithContents(qint32 filterid, QString SortFields,
                                                             QString &cSQL, QString &Fields)
{
    // SortFields is taken by value, so unlike Records the default sort is not written back; cSQL
    // always receives the stored query's criteria.
    if (!cSQL.trimmed().isEmpty())
        return open(cSQL);
    // Manual name, then place within the manual, then document number or title.
    if (SortFields.isEmpty())
        SortFields = "ManualName, Position, " + documentOrder();
    if (Fields.isEmpty())
        Fields = QStringLiteral("Manuals.* , Documents.*");
    // Unqualified column names are looked for in this order, so a column name shared by several
    // tables is taken from the first that has it.
    const QStringList tables{QStringLiteral("Manuals"), QStringLiteral("ManualContents"),
                             QStringLiteral("Documents")};
    const QString source = QStringLiteral("RecordsWithContents");
    const QString fields = checkedColumns(Fields, tables, false, source);
    const QString order = checkedColumns(SortFields, tables, true, source);
    cSQL = listedCriteria(filterid, source);
    return open("Select " + fields +
                " from (Manuals Inner Join ManualContents on Manuals.ManualID = "
                "ManualContents.ManualID) Inner Join Documents on ManualContents.DocumentID = "
                "Documents.DocumentID " +
                cSQL + " Order By " + order);
}

std::shared_ptr<Recordset> vuvIVUManual::RecordsWithContents(qint32 filterid,
                                                             const QString &SortFields,
                                                             const QString &cSQL,
                                                             const QString &Fields)
{
    // Copies cSQL and Fields so nothing is written back to the caller.
    QString sql = cSQL, fields = Fields;
    return RecordsWithContents(filterid, SortFields, sql, fields);
}

QString vuvIVUManual::checkedColumns(const QString &list, const QStringList &tables, bool sortOrder,
                                     const QString &source) const
{
    Connection &db = database();
    // The column `name` of `table`, spelled as the table spells it; refused when there is none.
    const auto columnOf = [&](const QString &table, const QString &name) {
        return SqlName::column(db, table, name, source);
    };
    // The table of `tables` called `name`, spelled as listed.
    const auto tableOf = [&](const QString &name) {
        for (const QString &table : tables) {
            if (table.compare(name, Qt::CaseInsensitive) == 0)
                return table;
        }
        throw DataError(EngineError::ItemNotFound, source,
                        QStringLiteral("The selection has no table %1.").arg(name));
    };

    QStringList checked;
    for (const QString &item : list.split(QLatin1Char(','))) {
        // simplified collapses runs of blanks, so "Name   DESC" splits into exactly two words.
        QStringList words = item.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString direction;
        // Only in a sort list with exactly two words is the last one a direction; any other item
        // of more than one word is refused below.
        if (sortOrder && words.size() == 2 &&
            (words.last().compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0 ||
             words.last().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0))
            direction = QLatin1Char(' ') + words.takeLast().toUpper();
        if (words.size() != 1)
            throw DataError(EngineError::ItemNotFound, source,
                            QStringLiteral("Not a column name: %1").arg(item.trimmed()));

        const QString name = words.first();
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        // "*" and "Table.*" are allowed only in field lists; in a sort list "*" is looked up as a
        // column like any other name.
        if (!sortOrder &&
            (name == QLatin1String("*") || (dot >= 0 && name.mid(dot + 1) == QLatin1String("*")))) {
            checked += dot >= 0 ? tableOf(name.left(dot)) + QLatin1String(".*") : name;
            continue;
        }
        // The table the column is taken from, and the column as the table spells it.
        QString table = tables.first();
        QString column;
        if (dot >= 0) {
            table = tableOf(name.left(dot));
            column = columnOf(table, name.mid(dot + 1));
        } else {
            // Unqualified: the first listed table that has the column wins, and the term stays
            // unqualified.
            for (const QString &candidate : tables) {
                column = SqlName::find(db, candidate, name);
                if (!column.isEmpty()) {
                    table = candidate;
                    break;
                }
            }
            // No table has it: columnOf on the first table raises the refusal.
            if (column.isEmpty())
                column = columnOf(table, name);
        }
        // A qualified name keeps its qualifier, spelled as the table is listed.
        const QString term = dot >= 0 ? table + QLatin1Char('.') + column : column;
        checked += (sortOrder ? SqlName::sortTerm(db, table, column, term) : term) + direction;
    }
    return checked.join(QLatin1String(", "));
}

std::shared_ptr<Recordset> vuvIVUManual::Record(const QString &ManualID)
{
    // The manual's row, or a recordset without rows when there is no such manual.
    return open(manualRow, {ManualID});
}

// One manual.

void vuvIVUManual::findManual(const QString &ManualID, const std::shared_ptr<Recordset> &rs,
                              const Lookup &lookup)
{
    const auto fail = [&](int n, const QString &description) {
        throw DataError(DataError::appError(n), lookup.source, description);
    };
    // Without a caller's recordset the row is read from the database and must be exactly one;
    // m_working is left on it.
    if (!rs) {
        m_working = open(manualRow, {ManualID});
        if (m_working->RecordCount() != 1)
            fail(lookup.notInDatafile, QStringLiteral("Manual is not found in datafile"));
        m_working->MoveFirst();
        return;
    }
    // With one, m_working is the caller's recordset itself, left on the manual's row; it is set
    // before the tests, so it points there even when they refuse.
    m_working = rs;
    if (rs->RecordCount() < 1)
        fail(lookup.emptyRecordset, QStringLiteral("No Manuals found in current Recordset"));
    rs->MoveFirst();
    rs->Find(Criterion::equals(QStringLiteral("ManualID"), ManualID));
    if (rs->Eof() || rs->Bof())
        fail(lookup.notInRecordset, QStringLiteral("Manual is not found in current Recordset"));
}

void vuvIVUManual::LoadData(const QString &ManualID, QString &ManualName, QString &user1,
                            QString &user2, QString &user3, QString &user4, QString &Notes,
                            const std::shared_ptr<Recordset> &rs)
{
    const QString source = QStringLiteral("LoadManualData");
    WorkingScope scope(m_working, rs);
    // The error numbers: 2701 not in the caller's recordset, 2702 caller's recordset empty, 2703
    // not in the database.
    findManual(ManualID, rs, {source, 2701, 2702, 2703});
    Recordset &row = *m_working;
    if (rs) // the manual as stored, not as the list read it
        resyncRow(row, [&] { requireExists(database(), RecordKinds::Manual, ManualID, source); });
    // fieldText turns each stored value, null included, into the text handed back.
    ManualName = fieldText(row.value(QStringLiteral("ManualName")));
    user1 = fieldText(row.value(QStringLiteral("ManUser1")));
    user2 = fieldText(row.value(QStringLiteral("ManUser2")));
    user3 = fieldText(row.value(QStringLiteral("ManUser3")));
    user4 = fieldText(row.value(QStringLiteral("ManUser4")));
    Notes = fieldText(row.value(QStringLiteral("ManUserMemo")));
}

void vuvIVUManual::SaveData(const QString &ManualID, const QString &ManualName,
                            const QString &user1, const QString &user2, const QString &user3,
                            const QString &user4, const QString &Notes,
                            const std::shared_ptr<Recordset> &rs, const QVariantMap &valuesRead)
{
    const QString source = QStringLiteral("SaveManualData");
    WorkingScope scope(m_working, rs);
    // Refusals here are 2704 not in the caller's recordset, 2705 caller's recordset empty, 2706
    // not in the database.
    findManual(ManualID, rs, {source, 2704, 2705, 2706});
    Recordset &row = *m_working;
    const QList<FieldEdit> edits = manualFields(ManualName, user1, user2, user3, user4, Notes);
    // Every change is allowed before anything is written, so a refused save changes nothing.
    for (const FieldEdit &edit : edits) {
        // A field counts as changed when its new text differs from the value the caller read
        // (`valuesRead`), or, for a field not in it, from the row as it stands; only changed
        // fields need their right. Example: valuesRead holds ManualName "A" and ManualName is "B":
        // the name right is needed.
        if (fieldText(valuesRead.value(edit.field, row.value(edit.field))) != edit.text)
            requireEditRight(edit.field, QStringLiteral("SaveData"));
    }
    Transaction transaction(database());
    // Tested inside the transaction, so a manual deleted by another session is not written back.
    requireExists(database(), RecordKinds::Manual, ManualID, source);
    writeFields(edits);
    // All six fields are written, unchanged ones included, and stored by UpdateRow with the values
    // the caller read.
    UpdateRow(row, valuesRead);
    transaction.commit();
}

void vuvIVUManual::writeFields(const QList<FieldEdit> &edits)
{
    // Writes only into the current row of m_working; the caller's Update or UpdateRow stores it.
    for (const FieldEdit &edit : edits)
        SetFieldValue(*m_working, edit.field, edit.text);
}

void vuvIVUManual::requireEditRight(const QString &FieldName, const QString &source) const
{
    // A listed field needs its user right; any other name, such as ManualID, needs a super user or
    // administrator.
    const EditRight *right = editRightOf(FieldName);
    if (right) {
        requireRight(right->right, source, QString::fromLatin1(right->refusal));
        return;
    }
    // No right names the other fields: the manual's identity is the administrators'.
    LoginProfile::requireAdministrator(
        DataServer()->Profile().get(), source,
        QStringLiteral("Only a super user or an administrator may change this field of a "
                       "manual."));
}

QString vuvIVUManual::Add(const QString &ManualName, const QString &user1, const QString &user2,
                          const QString &user3, const QString &user4, const QString &Notes,
                          const std::shared_ptr<Recordset> &rs)
{
    requireRight(urCreateNewManual, QStringLiteral("Add"),
                 QStringLiteral("You do not have the right to create manuals"));
    // The write lock taken at once keeps another session from taking the free identifier
    // between the test and the insert.
    Transaction transaction(database());
    WorkingScope scope(m_working, rs);
    // The caller's recordset gets the new row when given; otherwise the query serves only to give
    // a recordset of Manuals to add to.
    m_working = rs ? rs : open(QStringLiteral("Select * From Manuals Where ID = -1"));
    m_working->AddNew();
    // newRecordId is built from the logged-in user's id and given a test of whether a ManualID is
    // already taken.
    const QString id = newRecordId(DataServer()->Profile()->UserID(), [this](const QString &id) {
        return database().exists(QStringLiteral("Select ManualID From Manuals Where ManualID = ?"),
                                 {id});
    });
    SetFieldValue(*m_working, QStringLiteral("ManualID"), id);
    writeFields(manualFields(ManualName, user1, user2, user3, user4, Notes));
    // Stored inside the transaction, under the lock taken above.
    m_working->Update();
    transaction.commit();
    return id;
}

CreatedRecord vuvIVUManual::AddWithContents(const QString &ManualName, const QString &user1,
                                            const QString &user2, const QString &user3,
                                            const QString &user4, const QString &Notes,
                                            const QStringList &documents,
                                            const QStringList &holders,
                                            const std::shared_ptr<Recordset> &rs)
{
    // One transaction around the whole: the manual, then its documents, then its holders;
    // documents come first because releasing a copy of a manual needs it to have contents.
    Transaction transaction(database());
    CreatedRecord made;
    made.id = Add(ManualName, user1, user2, user3, user4, Notes, rs);
    for (const QString &document : documents)
        tryRelation([&] { AddDocument(made.id, document); }, made.refusals);
    for (const QString &user : holders)
        tryRelation([&] { ReleaseNextCopy(made.id, user); }, made.refusals);
    transaction.commit();
    return made;
}

QVariant vuvIVUManual::fieldOf(const QString &sql, const QVariant &key, const QString &FieldName)
{
    // fieldOf reads into m_working under its own WorkingScope.
    WorkingScope scope(m_working, nullptr);
    m_working = open(sql, {key});
    // Empty when there is no row; otherwise the field of the first row.
    return m_working->RecordCount() > 0 ? m_working->value(FieldName) : QVariant();
}

QVariant vuvIVUManual::Value(const QString &ManualID, const QString &FieldName)
{
    return fieldOf(manualRow, ManualID, FieldName);
}

QVariant vuvIVUManual::IDValue(qint32 id, const QString &FieldName)
{
    // Looks the manual up by its numeric ID column rather than by ManualID.
    return fieldOf(QStringLiteral("Select * From Manuals Where ID = ?"), id, FieldName);
}

QVariant vuvIVUManual::SetValue(const QString &ManualID, const QString &FieldName,
                                const QVariant &Value)
{
    // The right is tested before the read; a manual that does not exist then changes nothing and
    // still gives Empty.
    requireEditRight(FieldName, QStringLiteral("SetValue"));
    WorkingScope scope(m_working, nullptr);
    m_working = open(manualRow, {ManualID});
    if (m_working->RecordCount() > 0) {
        m_working->setValue(FieldName, Value);
        m_working->Update();
    }
    return {};
}

void vuvIVUManual::Delete(const QString &id, const std::shared_ptr<Recordset> &rs)
{
    // Rights first, then one transaction for the caller's list and the three tables.
    requireRight(urDeleteManual, QStringLiteral("Delete"),
                 QStringLiteral("You do not have the right to delete manuals"));
    const QVariantList key{id};
    Transaction transaction(database());
    // A manual missing from the caller's list is no error; the database rows go regardless.
    if (rs && rs->RecordCount() > 0) {
        // The caller's list loses the row as well.
        rs->MoveFirst();
        rs->Find(Criterion::equals(QStringLiteral("ManualID"), id));
        if (!rs->Eof())
            rs->Delete();
    }
    // The manual, its contents and every release of it (hard copies and personal-list entries
    // alike).
    connection().Execute(QStringLiteral("Delete From Manuals Where ManualID = ?"), key);
    connection().Execute(QStringLiteral("Delete From ManualContents Where ManualID = ?"), key);
    connection().Execute(QStringLiteral("Delete From Personals Where ManualID = ?"), key);
    transaction.commit();
}

bool vuvIVUManual::HasContents(const QString &ManualID)
{
    // True for any contents row, whether or not its document still exists.
    return database().exists(
        QStringLiteral("Select ManualID From ManualContents Where ManualID = ?"), {ManualID});
}

// Lists around one manual.

std::shared_ptr<Recordset> vuvIVUManual::Contents(const QString &Manid, bool AllFields,
                                                  bool WithManID)
{
    // The order RepositionContents counts places in, so that the place a user gives a
    // document in a list of the contents is the place it takes.
    const QString byDocument =
        GeneralOrder::ordered(QStringLiteral("Documents.") + documentOrder());
    // Both flags: a join that adds the ManualID column; otherwise only Documents columns are read,
    // whatever AllFields says.
    if (AllFields && WithManID)
        return open("Select Documents.* , ManualContents.ManualID From Documents Inner Join "
                    "ManualContents on Documents.DocumentID = ManualContents.DocumentID Where "
                    "ManualContents.ManualID = ? Order By ManualContents.Position, " +
                        byDocument,
                    {Manid});
    // One table, so that changes can be stored through the rows.
    return open("Select Documents.* From Documents Where DocumentID In (Select DocumentID From "
                "ManualContents Where ManualID = ?) Order By (Select Min(Position) From "
                "ManualContents Where ManualContents.ManualID = ? and ManualContents.DocumentID = "
                "Documents.DocumentID), " +
                    byDocument,
                {Manid, Manid});
}

namespace {

// The copy number of a manual on a personal list.
const QString PersonalCopy = QStringLiteral("-1");

} // namespace

bool vuvIVUManual::AddDocument(const QString &Manid, const QString &docid)
{
    // Adds the document to the manual through the session, which tests rights and states and gives
    // each held copy the document.
    return oZAD->DocumentManualRelation(Manid, docid, false);
}

bool vuvIVUManual::ReleaseCopy(const QString &Manid, const QString &UserID,
                               const QString &CopyNumber)
{
    // A hard copy under the given number, released through the session.
    return oZAD->ManualUserRelation(Manid, UserID, true, CopyNumber, false);
}

QString vuvIVUManual::ReleaseNextCopy(const QString &Manid, const QString &UserID, bool HardCopy)
{
    // The write lock is taken before the number is read, so that no other session releases a
    // copy under the same number in between.
    Transaction transaction(database());
    // Read after the transaction has begun, under its write lock.
    const QString number = NextCopyNumber(Manid);
    oZAD->ManualUserRelation(Manid, UserID, HardCopy, number, false);
    transaction.commit();
    return number;
}

bool vuvIVUManual::AddUser(const QString &Manid, const QString &UserID)
{
    // A personal-list entry, under the copy number PersonalCopy.
    return oZAD->ManualUserRelation(Manid, UserID, false, PersonalCopy, false);
}

bool vuvIVUManual::RemoveUser(const QString &Manid, const QString &UserID)
{
    // No copy number: the entry goes whatever number the member that made it gave it.
    return oZAD->ManualUserRelation(Manid, UserID, false, QString(), true);
}

bool vuvIVUManual::RemoveDocument(const QString &Manid, const QString &docid)
{
    // Takes the document out of the manual and back from the copies held through it.
    return oZAD->DocumentManualRelation(Manid, docid, true);
}

bool vuvIVUManual::CollectCopy(const QString &Manid, const QString &UserID,
                               const QString &CopyNumber)
{
    // ExactCopy is set, so only copy CopyNumber is taken back, even when it is blank.
    return oZAD->ManualUserRelation(Manid, UserID, true, CopyNumber, true, true);
}

std::shared_ptr<Recordset> vuvIVUManual::Copies(const QString &Manid, bool AllFields)
{
    // With AllFields, the user rows that MainUser gives for the holders of hard copies; without,
    // one row per user and copy number.
    if (AllFields) {
        const auto holders =
            open(QStringLiteral(
                     "Select Personals.UserID From Personals Where Personals.ManualID = ? and "
                     "Personals.HardCopy <> 0"),
                 {Manid});
        return oZAD->MainUser()->GetUsers(*holders);
    }
    // One row per copy, in the order the copies were first released.
    return open(QStringLiteral("Select Personals.UserID, Personals.CopyNumber from Personals "
                               "Where Personals.ManualID = ? and Personals.HardCopy <> 0 "
                               "Group By Personals.UserID, Personals.CopyNumber "
                               "Order By Min(Personals.ReleaseID)"),
                {Manid});
}

std::shared_ptr<Recordset> vuvIVUManual::Users(const QString &Manid, bool AllFields)
{
    // Holders of personal-list entries, each user once.
    const auto users = open(QStringLiteral("Select Distinct Personals.UserID from Personals "
                                           "where Personals.ManualID = ? and "
                                           "Personals.HardCopy = 0"),
                            {Manid});
    if (!AllFields)
        return users;
    // The full user rows, as the session's user object gives them.
    return oZAD->User()->GetTheseUsers(*users);
}

void vuvIVUManual::RepositionContents(const QString &ManualID, const QString &docid,
                                      qint16 position)
{
    // The rows of the manual whose document still exists, in the order Contents lists them, so
    // `position` (1 for the first) counts places as the user sees them.
    const QString contents =
        "Select * From ManualContents Where ManualID = ? and DocumentID In (Select DocumentID "
        "From Documents) Order by Position, " +
        GeneralOrder::ordered("(Select " + documentOrder() +
                              " From Documents Where Documents.DocumentID = "
                              "ManualContents.DocumentID)");
    Transaction transaction(database());
    // Tested inside the transaction, so a manual deleted by another session is refused rather than
    // reordered.
    requireExists(database(), RecordKinds::Manual, ManualID, QStringLiteral("Reposition Contents"));
    auto rs = open(contents, {ManualID});
    if (rs->RecordCount() < 1)
        throw DataError(DataError::appError(2730), QStringLiteral("Reposition Contents"),
                        QStringLiteral("That Manual has no contents"));

    // The row now at the place, and the row before it.
    rs->MoveFirst();
    // Moves from the first row to place `position`; `a` is the position of the row now there, `b`
    // that of the row before it (half of `a` at the first place), and the document takes the
    // midpoint `n`. Example: positions 10, 20, 30 and place 2 give a = 20, b = 10, n = 15; place 1
    // gives b = 5, n = 7.5.
    rs->Move(position - 1);
    const QString before = fieldText(rs->value(QStringLiteral("DocumentID")));
    const double a = positionOf(*rs);
    rs->MovePrevious();
    const double b = rs->Bof() ? a / 2 : positionOf(*rs);
    // When the row before stands at 0 or below, the document takes 0.
    const double n = b <= 0 ? 0 : (a + b) / 2;

    rs->MoveFirst();
    rs->Find(Criterion::equals(QStringLiteral("DocumentID"), docid));
    // A document not in the list gets no new position, though the renumbering below can still run.
    if (!rs->Eof())
        rs->setValue(QStringLiteral("Position"), n);

    // Example: two documents both at 100 give n = 100 and a gap of 0, so the manual is renumbered.
    if (n - b < minimumGap) {
        // Too close to the row before: renumber the manual in its new order, the document
        // just before the row that held the place (rows of equal positions, such as documents
        // added one after another, would not tell them apart).
        rs->Close();
        rs = open(contents, {ManualID});
        QStringList order;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            order << fieldText(rs->value(QStringLiteral("DocumentID")));
        // The document goes just before the row that held the place; when it is that row itself,
        // the order stays.
        if (docid != before && order.removeOne(docid))
            order.insert(order.indexOf(before), docid);
        // Renumbered positions run 0, step, 2 × step, and so on; for 3 rows step is 33, giving 0,
        // 33 and 66, all below 100.
        const double step = renumberedSpan / rs->RecordCount();
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            rs->setValue(QStringLiteral("Position"),
                         step * order.indexOf(fieldText(rs->value(QStringLiteral("DocumentID")))));
    }
    rs->Close();
    transaction.commit();
}

// Manuals held by one user.

namespace {

/// The condition on `Personals.HardCopy` that chooses the kinds of copies; empty for both.
QString copyKind(bool VirtualCopies, bool HardCopies)
{
    // Only virtual copies not wanted: hard copies only; only hard copies not wanted: personal-list
    // entries only.
    if (!VirtualCopies)
        return QStringLiteral(" and Personals.HardCopy <> 0");
    if (!HardCopies)
        return QStringLiteral(" and Personals.HardCopy = 0");
    return {};
}

} // namespace

std::shared_ptr<Recordset> vuvIVUManual::PersonalManuals(const QString &id, bool VirtualCopies,
                                                         bool HardCopies)
{
    // Null when neither kind is asked for.
    if (!VirtualCopies && !HardCopies)
        return nullptr;
    // One row per manual, copy number and kind the user holds, ordered by manual name.
    return open("Select Distinct Personals.ManualID, Personals.CopyNumber, Manuals.ManualName, "
                "Personals.HardCopy From Personals INNER JOIN Manuals On Personals.ManualID = "
                "Manuals.ManualID Where Personals.UserID = ?" +
                    copyKind(VirtualCopies, HardCopies) + " Order By " +
                    GeneralOrder::ordered("Manuals.ManualName"),
                {id});
}

std::shared_ptr<Recordset> vuvIVUManual::PersonalManualsForView(const QString &id,
                                                                bool VirtualCopies, bool HardCopies)
{
    // Null when neither kind is asked for; otherwise the manuals' own rows, each manual once
    // however many copies the user holds.
    if (!VirtualCopies && !HardCopies)
        return nullptr;
    return open("Select Manuals.* From Manuals Where ManualID In (Select Personals.ManualID From "
                "Personals Where Personals.UserID = ?" +
                    copyKind(VirtualCopies, HardCopies) + ") Order By " +
                    GeneralOrder::ordered("Manuals.ManualName"),
                {id});
}

// Copy numbers of hard copies.

bool vuvIVUManual::DuplicateCopyNumber(const QString &ManualID, const QString &CopyNum)
{
    // Looks among the hard copies of every holder of the manual, not one user's.
    const auto copies = Copies(ManualID, false);
    bool found = false;
    if (copies->RecordCount() > 0) {
        copies->MoveFirst();
        copies->Find(Criterion::equals(QStringLiteral("CopyNumber"), CopyNum));
        found = !copies->Eof();
    }
    copies->Close();
    return found;
}

QString vuvIVUManual::NextCopyNumber(const QString &Manid)
{
    const auto copies = Copies(Manid, false);
    // A manual without hard copies starts at "0001".
    if (copies->RecordCount() < 1) {
        copies->Close();
        return QStringLiteral("0001");
    }
    copies->MoveLast();
    // IncrementString applied to the number of the copy released most recently, then again for as
    // long as a hard copy of the manual already holds the number.
    QString number = IncrementString(fieldText(copies->value(QStringLiteral("CopyNumber"))));
    copies->Close();
    while (
        database().exists(QStringLiteral("Select CopyNumber From Personals Where ManualID = ? and "
                                         "HardCopy <> 0 and CopyNumber = ?"),
                          {Manid, number}))
        number = IncrementString(number);
    return number;
}

void vuvIVUManual::ChangeCopyNumber(const QString &ManualID, const QString &OldNumber,
                                    const QString &NewNumber, const QString &UserID)
{
    const QString source = QStringLiteral("ChangeCopyNumber");
    // Rights first; the blank test and the existence test follow before anything is written.
    requireRight(urEditManualCopyNumbersOfReleasedManuals, source,
                 QStringLiteral("You do not have the right to edit the copy numbers of released "
                                "manuals"));
    // A blank number would make the copy one that collecting "every copy" takes.
    const QString number = NewNumber.trimmed();
    if (number.isEmpty())
        throw DataError(EngineError::InvalidArgument, source,
                        QStringLiteral("A copy number cannot be blank."));
    Transaction transaction(database());
    requireExists(database(), RecordKinds::Manual, ManualID, source);
    // IS ? matches a null parameter as well, so an empty OldNumber renumbers the copies stored
    // without a number.
    QString sql = QStringLiteral("Update Personals Set CopyNumber = ? Where ManualID = ? and "
                                 "HardCopy <> 0 and CopyNumber IS ?");
    QVariantList params{number, ManualID, OldNumber.isEmpty() ? nullValue() : QVariant(OldNumber)};
    // Without UserID every holder's copies of that number are renumbered.
    if (!UserID.isEmpty()) {
        sql += QStringLiteral(" and UserID = ?");
        params << UserID;
    }
    connection().Execute(sql, params);
    transaction.commit();
}
