#pragma once

#include <QStringList>

class Program;
class QWidget;

// Small services on the desktop: the system's information program, the trash, and the
// bitmap files of reports.

/// Starts the desktop's own system information program, the first of a fixed list that is
/// installed (KDE's, GNOME's, Xfce's, HardInfo); when none is, shows what the program knows
/// of the system in a small dialog (SystemInfoDialog). An installed program that cannot be
/// started gives "System Information Is Unavailable At This Time".
void ShowSystemInformation(Program &program, QWidget *parent);

/// The reports here hold no bitmaps linked through a file association, so this only tells
/// the user that there is nothing to change.
void AssociateBmpFiles(Program &program, QWidget *parent);

/// Moves `files` to the user's trash. A file that cannot be moved is told to the user (as the
/// desktop would) and left where it was. Returns 0 when every file was moved, else the
/// number of files left.
int SendToRecycleBin(Program &program, const QStringList &files);
