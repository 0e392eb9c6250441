#pragma once

#include "app/common/ListRows.h"
#include "app/common/StoredChanges.h"

#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class DataError;
class Recordset;
class vuvIVU;

/// The fields of a manual as the manual window shows them; "" for Null.
struct ManualFields
{
    QString ManualName, ManUser1, ManUser2, ManUser3, ManUser4, ManUserMemo;

    bool operator==(const ManualFields &) const = default;
};

/// The pictures of the manual window's lists, by their numbers.
namespace ManualImages {
constexpr int Document = 1;
constexpr int User = 2;
} // namespace ManualImages

/// What the manual window's AddToUsers does with a user handed to it (its `UserAddMode`):
/// 2 releases a hard copy with the next copy number, any other value puts the manual on the
/// user's personal list.
enum class ManualAddMode : qint16 { None = 0, ReleaseCopy = 2, PersonalList = 3 };

/// Where a contents row dragged from `source` lands when it is dropped on the row `target`
/// of a list of `count` rows: just before the row dropped on; below the last row (`target`
/// -1, or past the end) it becomes the last. The places are counted from 0; nothing when the
/// row would stay where it is.
std::optional<int> contentsDropPlace(int source, int target, int count);

/// The sentence that tells what adding the user `UserName` in `mode` did to the manual `name`:
/// the hard copy `CopyNumber` released, or the manual put on the personal list.
QString userAddedText(ManualAddMode mode, const QString &UserName, const QString &name,
                      const QString &CopyNumber);

/// The calls of vuvIVUManual::RepositionContents, each (document, place it takes, 1 for the
/// first), that turn the manual's order `stored` (its DocumentIDs) into `wanted`: from the
/// first place on, the document wanted there is moved there when another stands there.
/// Documents of `stored` that `wanted` lacks keep their order after the others. Nothing when
/// the orders agree.
QList<std::pair<QString, int>> contentsMoves(const QStringList &stored, const QStringList &wanted);

/// The manual shown in a manual window, without widgets: its identifier and fields, the rows
/// of its three lists and the changes of its contents, copies and personal-list users, all
/// through the data server, which checks the rights and rules of each change and refuses by
/// throwing DataError.
///
/// The record acts on the manual it holds, by its ManualID, never on whatever row a recordset
/// shared with other windows stands on.
class ManualRecord
{
public:
    explicit ManualRecord(vuvIVU &session);

    /// Reads the manual `ManualID` as it is stored, found in `rsManuals` (whose row shows it
    /// too), and leaves `rsManuals` on its row; these are the values loaded that a save is
    /// compared with (see StoredChanges.h). A manual that cannot be read throws (3167 when
    /// another user deleted it) and leaves the record as it was. Clears the changed flag and
    /// the lists' loaded flags.
    void load(const QString &ManualID, const std::shared_ptr<Recordset> &rsManuals);

    const QString &ManualID() const { return m_id; }
    /// The fields as the window shows them: as loaded, as saved, or after a refused save the
    /// user's changes with what another user stored in the fields the user left alone.
    const ManualFields &fields() const { return m_fields; }

    /// Unsaved edits in the window.
    bool bChanged = false;
    /// Flag k is set once the list of tab k + 1 is filled for the manual.
    std::array<bool, 3> TabLoaded{};

    /// Writes the fields of `edited` that differ from the values loaded as the manual's record
    /// into `rsManuals`, so the list that owns it shows the change; what was stored becomes the
    /// values loaded, and the changed flag is cleared. A refusal throws, writes nothing and
    /// leaves the flag set; when another user changed a field the user changed too (3197), the
    /// record as stored now becomes the values loaded, fields() holds the user's changes with
    /// the other user's values in the fields the user left alone, and the refusal names the
    /// fields both changed with their stored values.
    void save(const ManualFields &edited, const std::shared_ptr<Recordset> &rsManuals);

    /// The documents of the manual by number ("D" & DocumentID): title and number.
    QList<ListRow> contents() const;
    /// The hard copies ("U" & UserID): holder and copy number.
    QList<ListRow> copies() const;
    /// The users who have the manual on their personal lists ("U" & UserID).
    QList<ListRow> listUsers() const;

    /// Puts the document into the manual; the row the contents gain, or nothing when the data
    /// server declined without an error.
    std::optional<ListRow> addDocument(const QString &DocumentID, const QString &DocumentTitle);
    /// Releases a hard copy with the next free copy number (`mode` ManualAddMode::ReleaseCopy), or
    /// puts the manual on the user's personal list (any other mode); the row the list of copies or
    /// of users gains, or nothing when the data server declined without an error.
    std::optional<ListRow> addUser(ManualAddMode mode, const QString &UserID,
                                   const QString &UserName);

    bool removeDocument(const QString &DocumentID);
    /// Takes back the user's hard copy `CopyNumber`.
    bool collectCopy(const QString &UserID, const QString &CopyNumber);
    /// Takes the manual off the user's personal list.
    bool removeUser(const QString &UserID);
    /// Moves the document at `source` of the contents as shown, `shown` (their DocumentIDs), to
    /// where contentsDropPlace puts it for `target`, and stores the order then shown as the
    /// manual's order (see contentsMoves), in one transaction; whatever order the list was
    /// sorted in, the order shown is the order stored.
    void moveDocument(const QStringList &shown, int source, int target);

    /// Asks for a new number for the hard copy numbered `current` that `UserID` holds through
    /// `ask`, which shows a prompt with a default text and returns the answer ("" when
    /// cancelled): first "Please enter the copy number for this manual release.", and again
    /// while the answer, less its leading and trailing blanks, is blank or taken by another
    /// copy of the manual. A cancel or `current` changes nothing; otherwise that copy alone is
    /// renumbered and the new number returned.
    std::optional<QString>
    editCopyNumber(const QString &UserID, const QString &current,
                   const std::function<QString(const QString &prompt, const QString &shown)> &ask);

private:
    /// After `error`: 3167 when it says the browse recordset no longer holds the manual
    /// `ManualID` because another user deleted it.
    void requireStored(const DataError &error, const QString &ManualID) const;
    QList<ListRow> userRows(const std::shared_ptr<Recordset> &rs, const QString &column) const;

    vuvIVU &m_session;
    QString m_id;
    ManualFields m_fields;
    /// The fields as the window loaded them.
    ManualFields m_loaded;
    OwnSaves m_own;
};
