/*
 * Counts nested window commands in a file-level counter and keeps the objects whose deletion
 * waits; leave hands them to deleteLater at zero, skipping those already destroyed.
 */
#include "platform/ui/RunningCommands.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <utility>

namespace {

int running = 0;
QList<QPointer<QObject>> waiting;

} // namespace

void RunningCommands::enter()
{
    ++running;
}

void RunningCommands::leave()
{
    if (--running > 0)
        return;
    for (const QPointer<QObject> &object : std::exchange(waiting, {})) {
        if (object)
            object->deleteLater();
    }
}

void RunningCommands::deleteWhenIdle(QObject *object)
{
    if (running > 0)
        waiting.append(object);
    else
        object->deleteLater();
}
