#pragma once

#include <QString>
#include <Qt>

class QWidget;

// Keys sent to a window as a person sends them: to the window, through the application's
// shortcuts and event filters, to whatever control has the focus.

/// Shows `window` and makes it the active window, so that its keys reach its focus, and lets
/// what its showing started run; false when it could not be made active.
bool activateForKeys(QWidget &window);

/// Presses `key` with `modifiers` in `window`.
void pressKey(QWidget &window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

/// Presses Alt and `letter` in `window`; when that presses a button, returns after its click
/// (a button shows itself pressed for a moment before it acts).
void pressAccessKey(QWidget &window, Qt::Key letter);

/// Types the Latin-1 text `text` in `window`, a key for each character.
void typeText(QWidget &window, const QString &text);
