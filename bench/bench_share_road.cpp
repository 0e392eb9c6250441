// The road of a person who opens a database where it is kept, step by step, for comparing a
// database on a share with one in a local folder: the opening's checks (what maintenance left
// beside the file, the version tests), the login, the main window, and each list (documents,
// manuals, users) opened with its query of every record and painted; each step the first time
// after the login and once more. The database is used as the program uses it.
// Usage: bench_share_road <database.tdb> <user without a password>   (runs offscreen)

#include "app/common/Openers.h"
#include "app/program/DatabaseCommands.h"
#include "app/program/frmPersonal.h"
#include "bench/BenchProgram.h"
#include "dataserver/vuvIVU.h"
#include "dbadmin/vuvIVUDataBase.h"
#include "platform/data/DataError.h"
#include "platform/data/FileShare.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsOf(const std::function<void()> &step)
{
    const auto start = Clock::now();
    step();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// Opens a list window through `show`, paints it and closes it again.
void showList(Program &program, const char *window,
              void (*show)(Program &, QWidget *, const QString &))
{
    show(program, nullptr, {});
    auto *list = qobject_cast<QWidget *>(program.windows().find(window));
    if (!list)
        throw DataError(0, QStringLiteral("bench"), QStringLiteral("%1 did not open").arg(window));
    list->repaint();
    delete list;
}

} // namespace

int main(int argc, char **argv)
{
    BenchProgram bench(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: bench_share_road <database.tdb> <user>\n");
        return 2;
    }
    const QString path = args[1];
    const QString user = args[2];
    Program &program = bench.program();
    try {
        const FileShare share = FileShare::of(QFileInfo(path).absolutePath());
        std::printf("%s: %.1f MB on %s, %s\n", qPrintable(path),
                    QFileInfo(path).size() / (1024.0 * 1024.0), qPrintable(share.description()),
                    share.locksTravel ? "which passes locks" : "which keeps locks to itself");
        const std::function<void()> steps[] = {
            [&] {
                vuvIVUDataBase::settleInterruptedMaintenance(path);
                if (RecognizeDatabase(program, path) != DatabaseKind::Version2)
                    throw DataError(0, QStringLiteral("bench"), QStringLiteral("not recognized"));
            },
            [&] { bench.login(path, user); },
            [&] {
                frmPersonal &main = frmPersonal::instance(program);
                main.Setup();
                main.show();
                QCoreApplication::processEvents();
            },
            [&] {
                bench.chooseStoredQuery(QStringLiteral("DocumentQuerys"),
                                        QStringLiteral("All Documents"),
                                        QStringLiteral("DocQueryID"));
                showList(program, "frmMasterList", ShowMasterList);
            },
            [&] {
                bench.chooseStoredQuery(QStringLiteral("ManualQuerys"),
                                        QStringLiteral("All Manuals"),
                                        QStringLiteral("ManQueryID"));
                showList(program, "frmManualList", ShowManualList);
            },
            [&] {
                bench.chooseStoredQuery(QStringLiteral("UserQueries"), QStringLiteral("All Users"),
                                        QStringLiteral("UserQueryID"));
                showList(program, "frmUserList", ShowUserList);
            },
        };
        const char *names[] = {"opening (checks, version)",
                               "login",
                               "main window",
                               "document list",
                               "manual list",
                               "user list"};
        double first[6] = {};
        for (int step = 0; step < 6; ++step)
            first[step] = millisecondsOf(steps[step]);
        std::printf("%-28s %10s %10s\n", "step", "first", "again");
        for (int step = 0; step < 6; ++step)
            std::printf("%-28s %7.0f ms %7.0f ms\n", names[step], first[step],
                        millisecondsOf(steps[step]));
        frmPersonal::instance(program).close();
        program.oZAD.reset();
    } catch (const DataError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.description()));
        return 1;
    }
    return 0;
}
