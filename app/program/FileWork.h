#pragma once

#include "platform/data/DataError.h"

#include <QString>
#include <functional>

class Program;

/// What RunFileWork throws for work given up while a call of it waited for a share that did not
/// answer (the person stopped waiting, or the program ends): the database as not answering
/// (unreachableDatabase(), ECANCELED). The work may still be under way on its thread, until its
/// next call to a file.
class FileWorkGivenUp : public DataError
{
public:
    explicit FileWorkGivenUp(const DataError &error) : DataError(error) {}
};

/// Runs long work on database files (compaction, repair, conversion, update) on a worker
/// thread, while a modal window shows `text` with a busy bar and the program stays responsive
/// (it repaints; the user waits). `work` must touch no window and not the program's session:
/// only files and objects of its own, which it owns (captured by value or shared): a call of
/// the work that waits for a share that does not answer is shown after a second
/// (ShareWaitWindow), and the person may stop waiting. RunFileWork then throws at once
/// unreachableDatabase() for that file (ECANCELED), while the work goes on by itself until its
/// next call to a file, which fails, so that it changes nothing more. Once the program ends
/// (ShareWait::endWaiting), such a call is given up after ShareWait::endingWait.
///
/// Returns true when the work ran; what it throws is thrown again here, on the program's
/// thread. While one piece of work runs, another is refused with a beep (false).
bool RunFileWork(Program &program, const QString &text, std::function<void()> work);

/// Tells how far file work has got: the share done, from 0 to 1. Called on the work's thread;
/// false once the person asked to stop, after which the work stops as soon as it can.
using FileWorkProgress = std::function<bool(double done)>;

/// The same for work that tells how far it has got and can stop: its window's bar shows the
/// share `work` gives to the function it is handed, and its Cancel button, Escape and the close
/// box (also a request to end the program, EndProgramOnRequest) ask the work to stop. Enter
/// stops nothing. Whether the work stopped is the work's to tell.
bool RunFileWork(Program &program, const QString &text,
                 std::function<void(const FileWorkProgress &)> work);
