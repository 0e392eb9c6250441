/*
 * Loads, saves and edits one manual through the session's manual object, and works out the row
 * moves that reorder its contents. load must come first: it sets the ManualID that every other
 * member uses, and save sends the values as last loaded along with the edited ones. A write
 * conflict on save reads the row again, merges what is stored into the loaded and edited fields
 * and throws a refusal naming the conflicting columns. Errors that mean the manual's row was not
 * found are checked with requireExists before being rethrown.
 */
#include "app/manuals/ManualRecord.h"

#include "app/common/StoredChanges.h"
#include "dataserver/Module1.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"

namespace {

QString text(const Recordset &rs, const char *field)
{
    return fieldText(rs.value(QLatin1String(field)));
}

/// The columns of the fields, in the window's order.
const QStringList columns = {QStringLiteral("ManualName"), QStringLiteral("ManUser1"),
                             QStringLiteral("ManUser2"),   QStringLiteral("ManUser3"),
                             QStringLiteral("ManUser4"),   QStringLiteral("ManUserMemo")};

// The texts are paired with columns by index, so both lists must keep one order; fromColumns reads
// them back by the same indexes, and a column missing from the map gives an empty string.
QVariantMap byColumn(const ManualFields &f)
{
    const QStringList texts = {f.ManualName, f.ManUser1, f.ManUser2,
                               f.ManUser3,   f.ManUser4, f.ManUserMemo};
    QVariantMap values;
    for (qsizetype i = 0; i < columns.size(); ++i)
        values.insert(columns.at(i), texts.at(i));
    return values;
}

ManualFields fromColumns(const QVariantMap &values)
{
    const auto text = [&values](qsizetype i) { return values.value(columns.at(i)).toString(); };
    return {text(0), text(1), text(2), text(3), text(4), text(5)};
}

} // namespace

QString userAddedText(ManualAddMode mode, const QString &UserName, const QString &name,
                      const QString &CopyNumber)
{
    if (mode == ManualAddMode::ReleaseCopy)
        return QStringLiteral("Released copy %1 of %2 to %3").arg(CopyNumber, name, UserName);
    return QStringLiteral("Added %1 to the personal list of %2").arg(name, UserName);
}

std::optional<int> contentsDropPlace(int source, int target, int count)
{
    if (source < 0 || source >= count)
        return std::nullopt;
    // A drop outside the rows (target -1, or count or more) goes to the last row. Example: count
    // 5, source 1, target 3 gives 2 after the step below; source 1, target -1 gives 4.
    int place = target < 0 || target >= count ? count - 1 : target;
    if (place > source && target >= 0 && target < count)
        --place; // the rows below the dragged one move up when it leaves
    // Dropping a row on itself or on the row just below it (source 2, target 3 gives 2) moves
    // nothing.
    if (place == source)
        return std::nullopt;
    return place;
}

QList<std::pair<QString, int>> contentsMoves(const QStringList &stored, const QStringList &wanted)
{
    // The wanted order keeps only stored documents, and stored ones the caller left out follow at
    // the end in their stored order.
    QStringList order;
    for (const QString &document : wanted) {
        if (stored.contains(document))
            order << document;
    }
    for (const QString &document : stored) {
        if (!order.contains(document))
            order << document;
    }
    // The data server places a document before the row at a place; the documents before that
    // place already stand where they are wanted, so the one moved comes from further down.
    QStringList now = stored;
    QList<std::pair<QString, int>> moves;
    // Example: stored A,B,C and wanted C,A,B: at place 0 A stands where C should, so C moves and
    // (C, 1) is recorded; A and B then already match, giving one move. Places sent are counted
    // from 1.
    for (int place = 0; place < order.size(); ++place) {
        const QString &document = order.at(place);
        if (now.at(place) == document)
            continue;
        now.removeOne(document);
        now.insert(place, document);
        moves.append({document, place + 1});
    }
    return moves;
}

ManualRecord::ManualRecord(vuvIVU &session) : m_session(session) {}

void ManualRecord::load(const QString &ManualID, const std::shared_ptr<Recordset> &rsManuals)
{
    // Read into a local copy so that a failed load leaves the previous manual's id and fields as
    // they were.
    ManualFields read;
    try {
        m_session.Manual()->LoadData(ManualID, read.ManualName, read.ManUser1, read.ManUser2,
                                     read.ManUser3, read.ManUser4, read.ManUserMemo, rsManuals);
    } catch (const DataError &error) {
        requireStored(error, ManualID);
        throw;
    }
    m_id = ManualID;
    m_fields = read;
    m_loaded = read;
    m_own.loaded(QStringLiteral("Manuals/") + ManualID);
    // Clears the changed mark and marks every tab unread, so each tab reads its rows again for
    // this manual.
    bChanged = false;
    TabLoaded.fill(false);
}

void ManualRecord::save(const ManualFields &edited, const std::shared_ptr<Recordset> &rsManuals)
{
    vuvIVUManual &manual = *m_session.Manual();
    // The values as last loaded are passed with the edited ones; a WriteConflict is answered
    // below, any other error is rethrown.
    try {
        manual.SaveData(m_id, edited.ManualName, edited.ManUser1, edited.ManUser2, edited.ManUser3,
                        edited.ManUser4, edited.ManUserMemo, rsManuals, byColumn(m_loaded));
    } catch (const DataError &error) {
        requireStored(error, m_id);
        if (error.number() != EngineError::WriteConflict)
            throw;
        // The row is read again; takeStoredValues gets the loaded, shown and stored maps by column
        // and returns the conflicting columns, and the two maps it may change become the new
        // loaded and edited fields.
        ManualFields now;
        manual.LoadData(m_id, now.ManualName, now.ManUser1, now.ManUser2, now.ManUser3,
                        now.ManUser4, now.ManUserMemo);
        const QVariantMap stored = byColumn(now);
        QVariantMap loaded = byColumn(m_loaded);
        QVariantMap shown = byColumn(edited);
        const QStringList conflicts = takeStoredValues(loaded, shown, stored, columns);
        m_loaded = fromColumns(loaded);
        m_fields = fromColumns(shown);
        const bool storedElsewhere = m_own.takenIn();
        const DataConfig &labels = *manual.DataServer()->Config();
        // The refusal carries column captions from the data configuration, the database path and
        // the result of m_own.takenIn().
        throw storedChangesRefusal(
            error, conflicts, stored,
            [&labels](const QString &column) { return labels.Label(column); },
            manual.DataServer()->Connection()->database()->path(), storedElsewhere);
    }
    // Only after a save that went through do the edited values become both the shown and the
    // loaded ones.
    m_fields = edited;
    m_loaded = edited;
    m_own.stored();
    bChanged = false;
}

void ManualRecord::requireStored(const DataError &error, const QString &ManualID) const
{
    // The list read before another user deleted the manual no longer finds its row.
    const bool notInList =
        error.number() == DataError::appError(2701) || error.number() == DataError::appError(2704);
    // Any other error is left unchanged for the caller to rethrow.
    if (notInList)
        requireExists(*m_session.DataServer()->Connection()->database(), RecordKinds::Manual,
                      ManualID, error.source());
}

QList<ListRow> ManualRecord::contents() const
{
    return ListRowsOf(*m_session.Manual()->Contents(m_id, false), [](Recordset &rs) {
        // The tag holds the DocumentID, which moveDocument reads back to learn the stored order.
        const QString id = text(rs, "DocumentID");
        return ListRow{QStringLiteral("D") + id,
                       text(rs, "DocumentTitle"),
                       id,
                       ManualImages::Document,
                       {text(rs, "DocumentNumber")}};
    });
}

QList<ListRow> ManualRecord::userRows(const std::shared_ptr<Recordset> &rs,
                                      const QString &column) const
{
    // A missing recordset gives no rows rather than an error.
    if (!rs)
        return {};
    const QHash<QString, QString> names = UserNames(m_session, *rs);
    return ListRowsOf(*rs, [&](Recordset &row) {
        const QString UserID = text(row, "UserID");
        ListRow shown{QStringLiteral("U") + UserID, names.value(UserID), UserID,
                      ManualImages::User};
        // With no column named the row has no extra columns, as for the user list.
        if (!column.isEmpty())
            shown.columns = {fieldText(row.value(column))};
        return shown;
    });
}

QList<ListRow> ManualRecord::copies() const
{
    return userRows(m_session.Manual()->Copies(m_id, false), QStringLiteral("CopyNumber"));
}

QList<ListRow> ManualRecord::listUsers() const
{
    return userRows(m_session.Manual()->Users(m_id, false), {});
}

std::optional<ListRow> ManualRecord::addDocument(const QString &DocumentID,
                                                 const QString &DocumentTitle)
{
    // A refused add gives no row; the document's number is read afresh for the added row.
    if (!m_session.Manual()->AddDocument(m_id, DocumentID))
        return std::nullopt;
    const QString number =
        fieldText(m_session.Document()->Value(DocumentID, QStringLiteral("DocumentNumber")));
    return ListRow{QStringLiteral("D") + DocumentID,
                   DocumentTitle,
                   DocumentID,
                   ManualImages::Document,
                   {number}};
}

std::optional<ListRow> ManualRecord::addUser(ManualAddMode mode, const QString &UserID,
                                             const QString &UserName)
{
    vuvIVUManual &manual = *m_session.Manual();
    ListRow row{QStringLiteral("U") + UserID, UserName, UserID, ManualImages::User};
    // Releasing a copy always yields a row whose column is the copy number ReleaseNextCopy
    // returns; only a plain add can be refused.
    if (mode == ManualAddMode::ReleaseCopy) {
        row.columns = {manual.ReleaseNextCopy(m_id, UserID)};
        return row;
    }
    if (!manual.AddUser(m_id, UserID))
        return std::nullopt;
    return row;
}

bool ManualRecord::removeDocument(const QString &DocumentID)
{
    return m_session.Manual()->RemoveDocument(m_id, DocumentID);
}

bool ManualRecord::collectCopy(const QString &UserID, const QString &CopyNumber)
{
    return m_session.Manual()->CollectCopy(m_id, UserID, CopyNumber);
}

bool ManualRecord::removeUser(const QString &UserID)
{
    return m_session.Manual()->RemoveUser(m_id, UserID);
}

void ManualRecord::moveDocument(const QStringList &shown, int source, int target)
{
    const std::optional<int> place = contentsDropPlace(source, target, int(shown.size()));
    if (!place)
        return;
    QStringList wanted = shown;
    wanted.move(source, *place);
    // The stored order is read inside the same transaction as the moves, and the commit comes only
    // after every reposition, so a throw part way skips it.
    Transaction transaction(*m_session.DataServer()->Connection()->database());
    QStringList stored;
    for (const ListRow &row : contents())
        stored << row.tag.toString();
    const auto moves = contentsMoves(stored, wanted);
    for (const auto &[DocumentID, place] : moves)
        m_session.Manual()->RepositionContents(m_id, DocumentID, qint16(place));
    transaction.commit();
}

std::optional<QString> ManualRecord::editCopyNumber(
    const QString &UserID, const QString &current,
    const std::function<QString(const QString &prompt, const QString &shown)> &ask)
{
    const QString request = QStringLiteral("Please enter the copy number for this manual release.");
    vuvIVUManual &manual = *m_session.Manual();
    QString answer = ask(request, current);
    for (;;) {
        if (answer.isEmpty())
            return std::nullopt; // cancelled
        const QString number = answer.trimmed();
        // A non-empty answer that trims to nothing asks again, with the blank warning before the
        // request.
        if (number.isEmpty()) {
            answer = ask(QStringLiteral("A copy number cannot be blank.  ") + request, current);
        } else if (number == current) {
            return std::nullopt;
        } else if (manual.DuplicateCopyNumber(m_id, number)) {
            answer = ask(QStringLiteral("This copy number has already been released.  Please "
                                        "enter a new copy number"),
                         number);
        } else {
            manual.ChangeCopyNumber(m_id, current, number, UserID);
            return number;
        }
    }
}
