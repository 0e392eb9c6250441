#pragma once

#include <QString>
#include <QtGlobal>

/// Whether the process that a mark names still runs, and which processes this one can look for
/// (used inside WorkstationLock).
namespace LockMarks {

/// The first line of a small system file; empty when it cannot be read.
QString firstLineOf(const QString &path);

/// When the process `pid` started, in clock ticks after the computer started; 0 when it cannot
/// be read (no such process, or its details are hidden from this account).
qint64 startOf(qint64 pid);

/// True while the process `pid` that started at `started` runs. A process whose start this
/// account may not see counts as running.
bool runs(qint64 pid, qint64 started);

/// The pid namespace of this process ("pid:[4026531836]"): processes of other namespaces are
/// out of its sight, as on another computer.
QString processNamespace();

} // namespace LockMarks
