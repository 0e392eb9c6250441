#include "platform/data/MarksLeft.h"

#include "platform/data/DataError.h"
#include "platform/data/FileShare.h"
#include "platform/data/LetGo.h"
#include "platform/data/MarkHolder.h"
#include "platform/data/ShareMarks.h"
#include "platform/data/WorkstationLock.h"
#include "platform/files/ShareWait.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QtDebug>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace LockMarks {

namespace {

/// How often removeMarksLeft() runs by itself while marks are left. While the share is gone it
/// reads no more than the mount table.
constexpr std::chrono::seconds retryInterval(3);

} // namespace

Mount mountOf(const QString &folder)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    const FileShare share = FileShare::fromMountInfo(table.readAll(), folder, 0);
    return {share.mountPoint, share.type, share.source};
}

MarksLeft &marksLeft()
{
    // Never destroyed: a share's call given up may let go of its mark as the process ends.
    static auto *const left = new MarksLeft;
    return *left;
}

QString settle(LeftBehind &left)
{
    if (mountOf(left.folder) != left.mount)
        return QStringLiteral("its share is not mounted");
    while (!left.clearings.isEmpty()) {
        try {
            left.clearings.first()();
        } catch (const DataError &e) {
            if (e.number() == EngineError::Unreachable)
                return e.description();
            // Left for the next step on the database, which clears such files first.
            qWarning().noquote() << "WorkstationLock:" << e.description();
        }
        left.clearings.removeFirst();
    }
    if (left.mark.isEmpty() || deleteOwnMark(left.mark, left.text))
        return {};
    return QString::fromLocal8Bit(std::strerror(errno));
}

void retryMarksLeft(MarksLeft &marks)
{
    QCoreApplication *program = QCoreApplication::instance();
    if (marks.retrying || program == nullptr)
        return;
    marks.retrying = true;
    QMetaObject::invokeMethod(
        program,
        [] {
            QTimer::singleShot(retryInterval, QCoreApplication::instance(), [] {
                {
                    const std::lock_guard guard(marksLeft().mutex);
                    marksLeft().retrying = false;
                }
                // A share mounted again may not answer yet: the window's thread never waits
                // for it.
                ShareWait::leave([] { WorkstationLock::removeMarksLeft(); });
            });
        },
        Qt::QueuedConnection);
}

void leave(LeftBehind left)
{
    const QString why = settle(left);
    if (!why.isEmpty())
        keepLeft(std::move(left), why);
}

void keepLeft(LeftBehind left, const QString &why)
{
    qWarning().noquote() << "WorkstationLock: cannot delete"
                         << (left.mark.isEmpty() ? databaseOf(left.lock) : left.mark) << ':' << why;
    if (!left.mark.isEmpty())
        left.letGo = std::make_shared<LetGo>(Holder::parse(left.text).value_or(Holder()).token);
    MarksLeft &marks = marksLeft();
    const std::lock_guard guard(marks.mutex);
    marks.left.append(std::move(left));
    retryMarksLeft(marks);
}

void removeOwnMark(const QString &lock, const QString &mark, const QByteArray &text)
{
    const QString folder = QFileInfo(mark).absolutePath();
    leave({lock, mark, text, mountOf(folder), folder, {}, {}});
}

std::optional<QList<Clearing>> takeBackLeft(const QString &lock)
{
    MarksLeft &marks = marksLeft();
    const std::lock_guard guard(marks.mutex);
    for (qsizetype i = 0; i < marks.left.size(); ++i) {
        if (marks.left[i].mark == lock) {
            QList<Clearing> clearings = marks.left[i].clearings;
            marks.left.removeAt(i);
            return clearings;
        }
    }
    return std::nullopt;
}

} // namespace LockMarks
