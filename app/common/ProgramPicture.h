#pragma once

#include <QPixmap>

/// The program's picture, a document on a coloured square, `size` pixels wide and high, for
/// the splash window, the login window and the about box.
QPixmap ProgramPicture(int size);
