#pragma once

#include <QPixmap>

/// The program's picture, a document on a coloured square, `size` pixels wide and high, for
/// the splash window, the login window and the about box.
QPixmap ProgramPicture(int size);

/// Makes the desktop show the program as itself: the icon of its desktop entry (compiled into
/// the program, so it is there in the build's folder and in an install) on every window, and
/// "tessivo", the name of that entry, for the desktop to match the windows to it. Called by
/// main once the application is made.
void useProgramIcon();
