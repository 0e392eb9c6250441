// The check of a database opened at a new place (the engine's quick check, as the program runs it
// before the login) on a register of a large company: bench_quick_check [file.tdb]. Without a
// file it makes one of 100,000 documents of ten revisions (as make_scale_database does) in a
// folder of its own. It times the check with the file in the system's cache and, where the
// system lets it drop the file's pages, read from the disk, against a plain read of the whole
// file; and it counts the pages the engine reads for each page of the file as it checks it, from
// which the program tells the check's progress.
#include "bench/Measure.h"
#include "bench/ScaleDatabase.h"
#include "dbadmin/vuvIVUDataBase.h"
#include "platform/data/Connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

/// Asks the system to drop the pages of the file at `path` from its cache; false when it
/// cannot.
bool dropFromCache(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool dropped =
        ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return dropped;
}

/// Reads the whole file at `path`.
void readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.read(1 << 20).isEmpty()) {
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    QString path = app.arguments().value(1);
    if (path.isEmpty()) {
        path = folder.filePath("Scale.tdb");
        ScaleSizes sizes;
        sizes.documents = 100000;
        sizes.revisions = 10;
        std::printf("making %d documents of %d revisions...\n", sizes.documents, sizes.revisions);
        ScaleDatabase::generate(path, sizes);
    }
    const double megabytes = double(QFileInfo(path).size()) / (1024 * 1024);

    int ticks = 0;
    const QStringList found = *vuvIVUDataBase::QuickCheck(path, [&](double) {
        ++ticks;
        return true;
    });
    const double pages = Connection::open(path)->scalar("PRAGMA page_count").toDouble();
    // The progress is told after each step of 64 pages copied, at each page the check reads,
    // and once at the end.
    std::printf("%s: %.0f MB, %s; the check reads %.2f pages for each page of the file\n",
                qPrintable(path), megabytes,
                found.isEmpty() ? "sound" : qPrintable(found.join("; ")),
                (ticks - 1 - std::ceil(pages / 64)) / pages);

    const std::vector<double> warm = Measure::bestOfAlternated(
        3, {[&] { vuvIVUDataBase::QuickCheck(path); }, [&] { readWhole(path); }});
    std::printf("in the system's cache: check %.0f ms, reading the file %.0f ms\n", warm[0],
                warm[1]);
    if (dropFromCache(path)) {
        const std::vector<double> cold =
            Measure::bestOfAlternated(3, {[&] {
                                              dropFromCache(path);
                                              vuvIVUDataBase::QuickCheck(path);
                                          },
                                          [&] {
                                              dropFromCache(path);
                                              readWhole(path);
                                          }});
        std::printf("from the disk: check %.0f ms, reading the file %.0f ms\n", cold[0], cold[1]);
    }
    return found.isEmpty() ? 0 : 1;
}
