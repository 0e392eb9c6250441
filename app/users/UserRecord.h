#pragma once

#include "app/common/ListRows.h"
#include "app/common/StoredChanges.h"

#include <QList>
#include <QMap>
#include <QString>
#include <array>
#include <memory>
#include <optional>

class Recordset;
struct UserFieldRow;
class vuvIVU;

/// Whether typing `typed` into a number field that holds `text` keeps it a number (the
/// character is tried at the end of the text, wherever the caret is).
bool numberKeyAccepted(const QString &text, const QString &typed);

/// Why `value` cannot be stored in `field` (a number field takes numbers, a date field dates);
/// empty when it can, and for an empty value.
QString userFieldRefusal(const UserFieldRow &field, const QString &value);

/// The pictures of the user window's trees and lists, by their numbers.
namespace UserImages {
constexpr int Document = 1;
constexpr int Manual = 2;
/// A hard copy held at another revision than the document's current one.
constexpr int OlderCopy = 3;
} // namespace UserImages

/// What the user window's AddToDocuments and AddToManuals do with a record handed to them
/// (its `nAddMode`).
enum UserAddMode : qint16 {
    NoAddMode = 0,
    ReleaseCopyMode = 1,
    PersonalListMode = 2,
    OwnerMode = 3,
    ApproverMode = 4
};

/// The fields of a user as the user window shows them ("" for Null). `Password` is
/// vuvIvuUser::PasswordUnchanged for a user with a password, else empty: the window never
/// holds a stored password. `WorkgroupID` is the profile's workgroup ("0" without one).
struct UserFields
{
    QString UserName, Alias, Password, title, email, WorkgroupID;
    /// The user fields in use (userFieldRows) by column, as text.
    QMap<QString, QString> userValues;
    /// The stored password's stamp (vuvIvuUser::passwordStamp) as the fields were read.
    QString passwordStamp;
};

/// What the user typed into a password box that showed vuvIvuUser::PasswordUnchanged: the
/// box's text without the marker's characters, wherever the caret or the selection stood.
QString typedPassword(const QString &boxText);

/// The user shown in the user window, without widgets: the record and what the user holds,
/// read and changed through the data server, which checks the rights and rules of every
/// change and refuses by throwing DataError.
///
/// The record acts on the user it holds, by its UserID, never on whatever row the browse
/// recordset shared with the user list stands on.
class UserRecord
{
public:
    explicit UserRecord(vuvIVU &session);

    /// Reads the user `UserID` as it is stored, found in `rsUsers` (searched from its first
    /// row; its row shows the user as stored too), which is left on the user's row; these are
    /// the values loaded that a save is compared with (see StoredChanges.h). A user it does not
    /// hold leaves the fields empty; the result says whether it was found. A user that another
    /// user deleted throws 3167. Clears the changed flag and the lists' loaded flags, and lets
    /// go of the kept copies.
    bool load(const QString &UserID, const std::shared_ptr<Recordset> &rsUsers);

    const QString &UserID() const { return m_id; }
    /// The fields as the window shows them: as loaded, as saved, or after a refused save the
    /// user's changes with what another user stored in the fields the user left alone.
    const UserFields &fields() const { return m_fields; }
    /// Whether the logged-in user is the user shown.
    bool isLoggedInUser() const;
    /// Whether putting the user into workgroup `GroupID` takes the user out of the super
    /// users' workgroup that the user was loaded in.
    bool leavesSuperUsers(int GroupID) const;

    /// Writes the fields of `edited` that differ from the values loaded into the user's row of
    /// `rsUsers` (left on the row it was on) and, when `GroupID` names a workgroup other than
    /// the one loaded, puts the user into it: all or nothing (vuvIvuUser::SaveUserRecord); what
    /// was stored becomes the values loaded. A value a user field cannot take, a user no
    /// longer in `rsUsers` and every refusal of the data server throw DataError; nothing is
    /// stored and the changed flag stays set then. When another user changed a field the user
    /// changed too (3197), the record as stored now becomes the values loaded, fields() holds
    /// the user's changes with the other user's values in the fields the user left alone, and
    /// the refusal names the fields both changed with their stored values; another user's new
    /// password (one stored since the user was loaded) is named without a value.
    void save(const UserFields &edited, std::optional<int> GroupID,
              const std::shared_ptr<Recordset> &rsUsers);

    /// Unsaved edits in the window.
    bool bChanged = false;
    /// Flag k is set once the list of tab k + 1 is filled for the user.
    std::array<bool, 4> bTabLoaded{};

    /// The hard copies (kept in rsCopies) and the personal list (kept in rsVirtual) as the
    /// roots of their trees: a document held by itself ("K" & ReleaseID, "number-title",
    /// tagged with its DocumentID; a hard copy of an older revision has OlderCopy's picture),
    /// then one node per manual copy (ManualID & "C" & CopyNumber, its name, tagged with its
    /// ManualID).
    QList<ListRow> loadCopies();
    QList<ListRow> loadVirtual();
    /// The documents of the manual copy `ManualID`, `CopyNumber` of the kept hard copies (or
    /// the personal list, `hardCopies` false), as children of its node.
    QList<ListRow> manualDocuments(bool hardCopies, const QString &ManualID,
                                   const QString &CopyNumber) const;
    /// The documents the user owns, and those on whose approval list the user stands.
    QList<ListRow> owns() const;
    QList<ListRow> approves() const;

    /// The recordsets the two trees were filled from, kept for their manual copies' documents
    /// and the release properties.
    std::shared_ptr<Recordset> rsCopies;
    std::shared_ptr<Recordset> rsVirtual;

private:
    /// The user as stored now, with the workgroup's.
    UserFields readStored() const;
    /// The caption of a column that a save writes.
    QString caption(const QString &column) const;

    vuvIVU &m_session;
    QString m_id;
    UserFields m_fields;
    /// The fields as the window loaded them.
    UserFields m_loaded;
    OwnSaves m_own;
};
