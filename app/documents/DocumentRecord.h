#pragma once

#include "app/common/ListRows.h"
#include "app/common/StoredChanges.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <array>
#include <memory>
#include <optional>
#include <utility>

class DataError;
class Recordset;
class vuvIVU;

/// The fields of a document as the document window shows them. Texts are "" for Null; the
/// level and the date are those of the current revision.
struct DocumentFields
{
    QString title, number, RevisionLevel, EffectiveDate;
    QString user1, user2, user3, user4, Notes, location;
    bool bSecured = false;
    bool bControlled = false;
    /// The current revision's RevisionID; 0 when the document has none.
    qint32 nCurrentRevID = 0;
};

/// The pictures of the document window's lists, by their numbers.
namespace DocumentImages {
constexpr int Revision = 1;
constexpr int Manual = 2;
constexpr int User = 3;
constexpr int RevisionInProgress = 4;
constexpr int RevisionOutOfDate = 6;
/// A hard copy held at another revision than the document's current one.
constexpr int OlderCopy = 7;
} // namespace DocumentImages

/// What the document window's AddToUsers does with a user handed to it (its `nAddMode`).
enum AddMode : qint16 {
    AddNothing = 0,
    ReleaseHardCopy = 1,
    AddOwnerMode = 2,
    AddApproverMode = 3,
    AddToPersonalList = 4
};

/// What became of a document's location between the stored one and the one in the window.
enum class LocationChange {
    /// Nothing to do about the file: the same text, or cleared when none was stored.
    Unchanged,
    /// Emptied (or blanks only) where a location was stored.
    Cleared,
    /// A location where none was stored.
    First,
    /// Another location than the stored one (letter case counts).
    Moved
};

/// How `shown` differs from `stored` (Null when the document has no location).
LocationChange locationChange(const QVariant &stored, const QString &shown);

/// The calls of vuvIvuDocument::ChangeListOrder, each (approver moved, approver it goes
/// before), that move the approver at `source` of `order` to where it was dropped: onto the
/// row `target` it goes just before that approver; below the last row (`target` -1, or past
/// the end) it becomes the last. Nothing when the order would not change.
QList<std::pair<QString, QString>> approverMoves(const QStringList &order, int source, int target);

/// The sentence that tells what adding the user `UserName` in `mode` did to the document
/// `title` (a released copy, an owner, an approver, a personal list); empty for AddNothing.
QString userAddedText(AddMode mode, const QString &UserName, const QString &title);

/// The document shown in a document window, without widgets: its identifier and fields, the
/// rows of its lists and the changes of its relations, all through the data server, which
/// checks the rights and rules of each change and refuses by throwing DataError.
///
/// The record acts on the document it holds, by its DocumentID, never on whatever row a
/// recordset shared with other windows stands on.
class DocumentRecord
{
public:
    explicit DocumentRecord(vuvIVU &session);

    /// Reads the document `DocumentID` as it is stored (found in `Docs` when given, whose row
    /// shows it too and which is left on the row it was on, else from the database); these are
    /// the values loaded that a save is compared with (see StoredChanges.h). A document that
    /// cannot be read throws (3167 when another user deleted it) and leaves the record as it
    /// was. Clears the changed flag and the lists' loaded flags.
    void load(const QString &DocumentID, const std::shared_ptr<Recordset> &Docs);
    /// True when `error`, thrown by load(), says only that the browse recordset does not hold
    /// the document (one that another user deleted throws 3167 instead).
    static bool notInBrowseList(const std::exception &error);

    const QString &cDocumentID() const { return m_cDocumentID; }
    /// The fields as the window shows them: as loaded, as saved, or after a refused save the
    /// user's changes with what another user stored in the fields the user left alone.
    const DocumentFields &fields() const { return m_fields; }

    /// Unsaved edits in the window.
    bool bChanged = false;
    /// Flag k is set once the list of tab k + 1 is filled for the document.
    std::array<bool, 5> bTabLoaded{};

    /// The revisions by effective date: level, status text and date; their pictures by status.
    QList<ListRow> revisions() const;
    /// The manuals that hold the document ("M" & ManualID).
    QList<ListRow> manuals() const;
    /// The hard copies ("R" & ReleaseID): holder, level held, manual and copy number ("not
    /// applicable" outside a manual); an older copy than the current revision has its picture.
    QList<ListRow> copies() const;
    /// The owners ("U" & UserID).
    QList<ListRow> owners() const;
    /// The approvers in their order of approval ("U" & UserID).
    QList<ListRow> approvers() const;
    /// The users who have the document on their personal lists ("K" & ReleaseID).
    QList<ListRow> personalListUsers() const;

    /// Relates the user to the document as `mode` says and returns the row that the list of
    /// that relation gains; nothing when the data server declined without an error, or for
    /// AddNothing. A refusal throws and changes nothing.
    std::optional<ListRow> addUser(AddMode mode, const QString &UserID, const QString &UserName);
    /// Puts the document into the manual; the row of the manuals list, or nothing when the data
    /// server declined without an error. A refusal throws.
    std::optional<ListRow> addToManual(const QString &ManualID, const QString &ManualName);
    /// Moves the approver at `source` of the approvers list as shown, `order` (their
    /// UserIDs), to `target` (see approverMoves), in one transaction.
    void moveApprover(const QStringList &order, int source, int target);

    /// Marks the document controlled or not, secured or not, as the window shows it; the next
    /// save writes it.
    void setControlled(bool controlled);
    void setSecured(bool secured);
    /// Makes the stored document uncontrolled at once: its revisions but the current one, its
    /// approvers, hard copies and manual contents go; its row in `Docs` (found by its
    /// DocumentID, when `Docs` holds it) shows the level "Uncontrolled", no date and no current
    /// revision. All of it in one transaction.
    void makeUncontrolled(const std::shared_ptr<Recordset> &Docs);
    /// Writes the fields and flags of `edited` (the window's) that differ from the values
    /// loaded as the document's record, into `Docs` when given, which is left on the
    /// document's row; what was stored becomes the values loaded. A refusal throws and writes
    /// nothing; when another user changed a field the user changed too (3197), the record as
    /// stored now becomes the values loaded, fields() holds the user's changes with the other
    /// user's values in the fields the user left alone, and the refusal names the fields both
    /// changed with their stored values.
    void save(const DocumentFields &edited, const std::shared_ptr<Recordset> &Docs);

    /// The value loaded of a column a save writes (see save()).
    QVariant loadedValue(const QString &column) const { return m_loaded.value(column); }
    /// The document's location as stored now (Null for none), read by its DocumentID.
    QVariant storedLocation() const;
    /// Whether another document, or any revision, names the file at `path`.
    bool fileStillNamed(const QString &path) const;

    /// Whether the stored document is controlled now.
    bool storedControlled() const;
    /// Whether the logged-in user owns the document, may act as its owner or is a super user.
    bool userIsOwner() const;
    /// Whether the logged-in user is one of the document's approvers.
    bool userIsApprover() const;

private:
    QList<ListRow> userRows(const std::shared_ptr<Recordset> &rs, const QString &keyPrefix,
                            const QString &keyField) const;
    /// The caption of a column that a save writes.
    QString caption(const QString &column) const;
    /// After `error`: 3167 when it says the browse recordset no longer holds the document
    /// `DocumentID` because another user deleted it.
    void requireStored(const DataError &error, const QString &DocumentID) const;

    vuvIVU &m_session;
    QString m_cDocumentID;
    DocumentFields m_fields;
    /// The fields a save writes as the window loaded them, by column.
    QVariantMap m_loaded;
    OwnSaves m_own;
};
