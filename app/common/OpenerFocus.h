#pragma once

class QWidget;

/// Makes `opener`, the window that `window` is opened from, take the keyboard back when
/// `window` closes (hides), as long as `opener` is still shown: the desktop may give it to any
/// other window of the program, or to none, and the user would have to find the way back to
/// the list first. Opening `window` again from another window makes that one its opener; a
/// window opened without an opener (null) returns the keyboard nowhere.
void ReturnFocusToOpener(QWidget &window, QWidget *opener);
