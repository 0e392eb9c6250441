#include "platform/files/DesktopTrash.h"

#include "platform/files/FileBeside.h"
#include "platform/files/FileError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

/// How many names a file may try in the trash before the trash counts as full of its namesakes.
constexpr int mostNames = 1000;

/// Why a file could not be moved to the trash.
class Refusal : public std::runtime_error
{
public:
    Refusal(const QString &path, const QString &reason)
        : std::runtime_error(QStringLiteral("Cannot move \"%1\" to the trash: %2.")
                                 .arg(path, reason)
                                 .toStdString())
    {
    }
};

QString systemText(int osError)
{
    return QString::fromStdString(std::generic_category().message(osError));
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

/// The status of the entry at `path` itself (a link is not followed); errno on failure.
int statusOf(const QString &path, struct stat &status)
{
    return ::lstat(encoded(path).constData(), &status) == 0 ? 0 : errno;
}

/// A trash folder: where its files and information files go, and the top of the disk whose
/// files it holds (empty for the home trash, whose information files hold whole paths).
struct TrashFolder
{
    QString path;
    QString top;
};

/// Makes the folder `path` for this user alone unless it is there; true when a folder (not a
/// link) is there afterwards. `error` gets the reason otherwise.
bool makeFolder(const QString &path, int &error)
{
    if (::mkdir(encoded(path).constData(), 0700) != 0 && errno != EEXIST) {
        error = errno;
        return false;
    }
    struct stat status = {};
    error = statusOf(path, status);
    if (error == 0 && !S_ISDIR(status.st_mode))
        error = ENOTDIR;
    return error == 0;
}

/// The top of the disk that holds `folder`: the highest folder above it on the same device.
QString topOf(const QString &folder, dev_t device)
{
    QDir dir(folder);
    for (;;) {
        QDir parent = dir;
        struct stat status = {};
        if (!parent.cdUp() || parent == dir || statusOf(parent.absolutePath(), status) != 0 ||
            status.st_dev != device)
            return dir.absolutePath();
        dir = parent;
    }
}

/// The trash on the disk `top` for this user: the administrator's shared one when it is a
/// folder with the sticky bit (a link is never followed there), else one of this user's own.
TrashFolder trashOnDisk(const QString &path, const QString &top)
{
    const QString user = QString::number(::getuid());
    const QString shared = top + QStringLiteral("/.Trash");
    struct stat status = {};
    int error = 0;
    if (statusOf(shared, status) == 0 && S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) &&
        makeFolder(shared + u'/' + user, error))
        return {shared + u'/' + user, top};
    const QString own = top + QStringLiteral("/.Trash-") + user;
    if (!makeFolder(own, error))
        throw Refusal(path, QStringLiteral("the trash folder \"%1\" cannot be made (%2)")
                                .arg(own, systemText(error)));
    return {own, top};
}

/// The trash that takes `path`, a file on the device `device`, without copying it.
TrashFolder trashFor(const QString &path, dev_t device)
{
    // Without the user's data folder the home trash would have no place.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!QDir().mkpath(dataHome))
        throw Refusal(
            path, QStringLiteral("the folder \"%1\" for the trash cannot be made").arg(dataHome));
    struct stat home = {};
    if (const int error = statusOf(dataHome, home); error != 0)
        throw Refusal(path, QStringLiteral("the folder \"%1\" for the trash cannot be read (%2)")
                                .arg(dataHome, systemText(error)));
    if (home.st_dev != device)
        return trashOnDisk(path, topOf(QFileInfo(path).absolutePath(), device));
    const QString trash = dataHome + QStringLiteral("/Trash");
    int error = 0;
    if (!makeFolder(trash, error))
        throw Refusal(path, QStringLiteral("the trash folder \"%1\" cannot be made (%2)")
                                .arg(trash, systemText(error)));
    return {trash, {}};
}

/// The name the `n`th try gives the file `name` in the trash.
QString nameInTrash(const QString &name, int n)
{
    return n == 0 ? name : QStringLiteral("%1-%2").arg(name).arg(n);
}

/// What the information file of `path` in `trash` holds.
QByteArray information(const QString &path, const TrashFolder &trash)
{
    const QString recorded = trash.top.isEmpty() || trash.top == QLatin1String("/")
                                 ? path
                                 : QDir(trash.top).relativeFilePath(path);
    return "[Trash Info]\nPath=" + QUrl::toPercentEncoding(recorded, "/") + "\nDeletionDate=" +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toUtf8() +
           "\n";
}

} // namespace

void DesktopTrash::moveToTrash(const QString &given)
{
    const QString path = QFileInfo(given).absoluteFilePath();
    struct stat status = {};
    if (const int error = statusOf(path, status))
        throw std::runtime_error(
            FileError::failed(QStringLiteral("Cannot move to the trash"), path, error)
                .description()
                .toStdString());
    const TrashFolder trash = trashFor(path, status.st_dev);
    const QString files = trash.path + QStringLiteral("/files");
    const QString infos = trash.path + QStringLiteral("/info");
    int error = 0;
    for (const QString &folder : {files, infos}) {
        if (!makeFolder(folder, error))
            throw Refusal(path, QStringLiteral("the trash folder \"%1\" cannot be made (%2)")
                                    .arg(folder, systemText(error)));
    }
    const QString name = QFileInfo(path).fileName();
    for (int n = 0; n < mostNames; ++n) {
        const QString trashed = files + u'/' + nameInTrash(name, n);
        const QString info = infos + u'/' + nameInTrash(name, n) + QStringLiteral(".trashinfo");
        struct stat taken = {};
        if (statusOf(trashed, taken) == 0)
            continue;
        const int fd =
            ::open(encoded(info).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            throw Refusal(path, QStringLiteral("the trash in \"%1\" cannot take it (%2)")
                                    .arg(trash.path, systemText(errno)));
        const QByteArray text = information(path, trash);
        error = files::writeAll(fd, text.constData(), size_t(text.size())) ? 0 : errno;
        if (::close(fd) != 0 && error == 0)
            error = errno;
        if (error == 0 && ::rename(encoded(path).constData(), encoded(trashed).constData()) != 0)
            error = errno;
        if (error == 0)
            return;
        files::removeClosed(encoded(info));
        throw Refusal(path, QStringLiteral("the trash in \"%1\" cannot take it (%2)")
                                .arg(trash.path, systemText(error)));
    }
    throw Refusal(path, QStringLiteral("the trash in \"%1\" holds %2 files of its name already")
                            .arg(trash.path)
                            .arg(mostNames));
}
