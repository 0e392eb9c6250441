// Windows unloaded while a dialog runs: none is deleted under a command of its own.
#include "app/common/WindowRegistry.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

// A session dropped from inside a dialog's loop (the opening's file chooser) that runs while a
// window's own command shows a message: the window stays while that message is up, and goes
// once the program is back in its own loop.
TEST(WindowRegistry, AWindowUnloadedInsideADialogGoesOnlyWhenTheProgramIsBackInItsLoop)
{
    WindowRegistry registry;
    const QPointer<QObject> window = new QObject;
    registry.add(window);
    bool aliveInItsCommand = false;
    QEventLoop program;
    QTimer::singleShot(0, [&] {
        QEventLoop message; // shown by a command of the window
        QTimer::singleShot(0, [&] {
            QEventLoop chooser; // the opening's, which drops the session's windows first
            QTimer::singleShot(0, [&] {
                registry.unload(window);
                chooser.quit();
            });
            chooser.exec();
            QTimer::singleShot(300, [&] {
                aliveInItsCommand = !window.isNull();
                message.quit();
            });
        });
        message.exec();
        QTimer::singleShot(300, &program, &QEventLoop::quit);
    });
    program.exec();
    EXPECT_TRUE(aliveInItsCommand);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(registry.windows().isEmpty());
}
