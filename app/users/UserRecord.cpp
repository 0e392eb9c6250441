/*
 * Implements UserRecord: reading a user from the users recordset shared with the list, saving the
 * window's edits through `vuvIvuUser::SaveUserRecord`, and filling the copies, personal list, owns
 * and approves trees. `m_loaded` holds the values as last read or stored and `m_fields` what the
 * window shows; a save sends both `edited` and `m_loaded` so the data server can compare them. On
 * a write conflict the stored row is read again, merged with the user's edits by column, and a
 * refusal naming the clashing columns is thrown. `loadCopies` and `loadVirtual` keep their
 * recordsets for `manualDocuments`, and `load` drops them.
 */
#include "app/users/UserRecord.h"

#include "app/common/StoredChanges.h"
#include "app/queries/QueryWriterRules.h"

#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/WorkgroupList.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/runtime/DateForm.h"
#include "platform/runtime/Runtime.h"

namespace {

QString text(Recordset &rs, const char *field)
{
    return fieldText(rs.value(QLatin1String(field)));
}

/// A document's node: "K" & ReleaseID, "number-title", tagged with the DocumentID.
ListRow documentCopy(Recordset &rs, int image)
{
    // ReleaseID 42 gives the key "K42"; the caption joins the number and the title with a hyphen.
    return {QStringLiteral("K") + text(rs, "ReleaseID"),
            text(rs, "DocumentNumber") + QLatin1Char('-') + text(rs, "DocumentTitle"),
            text(rs, "DocumentID"), image};
}

/// Whether the row holds the document at another revision than its current one.
bool olderRevision(Recordset &rs)
{
    return text(rs, "RevisionID") != text(rs, "CurrentRevID");
}

/// The roots of a copies tree from `rs`, which lists the documents held by themselves first
/// and then the rows of each manual copy together; `hardCopies` marks older revisions.
QList<ListRow> copyTree(Recordset &rs, bool hardCopies)
{
    // `manual` and `copy` name the manual copy whose node was added last; a row opens a new node
    // only when its ManualID or CopyNumber differs. Rows (7, 1), (7, 1), (7, 2) give the nodes
    // "7C1" and "7C2".
    QList<ListRow> roots;
    QString manual, copy;
    ForEachRow(rs, [&](Recordset &row) {
        if (isNull(row.value(QStringLiteral("ManualName")))) {
            // A row counts as an older copy only in the hard copies tree, only when its HardCopy
            // field is true and only when its revision is not the current one.
            const bool older =
                hardCopies && row.value(QStringLiteral("HardCopy")).toBool() && olderRevision(row);
            roots << documentCopy(row, older ? UserImages::OlderCopy : UserImages::Document);
            return;
        }
        // Unlike copyNames, a document held by itself does not reset `manual` and `copy`; the
        // `roots.isEmpty` test stops the first manual row from matching their initial empty
        // values.
        if (!roots.isEmpty() && text(row, "ManualID") == manual && text(row, "CopyNumber") == copy)
            return; // a further document of the same manual copy
        manual = text(row, "ManualID");
        copy = text(row, "CopyNumber");
        roots << ListRow{manual + QLatin1Char('C') + copy, text(row, "ManualName"), manual,
                         UserImages::Manual};
    });
    return roots;
}

// The key under which the workgroup travels through the conflict maps; `caption` shows it as
// "Workgroup", and the refusal shows its stored value as the group's name.
const QString workgroupColumn = QStringLiteral("GroupID");
const QString passwordColumn = QStringLiteral("Password");
/// The workgroup of the super users.
constexpr int superUsers = -1;

/// The fields a save writes, by column, and their columns in the window's order.
QVariantMap byColumn(const UserFields &f)
{
    // The map the conflict merge compares, one entry per column; the password is left out and
    // handled by `takeStoredPassword`.
    QVariantMap values{{QStringLiteral("UserName"), f.UserName},
                       {QStringLiteral("Alias"), f.Alias},
                       {QStringLiteral("Title"), f.title},
                       {QStringLiteral("Email"), f.email},
                       {workgroupColumn, f.WorkgroupID}};
    for (auto value = f.userValues.cbegin(); value != f.userValues.cend(); ++value)
        values.insert(value.key(), value.value());
    return values;
}

QStringList columnsOf(const UserFields &f)
{
    // The fixed columns first, then the user columns in the QMap's sorted key order.
    return QStringList{QStringLiteral("UserName"), QStringLiteral("Alias"), QStringLiteral("Title"),
                       QStringLiteral("Email"), workgroupColumn} +
           f.userValues.keys();
}

// Only the user columns `f` already holds are written back; a key missing from `values` becomes an
// empty string.
void setColumns(UserFields &f, const QVariantMap &values)
{
    f.UserName = values.value(QStringLiteral("UserName")).toString();
    f.Alias = values.value(QStringLiteral("Alias")).toString();
    f.title = values.value(QStringLiteral("Title")).toString();
    f.email = values.value(QStringLiteral("Email")).toString();
    f.WorkgroupID = values.value(workgroupColumn).toString();
    for (auto value = f.userValues.begin(); value != f.userValues.end(); ++value)
        *value = values.value(value.key()).toString();
}

/// The record as the data server takes it; `group` none leaves the workgroup as it is.
UserRecordValues recordValues(const UserFields &f, std::optional<qint32> group)
{
    // The password stamp goes with the values so the data server can tell whether the stored
    // password changed since they were read.
    return {f.UserName, f.Alias,      f.Password, f.title,
            f.email,    f.userValues, group,      f.passwordStamp};
}

/// Takes the password as stored now (`now`) into the fields loaded when another user stored
/// one since they were loaded; the fields shown take it too unless their user typed a new one.
/// True when both changed it.
bool takeStoredPassword(UserFields &loaded, UserFields &shown, const UserFields &now)
{
    // An unchanged stamp means no password was stored since the load, so nothing is taken.
    if (now.passwordStamp == loaded.passwordStamp)
        return false;
    // The box counts as typed only when it differs from the loaded value (the marker or empty); an
    // untouched box takes the stored password. A true result makes the caller name Password as a
    // field both users changed.
    const bool typed = shown.Password != loaded.Password;
    if (!typed)
        shown.Password = now.Password;
    loaded.Password = now.Password;
    loaded.passwordStamp = now.passwordStamp;
    return typed;
}

QList<ListRow> documentRows(const std::shared_ptr<Recordset> &rs)
{
    // Nodes with an empty key, captioned with the title only and tagged with the DocumentID.
    return ListRowsOf(*rs, [](Recordset &row) {
        return ListRow{
            {}, text(row, "DocumentTitle"), text(row, "DocumentID"), UserImages::Document};
    });
}

} // namespace

// Removes every occurrence of the marker's character, so a box whose marker was partly deleted and
// then typed into yields just the typed characters.
QString typedPassword(const QString &boxText)
{
    // The marker is one character nobody types, repeated.
    return QString(boxText).remove(vuvIvuUser::PasswordUnchanged.front());
}

bool numberKeyAccepted(const QString &text, const QString &typed)
{
    // The key is tried at the end of the text, so the answer depends only on whether the joined
    // text is numeric, not on where the caret stands.
    return rt::IsNumeric(text + typed);
}

QString userFieldRefusal(const UserFieldRow &field, const QString &value)
{
    // An empty or whitespace-only value passes a field of any type.
    if (value.trimmed().isEmpty())
        return {};
    if (field.type == uftNumber && !rt::IsNumeric(value))
        return QStringLiteral("%1 must be a number; \"%2\" is not one.").arg(field.caption, value);
    const DateForm dates;
    if (field.type == uftDate && !dates.read(value))
        return dates.refusal(field.caption, value);
    return {};
}

UserRecord::UserRecord(vuvIVU &session) : m_session(session) {}

bool UserRecord::load(const QString &UserID, const std::shared_ptr<Recordset> &rsUsers)
{
    UserFields f;
    bool found = false;
    // With no recordset or an empty one `found` stays false, yet the state below is still reset to
    // this UserID with empty fields.
    if (rsUsers && rsUsers->RecordCount() > 0) {
        // The list may have moved the shared rows anywhere: the user is found by its UserID.
        rsUsers->MoveFirst();
        // A user missing from the list while its record still exists returns false without
        // throwing; only a user with no record left throws recordGone.
        found = m_session.User()->LoadUser(*rsUsers, UserID, f.UserName, f.Alias, f.Password,
                                           f.title, f.email, f.WorkgroupID);
        if (!found && m_session.User()->Record(UserID)->RecordCount() == 0)
            throw recordGone(QStringLiteral("user"), QStringLiteral("LoadUser"));
    }
    if (found) {
        // "0" stands for "no workgroup", as UserFields says, so the combo and `leavesSuperUsers`
        // always get a number.
        if (f.WorkgroupID.isEmpty())
            f.WorkgroupID = QStringLiteral("0");
        // The user field values come from the row `LoadUser` left `rsUsers` on, which is the
        // user's own row.
        for (const UserFieldRow &field :
             userFieldRows(*m_session.MainUser()->DataServer()->Config()))
            f.userValues.insert(field.field, fieldText(rsUsers->value(field.field)));
        f.passwordStamp = m_session.User()->passwordStamp(UserID);
    }
    m_id = UserID;
    m_fields = f;
    m_loaded = f;
    // Registers the record with OwnSaves under "Users/" and the UserID; `save` later asks it
    // `takenIn` and tells it `stored`.
    m_own.loaded(QStringLiteral("Users/") + UserID);
    bChanged = false;
    // Clearing the tab flags and dropping the kept recordsets makes each tab query again for the
    // newly loaded user.
    bTabLoaded.fill(false);
    rsCopies.reset();
    rsVirtual.reset();
    return found;
}

UserFields UserRecord::readStored() const
{
    // Starting from `m_loaded` keeps the same user-column keys, and only those are read again from
    // the row.
    UserFields f = m_loaded;
    const std::shared_ptr<Recordset> row = m_session.User()->Record(m_id);
    // This throw is how `save` reports a user that another user deleted: it calls readStored on
    // that path only to raise it.
    if (!m_session.User()->LoadUser(*row, m_id, f.UserName, f.Alias, f.Password, f.title, f.email,
                                    f.WorkgroupID))
        throw recordGone(QStringLiteral("user"), QStringLiteral("SaveUserRecord"));
    for (auto value = f.userValues.begin(); value != f.userValues.end(); ++value)
        *value = fieldText(row->value(value.key()));
    f.passwordStamp = m_session.User()->passwordStamp(m_id);
    return f;
}

QString UserRecord::caption(const QString &column) const
{
    if (column == workgroupColumn)
        return QStringLiteral("Workgroup");
    return m_session.MainUser()->DataServer()->Config()->Label(column);
}

bool UserRecord::isLoggedInUser() const
{
    // Compared without regard to case with the UserID of the logged-in profile.
    return m_id.compare(m_session.DataServer()->Profile()->UserID(), Qt::CaseInsensitive) == 0;
}

bool UserRecord::leavesSuperUsers(int GroupID) const
{
    // A loaded WorkgroupID of "0" or "" reads as 0; only a user loaded in group -1 and moved to
    // another group counts, and -1 to -1 gives false.
    return m_loaded.WorkgroupID.toInt() == superUsers && GroupID != superUsers;
}

void UserRecord::save(const UserFields &edited, std::optional<int> GroupID,
                      const std::shared_ptr<Recordset> &rsUsers)
{
    const QString source = QStringLiteral("SaveUserRecord");
    const DataConfig &config = *m_session.MainUser()->DataServer()->Config();
    // Every user field is checked before any write, so a bad number or date throws TypeMismatch
    // with the row untouched.
    for (const UserFieldRow &field : userFieldRows(config)) {
        const QString refusal = userFieldRefusal(field, edited.userValues.value(field.field));
        if (!refusal.isEmpty())
            throw DataError(EngineError::TypeMismatch, source, refusal);
    }
    if (!rsUsers)
        throw DataError(EngineError::NoCurrentRecord, source,
                        QStringLiteral("This user is not in the list the window shows."));
    // The position is kept only when the recordset stands on a row, and it is put back only after
    // a successful save.
    const QVariant kept = rsUsers->Eof() || rsUsers->Bof() ? QVariant() : rsUsers->Bookmark();
    rsUsers->MoveFirst();
    // Without a workgroup chosen the one loaded stays.
    const std::optional<qint32> group = GroupID ? std::optional<qint32>(*GroupID) : std::nullopt;
    bool found = false;
    QString stampAfter;
    try {
        // Both the edited and the loaded values are sent, so only fields that differ are written;
        // `stampAfter` receives the password stamp after the write.
        found = m_session.User()->SaveUserRecord(
            *rsUsers, m_id, recordValues(edited, group),
            recordValues(m_loaded, m_loaded.WorkgroupID.toInt()), &stampAfter);
    } catch (const DataError &error) {
        // When the row is gone, readStored throws its recordGone; when it can still be read, the
        // error is not a write conflict and is rethrown unchanged.
        if (error.number() == EngineError::RecordDeleted)
            readStored(); // tells that another user deleted the user
        if (error.number() != EngineError::WriteConflict)
            throw;
        // The merge compares the group the user picked, not the one loaded, so a changed workgroup
        // can clash like any other field.
        UserFields shownFields = edited;
        if (GroupID)
            shownFields.WorkgroupID = QString::number(*GroupID);
        const UserFields now = readStored();
        QVariantMap stored = byColumn(now);
        QVariantMap loaded = byColumn(m_loaded);
        QVariantMap shown = byColumn(shownFields);
        // As the save contract states, `loaded` ends as stored and `shown` takes the stored value
        // wherever the user left a field alone; `conflicts` lists the columns both changed.
        QStringList conflicts = takeStoredValues(loaded, shown, stored, columnsOf(now));
        if (takeStoredPassword(m_loaded, shownFields, now))
            conflicts.prepend(passwordColumn);
        setColumns(m_loaded, loaded);
        m_fields = shownFields;
        setColumns(m_fields, shown);
        // The stored values are turned into what the refusal shows: the workgroup by its name, and
        // for the password only whether one is set.
        stored.insert(workgroupColumn,
                      m_session.DataServer()->Groups()->GroupName(now.WorkgroupID.toInt()));
        // Neither the password nor its stamp is shown: only whether there is one.
        stored.insert(passwordColumn,
                      now.Password.isEmpty() ? QString() : QStringLiteral("(a new password)"));
        const bool storedElsewhere = m_own.takenIn();
        throw storedChangesRefusal(
            error, conflicts, stored, [this](const QString &column) { return caption(column); },
            m_session.DataServer()->Connection()->database()->path(), storedElsewhere);
    }
    // A false result means SaveUserRecord did not find the user in `rsUsers`; readStored first
    // throws recordGone when the user itself was deleted.
    if (!found) {
        readStored(); // tells when another user deleted the user
        throw DataError(EngineError::NoCurrentRecord, source,
                        QStringLiteral("This user is no longer in the list of users, so the "
                                       "changes could not be saved."));
    }
    if (kept.isValid())
        rsUsers->setBookmark(kept);
    m_fields = edited;
    if (GroupID)
        m_fields.WorkgroupID = QString::number(*GroupID);
    // A password another user stored meanwhile, which this save left alone, stays unseen, so
    // that a password typed later is refused over it.
    m_fields.passwordStamp =
        edited.Password != m_loaded.Password ? stampAfter : m_loaded.passwordStamp;
    // The saved values become the base that the next save is compared with.
    m_loaded = m_fields;
    m_own.stored();
    bChanged = false;
}

QList<ListRow> UserRecord::loadCopies()
{
    // Replaces the kept recordset, which `manualDocuments` reads later.
    rsCopies = m_session.User()->HardCopies(m_id);
    return copyTree(*rsCopies, true);
}

QList<ListRow> UserRecord::loadVirtual()
{
    rsVirtual = m_session.User()->VirtualCopies(m_id);
    return copyTree(*rsVirtual, false);
}

QList<ListRow> UserRecord::manualDocuments(bool hardCopies, const QString &ManualID,
                                           const QString &CopyNumber) const
{
    QList<ListRow> rows;
    // Empty until loadCopies or loadVirtual has kept its recordset.
    const std::shared_ptr<Recordset> &rs = hardCopies ? rsCopies : rsVirtual;
    if (!rs)
        return rows;
    ForEachRow(*rs, [&](Recordset &row) {
        // Every row is scanned, so the manual copy's rows are found wherever they stand in the
        // recordset.
        if (text(row, "ManualID") != ManualID || text(row, "CopyNumber") != CopyNumber)
            return;
        const bool older = hardCopies && olderRevision(row);
        rows << documentCopy(row, older ? UserImages::OlderCopy : UserImages::Document);
    });
    return rows;
}

QList<ListRow> UserRecord::owns() const
{
    return documentRows(m_session.User()->Owns(m_id));
}

QList<ListRow> UserRecord::approves() const
{
    return documentRows(m_session.User()->Approves(m_id));
}
