// Writes the demonstration database from the description of the demo company:
//     make_demo_database <description.json> <Tessivo Demo.tdb> <report folder>
// The file is made under a temporary name beside the target and moved into place only when
// complete, so a failure leaves the previous file (or none) and exits non-zero.

#include "tools/DemoDatabaseBuilder.h"

#include "platform/data/DataError.h"
#include "platform/data/DatabaseLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "make_demo_database: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return fail(QStringLiteral(
            "usage: make_demo_database <description.json> <file.tdb> <report folder>"));

    QFile source(args.at(1));
    if (!source.open(QIODevice::ReadOnly))
        return fail(source.fileName() + QStringLiteral(": ") + source.errorString());
    QJsonParseError parseError;
    const QJsonDocument description = QJsonDocument::fromJson(source.readAll(), &parseError);
    if (!description.isObject())
        return fail(source.fileName() + QStringLiteral(": ") + parseError.errorString());

    const QString target = args.at(2);
    const QString building = target + QStringLiteral(".new");
    QFile::remove(building);
    try {
        DemoDatabaseBuilder(description.object(), args.at(3) + QLatin1Char('/')).build(building);
    } catch (const DataError &error) {
        QFile::remove(building);
        QFile::remove(DatabaseLock::lockPath(building));
        return fail(error.description());
    }
    // The new file's lock companion is of no further use.
    QFile::remove(DatabaseLock::lockPath(building));
    if (QFile::exists(target) && !QFile::remove(target))
        return fail(QStringLiteral("cannot replace ") + target);
    if (!QFile::rename(building, target))
        return fail(QStringLiteral("cannot move the new file to ") + target);
    return 0;
}
