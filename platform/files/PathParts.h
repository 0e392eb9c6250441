#pragma once

#include <QString>

// Splitting a file path into its parts. Both "\" and "/" count as folder separators, so
// paths stored by other machines split the same way.

/// The path up to and including its last "\" or "/"; the empty text when there is none.
QString GetPathPart(const QString &path);

/// The characters after the last "\" or "/"; the empty text when there is none, so a bare file
/// name gives the empty text.
QString GetFileNamePart(const QString &path);

/// The characters after the last "."; the empty text when there is none. The search does not
/// stop at a folder separator ("a.b/c" gives "b/c").
QString GetExtension(const QString &name);

/// GetFileNamePart() of the path, cut before its last "."; the whole file name when it has no ".".
QString GetFileTitle(const QString &path);
