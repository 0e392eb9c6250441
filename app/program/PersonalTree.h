#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class Recordset;
class vuvIVU;

// The nodes of the main window's personal tree, built from the recordset of a view without a
// widget. The views are 1 the personal list, 2 the released hard copies, 3 the documents the
// user owns and 4 those the user approves; the recordsets of views 1 and 2 are the user's
// copies (vuvIvuDocument::Personals), ordered by manual name, copy number and document, so
// the copies outside a manual come first and the rows of one manual copy are adjacent.

/// The pictures of the tree, by their numbers in the window's image list.
enum PersonalImage : int {
    ManualImage = 1,         ///< a copy of a manual
    DocumentImage = 2,       ///< a document, or a hard copy of its current revision
    ElectronicCopyImage = 4, ///< a document of a manual's electronic copy, or one just added
    OutOfDateImage = 5       ///< a hard copy of a revision that is no longer current
};

/// One node: its key, text, picture and tag (the DocumentID or ManualID).
struct PersonalNode
{
    QString key;
    QString text;
    int image = 0;
    QString tag;

    bool operator==(const PersonalNode &) const = default;
};

namespace PersonalTree {

/// The top-level nodes of `view` from its recordset, in the recordset's order:
/// - views 3 and 4: one document per row, keyed "D" + DocumentID, "number - title";
/// - views 1 and 2: first the copies outside a manual, keyed "R" + ReleaseID, "number - title"
///   in view 1 and "number-title" in view 2, where a copy of a revision that is no longer the
///   document's current one shows OutOfDateImage; then one node per copy of a manual, keyed
///   "M" + ManualID + "C" + CopyNumber, its text the manual's name (its documents come from
///   manualCopyDocuments when it is opened).
/// A row that cannot be read adds no node. Another view number gives no nodes. `rs` is left
/// at its end.
QList<PersonalNode> nodes(Recordset &rs, int view);

/// The documents of the copy `copyNumber` of the manual `ManualID`, from the recordset of
/// view 1 or 2, in its order: keyed "K" + ReleaseID, "number-title", with DocumentImage or
/// OutOfDateImage for a hard copy and ElectronicCopyImage for an electronic one. None when
/// the recordset holds no such copy or has no copy columns. `rs` is left after the copy's
/// last row.
QList<PersonalNode> manualCopyDocuments(Recordset &rs, const QString &ManualID,
                                        const QString &copyNumber);

/// The copy number a manual node's key carries: what follows "C" after the node's ManualID
/// (keys "M" + ManualID + "C" + number, or ManualID + "C-1" for a manual just added).
QString copyNumber(const QString &key, const QString &ManualID);

/// The node of a document just put on the personal list: keyed "K" + ReleaseID,
/// "number - name" (as the list shows it when read again), ElectronicCopyImage.
PersonalNode addedDocument(const QString &DocumentID, qint32 ReleaseID, const QString &number,
                           const QString &name);
/// The node of a manual just put on the personal list: keyed ManualID + "C-1", its name,
/// ManualImage.
PersonalNode addedManual(const QString &ManualID, const QString &name);

/// The ReleaseID that a top-level document node of the personal list carries in its key
/// (a letter and the number); none for another key.
std::optional<qint32> releaseId(const QString &key);

/// The recordset of `view` for the session's logged-in user: 1 the personal list and 2 the
/// hard copies (vuvIvuDocument::Personals), 3 the documents owned (vuvIvuUser::Owns), 4 those
/// to approve (vuvIvuUser::Approves); null for another view.
std::shared_ptr<Recordset> viewRecordset(vuvIVU &session, int view);

/// The rows a detail window opened from `view` browses: for a document the `Documents` rows of
/// the view's documents (null for a view other than 1 to 4); for a manual the `Manuals` rows of
/// the user's hard copies in view 2 and of the personal list in any other view.
std::shared_ptr<Recordset> browseRecordset(vuvIVU &session, int view, bool document);

/// True for the pictures of document nodes.
bool isDocumentImage(int image);
/// True for the pictures of released copies (manual copies and hard copies).
bool isHardCopyImage(int image);

} // namespace PersonalTree
