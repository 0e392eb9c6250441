#include "app/program/CheckedPlaces.h"

#include "platform/data/FileShare.h"
#include "platform/files/FileError.h"
#include "platform/files/ShareWait.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace {
const QString key = QStringLiteral("CheckedPlaces/Places");
} // namespace

CheckedPlaces::CheckedPlaces(QSettings &settings) : m_settings(settings) {}

namespace {

/// The place of the file at `path` (placeOf()), looked up where it lies.
QString lookedUp(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    struct statx file = {};
    if (canonical.isEmpty() || ::statx(AT_FDCWD, QFile::encodeName(canonical).constData(), 0,
                                       STATX_INO | STATX_BTIME, &file) != 0)
        return {};
    const QString type = FileShare::of(QFileInfo(canonical).path()).type;
    const bool numbersMadeUp =
        type == QLatin1String("fuse.sshfs") || type == QLatin1String("fuse.smbnetfs");
    const QString born =
        (file.stx_mask & STATX_BTIME)
            ? QStringLiteral("%1.%2").arg(file.stx_btime.tv_sec).arg(file.stx_btime.tv_nsec)
            : QStringLiteral("-");
    return QStringLiteral("%1:%2:%3")
        .arg(numbersMadeUp ? 0 : quint64(file.stx_ino))
        .arg(born, canonical);
}

} // namespace

QString CheckedPlaces::placeOf(const QString &path)
{
    // The file's links and attributes are looked up on its share, away from the window.
    const std::optional<QString> place =
        ShareWait::run<QString>(path, [path] { return lookedUp(path); });
    if (!place)
        throw FileError::failed(QStringLiteral("Cannot read the attributes of"), path, ECANCELED);
    return *place;
}

bool CheckedPlaces::checked(const QString &path) const
{
    const QString place = placeOf(path);
    return !place.isEmpty() && m_settings.value(key).toStringList().contains(place);
}

void CheckedPlaces::remember(const QString &path)
{
    const QString place = placeOf(path);
    if (place.isEmpty())
        return;
    QStringList places = m_settings.value(key).toStringList();
    // One place to a path: the file that stood there before is gone from it.
    const QString canonical = place.section(QLatin1Char(':'), 2);
    places.removeIf(
        [&](const QString &each) { return each.section(QLatin1Char(':'), 2) == canonical; });
    places.prepend(place);
    m_settings.setValue(key, places.mid(0, keptPlaces));
}
