// Writes a database the size of a large company to the path given, for looking at the
// data server's speed by hand: make_scale_database <file.tdb>
#include "bench/ScaleDatabase.h"

#include "platform/data/DataError.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_scale_database <file.tdb>\n");
        return 2;
    }
    try {
        ScaleDatabase::generate(QString::fromLocal8Bit(argv[1]));
    } catch (const DataError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.description()));
        return 1;
    }
    return 0;
}
