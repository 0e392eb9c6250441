// The rights that changes of revisions, copies, manuals, users, keywords and new users need: each
// case acts as a user holding some rights, and the table it changes is compared before and
// after. A refusal is LoginProfile::AccessDenied and leaves the table as it was.
#include "RelationSession.h"

#include "dataserver/Rights.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/KeywordList.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Connection.h"

#include <QFile>
#include <functional>

namespace {

/// What one case acts on: objects of its own, made for it.
struct Context
{
    // The logged-in session of the acting user; every `act` calls the data server through it, so
    // the rights checked are the ones given to this user's workgroup.
    vuvIVU &zad;
    QString user;     ///< the acting user
    QString document; ///< a controlled document with the current revision `revision`
    // The revision ID that `addDocument` returned; the revision saves and the copy changes pass
    // it.
    int revision;
    QString manual; ///< a manual named "Manual"
    int ownCopy;    ///< a hard copy of the document that `user` holds
    int othersCopy; ///< one that Admin holds
    QString target; ///< another user, named "Target"
    QString file;   ///< an existing file
};

// Changes: the call succeeds and the table's rows differ afterwards. ChangesNothing: the call
// succeeds and the rows stay the same. Refused: the call raises AccessDenied and the rows stay the
// same.
enum Outcome { Changes, ChangesNothing, Refused };

// One row of the table of cases; the test runs the rows in order, each against fresh objects.
struct Case
{
    const char *what;
    // Right numbers counted from 1; `userWith` sets the matching character of the workgroup's
    // access string.
    QList<int> rights;
    /// The acting user owns the document (and the database grants owners `ownerRights`).
    bool owner;
    // Right numbers set in ZADConfig.OwnerRights for this case only; only an owner case lists any.
    QList<int> ownerRights;
    const char *table; ///< the table the action changes
    // The single action under test, run in the acting user's session.
    std::function<void(Context &)> act;
    Outcome outcome;
};

/// What a save passes for the field `name`: `value` for the one field a case changes, the
/// stored value for the others.
struct OneChange
{
    QString field;
    QString value;

    // Suppose `{"RevUser1", "x"}`: `given("RevUser1", "")` gives "x", while `given("Location",
    // "")` gives "". With an empty field, as in the unchanged-revision case, no name matches and
    // every stored value passes through.
    QString operator()(const char *name, const QString &stored) const
    {
        return field == QLatin1String(name) ? value : stored;
    }
};

/// Saves the revision with one field changed from what `addDocument` stored ("file" stands
/// for an existing file).
std::function<void(Context &)> revisionSave(const char *field, const char *value)
{
    // `field` and `value` are captured as pointers; the cases pass string literals.
    return [field, value](Context &c) {
        // "file" is replaced by the path in the context when the action runs, because that path is
        // only known inside the test; `revisionSave("Location", "file")` therefore stores the path
        // of revision.txt.
        const OneChange given{field, QString(value) == "file" ? c.file : value};
        // The arguments go in the order RevisionLevel, RevUser1, RevUser2, ChangeDescription,
        // Location, EffectiveDate. "A" and the empty strings are the stored values, so at most one
        // argument differs from the row.
        c.zad.Revision()->SaveData(c.revision, given("RevisionLevel", "A"), given("RevUser1", ""),
                                   given("RevUser2", ""), given("ChangeDescription", ""),
                                   given("Location", ""), given("EffectiveDate", ""));
    };
}

/// Saves the manual with one field changed.
std::function<void(Context &)> manualSave(const char *field)
{
    return [field](Context &c) {
        // Every manual case stores "changed" as the new value; "Manual" matches the name that the
        // test gives `addManual`.
        const OneChange given{field, "changed"};
        c.zad.Manual()->SaveData(c.manual, given("ManualName", "Manual"), given("ManUser1", ""),
                                 given("ManUser2", ""), given("ManUser3", ""),
                                 given("ManUser4", ""), given("ManUserMemo", ""));
    };
}

/// Saves the target user with one text changed.
std::function<void(Context &)> userSave(const char *field)
{
    return [field](Context &c) {
        const OneChange given{field, "changed"};
        // `SaveUser` works on the user recordset from `Records(-1)` and picks the target by its
        // ID.
        const auto users = c.zad.User()->Records(-1);
        // PasswordUnchanged leaves the password as it is, so only the one text field can differ in
        // the Users rows.
        c.zad.User()->SaveUser(*users, c.target, given("UserName", "Target"), given("Alias", ""),
                               vuvIvuUser::PasswordUnchanged, given("Title", ""),
                               given("Email", ""));
    };
}

// The pointer to member picks ownCopy or othersCopy, so one helper serves both kinds of copy.
std::function<void(Context &)> setRevisionOf(int Context::*copy)
{
    return [copy](Context &c) {
        // The copy's ID and the revision ID are both passed as text.
        c.zad.Revision()->SetUsersRevisionTo(QString::number(c.*copy), QString::number(c.revision));
    };
}

// The empty list of rights, used both for no workgroup rights and for no owner rights.
const QList<int> none;

// Most refusals pair with a case that succeeds and differs from it only in the right given, so
// each pair shows that the right decides the result. Removing a keyword is refused even when the
// right to add keywords is held.
const Case cases[] = {
    // Revision fields.
    {"change description with its right",
     {urEditChangeDescription},
     false,
     none,
     "Revisions",
     revisionSave("ChangeDescription", "why"),
     Changes},
    {"change description without it",
     {urEditEffectiveDate},
     false,
     none,
     "Revisions",
     revisionSave("ChangeDescription", "why"),
     Refused},
    {"change description as owner", none, true, none, "Revisions",
     revisionSave("ChangeDescription", "why"), Changes},
    {"revision level with the change right",
     {urEditChangeDescription},
     false,
     none,
     "Revisions",
     revisionSave("RevisionLevel", "B"),
     Changes},
    {"revision level without it",
     {urEditEffectiveDate},
     false,
     none,
     "Revisions",
     revisionSave("RevisionLevel", "B"),
     Refused},
    {"effective date with its right",
     {urEditEffectiveDate},
     false,
     none,
     "Revisions",
     revisionSave("EffectiveDate", "1/2/2000"),
     Changes},
    {"effective date without it",
     {urEditChangeDescription},
     false,
     none,
     "Revisions",
     revisionSave("EffectiveDate", "1/2/2000"),
     Refused},
    {"first data field with its right",
     {urEditRevUser1},
     false,
     none,
     "Revisions",
     revisionSave("RevUser1", "x"),
     Changes},
    {"second data field with its right",
     {urEditRevUser2},
     false,
     none,
     "Revisions",
     revisionSave("RevUser2", "x"),
     Changes},
    {"second data field with the first's",
     {urEditRevUser1},
     false,
     none,
     "Revisions",
     revisionSave("RevUser2", "x"),
     Refused},
    {"revision file as owner", none, true, none, "Revisions", revisionSave("Location", "file"),
     Changes},
    {"revision file with every field right",
     {urEditChangeDescription, urEditEffectiveDate, urEditRevUser1, urEditRevUser2},
     false,
     none,
     "Revisions",
     revisionSave("Location", "file"),
     Refused},
    {"unchanged revision without rights", none, false, none, "Revisions", revisionSave("", ""),
     ChangesNothing},
    // The revision window keeps the document's level and date in step.
    {"document's level with the change right",
     {urEditChangeDescription},
     false,
     none,
     "Documents",
     [](Context &c) { c.zad.Document()->SetValue(c.document, "RevisionLevel", "B"); },
     Changes},
    {"document's date with the date right",
     {urEditEffectiveDate},
     false,
     none,
     "Documents",
     [](Context &c) { c.zad.Document()->SetValue(c.document, "EffectiveDate", "1/2/2000"); },
     Changes},
    {"document's level with the date right",
     {urEditEffectiveDate},
     false,
     none,
     "Documents",
     [](Context &c) { c.zad.Document()->SetValue(c.document, "RevisionLevel", "B"); },
     Refused},
    {"document's date as owner", none, true, none, "Documents",
     [](Context &c) { c.zad.Document()->SetValue(c.document, "EffectiveDate", "1/2/2000"); },
     Changes},
    // The revision a released copy shows.
    {"own copy with the own-copies right",
     {urChangeRevisionLevelOfOwnReleasedDocumentCopies},
     false,
     none,
     "Personals",
     setRevisionOf(&Context::ownCopy),
     Changes},
    {"own copy with the others' right",
     {urChangeRevisionLevelsOfOthersReleasedDocuments},
     false,
     none,
     "Personals",
     setRevisionOf(&Context::ownCopy),
     Refused},
    {"others' copy with the others' right",
     {urChangeRevisionLevelsOfOthersReleasedDocuments},
     false,
     none,
     "Personals",
     setRevisionOf(&Context::othersCopy),
     Changes},
    {"others' copy with the own-copies right",
     {urChangeRevisionLevelOfOwnReleasedDocumentCopies},
     false,
     none,
     "Personals",
     setRevisionOf(&Context::othersCopy),
     Refused},
    {"others' copy as owner with the owner right",
     none,
     true,
     {orChangeReleaseRevisionLevel},
     "Personals",
     setRevisionOf(&Context::othersCopy),
     Changes},
    {"others' copy as owner without it", none, true, none, "Personals",
     setRevisionOf(&Context::othersCopy), Refused},
    // Manual fields.
    {"manual name with its right",
     {urEditManualName},
     false,
     none,
     "Manuals",
     manualSave("ManualName"),
     Changes},
    {"manual name without it",
     {urEditManualUser1},
     false,
     none,
     "Manuals",
     manualSave("ManualName"),
     Refused},
    {"manual's first field with its right",
     {urEditManualUser1},
     false,
     none,
     "Manuals",
     manualSave("ManUser1"),
     Changes},
    {"manual's fourth field with its right",
     {urEditManualUser4},
     false,
     none,
     "Manuals",
     manualSave("ManUser4"),
     Changes},
    {"manual notes with their right",
     {urEditManualNotes},
     false,
     none,
     "Manuals",
     manualSave("ManUserMemo"),
     Changes},
    {"manual notes without it",
     {urEditManualUser4},
     false,
     none,
     "Manuals",
     manualSave("ManUserMemo"),
     Refused},
    {"manual field set with its right",
     {urEditManualUser3},
     false,
     none,
     "Manuals",
     [](Context &c) { c.zad.Manual()->SetValue(c.manual, "ManUser3", "x"); },
     Changes},
    {"manual field set without it",
     {urEditManualUser2},
     false,
     none,
     "Manuals",
     [](Context &c) { c.zad.Manual()->SetValue(c.manual, "ManUser3", "x"); },
     Refused},
    {"manual identifier set with every field right",
     {urEditManualName, urEditManualUser1, urEditManualUser2, urEditManualUser3, urEditManualUser4,
      urEditManualNotes},
     false,
     none,
     "Manuals",
     [](Context &c) { c.zad.Manual()->SetValue(c.manual, "ManualID", "other"); },
     Refused},
    // User fields.
    {"user name with its right",
     {urEditUserName},
     false,
     none,
     "Users",
     userSave("UserName"),
     Changes},
    {"user name without it",
     {urEditUserAlais},
     false,
     none,
     "Users",
     userSave("UserName"),
     Refused},
    {"alias with its right", {urEditUserAlais}, false, none, "Users", userSave("Alias"), Changes},
    {"title with its right", {urEditUserTitle}, false, none, "Users", userSave("Title"), Changes},
    {"e-mail with its right", {uredituseremail}, false, none, "Users", userSave("Email"), Changes},
    {"e-mail with the title's",
     {urEditUserTitle},
     false,
     none,
     "Users",
     userSave("Email"),
     Refused},
    // Keywords of the validated fields.
    {"keyword added with its right",
     {urAddKeywordsToValidatedFields},
     false,
     none,
     "ZADKeywords",
     [](Context &c) { c.zad.DataServer()->Keyword()->AddKeyword("DocUser1", "Sales"); },
     Changes},
    {"keyword added without it", none, false, none, "ZADKeywords",
     [](Context &c) { c.zad.DataServer()->Keyword()->AddKeyword("DocUser1", "Sales"); }, Refused},
    {"keyword removed with the right to add",
     {urAddKeywordsToValidatedFields},
     false,
     none,
     "ZADKeywords",
     [](Context &c) { c.zad.DataServer()->Keyword()->DeleteKeyword("DocUser1", "Kept", false); },
     Refused},
    {"user keyword added with its right",
     {urAddKeywordsToValidatedFields},
     false,
     none,
     "UserKeywords",
     [](Context &c) { c.zad.User()->AddKeyword(nullptr, "User01", "Sales"); },
     Changes},
    {"user keyword added without it", none, false, none, "UserKeywords",
     [](Context &c) { c.zad.User()->AddKeyword(nullptr, "User01", "Sales"); }, Refused},
    {"user keyword removed with the right to add",
     {urAddKeywordsToValidatedFields},
     false,
     none,
     "UserKeywords",
     [](Context &c) { c.zad.User()->DeleteKeyword(nullptr, "User01", "Kept"); },
     Refused},
    // The new-user wizard adds the user's row itself.
    {"new user with its right",
     {urCreateNewUser},
     false,
     none,
     "Users",
     [](Context &c) { c.zad.MainUser()->NewUser(*c.zad.User()->Records(-1)); },
     Changes},
    {"new user without it",
     {urDeleteUser},
     false,
     none,
     "Users",
     [](Context &c) { c.zad.MainUser()->NewUser(*c.zad.User()->Records(-1)); },
     Refused},
};

// Keeps the test's setup: actors with their own rights and a text snapshot of a table.
class FieldRights : public RelationSession
{
protected:
    /// A user in a workgroup of its own that grants `rights`.
    QString userWith(const QString &name, const QList<int> &rights)
    {
        // One character per right, all '0' to start. Right n sets character n-1; the list {3}, for
        // example, gives "001" followed by 252 zeros.
        QString access(255, QLatin1Char('0'));
        for (int right : rights)
            access[right - 1] = QLatin1Char('1');
        // The group takes the user's name, so each actor has a workgroup of its own.
        db.execute("INSERT INTO ZADGroups (GroupName, Access) VALUES (?, ?)", {name, access});
        // MAX(GroupID) picks the group just inserted, provided GroupIDs grow with each insert.
        return db.addUser(name, {}, db.scalar("SELECT MAX(GroupID) FROM ZADGroups").toInt());
    }

    /// Every row of `table` as text.
    QString rowsOf(const QString &table) const
    {
        // Reads through a connection of its own on the database file, not through the session
        // being tested.
        const auto rs = Connection::open(db.path())->openRecordset("SELECT * FROM " + table);
        QStringList rows;
        // SELECT * has no ORDER BY, so the comparison relies on the rows coming back in the same
        // order before and after the action.
        for (; !rs->Eof(); rs->MoveNext()) {
            QStringList values;
            for (int i = 0; i < rs->FieldCount(); ++i)
                values << rs->value(i).toString();
            // Fields are joined by '|' and rows by newlines, so any changed value, added row or
            // removed row changes the text.
            rows << values.join('|');
        }
        return rows.join('\n');
    }
};

TEST_F(FieldRights, EachChangeNeedsItsRight)
{
    const QString file = db.folder() + "/revision.txt";
    // Opening for writing creates an empty file, which is what the Location case stores; the
    // temporary QFile closes the file when it is destroyed.
    QFile(file).open(QIODevice::WriteOnly);
    // A "Kept" keyword in each keyword table gives the removal cases a row to delete. These rows
    // are inserted once and serve every case.
    db.execute("INSERT INTO ZADKeywords (FieldName, Keyword) VALUES ('DocUser1', 'Kept')");
    db.execute("INSERT INTO UserKeywords (FieldName, KeyWord) VALUES ('User01', 'Kept')");
    // Counts the cases, so every actor, document and manual gets a name of its own (Actor 1, D1,
    // M1, and so on).
    int n = 0;
    for (const Case &c : cases) {
        // Each case has objects of its own, so that cases do not meet.
        db.execute("DELETE FROM Documents");
        db.execute("DELETE FROM Manuals");
        const QString user = userWith(QString("Actor %1").arg(++n), c.rights);
        // Each case adds another user named "Target" and keeps its ID.
        const QString target = db.addUser("Target", {}, std::nullopt);
        const QString document = QString("D%1").arg(n);
        const int revision = addDocument(document);
        addManual(QString("M%1").arg(n), "Manual");
        // Owner cases add a row that makes the actor an owner of the document.
        if (c.owner)
            db.execute("INSERT INTO Owners (DocumentID, UserID) VALUES (?, ?)", {document, user});
        // Clears the owner rights first, so the rights set by an earlier case do not carry over
        // into this one.
        setOwnerRights({});
        for (int right : c.ownerRights)
            db.execute("UPDATE ZADConfig SET OwnerRights = substr(OwnerRights, 1, ?) || '1' || "
                       "substr(OwnerRights, ?)",
                       {right - 1, right + 1});
        // The login comes after the group, owner and owner-rights rows have been written.
        const auto session = login(QString("Actor %1").arg(n));
        // Fields in declaration order; one copy goes to the actor and one to User1, both of the
        // same document.
        Context context{*session,
                        user,
                        document,
                        revision,
                        QString("M%1").arg(n),
                        addCopy(user, document, "0", true),
                        addCopy("User1", document, "0", true),
                        target,
                        file};

        // The snapshot is taken after all the setup, so only the action itself can make the two
        // texts differ.
        const QString before = rowsOf(c.table);
        // A refusal must raise a DataError whose number is AccessDenied; any other kind of case
        // must raise nothing.
        if (c.outcome == Refused)
            EXPECT_EQ(dataErrorOf([&] { c.act(context); }).number(), LoginProfile::AccessDenied)
                << c.what;
        else
            EXPECT_NO_THROW(c.act(context)) << c.what;
        // Refused and ChangesNothing cases must leave the text the same; Changes cases must alter
        // it.
        EXPECT_EQ(rowsOf(c.table) != before, c.outcome == Changes) << c.what;
    }
}

} // namespace
