/*
 * Sends keys through the window's QWindow with QTest, so they pass the application's event filters
 * and shortcuts before reaching the focused control; activateForKeys comes first so that the
 * window holds the focus.
 */
#include "tests/support/ui/Keyboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <gtest/gtest.h>

bool activateForKeys(QWidget &window)
{
    window.show();
    window.activateWindow();
    const bool active = QTest::qWaitForWindowActive(&window);
    // Lets what showing queued run before any key arrives.
    QCoreApplication::processEvents();
    return active;
}

void pressKey(QWidget &window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window.windowHandle(), key, modifiers);
}

void pressAccessKey(QWidget &window, Qt::Key letter)
{
    pressKey(window, letter, Qt::AltModifier);
    const auto buttons = window.findChildren<QAbstractButton *>();
    const auto pressed =
        std::find_if(buttons.begin(), buttons.end(),
                     [](const QAbstractButton *button) { return button->isDown(); });
    if (pressed != buttons.end()) {
        // QPointer because the click may delete the button; a deleted button counts as released.
        const bool released = QTest::qWaitFor([button = QPointer<QAbstractButton>(*pressed)] {
            return !button || !button->isDown();
        });
        EXPECT_TRUE(released) << "the button of the access key stays pressed";
    }
}

void typeText(QWidget &window, const QString &text)
{
    // toLatin1 gives 0 for a character outside Latin-1.
    for (const QChar character : text)
        QTest::keyClick(window.windowHandle(), character.toLatin1());
}
