#pragma once

#include <QString>

class Connection;

/// The database-administration class of Vantry: creates database files (and, in time,
/// recognises, converts, rebuilds, compacts and repairs them).
///
/// An instance keeps nothing between calls; each member opens and closes what it uses.
/// Errors of the data layer and of the file system are thrown as DataError.
class vuvIVUDataBase
{
public:
    /// Creates the database file `name` with every table, field and index of the current
    /// layout (SchemaDefinition), all tables empty.
    ///
    /// With `bIncludeDefaultData` it also writes the default rows: the database's
    /// identifier "ZAD" + "MMDDYYhhmmss" of the local time, the configuration rows, the
    /// queries "All Documents", "All Manuals" and "All Users", and the first user "User1"
    /// named `username`, in the super users' workgroup. `password` is stored as a salted
    /// hash, or Null when empty. Without default rows `username` and `password` are not
    /// looked at.
    ///
    /// An existing path is refused (EngineError::DatabaseExists) and left untouched. The
    /// file is built under a temporary name beside `name` and moved into place only when
    /// complete, so a failure, such as an empty user name or one longer than 50
    /// characters, leaves no file behind.
    void NewDatabase(const QString &name, const QString &username = QString(),
                     const QString &password = QString(), bool bIncludeDefaultData = false);

private:
    static void createTables(Connection &db);
    static void writeDefaultRows(Connection &db, const QString &username, const QString &password);
};
