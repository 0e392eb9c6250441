#pragma once

#include <QString>
#include <QStringList>

class Connection;

/// The records a repair could not save, by name, and the rows of the repaired file that named
/// them, made consistent so that no row points at a record that is not there.
///
/// A lost record is known from two places: the damaged file's indexes, which are often whole
/// where the table's own pages are not (a unique index holds the key of every row and its row
/// number), and the saved rows that still name it (an approval names its revision and user, a
/// profile its user and the user's name). Each is named by what is left of it: a document by its
/// number and title where its record was saved, else by its identifier; a revision by its
/// document and level where that is kept (a document keeps the level of its current revision);
/// a user by the name his profile, an approval, a document he owned or the damaged file's index
/// of names keeps, else by his identifier; a manual by its identifier.
///
/// The saved rows that named them are then settled as the deletion of such a record settles
/// them: revisions, approvals, ownerships, routing places, released copies and manual contents
/// of a lost document go (its revisions are lost with it, not each on its own); approvals and
/// released copies of a lost revision go, and a document whose current revision was lost keeps no
/// current revision, level nor date (a new revision is made and set as current); manual contents
/// and copies of a lost manual go; profiles, ownerships, routing places and copies of a lost user
/// go, and his approvals stay on their revisions with his name, as when a user is deleted. A file
/// that keeps its users in another file (the external user data set) has no users of its own:
/// nothing is settled for users there.
struct LostRecords
{
    /// Documents whose record was lost.
    QStringList documents;
    /// One line a kept document that lost revisions: the document and the levels lost.
    QStringList revisions;
    /// How many kept documents lost their current revision and have none now.
    qint64 documentsWithoutCurrentRevision = 0;
    QStringList users;
    QStringList manuals;
    /// What was done to the rows that named a lost record, one line a kind with its count
    /// ("Approvals of lost revisions removed: 18").
    QStringList settled;

    bool isEmpty() const
    {
        return documents.isEmpty() && revisions.isEmpty() && users.isEmpty() && manuals.isEmpty() &&
               settled.isEmpty();
    }

    /// Finds what the damaged file (`main` on `db`) lost in the repaired one (attached as
    /// `repaired`), names it and settles the repaired file's rows that point at it, in one go
    /// on `db`. `ownUsers` is false where the file keeps its users in another file.
    static LostRecords settle(Connection &db, const QString &repaired, bool ownUsers);
};
