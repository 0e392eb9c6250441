#pragma once

#include <QString>
#include <functional>

class Program;

/// Runs long work on database files (compaction, repair, conversion, update) on a worker
/// thread, while a modal window shows `text` with a busy bar and the program stays responsive
/// (it repaints; the user waits). `work` must touch no window and not the program's session:
/// only files and objects of its own.
///
/// Returns true when the work ran; what it throws is thrown again here, on the program's
/// thread. While one piece of work runs, another is refused with a beep (false).
bool RunFileWork(Program &program, const QString &text, const std::function<void()> &work);

/// Tells how far file work has got: the share done, from 0 to 1. Called on the work's thread.
using FileWorkProgress = std::function<void(double done)>;

/// The same for work that tells how far it has got: its window's bar shows the share `work`
/// gives to the function it is handed.
bool RunFileWork(Program &program, const QString &text,
                 const std::function<void(const FileWorkProgress &)> &work);
