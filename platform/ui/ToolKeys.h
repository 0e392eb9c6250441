#pragma once

#include <QKeySequence>
#include <QList>

class QToolBar;

// Keys of tools: the desktop's keys for standard commands, and tool tips that name them.

/// The keys the desktop gives the standard command `key`, or `fallback` where it gives none
/// (Qt's Windows key scheme, which the offscreen platform uses, has no key for Save As).
QList<QKeySequence> desktopKeys(QKeySequence::StandardKey key, const QKeySequence &fallback = {});

/// Makes the buttons of `toolBar`, those it has and those it gets later, show their tool's
/// first key after its tool tip, "Find (Ctrl+F)", also after the tool's tip or key changes.
void showKeysInToolTips(QToolBar &toolBar);
