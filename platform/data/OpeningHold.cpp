/*
 * Takes the database's WorkstationLock through ShareWait when built, so the window's thread never
 * waits on the share; a refusal leaves the hold empty. It is let go when destroyed or when renew()
 * finds it lost.
 */
#include "platform/data/OpeningHold.h"

#include "platform/data/DataError.h"
#include "platform/data/WorkstationLock.h"
#include "platform/files/ShareWait.h"

OpeningHold::OpeningHold(const QString &databasePath) : m_path(databasePath)
{
    try {
        m_lock = ShareWait::run<std::shared_ptr<WorkstationLock>>(databasePath, [databasePath] {
                     return std::make_shared<WorkstationLock>(databasePath);
                 }).value_or(nullptr);
    } catch (const DataError &) {
        // Told by the opening of the file, which meets the same refusal (see the class).
    }
}

OpeningHold::~OpeningHold()
{
    letGo();
}

void OpeningHold::renew()
{
    if (m_lock && m_lock->lost())
        letGo();
}

void OpeningHold::letGo()
{
    // Moving m_lock into the call empties the member at once, so a second letGo() does nothing,
    // and the lock is destroyed inside the call handed to ShareWait.
    if (m_lock)
        ShareWait::runCall(m_path, [lock = std::move(m_lock)]() mutable { lock.reset(); });
}
