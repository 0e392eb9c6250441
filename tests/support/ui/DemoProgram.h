#pragma once

#include "tests/support/ui/TestProgram.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>

/// A TestProgram logged in to a copy of the demonstration database, in a folder of its own
/// ("<folder>/data"), with a program folder ("<folder>/program") that holds a copy of the
/// shipped report files in Reporting/. Report definitions are added as a test needs them.
class DemoProgram
{
public:
    /// Logs `user` in (the demonstration users have no password).
    explicit DemoProgram(const QString &user = QStringLiteral("Pat Sample"));

    /// Adds a report definition; returns its ReportID. An empty `location` is stored as Null.
    qint32 addReport(const QString &name, const QString &location, const QVariant &filters,
                     const QString &formNumber = {});
    /// Adds the definition of the shipped report of filter `code`, as a new database records
    /// it (the file's title as its name, the file's name as its location); returns its
    /// ReportID.
    qint32 addShippedReport(int code, const QString &formNumber = {});

    /// The next print dialog prints to the PDF file `path`; the message that tells where the
    /// report went is expected from then on.
    void printTo(const QString &path);

    Program &program() { return t.program(); }
    /// The temporary folder that holds the data and program folders.
    QString folder() const { return m_dir.path(); }
    QString databaseFolder() const { return m_dir.filePath(QStringLiteral("data")); }
    QString programFolder() const { return m_dir.filePath(QStringLiteral("program")); }

private:
    QTemporaryDir m_dir;

public:
    TestProgram t;
};
