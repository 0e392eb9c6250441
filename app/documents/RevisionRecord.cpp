/*
 * Holds the revision shown in a revision window. It loads the revision's row and approvals, saves
 * the user's edits with the file questions a changed location raises, carries the level and date
 * over to the document for a current revision, and drives the approval road (route, approve,
 * reject). load() must run first: it opens m_rs and m_approvals, which most other methods
 * dereference, and sets m_loaded, the values every save is compared with. A write conflict merges
 * the stored values into the loaded and shown fields and throws a refusal naming the columns that
 * clash. Road changes go through changeRoad, which runs them in one transaction and cancels
 * pending edits on failure.
 */
#include "app/documents/RevisionRecord.h"

#include "app/common/ErrorText.h"
#include "app/common/Program.h"
#include "app/common/StoredChanges.h"
#include "dataserver/Enumerations.h"
#include "dataserver/Module1.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Connection.h"
#include "platform/data/Criterion.h"
#include "platform/data/DataError.h"
#include "platform/data/LockWait.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"
#include "platform/files/FileOps.h"
#include "platform/runtime/DateForm.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Trash.h"

#include <QFileInfo>

namespace {

// The line break used inside message texts.
const QString crlf = QStringLiteral("\r\n");

/// The columns a save writes, in the window's order.
const QStringList columns = {QStringLiteral("RevisionLevel"),     QStringLiteral("EffectiveDate"),
                             QStringLiteral("RevUser1"),          QStringLiteral("RevUser2"),
                             QStringLiteral("ChangeDescription"), QStringLiteral("Location")};

/// The fields by column, in the form the row reads them (Null for an empty text or no date).
QVariantMap byColumn(const RevisionFields &f)
{
    // An empty text maps to Null, so a cleared field reads the same as a Null stored value, and
    // the date becomes a QDateTime at the start of its day.
    const auto text = [](const QString &value) {
        return value.isEmpty() ? nullValue() : QVariant(value);
    };
    return {{QStringLiteral("RevisionLevel"), text(f.RevisionLevel)},
            {QStringLiteral("EffectiveDate"),
             f.EffectiveDate ? QVariant(f.EffectiveDate->startOfDay()) : nullValue()},
            {QStringLiteral("RevUser1"), text(f.RevUser1)},
            {QStringLiteral("RevUser2"), text(f.RevUser2)},
            {QStringLiteral("ChangeDescription"), text(f.ChangeDescription)},
            {QStringLiteral("Location"), text(f.Location)}};
}

/// `f` with the values of `values`; a date that differs takes its short text too.
RevisionFields withColumns(RevisionFields f, const QVariantMap &values)
{
    const auto text = [&values](const char *column) {
        return fieldText(values.value(QLatin1String(column)));
    };
    f.RevisionLevel = text("RevisionLevel");
    f.RevUser1 = text("RevUser1");
    f.RevUser2 = text("RevUser2");
    f.ChangeDescription = text("ChangeDescription");
    f.Location = text("Location");
    const QVariant date = values.value(QStringLiteral("EffectiveDate"));
    // A Null date gives no day; any other value is read with toDate.
    const std::optional<QDate> day =
        isNull(date) ? std::nullopt : std::optional<QDate>(date.toDate());
    // The short text is replaced only when the day itself changed, so a text the user typed for
    // the same day is kept as typed.
    if (day != f.EffectiveDate) {
        f.EffectiveDate = day;
        f.EffectiveDateText = fieldDateText(date);
    }
    return f;
}

} // namespace

// The bounds that the refusal in requireReadableDate names for an effective date.
QDate firstEffectiveDate()
{
    return {1950, 1, 1};
}

QDate lastEffectiveDate()
{
    return {9999, 12, 31};
}

RevisionRecord::RevisionRecord(Program &program, QWidget *window)
    : m_program(program), m_window(window)
{
}

RevisionRecord::~RevisionRecord() = default;

vuvIVU &RevisionRecord::session() const
{
    // The session that every data call of this class goes through.
    return *m_program.oZAD;
}

QString RevisionRecord::loggedInUser() const
{
    // The logged-in profile's UserID, which acts as the user in the approval and ownership checks.
    return session().DataServer()->Profile()->UserID();
}

// Settles the open row before another one replaces it. A failed Close is tried once more; if that
// also fails, the error is shown and the pending edit is cancelled. The pointer is then dropped,
// so exists() stays false until the next load.
void RevisionRecord::closeRow()
{
    if (!m_rs)
        return;
    try {
        m_rs->Close();
    } catch (const DataError &) {
        try {
            m_rs->Close();
        } catch (const DataError &error) {
            m_program.messages().inform(
                QStringLiteral("An Error Was Encountered while trying to save revision data:") +
                    crlf + error.description(),
                MsgIcon::Critical, m_window);
            m_rs->CancelUpdate();
        }
    }
    m_rs.reset();
}

// closeRow runs first, so the old row is closed before m_rs is replaced. A revision without a row
// gets empty fields instead of values read from an empty recordset. m_own is told of the load
// under a key such as "Revisions/42" for RevisionID 42.
void RevisionRecord::load(qint32 RevisionID)
{
    closeRow();
    m_revisionId = RevisionID;
    m_rs = session().Revision()->GetRevRS(RevisionID);
    m_approvals = session().Revision()->approvals(RevisionID);
    m_fields = exists() ? stored() : RevisionFields();
    m_loaded = m_fields;
    m_own.loaded(QStringLiteral("Revisions/") + QString::number(RevisionID));
}

bool RevisionRecord::exists() const
{
    // False means there is no revision: save() then returns at once, and load() keeps empty
    // fields. DocumentID(), status() and stored() read m_rs without checking.
    return m_rs && m_rs->isOpen() && m_rs->RecordCount() > 0;
}

QString RevisionRecord::DocumentID() const
{
    return fieldText(m_rs->value(QStringLiteral("DocumentID")));
}

int RevisionRecord::status() const
{
    // The status as m_rs read it at load, which can be older than storedStatus().
    return m_rs->value(QStringLiteral("RevisionStatus")).toInt();
}

RevisionFields RevisionRecord::stored() const
{
    // A Null date gives no day, plus whatever text fieldDateText makes of it; the values follow
    // RevisionFields' member order.
    const QVariant date = m_rs->value(QStringLiteral("EffectiveDate"));
    return {fieldText(m_rs->value(QStringLiteral("RevisionLevel"))),
            fieldText(m_rs->value(QStringLiteral("RevUser1"))),
            fieldText(m_rs->value(QStringLiteral("RevUser2"))),
            fieldText(m_rs->value(QStringLiteral("ChangeDescription"))),
            fieldText(m_rs->value(QStringLiteral("Location"))),
            isNull(date) ? std::nullopt : std::optional<QDate>(date.toDate()),
            fieldDateText(date)};
}

QString RevisionRecord::statusText() const
{
    // The data server words the status from the row as m_rs holds it.
    return session().Revision()->RevStatusDescription(*m_rs);
}

// Runs a step whose failure must not undo what came before. Any std::exception is shown as a
// critical message and swallowed, so the caller goes on; the push to the document after a save and
// moving a file to the trash use this.
void RevisionRecord::showFailure(const std::function<void()> &step) const
{
    try {
        step();
    } catch (const std::exception &error) {
        m_program.messages().tellError(error, ErrorDescription(error), MsgIcon::Critical, m_window);
    }
}

// Returns false only when the user cancels a file question, and true when the row is written or
// there is no revision. The date is checked before any file is touched, files are handled before
// the row is written, and the row is written before the document. m_loaded changes only after a
// good write, so a refused write leaves the loaded values for the next try.
bool RevisionRecord::save(const RevisionFields &shown)
{
    if (!exists())
        return true;
    requireReadableDate(shown);
    // Only a location the user changed has a file to move, and only while the stored one is
    // the one the window loaded: otherwise the write is refused and tells what is stored.
    const QString loadedLocation = m_loaded.Location;
    const QString storedLocation =
        fieldText(session().Revision()->GetRevFileName(QString::number(m_revisionId)));
    // For example, with "a.doc" loaded and "b.doc" shown: if "a.doc" is still stored, the copy
    // question follows; if "c.doc" is stored, no question is asked and the write goes ahead.
    if (shown.Location != loadedLocation && storedLocation == loadedLocation &&
        !saveFile(loadedLocation, shown.Location))
        return false;
    // Only a write conflict becomes the refusal that carries the stored values;
    // refuseWithStoredValues throws, so the bare throw handles every other DataError.
    try {
        writeRow(shown);
    } catch (const DataError &error) {
        if (error.number() == EngineError::WriteConflict)
            refuseWithStoredValues(error, shown);
        throw;
    }
    // The document follows the revision's level and date that this save changed.
    showFailure([&] { pushToDocument(shown); });
    // Reached only after a good write: the shown values become both the loaded and the displayed
    // ones, and m_own is told of the store.
    m_loaded = shown;
    m_fields = shown;
    m_own.stored();
    return true;
}

// Always throws. takeStoredValues is given the loaded and shown maps with the row as stored now,
// and returns the columns that both sides changed. The window keeps the user's edits with the
// other user's values where the user left a field alone, and the next save compares with what is
// stored now.
void RevisionRecord::refuseWithStoredValues(const DataError &refusal, const RevisionFields &shown)
{
    // The refused row reads as it now stands.
    const QVariantMap now = byColumn(stored());
    QVariantMap loaded = byColumn(m_loaded);
    QVariantMap values = byColumn(shown);
    const QStringList conflicts = takeStoredValues(loaded, values, now, columns);
    m_loaded = withColumns(m_loaded, loaded);
    m_fields = withColumns(shown, values);
    const bool storedElsewhere = m_own.takenIn();
    riRozaVaroze &dataServer = *session().Revision()->DataServer();
    const DataConfig &labels = *dataServer.Config();
    // Column captions come from the data server's labels; the database path and the
    // storedElsewhere flag go into the refusal as well.
    throw storedChangesRefusal(
        refusal, conflicts, now, [&labels](const QString &column) { return labels.Label(column); },
        dataServer.Connection()->database()->path(), storedElsewhere);
}

// Throws a TypeMismatch DataError from "SaveData" before anything is written. A text that DateForm
// can read, yet which left no day in the fields, gets the message naming the range from
// firstEffectiveDate to lastEffectiveDate in the form's own date text. Any other text gets
// DateForm's own refusal.
void RevisionRecord::requireReadableDate(const RevisionFields &shown) const
{
    // An empty box clears the date; any other text that names no date would clear it unseen.
    if (shown.EffectiveDate || shown.EffectiveDateText.trimmed().isEmpty())
        return;
    const QString caption =
        session().Revision()->DataServer()->Config()->Label(QStringLiteral("EffectiveDate"));
    const DateForm form;
    const QString text =
        form.read(shown.EffectiveDateText)
            ? QStringLiteral("%1 must be a date from %3 to %4; \"%2\" is not.")
                  .arg(caption, shown.EffectiveDateText, form.text(firstEffectiveDate()),
                       form.text(lastEffectiveDate()))
            : form.refusal(caption, shown.EffectiveDateText);
    throw DataError(EngineError::TypeMismatch, QStringLiteral("SaveData"), text);
}

// Returns false only on Cancel, which stops the save; any other answer lets the save go on.
bool RevisionRecord::saveFile(const QString &storedLocation, const QString &location)
{
    MessageService &messages = m_program.messages();
    // A cleared location: Yes moves the old file to the trash (a failure is only shown), and No
    // keeps it.
    if (location.isEmpty()) {
        // No is the default: Enter keeps the file.
        const MsgAnswer answer = messages.askDefaultNo(
            QStringLiteral("The Revision Location has been cleared.  The Revision file will no "
                           "longer be available through") +
                crlf + QStringLiteral("Tessivo.  Would you like Tessivo to delete the file"),
            MsgButtons::YesNoCancel, MsgIcon::None, m_window);
        if (answer == MsgAnswer::Cancel)
            return false;
        if (answer == MsgAnswer::Yes)
            showFailure([&] { m_program.services().trash.moveToTrash(storedLocation); });
        return true;
    }
    // A first location: a path that names an existing file passes without a question; otherwise
    // the user decides.
    if (storedLocation.isEmpty()) {
        // A folder is no file.
        return QFileInfo(location).isFile() ||
               messages.ask(QStringLiteral("The specified Revision Location does not reference a "
                                           "valid file.  Continue with Save?"),
                            MsgButtons::YesNo, MsgIcon::None, m_window) == MsgAnswer::Yes;
    }
    // A changed location: Yes copies the file from the location loaded to the new one.
    const MsgAnswer answer = messages.ask(
        QStringLiteral("The Revision Location has changed, would you like Tessivo to copy") + crlf +
            QStringLiteral("the file from it's original location to the new location?"),
        MsgButtons::YesNoCancel, MsgIcon::None, m_window);
    if (answer == MsgAnswer::Cancel)
        return false;
    if (answer == MsgAnswer::Yes) {
        try {
            // A complete copy replaces the file there; a copy onto itself is refused. A new
            // copy gets its folder's access, not the read-only mark the old file may have.
            files::copyForEditing(storedLocation, location, true);
        } catch (const std::exception &error) {
            // A failed copy is only reported, so the row still gets the new location.
            messages.inform(QStringLiteral("Unable to copy file:") + crlf + crlf +
                                ErrorDescription(error),
                            MsgIcon::None, m_window);
        }
    }
    return true;
}

// Only a current revision's level and date stand on the document. The level is written when it
// differs from the one loaded. The date is written when either the old day or the new one is
// missing, or when the two differ.
void RevisionRecord::pushToDocument(const RevisionFields &shown)
{
    if (status() != rsCurrent)
        return;
    // Compared with what the window loaded, so a value the user did not change is not written.
    const RevisionFields &before = m_loaded;
    vuvIvuDocument &document = *session().Document();
    if (before.RevisionLevel != shown.RevisionLevel)
        document.SetValue(DocumentID(), QStringLiteral("RevisionLevel"),
                          shown.RevisionLevel.isEmpty() ? nullValue()
                                                        : QVariant(shown.RevisionLevel));
    if (!shown.EffectiveDate || !before.EffectiveDate ||
        *shown.EffectiveDate != *before.EffectiveDate)
        document.SetValue(DocumentID(), QStringLiteral("EffectiveDate"),
                          shown.EffectiveDate ? QVariant(*shown.EffectiveDate) : nullValue());
}

// Text columns go through SetFieldValue and the date is set directly as a day or Null.
// SaveRevisionRow then gets the loaded values by column, in the same form in which
// refuseWithStoredValues compares them.
void RevisionRecord::writeRow(const RevisionFields &shown)
{
    Recordset &rs = *m_rs;
    SetFieldValue(rs, QStringLiteral("RevisionLevel"), shown.RevisionLevel);
    SetFieldValue(rs, QStringLiteral("RevUser1"), shown.RevUser1);
    SetFieldValue(rs, QStringLiteral("RevUser2"), shown.RevUser2);
    SetFieldValue(rs, QStringLiteral("ChangeDescription"), shown.ChangeDescription);
    SetFieldValue(rs, QStringLiteral("Location"), shown.Location);
    rs.setValue(QStringLiteral("EffectiveDate"),
                shown.EffectiveDate ? QVariant(*shown.EffectiveDate) : nullValue());
    session().Revision()->SaveRevisionRow(rs, byColumn(m_loaded));
}

// Searches m_approvals from its first row and moves that cursor. An empty list or no match gives
// an empty text.
QString RevisionRecord::notesOf(const QString &approverId) const
{
    Recordset &list = *m_approvals;
    if (list.RecordCount() == 0)
        return {};
    list.MoveFirst();
    list.Find(Criterion::equals(QStringLiteral("UserID"), approverId));
    return list.Eof() ? QString() : fieldText(list.value(QStringLiteral("Notes")));
}

// Stored for this revision, the one load() set in m_revisionId.
void RevisionRecord::saveNotes(const QString &approverId, const QString &notes)
{
    session().Revision()->SaveApprovalNotes(notes, approverId, m_revisionId);
    // The list shows the notes as stored.
    m_approvals = session().Revision()->approvals(m_revisionId);
}

// Reads a fresh row by RevisionID, so road decisions use the status as stored now. If that row is
// gone, it falls back to the status m_rs holds.
int RevisionRecord::storedStatus() const
{
    const auto row = session().Revision()->GetRevRS(m_revisionId);
    return row->RecordCount() > 0 ? row->value(QStringLiteral("RevisionStatus")).toInt() : status();
}

// Gathers what CanRoute decides on: the stored status, whether the user is a super user, whether
// the user owns the document, the right to set the current revision, and whether the document has
// any approver.
RevisionRoadState RevisionRecord::roadState() const
{
    vuvIVU &zad = session();
    const QString documentId = DocumentID();
    const auto approvers = zad.Document()->Approvers(documentId, false);
    return {storedStatus(), zad.DataServer()->Profile()->SuperUser(),
            zad.User()->UserIsOwner(loggedInUser(), documentId),
            zad.UserAccess(urSetCurrentRevision), approvers->RecordCount() > 0};
}

// An empty approver is refused before any read. Otherwise the stored status must be awaiting
// approval, and the data server decides whether the logged-in user may approve for that approver.
bool RevisionRecord::canApproveFor(const QString &approverId) const
{
    return !approverId.isEmpty() && storedStatus() == rsAwaitingApproval &&
           session().Revision()->CanApprove(loggedInUser(), m_revisionId, approverId);
}

// When the options leave no choice, their fixed answer is used without asking; otherwise a Yes
// means send.
bool RevisionRecord::notification(const NotificationChoice &choice, const QString &text) const
{
    if (!choice.ask)
        return choice.send;
    return m_program.messages().ask(text, MsgButtons::YesNo, MsgIcon::Question, m_window) ==
           MsgAnswer::Yes;
}

// The three application options, in the order NotificationOptions takes them.
NotificationOptions RevisionRecord::options() const
{
    const vuvIVU &zad = session();
    return {zad.AppOption(aoSendActions), zad.AppOption(aoNotifyApprovalReq),
            zad.AppOption(aoUserDecision)};
}

// change sets values on the rows, and Update and commit follow inside the same transaction. On any
// exception the pending edits of both m_rs and m_approvals are cancelled, the transaction is left
// uncommitted, and the exception is rethrown.
void RevisionRecord::changeRoad(const std::function<void()> &change)
{
    // The save waits for another program's save on its own time: the reads and the question
    // before it may have used up the command's.
    LockWait::Scope::startOver();
    try {
        Transaction transaction(*session().DataServer()->Connection()->database());
        change();
        m_rs->Update();
        transaction.commit();
    } catch (...) {
        m_rs->CancelUpdate();
        m_approvals->CancelUpdate();
        throw;
    }
}

// requireStateAsRead throws when the command is refused as changed; when it returns, only a beep
// follows.
void RevisionRecord::refuse(const QString &command) const
{
    session().Revision()->requireStateAsRead(*m_rs, command);
    m_program.messages().beep();
}

// The state is read fresh for this command. The notification question is asked before the
// transaction opens, and its answer is passed to RouteForApproval.
void RevisionRecord::route()
{
    const RevisionRoadState state = roadState();
    if (!CanRoute(state)) {
        refuse(QStringLiteral("RouteForApproval"));
        return;
    }
    const bool send = notification(
        routeNotification(options(), state.documentHasApprovers),
        QStringLiteral("Would you like to send a notification to the first approver?"));
    changeRoad([&] { session().Revision()->RouteForApproval(*m_rs, send); });
}

// Without the approve-in-order option, any approver may decide. Otherwise the approver in turn is
// compared ignoring case, so "ab12" matches "AB12".
bool RevisionRecord::inTurn(const QString &approverId, const QString &command) const
{
    if (!session().AppOption(aoApproveInOrder))
        return true;
    // The turn as stored is the one the row read, or the command is refused as changed.
    session().Revision()->requireStateAsRead(*m_rs, command);
    const QString turn = session().Revision()->approverInTurn(m_revisionId);
    if (turn.compare(approverId, Qt::CaseInsensitive) == 0)
        return true;
    tellTurn(approverId);
    return false;
}

// Names both users, the one in turn and the one asked for, by the UserName the user server holds.
void RevisionRecord::tellTurn(const QString &approverId) const
{
    UserServer &users = *session().MainUser();
    const auto name = [&users](const QString &UserID) {
        return users.UserField(UserID, QStringLiteral("UserName"));
    };
    m_program.messages().inform(
        QStringLiteral("Approval goes in list order: it is %1's turn, not %2's. Nothing was "
                       "recorded.")
            .arg(name(session().Revision()->approverInTurn(m_revisionId)), name(approverId)),
        MsgIcon::Exclamation, m_window);
}

// Checks in order: the right and the stored state, then the turn, then that the approver has not
// decided yet. The first two return false after a beep or a message, while requireUndecided throws
// instead.
bool RevisionRecord::mayDecide(const QString &approverId, const QString &command) const
{
    if (!canApproveFor(approverId)) {
        refuse(command);
        return false;
    }
    if (!inTurn(approverId, command))
        return false;
    session().Revision()->requireUndecided(m_revisionId, approverId, command);
    return true;
}

// The notification choice is made before the transaction. A false result from ApproveRevision
// means nothing was recorded, and the turn message is shown.
void RevisionRecord::approve(const QString &approverId)
{
    const QString command = QStringLiteral("ApproveRevision");
    if (!mayDecide(approverId, command))
        return;
    const bool send =
        notification(approveNotification(options()),
                     QStringLiteral("Would you like to send a notification to the next approver?"));
    bool recorded = false;
    changeRoad([&] {
        recorded = session().Revision()->ApproveRevision(*m_rs, loggedInUser(), approverId,
                                                         *m_approvals, send);
    });
    if (!recorded)
        tellTurn(approverId);
}

// The same checks as approve, but no question is asked: RejectRevision always gets true for the
// notification.
void RevisionRecord::reject(const QString &approverId)
{
    const QString command = QStringLiteral("RejectRevision");
    if (!mayDecide(approverId, command))
        return;
    bool recorded = false;
    changeRoad([&] {
        recorded = session().Revision()->RejectRevision(*m_rs, loggedInUser(), approverId,
                                                        *m_approvals, true);
    });
    if (!recorded)
        tellTurn(approverId);
}
