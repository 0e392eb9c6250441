#pragma once

#include <QString>
#include <QVariant>

class Connection;

/// Carries the register of a version-1 file over into a new file of the current layout.
///
/// It works on one connection that has the version-1 file as `main` and the new file, already
/// made with its default rows and first user, attached as `newdb`; the caller runs it inside
/// one transaction. Values pass from file to file inside statements or as bound values, never
/// as SQL text.
class Version1Conversion
{
public:
    explicit Version1Conversion(Connection &database) : m_db(database) {}

    /// Manuals, documents, revisions, manual contents, copies held, current revisions.
    void run();

private:
    void copyManualsAndDocuments();
    void copyRevisions();
    void copyContents();
    void copyCopiesHeld();
    void setCurrentRevisions();

    /// The `UserID` of the first user named `custodian` (Null names none), adding a user
    /// "User" + counter of that name when there is none.
    QString userForCustodian(const QVariant &custodian);
    /// A value that must not be Null where the conversion looks it up, as text.
    static QString requiredText(const QVariant &value, const QString &field);

    Connection &m_db;
};
