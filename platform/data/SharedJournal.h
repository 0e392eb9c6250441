#pragma once

#include "platform/data/DataError.h"
#include "platform/files/FileError.h"

#include <QString>
#include <optional>
#include <sqlite3.h>
#include <vector>

/// The engine's journals beside a shared database, and the refusals that an interrupted change
/// leaves behind.
///
/// The engine writes a change first to a journal beside the database (`<database>-journal`, and
/// a super journal `<database>-mj…` for a change to attached files as well). A change cut off
/// part way leaves its journal, and whoever opens the database next must undo the change from
/// it: until then nobody can read the file. A journal that another account may not read and
/// write therefore shuts the company out of its database.
namespace SharedJournal {

/// The name of the file layer (the engine's VFS) that connections open their files through,
/// registered at the first call: the engine's default one, except that each journal this
/// account makes beside a database gets the database file's group and read and write bits.
/// The engine already gives a journal the database's mode but the maker's own group, unless
/// the folder is set-group-ID. A group the account does not belong to is left as it is. Of a
/// database this process holds alone (WorkstationLock::held) the layer keeps what was read in
/// memory, and whether its journal is there (HeldPages).
const char *fileLayer();

/// The refusal, from `source`, of the database at `database` when a change that another
/// account interrupted left a journal this account may not read and write
/// (EngineError::PermissionDenied): it names the journal, who may undo the change, and that
/// the folder should be set-group-ID. Nothing when there is no such journal.
std::optional<DataError> blockedByJournal(const QString &database, const QString &source);

/// The refusal, from `source`, of the database at `database` that this account may only read
/// while an interrupted change waits to be undone (EngineError::ReadOnlyDatabase): only
/// someone who may write the database can undo it, by opening it.
DataError undoWaitsForWriter(const QString &database, const QString &source);

/// True when an older copy of the database was written over the main file of `db` in its
/// place while the connection had it open (its change counter went back, which no commit
/// does), or, of a database this process holds alone, when a change was about to be written and
/// the file the server has at the path was not the one the connection read (a copy written or
/// moved over it: such a session reads kept pages, and through smbnetfs or sshfs a file moved
/// over it keeps the old one's number while the engine's descriptor writes into the old one):
/// from then on the layer reads and writes nothing of it, and the connection is told as of a
/// file replaced by another.
bool filePutBack(sqlite3 *db);

/// True when the share that held the main file of `db` as it was opened is no longer the mount
/// at its path: it was mounted again (after its connection was lost) or another mounted over it,
/// as the mount table tells without asking the share. The file the engine has open is then the
/// earlier mount's, which answers no more.
bool mountedAgain(sqlite3 *db);

/// Why the main file of `db` was lost (an errno value that isUnreachableCause(): its share dropped
/// or stopped answering, or ECANCELED where the person stopped waiting for it); 0 while it was
/// not. A lost file is neither read, written nor locked again.
int lostCause(sqlite3 *db);

/// The room that a write of the engine beside the database at `database` (the file, its journal,
/// a compaction's new file) found short when it failed for want of room (roomShort(): also an
/// input/output error where a share tells a full disk so): the engine then failed as for a full
/// disk. Forgotten once taken.
std::optional<Room> takeRoomShort(const QString &database);

/// True when the deletion of the journal of the database at `database`, which completes a
/// change, was given up or failed as its share stopped answering: the change may have been
/// saved or not. Forgotten when the database is opened again.
bool changeUncertain(const QString &database);

/// The next statements on `db` seek the rows of one table with the rowids `rowids`, until the
/// next call (an empty list ends it): of a database on a share, the pages that hold them are
/// fetched together (ReadAhead::expectRows). Nothing for a local one.
void expectRows(sqlite3 *db, std::vector<qint64> rowids);

} // namespace SharedJournal
