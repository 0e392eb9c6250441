#pragma once

#include <functional>

struct sqlite3;

/// The engine's own file layer for files of this computer, which tells each read of a database
/// file opened through it: for the progress of the engine's check, whose walk of every page is
/// one step of the engine and calls nothing on its way. Used for a private copy of a database
/// (vuvIVUDataBase::QuickCheck), never for a shared file, which goes through the shared file's
/// layer (SharedJournal::fileLayer).
namespace CountedReads {

/// The name of the file layer (the engine's VFS), registered at the first call.
const char *fileLayer();

/// Calls `onRead` at each read of the main file of `db`, which was opened through fileLayer(),
/// on the thread that reads, until another function is set; an empty function calls nothing.
/// `onRead` may interrupt `db` (sqlite3_interrupt) to stop the statement that reads.
void watch(sqlite3 *db, std::function<void()> onRead);

} // namespace CountedReads
