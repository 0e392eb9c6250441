/*
 * Keeps, in a text file beside the database (its resolved path plus ".stopped"), one line for each
 * maintenance step that was stopped, and turns a kept step into a message for the user. A line
 * holds the step's name, the UTC time in ISO form and the cause, separated by tabs. keep() appends
 * a line and writes the file again, kept() returns the lines that parse, and forget() removes the
 * lines of the steps it is given. When no line is left, the file is deleted.
 */
#include "dbadmin/StoppedStep.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/FileError.h"
#include "platform/files/FileOps.h"

#include <QFile>
#include <QLocale>
#include <QStringList>
#include <optional>

namespace {

const QString logout = QStringLiteral("logout");
const QString ended = QStringLiteral("ended");

QString line(const StoppedStep &stopped)
{
    // forget() finds lines by this exact text, so a step read back by kept() has to produce the
    // same line again. The UTC time in ISO form gives the same string for the same moment.
    return QStringList{stopped.step, stopped.when.toUTC().toString(Qt::ISODate),
                       stopped.cause == StoppedStep::Cause::Logout ? logout : ended}
        .join(QLatin1Char('\t'));
}

std::optional<StoppedStep> parsed(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('\t'));
    // A line needs exactly three tab-separated parts, a non-empty step and a known cause. Any
    // other line, such as one in a later format, is skipped instead of raising an error.
    if (parts.size() != 3 || parts[0].isEmpty() || (parts[2] != logout && parts[2] != ended))
        return std::nullopt;
    const QDateTime when = QDateTime::fromString(parts[1], Qt::ISODate);
    if (!when.isValid())
        return std::nullopt;
    return StoppedStep{parts[0], when,
                       parts[2] == logout ? StoppedStep::Cause::Logout
                                          : StoppedStep::Cause::ProgramEnded};
}

/// The lines of the file at `path`, empty where there is none.
QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!file.exists())
            return {};
        throw FileError::failed(QStringLiteral("Cannot read"), path, file.errorString());
    }
    // Empty parts are dropped, so the final newline that write() adds does not become an empty
    // line.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

/// Writes `lines` as the file at `path`, the note of the database at `database`, whole, or
/// deletes it for none.
void write(const QString &path, const QString &database, const QStringList &lines)
{
    if (lines.isEmpty()) {
        QFile file(path);
        // remove() also fails when there is no file, and only a file that is still there counts as
        // an error.
        if (!file.remove() && file.exists())
            throw FileError::failed(QStringLiteral("Cannot delete"), path, file.errorString());
        return;
    }
    files::AtomicFile file(path);
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    // The note is the company's, as the database is, whatever the writer's umask.
    file.shareAs(files::followLinks(database));
    file.commit();
}

} // namespace

QString StoppedStep::told(const QString &path) const
{
    // The moment is shown in the local time zone, in the locale's short format.
    const QString at = QLocale().toString(when.toLocalTime(), QLocale::ShortFormat);
    return cause == Cause::Logout
               ? QStringLiteral("The %1 of \"%2\" was stopped by a logout at %3: the database is "
                                "as it was before it.")
                     .arg(step, path, at)
               : QStringLiteral("The %1 of \"%2\" was cut off when Tessivo ended at %3: the "
                                "database is as it was before it.")
                     .arg(step, path, at);
}

QString StoppedStep::filePath(const QString &database)
{
    return files::followLinks(database) + QStringLiteral(".stopped");
}

void StoppedStep::keep(const QString &database, const StoppedStep &stopped)
{
    const QString path = filePath(database);
    // The new line goes after the lines already kept, and the whole file is written again.
    write(path, database, linesOf(path) << line(stopped));
}

QList<StoppedStep> StoppedStep::kept(const QString &database)
{
    QList<StoppedStep> steps;
    for (const QString &each : linesOf(filePath(database))) {
        if (const std::optional<StoppedStep> step = parsed(each))
            steps.append(*step);
    }
    return steps;
}

void StoppedStep::forget(const QString &database, const QList<StoppedStep> &told)
{
    const QString path = filePath(database);
    QStringList left = linesOf(path);
    for (const StoppedStep &each : told)
        left.removeOne(line(each));
    write(path, database, left);
}
