#pragma once

#include "app/common/StoredChanges.h"
#include "app/documents/RevisionRules.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class DataError;
class Program;
class QWidget;
class Recordset;
class vuvIVU;

/// The fields of a revision as the revision window shows them.
struct RevisionFields
{
    QString RevisionLevel;
    QString RevUser1;
    QString RevUser2;
    QString ChangeDescription;
    QString Location;
    /// The date box's date when its text is a date.
    std::optional<QDate> EffectiveDate;
    /// The date box's text as typed.
    QString EffectiveDateText;
};

/// The first and the last effective date a revision takes.
QDate firstEffectiveDate();
QDate lastEffectiveDate();

/// The revision the revision window shows, without the window: its row of `Revisions` and
/// its approval list, saving what the window shows (with its questions about the revision's
/// file), the approvers' notes, and the commands of the revision road. Every write goes through
/// the data server, which checks the user's rights again; each command checks its own
/// condition again when it runs and refuses when it does not hold (see refuse()).
///
/// Questions and messages go through the program's MessageService over `window`.
class RevisionRecord
{
public:
    RevisionRecord(Program &program, QWidget *window);
    ~RevisionRecord();
    RevisionRecord(const RevisionRecord &) = delete;
    RevisionRecord &operator=(const RevisionRecord &) = delete;

    /// Closes the row held (a failure to close it is shown) and reads the revision `RevisionID`
    /// with its approval list; its fields are the values loaded that a save is compared with
    /// (see StoredChanges.h). Errors of the data server reach the caller.
    void load(qint32 RevisionID);
    /// True when a revision was loaded and exists.
    bool exists() const;

    /// The revision's row (the window's `rs`); null before load().
    const std::shared_ptr<Recordset> &rs() const { return m_rs; }
    /// Its approval list in list order; null before load().
    const std::shared_ptr<Recordset> &approvals() const { return m_approvals; }

    qint32 RevisionID() const { return m_revisionId; }
    QString DocumentID() const;
    /// RevisionStatus; an empty one counts as 0.
    int status() const;
    /// The fields as the row reads them now.
    RevisionFields stored() const;
    /// The fields as the window shows them: as loaded, as saved, or after a refused save the
    /// user's changes with what another user stored in the fields the user left alone.
    const RevisionFields &fields() const { return m_fields; }
    /// The data server's text for the revision's status.
    QString statusText() const;

    /// Writes the fields of `shown` that differ from the values loaded into the revision (the
    /// window's SaveData); what was stored becomes the values loaded. An effective date typed
    /// that names no date, or a date outside firstEffectiveDate() to lastEffectiveDate(), is
    /// refused (thrown) naming the field, and nothing is written.
    /// Then the revision's file, when the user changed its location (and the stored one is
    /// still the one loaded): a cleared location offers to move the file to the trash, a first
    /// location that names no file asks whether to go on, a changed one offers to copy the
    /// file to the new place. Cancel (or No to going on) returns false and writes nothing.
    /// Then the fields go to the revision: a refusal throws; when another user changed a field
    /// the user changed too (3197), the revision as stored now becomes the values loaded,
    /// fields() holds the user's changes with the other user's values in the fields the user
    /// left alone, and the refusal names the fields both changed with their stored values.
    /// Then, for the current revision, the level and date that changed go to the document;
    /// a failure there is shown and the result is still true.
    bool save(const RevisionFields &shown);

    /// The stored notes of `approverId` ("" when none).
    QString notesOf(const QString &approverId) const;
    /// Keeps `notes` for `approverId`; the data server refuses the notes of another approver
    /// unless the user may approve for that approver now.
    void saveNotes(const QString &approverId, const QString &notes);

    /// What the tools of the revision road depend on, read now (the revision's status as
    /// stored, whatever the row shown read before).
    RevisionRoadState roadState() const;
    /// The revision awaits approval as stored now and the user may approve or reject for
    /// `approverId` now.
    bool canApproveFor(const QString &approverId) const;

    /// Routes the revision for approval (asking whether to notify the first approver).
    void route();
    /// Approves for `approverId` (asking whether to notify the next approver).
    void approve(const QString &approverId);
    /// Rejects for `approverId`, notifying the revision's responsible user.
    /// With approval in list order, both tell whose turn it is, before any question, and
    /// record nothing when it is not `approverId`'s; both refuse, before any question, an
    /// approver who has decided already in this round.
    void reject(const QString &approverId);

    /// Refuses the command `command` of the revision road, whose condition does not hold: when
    /// another user changed the revision's state since it was read, throws the data server's
    /// refusal, which says so (vuvIVURevision::requireStateAsRead); otherwise only beeps.
    void refuse(const QString &command) const;

private:
    vuvIVU &session() const;
    /// The revision's status as stored now (an empty one counts as 0); the row's when the
    /// revision is gone, whose commands the data server then refuses.
    int storedStatus() const;
    QString loggedInUser() const;
    /// True when approval is not in list order or it is `approverId`'s turn; otherwise tells
    /// whose turn it is (tellTurn). A turn that another user moved since the row was read
    /// refuses `command` (vuvIVURevision::requireStateAsRead).
    bool inTurn(const QString &approverId, const QString &command) const;
    /// True when the user may approve or reject for `approverId` now. Otherwise refuses
    /// `command` (refuse()) or tells whose turn it is (inTurn()) and returns false, or throws
    /// the data server's refusal when the approver has decided already in this round
    /// (vuvIVURevision::requireUndecided); all before any question.
    bool mayDecide(const QString &approverId, const QString &command) const;
    /// Tells that it is not `approverId`'s turn, naming the approver whose turn it is.
    void tellTurn(const QString &approverId) const;
    /// Yes or No to `text` (question icon) when `choice` asks, else its choice.
    bool notification(const NotificationChoice &choice, const QString &text) const;
    NotificationOptions options() const;
    /// Runs `change` of the revision's row and the approval list, with the row stored, in one
    /// transaction; the row's pending edit is dropped when it fails.
    void changeRoad(const std::function<void()> &change);
    /// Refuses an effective date whose text names no date, or one outside the dates a
    /// revision takes.
    void requireReadableDate(const RevisionFields &shown) const;
    bool saveFile(const QString &storedLocation, const QString &location);
    void pushToDocument(const RevisionFields &shown);
    void writeRow(const RevisionFields &shown);
    /// After the write of `shown` was refused by `refusal` (3197): see save().
    [[noreturn]] void refuseWithStoredValues(const DataError &refusal, const RevisionFields &shown);
    /// Runs `step`, showing what it throws (critical icon).
    void showFailure(const std::function<void()> &step) const;
    void closeRow();

    Program &m_program;
    QWidget *m_window;
    qint32 m_revisionId = 0;
    std::shared_ptr<Recordset> m_rs;
    std::shared_ptr<Recordset> m_approvals;
    RevisionFields m_fields;
    /// The fields as the window loaded them.
    RevisionFields m_loaded;
    OwnSaves m_own;
};
