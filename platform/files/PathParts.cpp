/*
 * Splits a path at its last "\" or "/" and a name at its last "."; a path with no separator has an
 * empty title too.
 */
#include "platform/files/PathParts.h"

#include <algorithm>

namespace {

qsizetype lastSeparator(const QString &path)
{
    // Each lastIndexOf gives -1 when absent, so the later separator wins and -1 means neither:
    // "a/b\c" gives 3.
    return std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
}

} // namespace

QString GetPathPart(const QString &path)
{
    // With no separator, -1 + 1 makes left(0), the empty text.
    return path.left(lastSeparator(path) + 1);
}

QString GetFileNamePart(const QString &path)
{
    const qsizetype separator = lastSeparator(path);
    return separator < 0 ? QString() : path.mid(separator + 1);
}

QString GetExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString GetFileTitle(const QString &path)
{
    const QString name = GetFileNamePart(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}
