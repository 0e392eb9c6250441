/*
 * Copies a version-1 register, attached as `main`, into the new file attached as `newdb`, one
 * table after another, with each table copied in `main`'s rowid order. run() fixes the order
 * because later steps read what earlier ones wrote: revision statuses compare against the copied
 * documents, and copies held and current revisions look up the copied revisions. Copies held may
 * add users named by their custodians. A Null that a lookup needs throws a DataError from this
 * file's `source`.
 */
#include "dbadmin/Version1Conversion.h"

#include "platform/data/CaseFolding.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"

namespace {

// The source every DataError thrown here names.
const QString source = QStringLiteral("ConvertToZAD2");

/// A text criterion value as the version-1 rules form it: Null counts as the empty text.
QVariant criterionText(const QVariant &value)
{
    // A Null criterion is compared as empty text, so it matches rows holding the empty text
    // instead of matching nothing.
    return isNull(value) ? QVariant(QString()) : value;
}

/// A value the conversion must look up has none.
DataError nullError(const QString &field)
{
    // Thrown both for a Null met while copying copies held and for documents left without a
    // revision level.
    return DataError(
        EngineError::InvalidUseOfNull, source,
        QStringLiteral("Invalid use of Null: a row of the version-1 file has no %1.").arg(field));
}

} // namespace

// The steps run in this order because each one after the first reads rows in `newdb` that an
// earlier step wrote.
void Version1Conversion::run()
{
    copyManualsAndDocuments();
    copyRevisions();
    copyContents();
    copyCopiesHeld();
    setCurrentRevisions();
}

void Version1Conversion::copyManualsAndDocuments()
{
    m_db.execute(QStringLiteral("INSERT INTO newdb.Manuals (ManualID, ManualName) "
                                "SELECT ManualID, ManualName FROM main.Manuals ORDER BY rowid"));
    // `SourceFile` becomes `Location`, and every document is marked `Controlled` as -1.
    m_db.execute(QStringLiteral(
        "INSERT INTO newdb.Documents (DocumentID, DocumentNumber, DocumentTitle, RevisionLevel, "
        "EffectiveDate, Location, DocumentNotes, Controlled) "
        "SELECT DocumentID, DocumentNumber, DocumentTitle, RevisionLevel, EffectiveDate, "
        "SourceFile, DocumentNotes, -1 FROM main.Documents ORDER BY rowid"));
}

// A Null DocumentID is looked up as '', so it can still find a document whose ID is the empty
// text; where IDs repeat, the document with the lowest `ID` decides the status.
void Version1Conversion::copyRevisions()
{
    // The status is 1 when the revision is at its document's level (letter case aside; a
    // missing level on either side differs), 0 when not, and stays empty when the document
    // is missing.
    m_db.execute(QStringLiteral(
        "INSERT INTO newdb.Revisions (DocumentID, RevisionLevel, EffectiveDate, "
        "ChangeDescription, RevisionStatus) "
        "SELECT h.DocumentID, h.RevisionLevel, h.EffectiveDate, h.ChangeDescription, "
        "(SELECT CASE WHEN d.RevisionLevel = h.RevisionLevel COLLATE NOCASE THEN 1 ELSE 0 END "
        " FROM newdb.Documents d WHERE d.DocumentID = ifnull(h.DocumentID, '') "
        " ORDER BY d.ID LIMIT 1) "
        "FROM main.ChangeHistory h ORDER BY h.rowid"));
}

void Version1Conversion::copyContents()
{
    m_db.execute(QStringLiteral("INSERT INTO newdb.ManualContents (ManualID, DocumentID) "
                                "SELECT ManualID, DocumentID FROM main.Contents ORDER BY rowid"));
}

void Version1Conversion::copyCopiesHeld()
{
    // Without any copies no custodian can be found, so the status rows are not read at all and
    // their Nulls raise nothing.
    if (m_db.scalar(QStringLiteral("SELECT count(*) FROM main.Copies")).toInt() == 0)
        return;
    const auto status = m_db.openRecordset(QStringLiteral(
        "SELECT ManualID, DocumentID, CopyNumber, RevisionLevel FROM main.RevisionStatus "
        "ORDER BY rowid"));
    for (; !status->Eof(); status->MoveNext()) {
        const QVariant manualId = status->value(QStringLiteral("ManualID"));
        const QVariant documentId = status->value(QStringLiteral("DocumentID"));
        const QVariant copyNumber = status->value(QStringLiteral("CopyNumber"));
        // Manual and copy number match without regard to letter case, and the earliest Copies row
        // wins; a Null copy number throws.
        const QVariant custodian = m_db.scalar(
            QStringLiteral("SELECT Custodian FROM main.Copies WHERE ManualID = ? COLLATE NOCASE "
                           "AND CopyNumber = ? COLLATE NOCASE ORDER BY rowid LIMIT 1"),
            {criterionText(manualId), requiredText(copyNumber, QStringLiteral("CopyNumber"))});
        if (isEmpty(custodian))
            continue; // the copy is not in Copies
        // This may add a row to newdb.Users, which later custodians of the same name then find.
        const QString userId = userForCustodian(custodian);
        // A Null revision level throws, while a Null document is looked up as the empty text.
        const QVariant revisionId = m_db.scalar(
            QStringLiteral("SELECT RevisionID FROM newdb.Revisions WHERE DocumentID = ? "
                           "AND RevisionLevel = ? ORDER BY RevisionID LIMIT 1"),
            {criterionText(documentId), requiredText(status->value(QStringLiteral("RevisionLevel")),
                                                     QStringLiteral("RevisionLevel"))});
        // Every copy kept is a hard copy; a revision that was not found is stored as Null.
        m_db.execute(QStringLiteral("INSERT INTO newdb.Personals (ManualID, DocumentID, "
                                    "CopyNumber, UserID, HardCopy, RevisionID) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
                     {manualId, documentId, copyNumber, userId, true,
                      isEmpty(revisionId) ? nullValue() : revisionId});
    }
}

QString Version1Conversion::userForCustodian(const QVariant &custodian)
{
    // The name is compared in its collated form, and among equal names the user with the lowest ID
    // is taken.
    const QVariant found = m_db.scalar(
        QStringLiteral("SELECT UserID FROM newdb.Users WHERE %1 = ? ORDER BY ID LIMIT 1")
            .arg(CaseFolding::collated("UserName")),
        {criterionText(custodian)});
    if (!isEmpty(found))
        return found.toString();
    // The new user's number is the counter the engine gives the next row; it is known before
    // the row exists because its identifier is made from it.
    const qint64 id =
        m_db.scalar(QStringLiteral("SELECT max(ifnull((SELECT seq FROM newdb.sqlite_sequence "
                                   "WHERE name = 'Users'), 0), ifnull((SELECT max(ID) FROM "
                                   "newdb.Users), 0)) + 1"))
            .toLongLong();
    const QString userId = QStringLiteral("User%1").arg(id);
    // The ID is written explicitly so that it matches the number inside the UserID.
    m_db.execute(QStringLiteral("INSERT INTO newdb.Users (ID, UserID, UserName) VALUES (?, ?, ?)"),
                 {id, userId, custodian});
    return userId;
}

void Version1Conversion::setCurrentRevisions()
{
    // The check comes before the update, so a missing level throws before any CurrentRevID has
    // been written.
    if (m_db.scalar(QStringLiteral("SELECT count(*) FROM newdb.Documents "
                                   "WHERE RevisionLevel IS NULL"))
            .toInt() > 0)
        throw nullError(QStringLiteral("RevisionLevel"));
    // A document whose level has no revision keeps an empty CurrentRevID.
    m_db.execute(QStringLiteral(
        "UPDATE newdb.Documents SET CurrentRevID = (SELECT r.RevisionID FROM newdb.Revisions r "
        "WHERE r.RevisionLevel = Documents.RevisionLevel AND r.DocumentID = Documents.DocumentID "
        "ORDER BY r.RevisionID LIMIT 1)"));
}

// Throws nullError naming `field` for Null; any other value is returned as its text.
QString Version1Conversion::requiredText(const QVariant &value, const QString &field)
{
    if (isNull(value))
        throw nullError(field);
    return value.toString();
}
