#include "app/program/CheckedPlaces.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <sys/stat.h>

namespace {
const QString key = QStringLiteral("CheckedPlaces/Places");
} // namespace

CheckedPlaces::CheckedPlaces(QSettings &settings) : m_settings(settings) {}

QString CheckedPlaces::placeOf(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    struct stat file = {};
    if (canonical.isEmpty() || ::stat(QFile::encodeName(canonical).constData(), &file) != 0)
        return {};
    return QStringLiteral("%1:%2:%3")
        .arg(quint64(file.st_dev))
        .arg(quint64(file.st_ino))
        .arg(canonical);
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
