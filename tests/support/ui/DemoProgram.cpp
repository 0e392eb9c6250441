/*
 * Builds a demonstration setup in a temporary folder: the constructor copies the demo database
 * into "data" and the shipped .rpt files into "program/Reporting", points the Program's database
 * path and folder at the copy, and logs the user in. addReport inserts rows into ZADReporting
 * through the program's session; addShippedReport finds a copied report file by the filter code in
 * its keywords and adds it through addReport. printTo prepares the answer to the next print
 * dialog.
 */
#include "tests/support/ui/DemoProgram.h"

#include "app/reports/PrintDialog.h"
#include "tests/support/ui/PrintDialogChoice.h"

#include "dataserver/vuvIVU.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/report/ReportDefinition.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

void copyInto(const QString &file, const QString &folder)
{
    // A failed copy is recorded as a test failure without stopping the test; QFile::copy also
    // fails when the target file already exists.
    if (!QDir().mkpath(folder) ||
        !QFile::copy(file, folder + QLatin1Char('/') + QFileInfo(file).fileName()))
        ADD_FAILURE() << "Cannot copy " << file.toStdString() << " into " << folder.toStdString();
}

} // namespace

DemoProgram::DemoProgram(const QString &user) : t(m_dir.filePath(QStringLiteral("program")))
{
    copyInto(QStringLiteral(TESSIVO_DEMO_DATABASE), databaseFolder());
    const QDir reports(QStringLiteral(TESSIVO_REPORTING_DIR));
    for (const QString &name : reports.entryList({QStringLiteral("*.rpt")}, QDir::Files))
        copyInto(reports.filePath(name), programFolder() + QStringLiteral("/Reporting"));
    Program &p = program();
    p.cDatabasePath = databaseFolder() + QStringLiteral("/Tessivo Demo.tdb");
    p.cDatabaseFolder = databaseFolder() + QLatin1Char('/');
    t.login(QStringLiteral("Provider=Tessivo.SQLite;Data Source=") + p.cDatabasePath, user);
}

qint32 DemoProgram::addReport(const QString &name, const QString &location, const QVariant &filters,
                              const QString &formNumber)
{
    vuvIVU &session = *program().oZAD;
    // Empty location and form number are stored as Null, while `filters` is stored as given.
    session.Execute(QStringLiteral("INSERT INTO ZADReporting (ReportName, ReportLocation, Filters, "
                                   "FormNumber) VALUES (?, ?, ?, ?)"),
                    {name, location.isEmpty() ? nullValue() : QVariant(location), filters,
                     formNumber.isEmpty() ? nullValue() : QVariant(formNumber)});
    // The new row's ID is read back as the largest ReportID in the table after the insert.
    const auto id =
        session.GetRecordset(QStringLiteral("SELECT max(ReportID) AS ID FROM ZADReporting"));
    return id->value(QStringLiteral("ID")).toInt();
}

qint32 DemoProgram::addShippedReport(int code, const QString &formNumber)
{
    const QDir reports(programFolder() + QStringLiteral("/Reporting"));
    for (const QString &name : reports.entryList({QStringLiteral("*.rpt")}, QDir::Files)) {
        const ReportSummary summary = readReportSummary(reports.filePath(name));
        // The filter code is the keywords text before the first '|': keywords "12|Monthly" give
        // 12, and a text that is no number gives 0. The first file in name order that matches is
        // added.
        if (summary.keywords.section(QLatin1Char('|'), 0, 0).toInt() == code)
            return addReport(summary.title, name, code, formNumber);
    }
    ADD_FAILURE() << "No shipped report has the filter code " << code;
    return 0;
}

void DemoProgram::printTo(const QString &path)
{
    // The handler removes any earlier file at `path`, expects the message that names that file,
    // then chooses printing to it in the dialog.
    t.dialogs.expect(QStringLiteral("PrintDialog"), [this, path](QDialog &dialog) {
        // A file printed to before is replaced, as a person who prints again agrees.
        QFile::remove(path);
        t.messages.expect(QStringLiteral("The report was printed to the file \"") + path);
        return choosePrint(static_cast<PrintDialog &>(dialog), {.file = path});
    });
}
