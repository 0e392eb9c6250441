// Writes a database the size of a large company to the path given, for looking at the program's
// speed by hand: make_scale_database [--documents N] [--revisions N] <file.tdb>
#include "bench/ScaleDatabase.h"

#include "app/common/ErrorText.h"
#include "app/reports/ReportFiles.h"
#include "dataserver/vuvIVU.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/files/PathParts.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

/// The whole number an option holds, when it is one from `least` to `most`.
std::optional<int> number(const QCommandLineParser &parser, const QCommandLineOption &option,
                          int least, int most)
{
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < least || value > most) {
        std::fprintf(stderr,
                     "make_scale_database: --%s takes a whole number from %d to %d, not "
                     "\"%s\"\n",
                     qPrintable(option.names().constFirst()), least, most,
                     qPrintable(parser.value(option)));
        return std::nullopt;
    }
    return value;
}

/// Copies the program's report files beside the database at `path` and records them in it, as
/// the program does for a database it makes, so that the report wizard offers them.
void addReports(const QString &path)
{
    CopyReportFiles(QStringLiteral(TESSIVO_REPORTING_DIR "/"), path);
    vuvIVU session;
    session.Login(ScaleDatabase::adminName(), QString(), Connection::connectionString(path));
    RecordReportFiles(*session.DataServer(), GetPathPart(path));
    session.CloseSession();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ScaleSizes sizes;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a database the size of a large company: documents with their "
                       "revisions, owners and approvers, %1 users, manuals of %2 documents and "
                       "%3 released copies, with the program's report files beside it.")
            .arg(sizes.users)
            .arg(sizes.documentsPerManual)
            .arg(sizes.releases));
    parser.addHelpOption();
    const QCommandLineOption documents(
        QStringLiteral("documents"),
        QStringLiteral("The number of documents (default %1).").arg(sizes.documents),
        QStringLiteral("N"), QString::number(sizes.documents));
    const QCommandLineOption revisions(
        QStringLiteral("revisions"),
        QStringLiteral("The revisions of each document, from 2 to 26: out of date ones, the "
                       "current one and one on its way (default 10)."),
        QStringLiteral("N"), QStringLiteral("10"));
    parser.addOption(documents);
    parser.addOption(revisions);
    parser.addPositionalArgument(QStringLiteral("file.tdb"),
                                 QStringLiteral("The database file to make; it must not exist."));
    parser.process(app);

    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }
    const std::optional<int> documentCount = number(parser, documents, 1, 10'000'000);
    const std::optional<int> revisionCount = number(parser, revisions, 2, 26);
    if (!documentCount || !revisionCount)
        return 2;
    if (QFileInfo::exists(files.first())) {
        std::fprintf(stderr, "make_scale_database: \"%s\" exists already.\n",
                     qPrintable(files.first()));
        return 2;
    }
    // The report files go beside the file, whose folder a bare name does not name.
    const QString path = QFileInfo(files.first()).absoluteFilePath();
    sizes.documents = *documentCount;
    sizes.revisions = *revisionCount;
    // A small register has fewer manuals, each still of its own documents.
    sizes.manuals = std::min(sizes.manuals, sizes.documents / sizes.documentsPerManual);
    try {
        ScaleDatabase::generate(path, sizes);
        addReports(path);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "make_scale_database: %s\n", qPrintable(ErrorDescription(error)));
        QFile::remove(path); // not the register asked for
        return 1;
    }
    return 0;
}
