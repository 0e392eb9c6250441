/*
 * Turns a view's recordset into the nodes of the personal tree and reads and writes the keys those
 * nodes carry. Columns finds each column's position once, and text, documentText and hardCopyImage
 * then read the current row. nodes walks every row: views 3 and 4 give one document node per row,
 * while views 1 and 2 give a node per loose copy and one node each time the manual and copy number
 * change. manualCopyDocuments later fills one manual copy by finding its first row and reading the
 * rows that follow it. copyNumber and releaseId read back the key formats that nodes,
 * manualCopyDocuments, addedDocument and addedManual write.
 */
#include "app/program/PersonalTree.h"

#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Criterion.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"

#include <QStringBuilder>

namespace {

/// The columns of a view's recordset that the tree reads, by position; -1 for a column the
/// recordset does not have (views 3 and 4 have no copy columns).
struct Columns
{
    // Built once per call, before any row is read, so every later field read goes by position
    // rather than by name.
    explicit Columns(const Recordset &rs)
        : DocumentID(rs.indexOf(QStringLiteral("DocumentID"))),
          DocumentNumber(rs.indexOf(QStringLiteral("DocumentNumber"))),
          DocumentTitle(rs.indexOf(QStringLiteral("DocumentTitle"))),
          ReleaseID(rs.indexOf(QStringLiteral("ReleaseID"))),
          ManualID(rs.indexOf(QStringLiteral("ManualID"))),
          ManualName(rs.indexOf(QStringLiteral("ManualName"))),
          CopyNumber(rs.indexOf(QStringLiteral("CopyNumber"))),
          RevisionID(rs.indexOf(QStringLiteral("RevisionID"))),
          CurrentRevID(rs.indexOf(QStringLiteral("CurrentRevID"))),
          HardCopy(rs.indexOf(QStringLiteral("HardCopy")))
    {
    }
    // manualCopyDocuments needs both columns to find and group a copy's rows, so the recordsets of
    // views 3 and 4 give it no documents.
    bool hasCopies() const { return ManualID >= 0 && CopyNumber >= 0; }

    int DocumentID, DocumentNumber, DocumentTitle, ReleaseID, ManualID, ManualName, CopyNumber,
        RevisionID, CurrentRevID, HardCopy;
};

/// A field of the current row as text; Null and a missing column give "".
QString text(const Recordset &rs, int column)
{
    return column < 0 ? QString() : rs.value(column).toString();
}

/// What joins a document's number and title in the personal list and in the lists of
/// documents owned and approved; the copies' lists join them with a bare "-".
const QString personalListSeparator = QStringLiteral(" - ");

// For number "A12" and title "Pump" this gives "A12 - Pump" with the spaced separator and
// "A12-Pump" with a bare dash. A missing title column gives "A12 - ".
QString documentText(const Recordset &rs, const Columns &c, const QString &separator)
{
    return text(rs, c.DocumentNumber) % separator % text(rs, c.DocumentTitle);
}

/// A hard copy of the document's current revision shows the document picture, a copy of an
/// older revision the out-of-date one.
int hardCopyImage(const Recordset &rs, const Columns &c)
{
    // Both revisions must be present and equal as 64-bit integers. RevisionID 7 with CurrentRevID
    // 7 gives DocumentImage, while 6 with 7, or Null with 7, gives OutOfDateImage.
    const QVariant held = rs.value(c.RevisionID);
    const QVariant current = rs.value(c.CurrentRevID);
    const bool isCurrent =
        !held.isNull() && !current.isNull() && held.toLongLong() == current.toLongLong();
    return isCurrent ? DocumentImage : OutOfDateImage;
}

PersonalNode copyDocument(const Recordset &rs, const Columns &c, int view)
{
    // View 1 never compares revisions and always uses the spaced separator; view 2 uses the bare
    // dash and the revision test. The "R" key is what releaseId reads back.
    const bool personalList = view == 1;
    return {QLatin1Char('R') % text(rs, c.ReleaseID),
            documentText(rs, c, personalList ? personalListSeparator : QStringLiteral("-")),
            personalList ? DocumentImage : hardCopyImage(rs, c), text(rs, c.DocumentID)};
}

} // namespace

namespace PersonalTree {

QList<PersonalNode> nodes(Recordset &rs, int view)
{
    QList<PersonalNode> nodes;
    // Tested before Columns is built, so an unknown view or an empty recordset returns at once.
    if (view < 1 || view > 4 || rs.RecordCount() == 0)
        return nodes;
    const Columns c(rs);
    const bool copies = view <= 2;
    // Both start empty, and a manual row always has a non-empty ManualID, so the first manual row
    // always adds a node.
    QString lastManual;
    QString lastCopy;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        try {
            if (!copies) {
                const QString id = text(rs, c.DocumentID);
                nodes.append({QLatin1Char('D') % id, documentText(rs, c, personalListSeparator),
                              DocumentImage, id});
                continue;
            }
            const QString manual = text(rs, c.ManualID);
            // An empty or Null ManualID marks a copy outside any manual, which becomes its own
            // document node.
            if (manual.isEmpty()) {
                nodes.append(copyDocument(rs, c, view));
                continue;
            }
            // One node per copy of a manual; its documents are the adjacent rows.
            const QString copy = text(rs, c.CopyNumber);
            // A node is added only when the pair differs from the previous manual row. Rows 5/1,
            // 5/1, 5/2 therefore give the keys "M5C1" and "M5C2", which relies on the rows of a
            // copy being adjacent.
            if (manual != lastManual || copy != lastCopy) {
                nodes.append({QStringLiteral("M") + manual + QStringLiteral("C") + copy,
                              text(rs, c.ManualName), ManualImage, manual});
                lastManual = manual;
                lastCopy = copy;
            }
        } catch (const DataError &) {
            // A row that cannot be read (deleted meanwhile) shows no node; the tree still shows.
        }
    }
    return nodes;
}

QList<PersonalNode> manualCopyDocuments(Recordset &rs, const QString &ManualID,
                                        const QString &copyNumber)
{
    QList<PersonalNode> documents;
    const Columns c(rs);
    if (!c.hasCopies() || rs.RecordCount() == 0)
        return documents;
    // Rewound first, because nodes leaves the cursor at the end and an earlier call leaves it
    // after a copy's last row.
    rs.MoveFirst();
    rs.Find(Criterion::equals(QStringLiteral("CopyNumber"), copyNumber) &&
            Criterion::equals(QStringLiteral("ManualID"), ManualID));
    // Still at the end after Find means that no row matched both values.
    if (rs.Eof())
        return documents;
    // The values of the matched row bound the loop. It stops at the end or at the first row of
    // another manual or copy.
    const QString manual = text(rs, c.ManualID);
    const QString copy = text(rs, c.CopyNumber);
    for (; !rs.Eof() && text(rs, c.ManualID) == manual && text(rs, c.CopyNumber) == copy;
         rs.MoveNext()) {
        // A HardCopy that is false or Null gives ElectronicCopyImage; a hard copy is judged by its
        // revision.
        const int image =
            rs.value(c.HardCopy).toBool() ? hardCopyImage(rs, c) : ElectronicCopyImage;
        // The "K" key, like the "R" key of loose copies, is accepted by releaseId.
        documents.append({QLatin1Char('K') % text(rs, c.ReleaseID),
                          documentText(rs, c, QStringLiteral("-")), image, text(rs, c.DocumentID)});
    }
    return documents;
}

QString copyNumber(const QString &key, const QString &ManualID)
{
    // Tries the key that nodes writes first: "M5C3" with ManualID "5" gives "3". Then it tries the
    // key of addedManual: "5C-1" gives "-1". The letter may be in either case.
    for (const QString &prefix : {QStringLiteral("M") + ManualID, ManualID}) {
        if (key.startsWith(prefix) &&
            key.mid(prefix.size(), 1).compare(QLatin1String("C"), Qt::CaseInsensitive) == 0)
            return key.mid(prefix.size() + 1);
    }
    // Otherwise the result is everything after the first "C" or "c": "X9C2" gives "2", and a key
    // without one gives an empty string.
    const qsizetype at = key.indexOf(QLatin1Char('C'), 0, Qt::CaseInsensitive);
    return at < 0 ? QString() : key.mid(at + 1);
}

// Uses "K", not the "R" that nodes gives a loose copy, so both forms must stay readable by
// releaseId.
PersonalNode addedDocument(const QString &DocumentID, qint32 ReleaseID, const QString &number,
                           const QString &name)
{
    // Written as the personal list writes the document once read again.
    return {QStringLiteral("K") + QString::number(ReleaseID), number + personalListSeparator + name,
            ElectronicCopyImage, DocumentID};
}

PersonalNode addedManual(const QString &ManualID, const QString &name)
{
    // copyNumber reads the "-1" after this key's "C" back as the copy number.
    return {ManualID + QStringLiteral("C-1"), name, ManualImage, ManualID};
}

std::optional<qint32> releaseId(const QString &key)
{
    // "R42" and "K42" give 42. "D42", a bare "R" and "Rx" give none, the last two because toInt
    // fails.
    if (!key.startsWith(QLatin1Char('R')) && !key.startsWith(QLatin1Char('K')))
        return std::nullopt;
    bool ok = false;
    const qint32 id = key.mid(1).toInt(&ok);
    return ok ? std::optional<qint32>(id) : std::nullopt;
}

std::shared_ptr<Recordset> viewRecordset(vuvIVU &session, int view)
{
    // Every view is queried for the user ID of the session's login profile; views 1 and 2 differ
    // only in the two flags passed to Personals.
    const QString user = session.DataServer()->Profile()->UserID();
    switch (view) {
    case 1:
        return session.Document()->Personals(user, true, false);
    case 2:
        return session.Document()->Personals(user, false, true);
    case 3:
        return session.User()->Owns(user);
    case 4:
        return session.User()->Approves(user);
    default:
        return nullptr;
    }
}

std::shared_ptr<Recordset> browseRecordset(vuvIVU &session, int view, bool document)
{
    // For a manual only the view number 2 matters: any other number, even one outside 1 to 4,
    // gives the virtual copies. Only a document can give null.
    const QString user = session.DataServer()->Profile()->UserID();
    vuvIvuUser &users = *session.User();
    if (!document)
        return view == 2 ? users.HardCopiesForViewMan(user) : users.VirtualCopiesForViewMan(user);
    switch (view) {
    case 1:
        return users.VirtualCopiesForViewDoc(user);
    case 2:
        return users.HardCopiesForViewDoc(user);
    case 3:
        return users.OwnsForView(user);
    case 4:
        return users.ApprovesForView(user);
    default:
        return nullptr;
    }
}

// ManualImage counts as a hard copy but not as a document, and ElectronicCopyImage as a document
// but not as a hard copy. DocumentImage and OutOfDateImage count as both.
bool isDocumentImage(int image)
{
    return image == DocumentImage || image == ElectronicCopyImage || image == OutOfDateImage;
}

bool isHardCopyImage(int image)
{
    return image == ManualImage || image == DocumentImage || image == OutOfDateImage;
}

} // namespace PersonalTree
