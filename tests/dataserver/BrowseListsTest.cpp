// The browse lists that the document and manual windows step through and save through.
#include "RelationSession.h"

#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"

#include <functional>

namespace {

class BrowseLists : public RelationSession
{
protected:
    void SetUp() override
    {
        user = addUser("Holder");
        // Titles sort the other way round from the identifiers.
        for (const char *id : {"D1", "D2", "D3", "D4", "D5"}) {
            addDocument(id);
            db.execute(
                "UPDATE Documents SET DocumentTitle = ?, DocumentNumber = ? WHERE "
                "DocumentID = ?",
                {QString("Title %1").arg(QChar('9' - id[1] + '1')), QString("N%1").arg(id[1]), id});
        }
        addManual("M1", "Zeta", {"D1", "D2"});
        addManual("M2", "Alpha", {"D3"});
        addManual("M3", "Beta", {"D5"});
        // D1 twice as a hard copy (by itself and in M1), D2 through M1; D3 and D5 on the
        // personal list through M2 and M3, D4 by itself.
        addCopy(user, "D1", "0", true);
        addCopy(user, "D1", "M1", true, "0001");
        addCopy(user, "D2", "M1", true, "0001");
        addCopy(user, "D3", "M2", false, "-1");
        addCopy(user, "D5", "M3", false, "-1");
        addCopy(user, "D4", "0", false);
        addCopy("User1", "D5", "0", true);
        for (const char *id : {"D2", "D4"})
            db.execute("INSERT INTO Owners (DocumentID, UserID) VALUES (?, ?)", {id, user});
        for (const char *id : {"D1", "D5"})
            db.execute("INSERT INTO Routing (DocumentID, UserID, ListOrder) VALUES (?, ?, 1)",
                       {id, user});
        zad = loginAdmin();
    }

    QString user;
    std::unique_ptr<vuvIVU> zad;
};

// Each list holds the same rows in the same order as before, and a window saves through it.
TEST_F(BrowseLists, WindowsSaveThroughEachList)
{
    enum Kind { Documents, Manuals };
    struct Case
    {
        const char *list;
        Kind kind;
        std::function<std::shared_ptr<Recordset>(vuvIVU &, const QString &)> open;
        QStringList rows; ///< identifiers in the list's order
    };
    const Case cases[] = {
        {"HardCopiesForViewDoc",
         Documents,
         [](vuvIVU &s, const QString &u) { return s.User()->HardCopiesForViewDoc(u); },
         {"D2", "D1"}},
        {"VirtualCopiesForViewDoc",
         Documents,
         [](vuvIVU &s, const QString &u) { return s.User()->VirtualCopiesForViewDoc(u); },
         {"D5", "D4", "D3"}},
        {"OwnsForView",
         Documents,
         [](vuvIVU &s, const QString &u) { return s.User()->OwnsForView(u); },
         {"D4", "D2"}},
        {"ApprovesForView",
         Documents,
         [](vuvIVU &s, const QString &u) { return s.User()->ApprovesForView(u); },
         {"D5", "D1"}},
        {"Contents",
         Documents,
         [](vuvIVU &s, const QString &) { return s.Manual()->Contents("M1", true); },
         {"D2", "D1"}}, // the manual's order: equal positions by title, as the lists sort
        {"HardCopiesForViewMan",
         Manuals,
         [](vuvIVU &s, const QString &u) { return s.User()->HardCopiesForViewMan(u); },
         {"M1"}},
        {"VirtualCopiesForViewMan",
         Manuals,
         [](vuvIVU &s, const QString &u) { return s.User()->VirtualCopiesForViewMan(u); },
         {"M2", "M3"}},
        {"PersonalManualsForView",
         Manuals,
         [](vuvIVU &s, const QString &u) { return s.Manual()->PersonalManualsForView(u); },
         {"M2", "M3", "M1"}},
        {"PersonalManualsForView, hard copies",
         Manuals,
         [](vuvIVU &s, const QString &u) {
             return s.Manual()->PersonalManualsForView(u, false, true);
         },
         {"M1"}},
    };
    for (const Case &c : cases) {
        const auto rs = c.open(*zad, user);
        const QString key = c.kind == Documents ? "DocumentID" : "ManualID";
        ASSERT_EQ(column(*rs, key), c.rows) << c.list;
        // The window saves its first data field; the name or title keeps the list's order.
        const QString id = c.rows.last();
        if (c.kind == Documents) {
            const QVariant title =
                db.scalar("SELECT DocumentTitle FROM Documents WHERE DocumentID = ?", {id});
            EXPECT_NO_THROW(zad->Document()->SaveData(id, title.toString(), "N", c.list, "", "", "",
                                                      "", false, true, "", rs))
                << c.list;
            EXPECT_EQ(db.scalar("SELECT DocUser1 FROM Documents WHERE DocumentID = ?", {id}),
                      c.list);
        } else {
            const QVariant name =
                db.scalar("SELECT ManualName FROM Manuals WHERE ManualID = ?", {id});
            EXPECT_NO_THROW(
                zad->Manual()->SaveData(id, name.toString(), c.list, "", "", "", "", rs))
                << c.list;
            EXPECT_EQ(db.scalar("SELECT ManUser1 FROM Manuals WHERE ManualID = ?", {id}), c.list);
        }
        EXPECT_EQ(rs->value(key).toString(), id) << c.list << ": the list stays on the row";
    }
}

} // namespace
