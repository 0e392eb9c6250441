// The start road: from starting the program to its main window on the demonstration database,
// logged in as Pat Sample, as a whole process under the offscreen platform; against a bare Qt
// program that shows one window.
//
// The program runs as shipped. Its settings (in a private XDG_CONFIG_HOME) skip the welcome
// screen and name the demonstration database as the last one used, and the StartRoadProbe
// plugin, loaded through Qt's QT_QPA_GENERIC_PLUGINS, presses "Login" and tells when the main
// window is up. The time is taken from starting the process to that line.
//
// Usage: bench_start_road [runs]
#include "bench/Measure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>

namespace {

const QString programFolder = QStringLiteral(TESSIVO_PROGRAM_FOLDER);

/// Starts `program` and waits for the probe's "ready"; the process is then ended.
void runToReady(const QString &program, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {});
    if (!process.waitForStarted())
        throw std::runtime_error("cannot start " + program.toStdString());
    QByteArray output;
    while (!output.contains("ready\n")) {
        if (!process.waitForReadyRead(30000))
            throw std::runtime_error(program.toStdString() + " did not reach its window");
        output += process.readAllStandardOutput();
    }
    process.kill();
    process.waitForFinished();
}

QProcessEnvironment environmentFor(const QTemporaryDir &folder, const QString &readyWindow)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QT_PLUGIN_PATH", QStringLiteral(TESSIVO_PROBE_PLUGIN_PATH));
    environment.insert("QT_QPA_GENERIC_PLUGINS", "startroadprobe");
    environment.insert("STARTROAD_READY_WINDOW", readyWindow);
    environment.insert("XDG_CONFIG_HOME", folder.filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", folder.path());
    return environment;
}

/// Settings that open the demonstration database at start, without the welcome screen.
void writeSettings(const QTemporaryDir &folder)
{
    QDir().mkpath(folder.filePath("config/Tessivo"));
    QFile file(folder.filePath("config/Tessivo/Tessivo.conf"));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the settings");
    file.write("[Settings]\nShowWelcome=Off\nMRUFile=" +
               (programFolder + "/Demo/Tessivo Demo.tdb").toUtf8() + "\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir folder;
    folder.setAutoRemove(true);
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    try {
        writeSettings(folder);
        const QProcessEnvironment program = environmentFor(folder, "frmPersonal");
        const QProcessEnvironment bare = environmentFor(folder, "BareWindow");
        const double startRoad =
            Measure::bestOf(runs, [&] { runToReady(programFolder + "/Tessivo", program); });
        const double bareWindow =
            Measure::bestOf(runs, [&] { runToReady(QStringLiteral(TESSIVO_BARE_WINDOW), bare); });
        std::printf("start road to the main window on the demonstration database: %.1f ms\n",
                    startRoad);
        std::printf("bare Qt program showing one window:                          %.1f ms\n",
                    bareWindow);
        std::printf("ratio: %.2f  (best of %d runs each)\n", startRoad / bareWindow, runs);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_start_road: %s\n", e.what());
        return 1;
    }
    return 0;
}
