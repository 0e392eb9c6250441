#pragma once

#include <QList>
#include <QString>
#include <QVariant>

/// Builders of database files in the layouts that come before the current one: a version-1
/// file and a version-2 file of the older "02.00" layout; and rows for current files. Both are
/// SQLite files; rows are given as value lists in the column order named below.
namespace LegacyFixtures {

/// A file holding only `table` with one text column `DatabaseVersion` and, unless `version`
/// is Empty (an invalid QVariant), one row with that value (Null allowed).
void writeVersionTable(const QString &path, const QString &table, const QVariant &version);

/// The rows of a version-1 file, each in the column order of its table.
struct Version1Data
{
    QString version = QStringLiteral("Document register 1a");
    QList<QVariantList> manuals;        ///< ManualID, ManualName
    QList<QVariantList> documents;      ///< DocumentID, DocumentNumber, DocumentTitle,
                                        ///< RevisionLevel, EffectiveDate, SourceFile,
                                        ///< DocumentNotes
    QList<QVariantList> changeHistory;  ///< DocumentID, RevisionLevel, EffectiveDate,
                                        ///< ChangeDescription
    QList<QVariantList> contents;       ///< ManualID, DocumentID
    QList<QVariantList> copies;         ///< ManualID, CopyNumber, Custodian
    QList<QVariantList> revisionStatus; ///< ManualID, DocumentID, CopyNumber, RevisionLevel
};

/// Writes a version-1 file with `Configuration` and the six data tables.
void writeVersion1File(const QString &path, const Version1Data &data);

/// Writes a version-2 file in the older "02.00" layout: `Documents` lacks `Location`, keeps a
/// field the current layout dropped (`ReviewedBy`); `Revisions` and `Users` hold counters with
/// gaps (revisions 5 and 9, users 1 and 3); `ActionConfig` and `UserConfig` hold version
/// "1.002"; `ProblemReports` is a table the current layout does not have, `Scratch` one that
/// is never copied. `extraDocuments` more documents (D1000, D1001, ...) make the file larger.
void writeOldVersion2File(const QString &path, int extraDocuments = 0);

/// Adds `count` documents (D0, D1, ...) with a title of some length to a file of the current
/// layout, so that maintenance has pages to work on.
void addDocuments(const QString &path, int count);

} // namespace LegacyFixtures
