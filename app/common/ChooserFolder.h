#pragma once

#include <QString>

class QSettings;

/// The folder the program's open file choosers open in: the program's folder `programFolder`,
/// or, where the user may not write in it (an install), the user's own data folder, made when
/// it is missing.
QString ChooserFolder(const QString &programFolder);

/// The folder the file choosers for what the user makes (an export, a new database, a file
/// printed to) open in: the user's documents folder (XDG_DOCUMENTS_DIR, ~/Documents unless the
/// user chose another), where the user and others find what was made; the home folder when
/// the documents folder does not exist.
QString DocumentsFolder();

/// The file `name` in DocumentsFolder(), offered to a chooser or a print to a file. A name taken
/// from a title (a report's, say "Owners/Approvers") may hold the folder separator: it is
/// replaced by "-", so that the name stays a file in that folder.
QString DocumentsFile(const QString &name);

/// The file `name` offered to the chooser of an export, as DocumentsFile() names it, in the
/// folder the last export chosen went to (RememberExportFolder()) while that folder exists, else
/// in DocumentsFolder().
QString ExportFile(const QSettings &settings, const QString &name);

/// Remembers in the user's `settings` the folder of `file`, an export the user chose.
void RememberExportFolder(QSettings &settings, const QString &file);
