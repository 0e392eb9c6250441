/*
 * Lists the maintenance operations that the dbadmin tests run alike: compaction, repair, rebuild
 * and conversion. Each entry pairs a fixture writer with the operation run plainly and run with a
 * progress, a check that the result is complete, whether a backup is kept, and the step name used
 * in messages. The list is a function-local static, built once on the first call and returned by
 * reference. Fixtures hold thousands of rows so that each run takes a measurable time.
 */
#include "MaintenanceOperations.h"

#include "LegacyFixtures.h"
#include "SqliteFile.h"
#include "dbadmin/vuvIVUDataBase.h"

#include <QVariantList>

namespace {

// An empty string stands for any failure, e.g. no ZADConfig table yet, so completeness checks
// return false instead of throwing.
QString versionOf(const QString &path)
{
    try {
        return SqliteFile(path).value("SELECT DatabaseVersion FROM ZADConfig");
    } catch (const std::exception &) {
        return QString();
    }
}

/// A file of the current layout with enough rows to take a while to process.
void writeCurrentFile(const QString &path)
{
    vuvIVUDataBase().NewDatabase(path, "Ann", "", true);
    // Adds 4000 documents, D0 to D3999, to the new file.
    LegacyFixtures::addDocuments(path, 4000);
}

// Makes 3000 documents, each with one change-history row; the other tables stay empty. The
// conversion check expects 3000 Revisions rows.
LegacyFixtures::Version1Data largeRegister()
{
    LegacyFixtures::Version1Data data;
    for (int i = 0; i < 3000; ++i) {
        const QString id = QString("D%1").arg(i);
        data.documents.append(QVariantList{id, id, QString("Title %1").arg(i), "A",
                                           "2001-03-05 00:00:00", "/docs/" + id, "notes"});
        data.changeHistory.append(QVariantList{id, "A", "2001-03-05 00:00:00", "issued"});
    }
    return data;
}

} // namespace

const std::vector<MaintenanceOperation> &maintenanceOperations()
{
    // Built once on first use; C++ makes that initialization thread-safe.
    static const std::vector<MaintenanceOperation> operations = {
        {"compaction", ".temp.compact", writeCurrentFile,
         [](const QString &path) { vuvIVUDataBase().Compact(path); },
         // Compaction keeps every row, so a check of the rows covers the result too.
         [](const QString &) { return false; }, false, "compaction",
         [](const QString &path, const vuvIVUDataBase::Progress &progress) {
             vuvIVUDataBase().Compact(path, progress);
         }},
        {"repair", ".temp.repair",
         [](const QString &path) {
             writeCurrentFile(path);
             // Damages a page of Documents so the repair has work to do. isComplete holds only
             // once integrityOf reports "ok".
             damageMiddlePage(path, "Documents");
         },
         [](const QString &path) { vuvIVUDataBase().Repair(path); },
         [](const QString &path) { return integrityOf(path) == "ok"; }, true, "repair",
         [](const QString &path, const vuvIVUDataBase::Progress &progress) {
             vuvIVUDataBase().Repair(path, progress);
         }},
        {"rebuild", ".temp.rebuild",
         [](const QString &path) { LegacyFixtures::writeOldVersion2File(path, 4000); },
         [](const QString &path) {
             vuvIVUDataBase().ConvertToNewZADFile(path, [](const QString &) {});
         },
         [](const QString &path) {
             // The fixture's 2 fixed documents plus 4000 extra make 4002, and the version must
             // have moved from "02.00" to "02.01".
             return versionOf(path) == "02.01" &&
                    SqliteFile(path).value("SELECT count(*) FROM Documents") == "4002";
         },
         true, "update",
         [](const QString &path, const vuvIVUDataBase::Progress &progress) {
             vuvIVUDataBase().ConvertToNewZADFile(
                 path, [](const QString &) {}, progress);
         }},
        {"conversion", ".temp.convert",
         [](const QString &path) { LegacyFixtures::writeVersion1File(path, largeRegister()); },
         [](const QString &path) { vuvIVUDataBase().ConvertToZAD2(path, "Ann", "secret"); },
         [](const QString &path) {
             return versionOf(path) == "02.01" &&
                    SqliteFile(path).value("SELECT count(*) FROM Revisions") == "3000";
         },
         true, "conversion",
         [](const QString &path, const vuvIVUDataBase::Progress &progress) {
             vuvIVUDataBase().ConvertToZAD2(path, "Ann", "secret", progress);
         }},
    };
    return operations;
}

// GoogleTest calls this to print a parameter, so test names and failures show the operation's
// name.
void PrintTo(const MaintenanceOperation &operation, std::ostream *os)
{
    *os << operation.name;
}
