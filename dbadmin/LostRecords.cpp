/*
 * Settling makes one pass over a connection where the damaged file is main and the repaired file
 * is attached under a schema name. It fills temporary lists of lost documents, revisions, manuals
 * and users, names each of them in a LostRecords, and then deletes or updates the repaired file's
 * rows that point at them. Keys come from two places: the damaged file's indexes, read by
 * indexedKeys, and saved rows that name a key with no record. SQL aimed at the repaired file keeps
 * %1 for its schema, which onRepaired fills, so the other placeholders are filled first with "%1"
 * put back in place. The steps run in the order run() gives, each list feeding the later ones.
 */
#include "dbadmin/LostRecords.h"

#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/runtime/GeneralOrder.h"

#include <QHash>

namespace {

/// A text column that names a record: neither Null, empty nor "0", which the program stores
/// for none (a released copy of a document has the manual "0").
QString named(const QString &column)
{
    // For example, named("ManualID") gives "ManualID IS NOT NULL AND ManualID NOT IN ('', '0')",
    // which goes into the WHERE clauses of the lost-record queries.
    return QStringLiteral("%1 IS NOT NULL AND %1 NOT IN ('', '0')").arg(column);
}

/// The row numbers and keys of `table` that the damaged file's index `index` holds; none when
/// that index cannot be read (damaged too, or a file of an older layout without it).
QHash<qint64, QString> indexedKeys(Connection &db, const QString &table, const QString &index,
                                   const QString &key)
{
    QHash<qint64, QString> keys;
    try {
        // INDEXED BY makes the engine read the rows through that index alone, named table_index
        // (for example Documents_PrimaryKey). The engine refuses the statement when no such index
        // exists, and that refusal lands in the catch below.
        const auto rows = db.openRecordset(
            QStringLiteral("SELECT rowid AS RowNumber, \"%3\" AS KeyValue FROM main.\"%1\" "
                           "INDEXED BY \"%1_%2\"")
                .arg(table, index, key));
        for (; !rows->Eof(); rows->MoveNext()) {
            const QString value = rows->value(QStringLiteral("KeyValue")).toString();
            // Rows with an empty key name nothing and are left out.
            if (!value.isEmpty())
                keys.insert(rows->value(QStringLiteral("RowNumber")).toLongLong(), value);
        }
    } catch (const DataError &e) {
        // A locked or unreachable file is not damage to the index, so the error goes to the caller
        // instead of passing as an empty index.
        if (e.number() == EngineError::Locked || e.number() == EngineError::Unreachable)
            throw;
        keys.clear(); // a part read of a damaged index names nothing for sure
    }
    return keys;
}

/// Finds and settles the lost records of one repair; see LostRecords.
class Settling
{
public:
    // m_repaired is the schema name that onRepaired puts in place of %1.
    Settling(Connection &db, const QString &repaired) : m_db(db), m_repaired(repaired) {}

    // Order matters. The revisions of lost documents must be known before lost revisions are
    // sought, because findLostRevisions leaves those out through RevisionsOfLostDocuments.
    // Revisions must also be named before settleLostRevisions clears the current revision and
    // level that the names read.
    LostRecords run(bool ownUsers)
    {
        createLists();
        findLostDocuments();
        findRevisionsOfLostDocuments();
        settleLostDocuments();
        findLostRevisions();
        nameLostRevisions();
        settleLostRevisions();
        findLostManuals();
        settleLostManuals();
        // Without own users, nothing is sought or settled for users, and LostRecords::users stays
        // empty.
        if (ownUsers) {
            findLostUsers();
            settleLostUsers();
        }
        // The lists live in the connection's temp schema, so they are dropped once the result has
        // been taken.
        dropLists();
        return m_lost;
    }

private:
    /// `sql` with every %1 naming the repaired file's schema.
    QString onRepaired(const QString &sql) const { return QString(sql).arg(m_repaired); }

    // Every statement on the repaired file passes through here so that its %1 becomes the schema;
    // the returned count is what settle reports.
    qint64 execute(const QString &sql, const QVariantList &params = {})
    {
        return m_db.execute(onRepaired(sql), params);
    }

    /// The first column of the rows of `sql`, as text.
    QStringList column(const QString &sql)
    {
        QStringList values;
        // No %1 is filled here, because the queries given to column read only the temp lists.
        const auto rows = m_db.openRecordset(sql);
        for (; !rows->Eof(); rows->MoveNext())
            values << rows->value(0).toString();
        return values;
    }

    /// Runs `sql` and, when it changed rows, tells it under `what`.
    void settle(const QString &what, const QString &sql)
    {
        const qint64 rows = execute(sql);
        // A kind of row that changed nothing adds no line; deleting 3 ownerships adds "Ownerships
        // of lost documents removed: 3".
        if (rows > 0)
            m_lost.settled << QStringLiteral("%1: %2").arg(what).arg(rows);
    }

    void createLists()
    {
        // Dropping first clears any lists that an earlier run on this connection left when it
        // ended before dropLists.
        dropLists();
        m_db.execute(QStringLiteral("CREATE TEMP TABLE LostDocuments (DocumentID TEXT PRIMARY "
                                    "KEY)"));
        m_db.execute(QStringLiteral("CREATE TEMP TABLE IndexedRevisions (RevisionID INTEGER "
                                    "PRIMARY KEY, DocumentID TEXT)"));
        m_db.execute(QStringLiteral("CREATE TEMP TABLE RevisionsOfLostDocuments (RevisionID "
                                    "INTEGER PRIMARY KEY)"));
        // LostRevisions keeps the document where it is known; because RevisionID is the primary
        // key, INSERT OR IGNORE keeps the first row found for a revision.
        m_db.execute(QStringLiteral("CREATE TEMP TABLE LostRevisions (RevisionID INTEGER "
                                    "PRIMARY KEY, DocumentID TEXT)"));
        m_db.execute(QStringLiteral("CREATE TEMP TABLE LostManuals (ManualID TEXT PRIMARY KEY)"));
        m_db.execute(QStringLiteral("CREATE TEMP TABLE LostUsers (UserID TEXT PRIMARY KEY, "
                                    "UserName TEXT)"));
    }

    // IF EXISTS lets this run before the lists have been made, as createLists calls it.
    void dropLists()
    {
        for (const char *list : {"LostDocuments", "IndexedRevisions", "RevisionsOfLostDocuments",
                                 "LostRevisions", "LostManuals", "LostUsers"})
            m_db.execute(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(QLatin1String(list)));
    }

    /// Adds to the list `list` each key of `keys` that `table` of the repaired file lacks.
    void addMissing(const QString &list, const QString &table, const QString &key,
                    const QStringList &keys)
    {
        // Each key gets its own statement, bound twice: once as the value inserted and once for
        // the lookup. The .arg call fills %2 to %4 and puts %1 back for onRepaired, and OR IGNORE
        // drops a key that is already listed.
        for (const QString &value : keys)
            execute(QStringLiteral("INSERT OR IGNORE INTO temp.%2 SELECT ? WHERE NOT EXISTS "
                                   "(SELECT 1 FROM %1.%3 WHERE %4 = ?)")
                        .arg(QStringLiteral("%1"), list, table, key),
                    {value, value});
    }

    void findLostDocuments()
    {
        // The first source is the keys that the damaged file's primary key index holds and that no
        // saved document has.
        addMissing(QStringLiteral("LostDocuments"), QStringLiteral("Documents"),
                   QStringLiteral("DocumentID"),
                   indexedKeys(m_db, QStringLiteral("Documents"), QStringLiteral("PrimaryKey"),
                               QStringLiteral("DocumentID"))
                       .values());
        // The second source is documents that saved rows of these tables name but that Documents
        // lacks. The subquery leaves out NULL identifiers because NOT IN against a list holding a
        // NULL is never true, so it would find nothing.
        for (const char *table : {"Revisions", "Owners", "Routing", "ManualContents", "Personals"})
            execute(QStringLiteral("INSERT OR IGNORE INTO temp.LostDocuments SELECT DocumentID "
                                   "FROM %1.%2 WHERE %3 AND DocumentID NOT IN (SELECT DocumentID "
                                   "FROM %1.Documents WHERE DocumentID IS NOT NULL)")
                        .arg(QStringLiteral("%1"), QLatin1String(table),
                             named(QStringLiteral("DocumentID"))));
        // These sorted identifiers are the names the result gives the lost documents.
        m_lost.documents = column(QStringLiteral("SELECT DocumentID FROM temp.LostDocuments "
                                                 "ORDER BY DocumentID"));
    }

    /// The revisions of the lost documents, saved or not: the damaged file's index of the
    /// revisions' documents knows those whose own rows were lost too. They are lost with their
    /// documents, not on their own.
    void findRevisionsOfLostDocuments()
    {
        // The index on Revisions.DocumentID gives each row number with its document, and the row
        // number is stored as the RevisionID.
        const QHash<qint64, QString> indexed =
            indexedKeys(m_db, QStringLiteral("Revisions"), QStringLiteral("DocumentID"),
                        QStringLiteral("DocumentID"));
        for (auto it = indexed.begin(); it != indexed.end(); ++it)
            m_db.execute(QStringLiteral("INSERT INTO temp.IndexedRevisions VALUES (?, ?)"),
                         {it.key(), it.value()});
        // UNION adds the revisions that were saved while their document was lost. Both kinds feed
        // the removal of approvals in settleLostDocuments and the exclusion in findLostRevisions.
        execute(QStringLiteral(
            "INSERT OR IGNORE INTO temp.RevisionsOfLostDocuments SELECT RevisionID FROM "
            "temp.IndexedRevisions WHERE DocumentID IN (SELECT DocumentID FROM "
            "temp.LostDocuments) UNION SELECT RevisionID FROM %1.Revisions WHERE DocumentID IN "
            "(SELECT DocumentID FROM temp.LostDocuments)"));
    }

    void settleLostDocuments()
    {
        // Approvals name a revision (RevID), not a document, so they are matched through
        // RevisionsOfLostDocuments, which also holds revisions whose own rows were lost.
        settle(QStringLiteral("Approvals of lost documents removed"),
               QStringLiteral("DELETE FROM %1.ApprovalRouting WHERE RevID IN (SELECT RevisionID "
                              "FROM temp.RevisionsOfLostDocuments)"));
        // %2 takes each table in turn, and %1 stays for onRepaired.
        const QString ofLost =
            QStringLiteral("DELETE FROM %1.%2 WHERE DocumentID IN (SELECT DocumentID FROM "
                           "temp.LostDocuments)");
        settle(QStringLiteral("Revisions of lost documents removed"),
               ofLost.arg(QStringLiteral("%1"), QStringLiteral("Revisions")));
        settle(QStringLiteral("Ownerships of lost documents removed"),
               ofLost.arg(QStringLiteral("%1"), QStringLiteral("Owners")));
        settle(QStringLiteral("Approvers of lost documents removed"),
               ofLost.arg(QStringLiteral("%1"), QStringLiteral("Routing")));
        settle(QStringLiteral("Places of lost documents in manuals removed"),
               ofLost.arg(QStringLiteral("%1"), QStringLiteral("ManualContents")));
        settle(QStringLiteral("Released copies of lost documents removed"),
               ofLost.arg(QStringLiteral("%1"), QStringLiteral("Personals")));
    }

    void findLostRevisions()
    {
        // The first source is revisions the damaged index knew that were not saved but whose
        // document was; the Documents check leaves out the revisions of lost documents.
        execute(QStringLiteral("INSERT OR IGNORE INTO temp.LostRevisions SELECT i.RevisionID, "
                               "i.DocumentID FROM temp.IndexedRevisions AS i WHERE NOT EXISTS "
                               "(SELECT 1 FROM %1.Revisions AS r WHERE r.RevisionID = "
                               "i.RevisionID) AND EXISTS (SELECT 1 FROM %1.Documents AS d WHERE "
                               "d.DocumentID = i.DocumentID)"));
        // A revision of a lost document went with it; the approvals and copies that named it
        // went with the document.
        const QString notSaved =
            QStringLiteral("%2 NOT IN (SELECT RevisionID FROM %1.Revisions WHERE RevisionID IS "
                           "NOT NULL) AND %2 NOT IN (SELECT RevisionID FROM "
                           "temp.RevisionsOfLostDocuments)");
        // CurrentRevID 0 is the value settleLostRevisions sets when a document has no current
        // revision, so 0 is never taken for a lost one.
        execute(QStringLiteral("INSERT OR IGNORE INTO temp.LostRevisions SELECT CurrentRevID, "
                               "DocumentID FROM %1.Documents WHERE CurrentRevID <> 0 AND ") +
                notSaved.arg(QStringLiteral("%1"), QStringLiteral("CurrentRevID")));
        // Approvals and copies name their revision alone; a revision the index named knows
        // its document already.
        execute(QStringLiteral("INSERT OR IGNORE INTO temp.LostRevisions (RevisionID) SELECT RevID "
                               "FROM %1.ApprovalRouting WHERE RevID <> 0 AND ") +
                notSaved.arg(QStringLiteral("%1"), QStringLiteral("RevID")));
        // This runs after the sources that carry a document, so when a copy names the same
        // revision, OR IGNORE keeps the earlier row with its DocumentID.
        execute(QStringLiteral("INSERT OR IGNORE INTO temp.LostRevisions (RevisionID) SELECT "
                               "RevisionID FROM %1.Personals WHERE RevisionID <> 0 AND ") +
                notSaved.arg(QStringLiteral("%1"), QStringLiteral("RevisionID")));
    }

    /// One line a document that lost revisions: its number and title, the level of its current
    /// revision where that was lost, and how many others; revisions whose document is not known
    /// are counted on a line of their own.
    void nameLostRevisions()
    {
        // Grouping by DocumentID gathers every revision with no known document into one group with
        // Unknown set. ORDER BY l.DocumentID IS NULL puts that line last and orders the rest by
        // document number.
        const auto rows = m_db.openRecordset(onRepaired(
            QStringLiteral(
                "SELECT l.DocumentID IS NULL AS Unknown, d.DocumentNumber, d.DocumentTitle, "
                "d.RevisionLevel, d.CurrentRevID IN (SELECT RevisionID FROM temp.LostRevisions) "
                "AS CurrentLost, count(*) AS Lost FROM temp.LostRevisions AS l LEFT JOIN "
                "%1.Documents AS d ON d.DocumentID = l.DocumentID GROUP BY l.DocumentID "
                "ORDER BY l.DocumentID IS NULL, ") +
            GeneralOrder::ordered(QStringLiteral("d.DocumentNumber"))));
        for (; !rows->Eof(); rows->MoveNext()) {
            const qint64 lost = rows->value(QStringLiteral("Lost")).toLongLong();
            if (rows->value(QStringLiteral("Unknown")).toBool()) {
                m_lost.revisions
                    << QStringLiteral("Revisions of documents not known: %1").arg(lost);
                continue;
            }
            const QString title = rows->value(QStringLiteral("DocumentTitle")).toString();
            QStringList levels;
            // For example, 3 lost revisions including the current one at level C give "current
            // revision C and 2 earlier revisions"; 1 lost revision that is not current gives "1
            // earlier revision".
            qint64 others = lost;
            if (rows->value(QStringLiteral("CurrentLost")).toBool()) {
                levels << QStringLiteral("current revision %1")
                              .arg(rows->value(QStringLiteral("RevisionLevel")).toString());
                --others;
            }
            if (others > 0)
                levels << (others == 1 ? QStringLiteral("1 earlier revision")
                                       : QStringLiteral("%1 earlier revisions").arg(others));
            const QString number = rows->value(QStringLiteral("DocumentNumber")).toString();
            // simplified() trims the leading space left by an empty number and collapses doubled
            // spaces.
            m_lost.revisions << QStringLiteral("%1 %2: %3")
                                    .arg(number, title, levels.join(QStringLiteral(" and ")))
                                    .simplified();
        }
    }

    void settleLostRevisions()
    {
        // The approvals and copies of a lost revision are removed, while the documents themselves
        // stay.
        settle(QStringLiteral("Approvals of lost revisions removed"),
               QStringLiteral("DELETE FROM %1.ApprovalRouting WHERE RevID IN (SELECT RevisionID "
                              "FROM temp.LostRevisions)"));
        settle(QStringLiteral("Released copies of lost revisions removed"),
               QStringLiteral("DELETE FROM %1.Personals WHERE RevisionID IN (SELECT RevisionID "
                              "FROM temp.LostRevisions)"));
        // Clearing the current revision also clears its level and effective date. The count is
        // both reported and kept in documentsWithoutCurrentRevision.
        const qint64 withoutCurrent = execute(QStringLiteral(
            "UPDATE %1.Documents SET CurrentRevID = 0, RevisionLevel = NULL, EffectiveDate = NULL "
            "WHERE CurrentRevID IN (SELECT RevisionID FROM temp.LostRevisions)"));
        if (withoutCurrent > 0)
            m_lost.settled << QStringLiteral("Documents left without a current revision: %1")
                                  .arg(withoutCurrent);
        m_lost.documentsWithoutCurrentRevision = withoutCurrent;
    }

    void findLostManuals()
    {
        // Lost manuals are found the same way as lost documents: from the damaged primary key
        // index, and from saved contents and copies that name a missing manual.
        addMissing(QStringLiteral("LostManuals"), QStringLiteral("Manuals"),
                   QStringLiteral("ManualID"),
                   indexedKeys(m_db, QStringLiteral("Manuals"), QStringLiteral("PrimaryKey"),
                               QStringLiteral("ManualID"))
                       .values());
        for (const char *table : {"ManualContents", "Personals"})
            execute(QStringLiteral("INSERT OR IGNORE INTO temp.LostManuals SELECT ManualID FROM "
                                   "%1.%2 WHERE %3 AND ManualID NOT IN (SELECT ManualID FROM "
                                   "%1.Manuals WHERE ManualID IS NOT NULL)")
                        .arg(QStringLiteral("%1"), QLatin1String(table),
                             named(QStringLiteral("ManualID"))));
        m_lost.manuals =
            column(QStringLiteral("SELECT ManualID FROM temp.LostManuals ORDER BY ManualID"));
    }

    // Only contents and copies name a manual here, so only those rows go.
    void settleLostManuals()
    {
        const QString ofLost = QStringLiteral(
            "DELETE FROM %1.%2 WHERE ManualID IN (SELECT ManualID FROM temp.LostManuals)");
        settle(QStringLiteral("Contents of lost manuals removed"),
               ofLost.arg(QStringLiteral("%1"), QStringLiteral("ManualContents")));
        settle(QStringLiteral("Copies of lost manuals removed"),
               ofLost.arg(QStringLiteral("%1"), QStringLiteral("Personals")));
    }

    void findLostUsers()
    {
        // The damaged file's indexes of identifiers and of names meet in the row number.
        const QHash<qint64, QString> ids = indexedKeys(
            m_db, QStringLiteral("Users"), QStringLiteral("UserID"), QStringLiteral("UserID"));
        // names.value gives an empty string for a row number the names index lacks, and the name
        // fill below then looks elsewhere.
        const QHash<qint64, QString> names = indexedKeys(
            m_db, QStringLiteral("Users"), QStringLiteral("UserName"), QStringLiteral("UserName"));
        // The bound values are the identifier, its indexed name and the identifier again for the
        // lookup.
        for (auto it = ids.begin(); it != ids.end(); ++it)
            execute(QStringLiteral("INSERT OR IGNORE INTO temp.LostUsers SELECT ?, ? WHERE NOT "
                                   "EXISTS (SELECT 1 FROM %1.Users WHERE UserID = ?)"),
                    {it.value(), names.value(it.key()), it.value()});
        // Users named by saved rows but missing from Users come in without a name.
        for (const char *table :
             {"ZADProfiles", "ApprovalRouting", "Owners", "Routing", "Personals"})
            execute(QStringLiteral("INSERT OR IGNORE INTO temp.LostUsers (UserID) SELECT UserID "
                                   "FROM %1.%2 WHERE %3 AND UserID NOT IN (SELECT UserID FROM "
                                   "%1.Users WHERE UserID IS NOT NULL)")
                        .arg(QStringLiteral("%1"), QLatin1String(table),
                             named(QStringLiteral("UserID"))));
        // nullif turns an empty name into NULL so that coalesce tries, in turn, a profile's name,
        // an approver name and an owner name. A user found in none of these keeps NULL.
        execute(QStringLiteral(
            "UPDATE temp.LostUsers SET UserName = coalesce(nullif(UserName, ''), (SELECT "
            "p.UserName FROM %1.ZADProfiles AS p WHERE p.UserID = LostUsers.UserID AND "
            "p.UserName <> ''), (SELECT a.ApproverName FROM %1.ApprovalRouting AS a WHERE "
            "a.UserID = LostUsers.UserID AND a.ApproverName <> '' LIMIT 1), (SELECT d.OwnerName "
            "FROM %1.Documents AS d WHERE d.OwnerID = LostUsers.UserID AND d.OwnerName <> '' "
            "LIMIT 1))"));
        // A user with no name found is listed by identifier.
        m_lost.users =
            column(QStringLiteral(
                       "SELECT coalesce(UserName, UserID) AS Name FROM temp.LostUsers ORDER BY ") +
                   GeneralOrder::ordered(QStringLiteral("Name")));
    }

    void settleLostUsers()
    {
        // The decisions stay on their revisions under the approver's name, as when a user is
        // deleted; a user known by his identifier alone keeps that.
        settle(QStringLiteral("Approvals of lost users kept under their names"),
               QStringLiteral("UPDATE %1.ApprovalRouting SET ApproverName = (SELECT "
                              "coalesce(l.UserName, l.UserID) FROM temp.LostUsers AS l WHERE "
                              "l.UserID = ApprovalRouting.UserID) WHERE UserID IN (SELECT UserID "
                              "FROM temp.LostUsers)"));
        // Approval rows are not among these deletions: they were renamed above and stay.
        const QString ofLost =
            QStringLiteral("DELETE FROM %1.%2 WHERE UserID IN (SELECT UserID FROM temp.LostUsers)");
        settle(QStringLiteral("Profiles of lost users removed"),
               ofLost.arg(QStringLiteral("%1"), QStringLiteral("ZADProfiles")));
        settle(QStringLiteral("Ownerships of lost users removed"),
               ofLost.arg(QStringLiteral("%1"), QStringLiteral("Owners")));
        settle(QStringLiteral("Places of lost users in approval lists removed"),
               ofLost.arg(QStringLiteral("%1"), QStringLiteral("Routing")));
        settle(QStringLiteral("Released copies of lost users removed"),
               ofLost.arg(QStringLiteral("%1"), QStringLiteral("Personals")));
    }

    Connection &m_db;
    QString m_repaired;
    LostRecords m_lost;
};

} // namespace

// Each call works on a fresh Settling, so its lists and result never carry over from one call to
// the next.
LostRecords LostRecords::settle(Connection &db, const QString &repaired, bool ownUsers)
{
    return Settling(db, repaired).run(ownUsers);
}
