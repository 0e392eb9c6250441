// Who may create, rename, delete, save and share stored queries, and whose a new query is.
#include "RelationSession.h"

#include "dataserver/Rights.h"
#include "dataserver/clsDocumentQuery.h"
#include "dataserver/clsManualQuery.h"
#include "dataserver/clsUserQuery.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/QueryStore.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"

#include <functional>

namespace {

/// Names the query "Saved" and shares it as `availableTo` with `group`.
void share(clsQuery &query, int availableTo, const QVariant &group)
{
    // The save lambdas below call this before SaveQuery, so an allowed save leaves the stored row
    // reading "Saved/availableTo/group".
    query.SetQueryValue("QueryName", "Saved");
    query.SetQueryValue("AvailableTo", qint16(availableTo));
    query.SetQueryValue("GroupID", group);
}

/// One kind of stored query: its table, the rights to create and to share it, and how a
/// session makes one and saves one shared as given.
struct QueryKind
{
    // Table the kind is stored in, read directly through db to count rows, find owners and reset
    // between cases.
    const char *table;
    // createRight is the user right granted to make a new query of this kind; assignRight is the
    // one also granted when a case must share a query beyond its owner.
    eUserRight createRight;
    eUserRight assignRight;
    // Returns the new query's QueryID; the kinds reach it through different members, clsquery_ID
    // for documents and manuals and id for users.
    std::function<qint32(vuvIVU &)> create;
    // The QueryStore that lists, renames and deletes this kind's queries; user queries reach it
    // through MainUser rather than User.
    std::function<QueryStore &(vuvIVU &)> store;
    // Loads query id through the session, applies share and saves it, so a refusal surfaces as a
    // DataError thrown from this call.
    std::function<void(vuvIVU &, qint32, int, const QVariant &)> save;
};

// One entry per query table; every test below loops over all three, so each rule is checked for
// documents, manuals and users alike.
const QueryKind kinds[] = {
    {"DocumentQuerys", urCreateNewdocumentquery, urAssignDocumentQuery,
     [](vuvIVU &s) { return s.Document()->AddQuery()->clsquery_ID(); },
     [](vuvIVU &s) -> QueryStore & { return *s.Document()->DataServer()->Query(); },
     [](vuvIVU &s, qint32 id, int availableTo, const QVariant &group) {
         const auto query = s.Document()->GetQuery(id);
         share(*query, availableTo, group);
         s.Document()->SaveQuery(*query);
     }},
    {"ManualQuerys", urCreateNewManualQuery, urassignManualQuery,
     [](vuvIVU &s) { return s.Manual()->NewQuery()->clsquery_ID(); },
     [](vuvIVU &s) -> QueryStore & { return *s.Manual()->DataServer()->Query(); },
     [](vuvIVU &s, qint32 id, int availableTo, const QVariant &group) {
         const auto query = s.Manual()->GetQuery(id);
         share(*query, availableTo, group);
         s.Manual()->SaveQuery(*query);
     }},
    {"UserQueries", urCreateNewUserQuery, urassignUserQuery,
     [](vuvIVU &s) { return s.User()->NewQuery()->id(); },
     [](vuvIVU &s) -> QueryStore & { return *s.MainUser()->DataServer()->Query(); },
     [](vuvIVU &s, qint32 id, int availableTo, const QVariant &group) {
         const auto query = s.User()->GetQuery(id);
         share(*query, availableTo, group);
         s.User()->SaveQuery(*query);
     }},
};

class StoredQueryRights : public RelationSession
{
protected:
    // Inserts a bare query named "Q" straight into the table with the given owner, with no rights
    // check, and takes its id as the largest QueryID, which assumes a new row gets the largest id.
    qint32 queryOf(const QString &table, const QVariant &owner)
    {
        db.execute(QString("INSERT INTO %1 (QueryName, OwnerID) VALUES ('Q', ?)").arg(table),
                   {owner});
        return db.scalar(QString("SELECT MAX(QueryID) FROM %1").arg(table)).toInt();
    }
};

// A new query belongs to the user who made it, who then finds it among their queries.
TEST_F(StoredQueryRights, ANewQueryBelongsToItsAuthor)
{
    // Each kind gets its own author, named after its table so the names do not collide, holding
    // only the create right.
    for (const QueryKind &kind : kinds) {
        const QString author = addUser(QString("Author %1").arg(kind.table), {kind.createRight});
        const auto session = login(QString("Author %1").arg(kind.table));
        const int before = count(kind.table);
        const qint32 id = kind.create(*session);
        // Creating must add exactly one row owned by the author, and the store's list must include
        // the new id; column yields text, so the id is compared as a string.
        EXPECT_EQ(count(kind.table), before + 1);
        EXPECT_EQ(
            db.scalar(QString("SELECT OwnerID FROM %1 WHERE QueryID = ?").arg(kind.table), {id}),
            author)
            << kind.table;
        EXPECT_TRUE(
            column(*kind.store(*session).Queries(), "QueryID").contains(QString::number(id)))
            << kind.table;
    }
}

TEST_F(StoredQueryRights, CreateRenameAndDelete)
{
    // SuperUser acts as Admin (User1); CreatorOwner holds the create right and owns the query;
    // CreatorNotOwner holds that right but the query belongs to User1; OwnerWithoutRight owns the
    // query but holds no rights.
    enum class Who { SuperUser, CreatorOwner, CreatorNotOwner, OwnerWithoutRight };
    enum class What { Create, Rename, Delete };
    struct Case
    {
        Who who;
        What what;
        bool allowed;
    };
    // Only the create right is ever granted, so the cases show that renaming and deleting need
    // both ownership and that right, or a super user.
    const Case cases[] = {
        {Who::SuperUser, What::Create, true},
        {Who::SuperUser, What::Rename, true},
        {Who::SuperUser, What::Delete, true},
        {Who::CreatorOwner, What::Create, true},
        {Who::CreatorOwner, What::Rename, true},
        {Who::CreatorOwner, What::Delete, true},
        {Who::CreatorNotOwner, What::Rename, false},
        {Who::CreatorNotOwner, What::Delete, false},
        {Who::OwnerWithoutRight, What::Create, false},
        {Who::OwnerWithoutRight, What::Rename, false},
        {Who::OwnerWithoutRight, What::Delete, false},
    };
    int n = 0;
    for (const QueryKind &kind : kinds) {
        for (const Case &c : cases) {
            // n runs on across kinds, giving names U1 to U33, so each case logs in as a user of
            // its own.
            const QString name = QString("U%1").arg(++n);
            QString user = "User1";
            if (c.who == Who::OwnerWithoutRight)
                user = addUser(name);
            else if (c.who != Who::SuperUser)
                user = addUser(name, {kind.createRight});
            const auto session = login(c.who == Who::SuperUser ? "Admin" : name);
            // The query exists before the session acts; it is owned by User1 for CreatorNotOwner
            // and otherwise by the acting user, who is User1 for the super user.
            const qint32 id = queryOf(kind.table, c.who == Who::CreatorNotOwner ? "User1" : user);
            QueryStore &store = kind.store(*session);
            const int before = count(kind.table);
            // Indexed by int(c.what), so the order of these lambdas must match the order of What:
            // Create, Rename, Delete.
            const std::function<void()> calls[] = {
                [&] { kind.create(*session); },
                [&] { store.RenameQuery(id, "Renamed"); },
                [&] { store.DeleteQuery(id); },
            };
            const std::function<void()> &call = calls[int(c.what)];
            const auto where = [&] {
                return QString("%1 %2/%3").arg(kind.table).arg(int(c.who)).arg(int(c.what));
            };
            if (c.allowed) {
                EXPECT_NO_THROW(call()) << qPrintable(where());
                const int after = c.what == What::Create   ? before + 1
                                  : c.what == What::Delete ? before - 1
                                                           : before;
                EXPECT_EQ(count(kind.table), after) << qPrintable(where());
            } else {
                // A refused call must throw AccessDenied and leave the table untouched: no row
                // added or removed, and no row renamed to "Renamed".
                EXPECT_EQ(dataErrorOf(call).number(), LoginProfile::AccessDenied)
                    << qPrintable(where());
                EXPECT_EQ(count(kind.table), before) << qPrintable(where());
                EXPECT_EQ(count(kind.table, "QueryName = 'Renamed'"), 0) << qPrintable(where());
            }
            // Removes the rows this case added, keeping only QueryID 1, so later cases start from
            // the same table.
            db.execute(QString("DELETE FROM %1 WHERE QueryID > 1").arg(kind.table));
        }
    }
}

// Saving needs the query's owner or a super user; sharing it with everyone or a workgroup
// needs the assign right, except that a query keeps the sharing it has.
TEST_F(StoredQueryRights, SaveAndShare)
{
    // Owner holds only the create right and OwnerWhoMayAssign also the assign right, both owning
    // the query; OtherWhoMayAssign holds both rights and SuperUser is Admin, but both act on a
    // query owned by "Nobody".
    enum class Who { Owner, OwnerWhoMayAssign, OtherWhoMayAssign, SuperUser };
    constexpr int ownGroup = -2; // stands for the acting user's workgroup
    constexpr int otherGroup = 77;
    struct Case
    {
        Who who;
        int storedTo, storedGroup; ///< AvailableTo and GroupID before the save
        int savedTo, savedGroup;   ///< and as saved
        bool allowed;
    };
    // Read as AvailableTo/GroupID: the plain Owner may keep 1/0 or 2 with its own group, or narrow
    // 1/0 to 0/0. It may not widen 0 to 1 or 2, move a 2 to another group, or turn 2 into 1 (the
    // seventh case), even with the same group. Without ownership even an unchanged 0/0 is refused.
    const Case cases[] = {
        {Who::Owner, 0, 0, 0, 0, true},
        {Who::Owner, 0, 0, 1, 0, false},
        {Who::Owner, 0, 0, 2, ownGroup, false},
        {Who::Owner, 1, 0, 1, 0, true},
        {Who::Owner, 2, ownGroup, 2, ownGroup, true},
        {Who::Owner, 2, ownGroup, 2, otherGroup, false},
        {Who::Owner, 2, ownGroup, 1, ownGroup, false},
        {Who::Owner, 1, 0, 0, 0, true},
        {Who::OwnerWhoMayAssign, 0, 0, 1, 0, true},
        {Who::OwnerWhoMayAssign, 0, 0, 2, otherGroup, true},
        {Who::OtherWhoMayAssign, 0, 0, 0, 0, false},
        {Who::OtherWhoMayAssign, 1, 0, 1, 0, false},
        {Who::SuperUser, 0, 0, 1, 0, true},
    };
    int n = 0;
    for (const QueryKind &kind : kinds) {
        for (const Case &c : cases) {
            const QString name = QString("S%1").arg(++n);
            QString user = "User1";
            if (c.who != Who::SuperUser)
                user = c.who == Who::Owner ? addUser(name, {kind.createRight})
                                           : addUser(name, {kind.createRight, kind.assignRight});
            // The acting user's workgroup, looked up so that ownGroup can be replaced with a real
            // GroupID; for the super user this is Admin's group.
            const int group =
                db.scalar("SELECT GroupID FROM ZADProfiles WHERE UserID = ?", {user}).toInt();
            const auto groupOf = [&](int g) { return g == ownGroup ? group : g; };
            const qint32 id = queryOf(
                kind.table,
                c.who == Who::OtherWhoMayAssign || c.who == Who::SuperUser ? "Nobody" : user);
            // Sets the sharing the query has before the save directly in the table, with no rights
            // check.
            db.execute(QString("UPDATE %1 SET AvailableTo = ?, GroupID = ? WHERE QueryID = ?")
                           .arg(kind.table),
                       {c.storedTo, groupOf(c.storedGroup), id});
            const auto session = login(c.who == Who::SuperUser ? "Admin" : name);
            const auto save = [&] { kind.save(*session, id, c.savedTo, groupOf(c.savedGroup)); };
            // n counts across kinds, so case numbers run from 1 to 39 and name the failing row.
            const QString where = QString("%1 case %2").arg(kind.table).arg(n);
            // Reads name, AvailableTo and GroupID as one text, e.g. "Saved/2/5" if the own group
            // were 5, so one comparison checks all three.
            const QString stored =
                QString("SELECT QueryName || '/' || AvailableTo || '/' || GroupID FROM %1 WHERE "
                        "QueryID = %2")
                    .arg(kind.table)
                    .arg(id);
            if (c.allowed) {
                EXPECT_NO_THROW(save()) << qPrintable(where);
                EXPECT_EQ(db.scalar(stored).toString(),
                          QString("Saved/%1/%2").arg(c.savedTo).arg(groupOf(c.savedGroup)))
                    << qPrintable(where);
            } else {
                // A refused save must throw AccessDenied and leave the row as it was: still named
                // "Q" with its old sharing, so nothing is half written.
                EXPECT_EQ(dataErrorOf(save).number(), LoginProfile::AccessDenied)
                    << qPrintable(where);
                EXPECT_EQ(db.scalar(stored).toString(),
                          QString("Q/%1/%2").arg(c.storedTo).arg(groupOf(c.storedGroup)))
                    << qPrintable(where);
            }
        }
    }
}

} // namespace
