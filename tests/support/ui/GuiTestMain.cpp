// The main of the window tests: the program's own application (which ends every command that
// fails), offscreen, with a fixed style, font and locale and the program's colours, so that
// windows lay out the same on every machine, read by a screen reader as the program's are (its
// controls named, its lists read at their current rows, its text boxes read whole), and
// test-mode standard paths, so that no test touches the user's own settings or files.
#include "platform/ui/CommandApplication.h"
#include "platform/ui/FocusMarks.h"
#include "platform/ui/ReadableColours.h"
#include "platform/ui/ScreenReader.h"
#include "platform/ui/VisibleScrollHandles.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", "UTC");
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication::setStyle("Fusion");
    CommandApplication app(argc, argv);
    useVisibleScrollHandles();
    useFocusMarks();
    useReadablePalette();
    InstallControlReading();
    const LabelNames labelNames(app);
    const CurrentRows currentRows(app);
    QApplication::setFont(QFont("DejaVu Sans", 9));
    QApplication::setOrganizationName("Tessivo");
    QApplication::setApplicationName("Tessivo");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
