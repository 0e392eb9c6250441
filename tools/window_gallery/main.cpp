// Renders every window of the program offscreen to PNG files, at its default size and
// resized, on the demonstration database: review material for the windows' layout.
//
//     window_gallery <folder> [<database>]
//
// Each window is one entry of galleryWindows() (GalleryWindows.cpp).
#include "app/common/Program.h"
#include "app/program/DesktopServices.h"
#include "dataserver/vuvIVU.h"
#include "platform/data/Connection.h"
#include "platform/ui/FocusMarks.h"
#include "platform/ui/ReadableColours.h"
#include "platform/ui/VisibleScrollHandles.h"
#include "platform/ui/WindowsWithinScreen.h"
#include "tools/window_gallery/GalleryWindows.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

// Grabs the window's current contents and writes them to the file; a failure is reported on stderr
// and returned as false, so the caller can carry on with the remaining windows.
bool save(QWidget &window, const QString &file)
{
    // Lets pending layout and paint events from the preceding show() or resize() take effect
    // before the grab.
    QApplication::processEvents();
    if (window.grab().save(file))
        return true;
    std::fprintf(stderr, "Cannot write %s\n", qPrintable(file));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Defaults to rendering without a display, but a platform already chosen in the environment is
    // kept; this must happen before the QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setStyle("Fusion");
    QApplication app(argc, argv);
    useVisibleScrollHandles();
    useFocusMarks();
    useReadablePalette();
    QApplication::setFont(QFont("DejaVu Sans", 9));
    WindowsWithinScreen withinScreen(app);
    const QStringList args = QApplication::arguments();
    // The first argument is the program itself, so two or three arguments mean a folder and an
    // optional database; usage errors exit with 2, other failures with 1.
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "Usage: window_gallery <folder> [<database>]\n");
        return 2;
    }
    const QString folder = args[1];
    const QString database =
        args.size() > 2 ? args[2]
                        : galleryProgramFolder() + QStringLiteral("/Demo/Tessivo Demo.tdb");
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "Cannot make the folder %s\n", qPrintable(folder));
        return 1;
    }

    // Settings of its own, so that no stored placement changes what is shown.
    QTemporaryDir settingsFolder;
    // DesktopServices keeps a reference to this QSettings, and Program then takes ownership of it;
    // moving the unique_ptr leaves the object where it is, so the reference stays valid.
    auto settings =
        std::make_unique<QSettings>(settingsFolder.filePath("settings.ini"), QSettings::IniFormat);
    DesktopServices desktop(galleryProgramFolder(), *settings);
    Program program(desktop.services(), galleryProgramFolder(), std::move(settings));
    try {
        program.oZAD = std::make_unique<vuvIVU>();
        program.oZAD->Login("Pat Sample", "", Connection::connectionString(database));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Cannot open %s: %s\n", qPrintable(database), e.what());
        return 1;
    }

    bool saved = true;
    for (const GalleryWindow &entry : galleryWindows()) {
        std::unique_ptr<QWidget> window(entry.make(program));
        window->show();
        const QString base = QDir(folder).filePath(QString::fromLatin1(entry.name));
        // save() comes first in the expression so every file is still attempted after an earlier
        // failure.
        saved = save(*window, base + ".png") && saved;
        // Integer scaling, so 800×600 becomes 1200×800.
        window->resize(window->width() * 3 / 2, window->height() * 4 / 3);
        saved = save(*window, base + "-resized.png") && saved;
        std::printf("%s\n", entry.name);
    }
    // Returns 1 if any file could not be written, even though every window was still rendered.
    return saved ? 0 : 1;
}
