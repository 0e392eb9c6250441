/*
 * Holds one document's fields as read from the data server and carries out the document window's
 * reads and writes through the session's document, revision and user objects. load reads the
 * fields and keeps them as m_loaded, the baseline that save hands to SaveData. When a write
 * conflicts, save reads the stored row again, merges it with what the window shows, and throws a
 * refusal that names the conflicting columns. The list builders turn the server's recordsets into
 * ListRow values whose keys carry a one-letter prefix per kind. Errors that report a row missing
 * from the browse list are first passed through requireExists.
 */
#include "app/documents/DocumentRecord.h"

#include "app/common/RecordLists.h"
#include "app/common/StoredChanges.h"
#include "dataserver/Module1.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"

namespace {

// Shown in place of a copy number for a copy that belongs to no manual.
const QString notApplicable = QStringLiteral("not applicable");

QString text(const Recordset &rs, const char *field)
{
    return fieldText(rs.value(QLatin1String(field)));
}

/// The columns a save writes, in the window's order.
const QStringList savedColumns = {QStringLiteral("DocumentTitle"), QStringLiteral("DocumentNumber"),
                                  QStringLiteral("Location"),      QStringLiteral("DocUser1"),
                                  QStringLiteral("DocUser2"),      QStringLiteral("DocUser3"),
                                  QStringLiteral("DocUser4"),      QStringLiteral("DocumentNotes"),
                                  QStringLiteral("SecurityLevel"), QStringLiteral("Controlled")};

/// The fields a save writes, by column.
QVariantMap savedValues(const DocumentFields &fields)
{
    // The keys must match savedColumns so that takeStoredValues compares the same ten columns. The
    // two flags are stored as bools.
    return {{QStringLiteral("DocumentTitle"), fields.title},
            {QStringLiteral("DocumentNumber"), fields.number},
            {QStringLiteral("Location"), fields.location},
            {QStringLiteral("DocUser1"), fields.user1},
            {QStringLiteral("DocUser2"), fields.user2},
            {QStringLiteral("DocUser3"), fields.user3},
            {QStringLiteral("DocUser4"), fields.user4},
            {QStringLiteral("DocumentNotes"), fields.Notes},
            {QStringLiteral("SecurityLevel"), fields.bSecured},
            {QStringLiteral("Controlled"), fields.bControlled}};
}

// The inverse of savedValues. Only the ten saved fields are overwritten; RevisionLevel,
// EffectiveDate and nCurrentRevID keep their values.
void setSavedValues(DocumentFields &fields, const QVariantMap &values)
{
    fields.title = values.value(QStringLiteral("DocumentTitle")).toString();
    fields.number = values.value(QStringLiteral("DocumentNumber")).toString();
    fields.location = values.value(QStringLiteral("Location")).toString();
    fields.user1 = values.value(QStringLiteral("DocUser1")).toString();
    fields.user2 = values.value(QStringLiteral("DocUser2")).toString();
    fields.user3 = values.value(QStringLiteral("DocUser3")).toString();
    fields.user4 = values.value(QStringLiteral("DocUser4")).toString();
    fields.Notes = values.value(QStringLiteral("DocumentNotes")).toString();
    fields.bSecured = values.value(QStringLiteral("SecurityLevel")).toBool();
    fields.bControlled = values.value(QStringLiteral("Controlled")).toBool();
}

} // namespace

// A Null or empty stored value counts as no location. Examples: stored Null and shown "" gives
// Unchanged; stored Null and shown "  " also gives Unchanged; stored Null and shown "x" gives
// First; stored "a" and shown "  " gives Cleared; stored "a" and shown "b" gives Moved. Because
// the shown text is compared untrimmed, "a " against "a" is also Moved.
LocationChange locationChange(const QVariant &stored, const QString &shown)
{
    const bool none = isNull(stored) || fieldText(stored).isEmpty();
    if (none ? shown.isEmpty() : shown == fieldText(stored))
        return LocationChange::Unchanged;
    if (shown.trimmed().isEmpty())
        return none ? LocationChange::Unchanged : LocationChange::Cleared;
    return none ? LocationChange::First : LocationChange::Moved;
}

// The argument order differs by mode: a released copy and a personal list name the title first,
// while the owner and approval texts name the user first. AddNothing gives an empty text.
QString userAddedText(AddMode mode, const QString &UserName, const QString &title)
{
    switch (mode) {
    case ReleaseHardCopy:
        return QStringLiteral("Released a copy of %1 to %2").arg(title, UserName);
    case AddOwnerMode:
        return QStringLiteral("Added %1 to the Owners List for %2").arg(UserName, title);
    case AddApproverMode:
        return QStringLiteral("Added %1 to the Approval Routing List for %2").arg(UserName, title);
    case AddToPersonalList:
        return QStringLiteral("Added %1 to the personal list of %2").arg(title, UserName);
    case AddNothing:
        break;
    }
    return {};
}

// Each returned pair means "place the first name before the second". A target outside the list
// means the end. Example with [A,B,C]: source 0 and target 3 gives (A,C) then (C,A), so [B,A,C]
// becomes [B,C,A]. Source 2 and target 0 gives (C,A), which yields [C,A,B]. A source outside the
// list gives no moves.
QList<std::pair<QString, QString>> approverMoves(const QStringList &order, int source, int target)
{
    const int count = int(order.size());
    if (source < 0 || source >= count)
        return {};
    const QString moved = order.at(source);
    if (target < 0 || target >= count) {
        if (source == count - 1)
            return {};
        // The data server only places an approver before another: before the last one, then
        // the last one before it.
        const QString last = order.last();
        return {{moved, last}, {last, moved}};
    }
    if (target == source || target == source + 1)
        return {}; // just before itself or before its own successor: where it is
    return {{moved, order.at(target)}};
}

DocumentRecord::DocumentRecord(vuvIVU &session) : m_session(session) {}

void DocumentRecord::load(const QString &DocumentID, const std::shared_ptr<Recordset> &Docs)
{
    // The position is kept only when Docs stands on a row, because LoadData is handed Docs. It is
    // restored only after a successful read.
    const QVariant bookmark = Docs && !Docs->Bof() && !Docs->Eof() ? Docs->Bookmark() : QVariant();
    DocumentFields read;
    // LoadData keeps the current revision of a row whose CurrentRevID is Null as it was given:
    // start from none, never from the document shown before.
    read.nCurrentRevID = 0;
    try {
        m_session.Document()->LoadData(DocumentID, read.title, read.number, read.RevisionLevel,
                                       read.EffectiveDate, read.user1, read.user2, read.user3,
                                       read.user4, read.Notes, read.bSecured, read.location,
                                       read.bControlled, read.nCurrentRevID, Docs);
    } catch (const DataError &error) {
        // requireStored gets the first chance on a browse-list miss. Whenever it returns, the
        // original error is rethrown.
        requireStored(error, DocumentID);
        throw;
    }
    if (bookmark.isValid())
        Docs->setBookmark(bookmark);
    // The record's state is replaced only after the read succeeded, so a failed load leaves the
    // previous document in place. m_loaded becomes the baseline for the next save.
    m_cDocumentID = DocumentID;
    m_fields = read;
    m_loaded = savedValues(read);
    m_own.loaded(QStringLiteral("Documents/") + DocumentID);
    bChanged = false;
    // Every tab is marked unread, so its list is built again for the new document.
    bTabLoaded.fill(false);
}

QList<ListRow> DocumentRecord::revisions() const
{
    return ListRowsOf(*m_session.Document()->DocRevisions(m_cDocumentID), [](Recordset &rs) {
        const QString status = revisionStatusText(rs.value(QStringLiteral("RevisionStatus")));
        int image = DocumentImages::Revision;
        // The image follows the status text; any other status keeps the plain revision image.
        if (status == QLatin1String("Out of Date"))
            image = DocumentImages::RevisionOutOfDate;
        else if (status == QLatin1String("In Progress"))
            image = DocumentImages::RevisionInProgress;
        return ListRow{{},
                       text(rs, "RevisionLevel"),
                       rs.value(QStringLiteral("RevisionID")),
                       image,
                       {status, text(rs, "EffectiveDate")}};
    });
}

QList<ListRow> DocumentRecord::manuals() const
{
    return ListRowsOf(*m_session.Document()->Manuals(m_cDocumentID), [](Recordset &rs) {
        const QString id = text(rs, "ManualID");
        return ListRow{QStringLiteral("M") + id, text(rs, "ManualName"), id,
                       DocumentImages::Manual};
    });
}

QList<ListRow> DocumentRecord::copies() const
{
    // The selection joins the copies with their manuals and revisions: "RevisionID" is the
    // copy's own (the first of the equal names).
    const qint32 current = m_fields.nCurrentRevID;
    const std::shared_ptr<Recordset> copies = m_session.Document()->Copies(m_cDocumentID);
    // User names are looked up once for every row of the recordset, not row by row.
    const QHash<QString, QString> names = UserNames(m_session, *copies);
    return ListRowsOf(*copies, [&](Recordset &rs) {
        const QString UserID = text(rs, "UserID");
        const QString manual = text(rs, "ManualName");
        const bool atCurrent = rs.value(QStringLiteral("RevisionID")).toInt() == current;
        return ListRow{QStringLiteral("R") + text(rs, "ReleaseID"),
                       names.value(UserID),
                       UserID,
                       atCurrent ? DocumentImages::User : DocumentImages::OlderCopy,
                       {text(rs, "RevisionLevel"), manual,
                        manual.isEmpty() ? notApplicable : text(rs, "CopyNumber")}};
    });
}

// The key is keyPrefix followed by keyField's value. Owners and approvers are keyed "U" plus the
// UserID, and the personal list "K" plus the ReleaseID.
QList<ListRow> DocumentRecord::userRows(const std::shared_ptr<Recordset> &rs,
                                        const QString &keyPrefix, const QString &keyField) const
{
    const QHash<QString, QString> names = UserNames(m_session, *rs);
    return ListRowsOf(*rs, [&](Recordset &row) {
        const QString UserID = fieldText(row.value(QStringLiteral("UserID")));
        return ListRow{keyPrefix + fieldText(row.value(keyField)), names.value(UserID), UserID,
                       DocumentImages::User};
    });
}

QList<ListRow> DocumentRecord::owners() const
{
    return userRows(m_session.Document()->Owners(m_cDocumentID), QStringLiteral("U"),
                    QStringLiteral("UserID"));
}

QList<ListRow> DocumentRecord::approvers() const
{
    return userRows(m_session.Document()->Approvers(m_cDocumentID), QStringLiteral("U"),
                    QStringLiteral("UserID"));
}

QList<ListRow> DocumentRecord::personalListUsers() const
{
    return userRows(m_session.Document()->Users(m_cDocumentID), QStringLiteral("K"),
                    QStringLiteral("ReleaseID"));
}

std::optional<ListRow> DocumentRecord::addUser(AddMode mode, const QString &UserID,
                                               const QString &UserName)
{
    vuvIvuDocument &document = *m_session.Document();
    ListRow row{{}, UserName, UserID, DocumentImages::User};
    // Filled by ReleaseCopy or AddUser with the new release's number, which becomes part of the
    // row key.
    qint32 ReleaseID = 0;
    switch (mode) {
    case ReleaseHardCopy:
        // A false answer from the server gives nullopt, so the caller adds nothing to its list.
        if (!document.ReleaseCopy(m_cDocumentID, UserID, ReleaseID))
            return std::nullopt;
        row.key = QStringLiteral("R") + QString::number(ReleaseID);
        // The revision level is read from the stored document. The manual column stays empty and
        // the copy number shows "not applicable".
        row.columns = {fieldText(document.Value(m_cDocumentID, QStringLiteral("RevisionLevel"))),
                       {},
                       notApplicable};
        return row;
    case AddOwnerMode:
    case AddApproverMode:
        if (!(mode == AddOwnerMode ? document.AddOwner(m_cDocumentID, UserID)
                                   : document.AddApprover(m_cDocumentID, UserID)))
            return std::nullopt;
        row.key = QStringLiteral("U") + UserID;
        return row;
    case AddToPersonalList:
        if (!document.AddUser(m_cDocumentID, UserID, ReleaseID))
            return std::nullopt;
        row.key = QStringLiteral("R") + QString::number(ReleaseID);
        return row;
    case AddNothing:
        break;
    }
    return std::nullopt;
}

std::optional<ListRow> DocumentRecord::addToManual(const QString &ManualID,
                                                   const QString &ManualName)
{
    if (!m_session.Document()->IntoManual(m_cDocumentID, ManualID))
        return std::nullopt;
    // The manual's holders received copies of the document.
    bTabLoaded[2] = false;
    bTabLoaded[4] = false;
    return ListRow{QStringLiteral("M") + ManualID, ManualName, ManualID, DocumentImages::Manual};
}

void DocumentRecord::moveApprover(const QStringList &order, int source, int target)
{
    // When no move is needed, no transaction is opened.
    const auto moves = approverMoves(order, source, target);
    if (moves.isEmpty())
        return;
    // Both moves of a move-to-end are committed together. If ChangeListOrder throws, commit is
    // never reached.
    Transaction transaction(*m_session.DataServer()->Connection()->database());
    for (const auto &[moved, before] : moves)
        m_session.Document()->ChangeListOrder(m_cDocumentID, moved, before);
    transaction.commit();
}

void DocumentRecord::setControlled(bool controlled)
{
    // Only the in-memory field changes; nothing is stored until save.
    m_fields.bControlled = controlled;
}

void DocumentRecord::setSecured(bool secured)
{
    m_fields.bSecured = secured;
}

void DocumentRecord::makeUncontrolled(const std::shared_ptr<Recordset> &Docs)
{
    Transaction transaction(*m_session.DataServer()->Connection()->database());
    m_session.Document()->MakeUnControlled(m_cDocumentID);
    // The count check keeps MoveFirst off an empty recordset. When the row is not found, only the
    // list update is skipped and the server change still commits.
    if (Docs && Docs->RecordCount() > 0) {
        // The browse recordset may stand on another window's document: find this one.
        Docs->MoveFirst();
        Docs->Find(Criterion::equals(QStringLiteral("DocumentID"), m_cDocumentID));
        if (!Docs->Eof()) {
            // The list row is brought in line without reading it again: "Uncontrolled", no
            // effective date, no current revision.
            Docs->setValue(QStringLiteral("RevisionLevel"), QStringLiteral("Uncontrolled"));
            Docs->setValue(QStringLiteral("EffectiveDate"), nullValue());
            Docs->setValue(QStringLiteral("CurrentRevID"), 0);
            Docs->Update();
        }
    }
    transaction.commit();
    // The in-memory fields change only after the commit succeeded.
    m_fields.bControlled = false;
    m_fields.nCurrentRevID = 0;
}

void DocumentRecord::save(const DocumentFields &edited, const std::shared_ptr<Recordset> &Docs)
{
    vuvIvuDocument &document = *m_session.Document();
    try {
        document.SaveData(m_cDocumentID, edited.title, edited.number, edited.user1, edited.user2,
                          edited.user3, edited.user4, edited.Notes, edited.bSecured,
                          edited.bControlled, edited.location, Docs, m_loaded);
    } catch (const DataError &error) {
        requireStored(error, m_cDocumentID);
        // Every error other than a write conflict goes to the caller unchanged.
        if (error.number() != EngineError::WriteConflict)
            throw;
        DocumentFields now = m_fields;
        // The row is read again without Docs, so the list's position is not touched.
        document.LoadData(m_cDocumentID, now.title, now.number, now.RevisionLevel,
                          now.EffectiveDate, now.user1, now.user2, now.user3, now.user4, now.Notes,
                          now.bSecured, now.location, now.bControlled, now.nCurrentRevID);
        const QVariantMap stored = savedValues(now);
        QVariantMap shown = savedValues(edited);
        // shown is passed by reference, and whatever takeStoredValues leaves in it becomes
        // m_fields below, so the window can show the merged fields.
        const QStringList conflicts = takeStoredValues(m_loaded, shown, stored, savedColumns);
        m_fields = edited;
        setSavedValues(m_fields, shown);
        const bool storedElsewhere = m_own.takenIn();
        // A conflict always ends in a throw. The refusal carries the conflicting columns, the
        // stored values, a caption lookup for column names, the database path, and the result of
        // takenIn.
        throw storedChangesRefusal(
            error, conflicts, stored, [this](const QString &column) { return caption(column); },
            m_session.DataServer()->Connection()->database()->path(), storedElsewhere);
    }
    m_fields = edited;
    // After a successful save, the saved fields become the baseline that the next save compares
    // against.
    m_loaded = savedValues(edited);
    m_own.stored();
}

bool DocumentRecord::notInBrowseList(const std::exception &error)
{
    const auto *dataError = dynamic_cast<const DataError *>(&error);
    // True only for a DataError carrying one of these two application codes. Any other exception
    // type gives false.
    return dataError && (dataError->number() == DataError::appError(2601) ||
                         dataError->number() == DataError::appError(2604));
}

void DocumentRecord::requireStored(const DataError &error, const QString &DocumentID) const
{
    // The list read before another user deleted the document no longer finds its row.
    if (notInBrowseList(error))
        requireExists(*m_session.DataServer()->Connection()->database(), RecordKinds::Document,
                      DocumentID, error.source());
}

QString DocumentRecord::caption(const QString &column) const
{
    // "Controlled" is shown by its own name. Location takes its label from the revision object's
    // configuration, SecurityLevel is looked up as "Secured", and every other column by its own
    // name.
    if (column == QLatin1String("Controlled"))
        return column;
    if (column == QLatin1String("Location"))
        return m_session.Revision()->DataServer()->Config()->Label(column);
    const QString key =
        column == QLatin1String("SecurityLevel") ? QStringLiteral("Secured") : column;
    return m_session.Document()->DataServer()->Config()->Label(key);
}

QVariant DocumentRecord::storedLocation() const
{
    // Read from the server each time, not from the loaded fields, so a change stored elsewhere
    // shows.
    return m_session.Document()->Value(m_cDocumentID, QStringLiteral("Location"));
}

bool DocumentRecord::fileStillNamed(const QString &path) const
{
    // True when FileOwner, asked for path and this document, answers with a non-empty text.
    return !m_session.Revision()->FileOwner(path, m_cDocumentID).isEmpty();
}

bool DocumentRecord::storedControlled() const
{
    return m_session.Document()->Value(m_cDocumentID, QStringLiteral("Controlled")).toBool();
}

bool DocumentRecord::userIsOwner() const
{
    // Asked of the server for the logged-in user each time; nothing is cached.
    return m_session.User()->UserIsOwner(m_session.DataServer()->Profile()->UserID(),
                                         m_cDocumentID);
}

bool DocumentRecord::userIsApprover() const
{
    return m_session.User()->UserIsApprover(m_session.DataServer()->Profile()->UserID(),
                                            m_cDocumentID);
}
