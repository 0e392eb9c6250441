#pragma once

#include <QString>

/// The folder the program's file choosers open in: the program's folder `programFolder`, or,
/// where the user may not write in it (an install), the user's own data folder, made when it
/// is missing, since what is chosen in a chooser is often written there.
QString ChooserFolder(const QString &programFolder);
