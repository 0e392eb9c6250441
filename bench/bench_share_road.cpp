// The road of a person who opens a database where it is kept, step by step, for comparing a
// database on a share with one in a local folder: the opening's checks (what maintenance left
// beside the file, the version tests), the login, the main window, and each list (documents,
// manuals, users) opened with its query of every record (chosen once, before the first list)
// and painted, and the first manual of the manual list opened onto its documents; each step the
// first time after the login and once more. The database is used as the program uses it. Each step
// tells the calls its file layer made to the file system (FileCalls: reads, writes, looks, locks)
// and the bytes it read; --round-trip adds that many milliseconds to every such call, as a slow
// link would (a simulated round trip: the file itself may lie anywhere).
//
// Usage: bench_share_road [--round-trip <ms>] <database.tdb> <user without a password>
//        (runs offscreen)

#include "app/common/Openers.h"
#include "app/manuals/frmManualList.h"
#include "app/program/DatabaseCommands.h"
#include "app/program/frmPersonal.h"
#include "bench/BenchProgram.h"
#include "dataserver/vuvIVU.h"
#include "dbadmin/vuvIVUDataBase.h"
#include "platform/data/DataError.h"
#include "platform/data/FileCalls.h"
#include "platform/data/FileShare.h"
#include "platform/data/OpeningHold.h"
#include "platform/ui/TreeViewAdapter.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

/// What one run of a step took.
struct Taken
{
    double milliseconds = 0;
    FileCalls::Counts calls;
};

Taken measure(const std::function<void()> &step)
{
    const FileCalls::Counts before = FileCalls::counts();
    const auto start = Clock::now();
    step();
    return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
            FileCalls::counts().since(before)};
}

/// "5082 (5070 r, 0 w, 4 look, 8 lock; 19.9 MB; 40 local locks)": the calls that reach the
/// server, by kind, the bytes read, and the locks the system answers on this computer.
std::string callsOf(const FileCalls::Counts &calls)
{
    char text[128];
    std::snprintf(text, sizeof text,
                  "%lld (%lld r, %lld w, %lld look, %lld lock; %.1f MB; %lld local locks)",
                  calls.calls(), calls.reads, calls.writes, calls.looks, calls.locks,
                  calls.bytesRead / (1024.0 * 1024.0), calls.localLocks);
    return text;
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

/// Opens the manual list and its first manual onto the manual's documents, and closes it.
void openFirstManual(Program &program)
{
    ShowManualList(program, nullptr, {});
    auto *list = qobject_cast<frmManualList *>(program.windows().find("frmManualList"));
    auto *tree = list ? list->findChild<TreeViewAdapter *>() : nullptr;
    if (!tree || tree->topLevelItemCount() == 0)
        throw DataError(0, QStringLiteral("bench"), QStringLiteral("no manual to open"));
    list->ExpandNode(tree->topLevelItem(0));
    list->repaint();
    delete list;
}

/// Makes each list open with its query of every record.
void chooseQueries(BenchProgram &bench)
{
    bench.chooseStoredQuery(QStringLiteral("DocumentQuerys"), QStringLiteral("All Documents"),
                            QStringLiteral("DocQueryID"));
    bench.chooseStoredQuery(QStringLiteral("ManualQuerys"), QStringLiteral("All Manuals"),
                            QStringLiteral("ManQueryID"));
    bench.chooseStoredQuery(QStringLiteral("UserQueries"), QStringLiteral("All Users"),
                            QStringLiteral("UserQueryID"));
}

} // namespace

int main(int argc, char **argv)
{
    BenchProgram bench(argc, argv);
    QStringList args = QApplication::arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--round-trip")) {
        bool number = false;
        const double trip = args[2].toDouble(&number);
        if (!number || trip < 0) {
            std::fprintf(stderr, "--round-trip takes milliseconds\n");
            return 2;
        }
        FileCalls::setRoundTrip(std::chrono::microseconds(qint64(trip * 1000)));
        std::printf("a round trip of %g ms added to every call to the file system\n", trip);
        args.remove(1, 2);
    }
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: bench_share_road [--round-trip <ms>] <database.tdb> <user>\n");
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
        // As the program opens a database: one hold of its marks from the checks to the login.
        std::optional<OpeningHold> hold;
        const std::function<void()> steps[] = {
            [&] {
                hold.emplace(path);
                vuvIVUDataBase::settleInterruptedMaintenance(path);
                if (RecognizeDatabase(program, path) != DatabaseKind::Version2)
                    throw DataError(0, QStringLiteral("bench"), QStringLiteral("not recognized"));
            },
            [&] {
                bench.login(path, user);
                hold.reset();
            },
            [&] {
                frmPersonal &main = frmPersonal::instance(program);
                main.Setup();
                main.show();
                QCoreApplication::processEvents();
            },
            [&] { showList(program, "frmMasterList", ShowMasterList); },
            [&] { showList(program, "frmManualList", ShowManualList); },
            [&] { showList(program, "frmUserList", ShowUserList); },
            [&] { openFirstManual(program); },
        };
        const char *names[] = {"opening (checks, version)",
                               "login",
                               "main window",
                               "document list",
                               "manual list",
                               "user list",
                               "a manual opened"};
        constexpr int stepCount = std::size(names);
        Taken first[stepCount];
        for (int step = 0; step < stepCount; ++step) {
            // The queries the lists open with are chosen once, after the login, outside the
            // steps: each choice is a save.
            if (step == 3)
                chooseQueries(bench);
            first[step] = measure(steps[step]);
        }
        std::printf("%-28s %10s %10s   calls first / again: all (reads, writes, looks, locks, "
                    "bytes read)\n",
                    "step", "first", "again");
        for (int step = 0; step < stepCount; ++step) {
            const Taken again = measure(steps[step]);
            std::printf("%-28s %7.0f ms %7.0f ms   %s / %s\n", names[step],
                        first[step].milliseconds, again.milliseconds,
                        callsOf(first[step].calls).c_str(), callsOf(again.calls).c_str());
        }
        frmPersonal::instance(program).close();
        program.oZAD.reset();
    } catch (const DataError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.description()));
        return 1;
    }
    return 0;
}
