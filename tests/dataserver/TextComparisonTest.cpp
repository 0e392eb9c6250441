// The data server compares and sorts text without regard to the case of any letter, as users of
// a company with names beyond ASCII expect.
#include "RelationSession.h"

#include "dataserver/Enumerations.h"
#include "dataserver/clsDocumentQuery.h"
#include "dataserver/clsManualQuery.h"
#include "dataserver/clsUserQuery.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"

#include <functional>

namespace {

class TextComparison : public RelationSession
{
public:
    void SetUp() override
    {
        // The titles pair upper and lower case of the same letters beyond ASCII ("Ærø" and "ærø")
        // with ASCII titles, so a case-sensitive comparison or a sort by code point would give
        // other rows and orders than expected below.
        const QStringList titles = {"Müller report", "Ærø harbour", "ærø audit", "apple", "Zebra"};
        for (int i = 0; i < titles.size(); ++i) {
            // Documents are numbered in title order: D1 "Müller report", D2 "Ærø harbour", D3 "ærø
            // audit", D4 "apple", D5 "Zebra".
            const QString id = QString("D%1").arg(i + 1);
            addDocument(id);
            db.execute("UPDATE Documents SET DocumentTitle = ? WHERE DocumentID = ?",
                       {titles.at(i), id});
        }
        addManual("M1", "Ørsted");
        addManual("M2", "østen");
        addManual("M3", "Oslo");
        // Admin is User1, so these users are added after it; the "user by name" case expects
        // Müller as User2, which holds only because Müller comes first here.
        for (const char *name : {"Müller", "Ærø", "Zorn"})
            addUser(name);
        zad = loginAdmin();
    }

    /// The documents the stored document query with `criteria` lists, in its order.
    QStringList documentsOf(const QList<std::pair<const char *, QVariant>> &criteria)
    {
        // Each call adds and saves a new stored query with the criteria set by name, then lists
        // its records through the saved id.
        auto query = zad->Document()->AddQuery();
        for (const auto &[name, value] : criteria)
            query->clsquery_SetQueryValue(name, value);
        zad->Document()->SaveQuery(*query);
        return column(*zad->Document()->Records(query->clsquery_ID()), "DocumentID");
    }

    std::unique_ptr<vuvIVU> zad;
};

// Lists sort in the general order ("Ærø" as "Aerø", "Ørsted" among the O's).
TEST_F(TextComparison, QueriesListsAndLoginsIgnoreTheCaseOfEveryLetter)
{
    struct Case
    {
        const char *what;
        std::function<QStringList(TextComparison &)> rows;
        QStringList expected;
    };
    // In the contains case "ærø audit" (D3) comes before "Ærø harbour" (D2): the two titles tie on
    // "ærø" whatever the case, and the words that follow decide the order.
    const Case cases[] = {
        {"document query, equal",
         [](TextComparison &t) {
             return t.documentsOf({{"Field1", "MÜLLER REPORT"}, {"Field1Key", qoEqual}});
         },
         {"D1"}},
        {"document query, contains",
         [](TextComparison &t) {
             return t.documentsOf({{"Field1", "ÆRØ"}, {"Field1Key", qoContains}});
         },
         {"D3", "D2"}},
        {"document query, not equal",
         [](TextComparison &t) {
             // "Not equal" drops only D3; D2 stays although its title begins with the same letters
             // in another case.
             return t.documentsOf({{"Field1", "ÆRØ AUDIT"}, {"Field1Key", qoNotEqual}});
         },
         {"D2", "D4", "D1", "D5"}},
        {"document list, by title",
         [](TextComparison &t) { return t.documentsOf({}); },
         {"D3", "D2", "D4", "D1", "D5"}},
        {"manual query, equal",
         [](TextComparison &t) {
             auto query = t.zad->Manual()->NewQuery();
             query->clsquery_SetQueryValue("Field1", "ØSTEN");
             query->clsquery_SetQueryValue("Field1Key", qoEqual);
             t.zad->Manual()->SaveQuery(*query);
             return column(*t.zad->Manual()->Records(query->clsquery_ID()), "ManualID");
         },
         {"M2"}},
        {"manual list, by name",
         [](TextComparison &t) { return column(*t.zad->Manual()->Records(-1), "ManualID"); },
         {"M1", "M3", "M2"}},
        {"user query, contains",
         [](TextComparison &t) {
             auto query = t.zad->User()->NewQuery();
             // Unlike the document and manual queries, this sets only UserName, with no operator
             // key, and a lower-case fragment must still find "Müller".
             query->SetQueryValue("UserName", "üll");
             t.zad->User()->SaveQuery(*query);
             return column(*t.zad->User()->Records(query->id()), "UserName");
         },
         {"Müller"}},
        {"user list, by name",
         [](TextComparison &t) { return column(*t.zad->User()->Records(-1), "UserName"); },
         {"Admin", "Ærø", "Müller", "Zorn"}},
        {"user by name",
         [](TextComparison &t) { return QStringList{t.zad->User()->UserID("MÜLLER")}; },
         {"User2"}},
        {"login",
         [](TextComparison &t) {
             // The session logs in with the name in capitals, and the profile reports the spelling
             // stored for the user, "Ærø".
             return QStringList{t.login("ÆRØ")->DataServer()->Profile()->UserName()};
         },
         {"Ærø"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.rows(*this), c.expected) << c.what;
}

} // namespace
