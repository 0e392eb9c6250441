#include "app/common/Openers.h"
#include "app/users/frmWorkGroupMaintenance.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/WorkgroupList.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/ui/ScreenReader.h"
#include "platform/ui/TreeViewAdapter.h"
#include "tests/app/users/UsersFixture.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>

namespace {

/// The workgroup window, opened by its opener and driven by a script.
class WorkgroupWindow : public UsersFixture
{
protected:
    void SetUp() override
    {
        editors = db.addGroup("Editors", {urViewDocumentList, urdeletedocument});
        readers = db.addGroup("Readers", {});
        ed = db.addUser("Ed", {}, editors);
        rea = db.addUser("Rea", {}, readers);
        guest = db.addUser("Guest", {}, std::nullopt);
    }

    /// Opens the window as the logged-in user and runs `script` on it, then closes it.
    void open(const std::function<void(frmWorkGroupMaintenance &)> &script)
    {
        t.dialogs.expect("frmWorkGroupMaintenance", [&script](QDialog &dialog) {
            dialog.show();
            script(static_cast<frmWorkGroupMaintenance &>(dialog));
            dialog.close();
            return dialog.result();
        });
        ShowWorkGroupMaintenance(program());
    }

    static QComboBox *combo(QWidget &w) { return child<QComboBox>(w, "Combo1"); }
    static void choose(QWidget &w, const QString &name)
    {
        combo(w)->setCurrentIndex(combo(w)->findText(name));
    }
    static TreeViewAdapter *tree(QWidget &w) { return child<TreeViewAdapter>(w, "TreeView1"); }
    static QTreeWidgetItem *right(QWidget &w, int n)
    {
        return tree(w)->findKey(QString::number(n));
    }
    static void setRight(QWidget &w, int n, bool on)
    {
        right(w, n)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    /// The rights checked in the tree, and whether they take clicks.
    static QList<int> checked(QWidget &w, bool *clickable = nullptr)
    {
        QList<int> rights;
        for (QTreeWidgetItemIterator it(tree(w)); *it; ++it) {
            if ((*it)->checkState(0) == Qt::Checked)
                rights << KeyedTreeWidget::tag(*it).toInt();
            if (clickable)
                *clickable = (*it)->flags().testFlag(Qt::ItemIsUserCheckable);
        }
        std::sort(rights.begin(), rights.end());
        return rights;
    }
    static QStringList names(QWidget &w, const char *list)
    {
        QStringList texts;
        auto *widget = child<QListWidget>(w, list);
        for (int i = 0; i < widget->count(); ++i)
            texts << widget->item(i)->text();
        return texts;
    }
    static void pick(QWidget &w, const char *list, const QString &name)
    {
        auto *widget = child<QListWidget>(w, list);
        widget->setCurrentItem(widget->findItems(name, Qt::MatchExactly).value(0));
    }
    static void tool(QWidget &w, const char *name) { child<QAction>(w, name)->trigger(); }

    int editors = 0;
    int readers = 0;
    QString ed;
    QString rea;
    QString guest;
};

TEST_F(WorkgroupWindow, OpensOnTheSuperUsersAndShowsTheBuiltInsReadOnly)
{
    loginAs("Admin");
    open([](frmWorkGroupMaintenance &w) {
        EXPECT_EQ(w.windowTitle(), "WorkGroup Maintenance");
        EXPECT_EQ(combo(w)->currentText(), "SuperUser (All permissions)");
        EXPECT_EQ(names(w, "List2"), QStringList{"Admin"});
        EXPECT_EQ(names(w, "List1"), (QStringList{"Admin", "Ed", "Guest", "Rea"}));
        bool clickable = true;
        const QList<int> all = checked(w, &clickable);
        int nodes = 0;
        for (QTreeWidgetItemIterator it(tree(w)); *it; ++it)
            ++nodes;
        EXPECT_EQ(all.size(), nodes);
        EXPECT_TRUE(all.contains(1) && all.contains(133));
        EXPECT_FALSE(clickable);

        choose(w, "View Only (No permissions)");
        EXPECT_TRUE(checked(w, &clickable).isEmpty());
        EXPECT_FALSE(clickable);
        EXPECT_FALSE(child<QPushButton>(w, "Command1_1")->isEnabled());

        choose(w, "Editors");
        EXPECT_EQ(checked(w, &clickable), (QList<int>{1, 3}));
        EXPECT_TRUE(clickable);
        EXPECT_EQ(names(w, "List2"), QStringList{"Ed"});
    });
}

// Names with umlauts sort among their base letters, in both lists.
TEST_F(WorkgroupWindow, UsersAndMembersAreListedInTheGeneralOrder)
{
    for (const char *name : {"Zander Olaf", "Öl Peter", "Ärger Hans", "anna Berg"})
        db.addUser(name, {}, editors);
    loginAs("Admin");
    open([](frmWorkGroupMaintenance &w) {
        EXPECT_EQ(names(w, "List1"), QStringList({"Admin", "anna Berg", "Ärger Hans", "Ed", "Guest",
                                                  "Öl Peter", "Rea", "Zander Olaf"}));
        choose(w, "Editors");
        EXPECT_EQ(names(w, "List2"),
                  QStringList({"anna Berg", "Ärger Hans", "Ed", "Öl Peter", "Zander Olaf"}));
    });
}

TEST_F(WorkgroupWindow, RightsAreStoredOnSwitchingAndClosingAndReadBack)
{
    loginAs("Admin");
    open([](frmWorkGroupMaintenance &w) {
        choose(w, "Editors");
        setRight(w, 12, true); // checks its group, 10, too
        setRight(w, 1, false); // clears 3 with it
        EXPECT_EQ(checked(w), (QList<int>{10, 12}));
        choose(w, "Readers");
        EXPECT_TRUE(checked(w).isEmpty());
        setRight(w, 133, true);
    });
    EXPECT_EQ(accessOf(editors), TestDatabase::accessString({10, 12}));
    EXPECT_EQ(accessOf(readers), TestDatabase::accessString({129, 133}));

    open([](frmWorkGroupMaintenance &w) {
        choose(w, "Readers");
        EXPECT_EQ(checked(w), (QList<int>{129, 133}));
    });
}

// Another administrator changes the rights of the workgroup shown: storing the window's
// rights keeps that change, and a workgroup whose rights the window left alone is not written.
TEST_F(WorkgroupWindow, StoringRightsKeepsWhatAnotherAdministratorChanged)
{
    loginAs("Admin");
    open([this](frmWorkGroupMaintenance &w) {
        choose(w, "Editors");
        db.execute(
            "UPDATE ZADGroups SET Access = ? WHERE GroupID = ?",
            {TestDatabase::accessString({urViewDocumentList, urdeletedocument, 20, 21}), editors});
        setRight(w, 3, false);
        choose(w, "Readers");
        db.execute("UPDATE ZADGroups SET Access = ? WHERE GroupID = ?",
                   {TestDatabase::accessString({20}), readers});
    });
    EXPECT_EQ(accessOf(editors), TestDatabase::accessString({urViewDocumentList, 20, 21}));
    EXPECT_EQ(accessOf(readers), TestDatabase::accessString({20}));
    EXPECT_EQ(db.soundness(), "ok");
}

TEST_F(WorkgroupWindow, NewWorkgroupsAndDeletedOnes)
{
    loginAs("Admin");
    program().oZAD->DataServer()->Profile()->setSetting("UserOptions", "0000100");
    open([this](frmWorkGroupMaintenance &w) {
        // Cancelling the name makes nothing; a name makes a workgroup shown at once, empty.
        t.dialogs.expect("frmGetInfo", QDialog::Rejected);
        t.dialogs.expect("frmGetInfo", [](QDialog &dialog) {
            EXPECT_EQ(dialog.windowTitle(), "New Workgroup");
            type(dialog, "Text1", "Auditors' 100%");
            click(dialog, "cmdOK");
            return dialog.result();
        });
        tool(w, "New Workgroup");
        EXPECT_EQ(combo(w)->count(), 4);
        choose(w, "Editors");
        setRight(w, 2, true);
        tool(w, "New Workgroup");
        EXPECT_EQ(combo(w)->currentText(), "Auditors' 100%");
        EXPECT_TRUE(checked(w).isEmpty());
        EXPECT_TRUE(names(w, "List2").isEmpty());
        EXPECT_EQ(accessOf(editors), TestDatabase::accessString({1, 2, 3})); // stored on the way

        // Deleting (confirmations are on): members fall back to view only, first entry shown.
        choose(w, "Editors");
        t.messages.expect("Are you sure you want to delete the workgroup Editors?", MsgAnswer::Yes);
        tool(w, "Delete Workgroup");
        EXPECT_EQ(combo(w)->findText("Editors"), -1);
        EXPECT_EQ(combo(w)->currentText(), "SuperUser (All permissions)");
        EXPECT_EQ(groupOf(ed).toInt(), 0);

        // The built-ins are not deleted.
        const int beeps = t.messages.beeps();
        choose(w, "View Only (No permissions)");
        tool(w, "Delete Workgroup");
        EXPECT_EQ(t.messages.beeps(), beeps + 1);
    });
    EXPECT_EQ(count("ZADGroups", "GroupName = ?", {"Auditors' 100%"}), 1);
    EXPECT_EQ(count("ZADGroups", "GroupID = ?", {editors}), 0);
}

TEST_F(WorkgroupWindow, ANewWorkgroupNamedAsAnotherIsRefused)
{
    loginAs("Admin");
    open([this](frmWorkGroupMaintenance &w) {
        for (const auto &[name, holder] :
             {std::pair{"EDITORS", "Editors"},
              {"superuser (all permissions)", "SuperUser (All permissions)"}}) {
            t.dialogs.expect("frmGetInfo", [name](QDialog &dialog) {
                type(dialog, "Text1", name);
                click(dialog, "cmdOK");
                return dialog.result();
            });
            t.messages.expect(QString("the workgroup \"%1\" already has this name").arg(holder));
            tool(w, "New Workgroup");
            EXPECT_TRUE(t.messages.done());
            EXPECT_EQ(combo(w)->count(), 4);
        }
    });
    EXPECT_EQ(count("ZADGroups"), 2);
}

TEST_F(WorkgroupWindow, MembersComeAndGo)
{
    loginAs("Admin");
    open([this](frmWorkGroupMaintenance &w) {
        choose(w, "Editors");
        // A user without a profile row gets one in the workgroup shown.
        pick(w, "List1", "Guest");
        click(w, "Command1_0");
        EXPECT_EQ(groupOf(guest).toInt(), editors);
        // Each change is told to a screen reader, whose keys stay on the list of all users.
        EXPECT_EQ(AnnouncedText(w), "Guest added to Editors");
        // A member already there: a beep, nothing changes.
        const int beeps = t.messages.beeps();
        click(w, "Command1_0");
        EXPECT_EQ(t.messages.beeps(), beeps + 1);
        EXPECT_EQ(AnnouncedText(w), "Guest is in Editors already");
        EXPECT_EQ(names(w, "List2"), (QStringList{"Ed", "Guest"}));
        // A member of another workgroup is moved after a question.
        pick(w, "List1", "Rea");
        t.messages.pressEnter("Are you sure you want to move Rea from Readers into Editors?");
        click(w, "Command1_0");
        EXPECT_EQ(groupOf(rea).toInt(), readers);
        t.messages.expect("Are you sure you want to move Rea from Readers into Editors?",
                          MsgAnswer::Yes);
        click(w, "Command1_0");
        EXPECT_EQ(groupOf(rea).toInt(), editors);
        // "<" takes a member back to view only.
        pick(w, "List2", "Ed");
        click(w, "Command1_1");
        EXPECT_EQ(groupOf(ed).toInt(), 0);
        EXPECT_EQ(AnnouncedText(w), "Ed taken out of Editors");
        EXPECT_EQ(names(w, "List2"), (QStringList{"Guest", "Rea"}));
    });
}

// The only member of the super users neither moves into another workgroup nor is taken out:
// the window says why, without the question, and changes nothing until there is another one.
TEST_F(WorkgroupWindow, TheOnlySuperUserStaysInTheSuperUsers)
{
    loginAs("Admin");
    open([this](frmWorkGroupMaintenance &w) {
        const QString admin = "User1";
        pick(w, "List2", "Admin");
        t.messages.expect("Admin is the only super user");
        click(w, "Command1_1");
        EXPECT_EQ(names(w, "List2"), QStringList{"Admin"});
        choose(w, "Editors");
        pick(w, "List1", "Admin");
        t.messages.expect("Admin is the only super user");
        click(w, "Command1_0");
        EXPECT_EQ(names(w, "List2"), QStringList{"Ed"});
        EXPECT_EQ(groupOf(admin), -1);

        choose(w, "SuperUser (All permissions)");
        pick(w, "List1", "Ed");
        t.messages.expect("Are you sure you want to move Ed from Editors into SuperUser",
                          MsgAnswer::Yes);
        click(w, "Command1_0");
        pick(w, "List2", "Admin");
        click(w, "Command1_1");
        EXPECT_EQ(groupOf(admin), 0);
        EXPECT_EQ(names(w, "List2"), QStringList{"Ed"});
    });
    EXPECT_TRUE(t.messages.done());
}

// Two programs on one file: workgroups and a user that the other program deletes while the
// window is open. The rights of a workgroup that is gone and a member added to it are refused
// once, in plain words, and the workgroup leaves the list; a user who is gone joins nothing.
TEST_F(WorkgroupWindow, WhatAnotherProgramDeletedTakesNoMembersNorRights)
{
    loginAs("Admin");
    open([this](frmWorkGroupMaintenance &w) {
        const QString gone = QStringLiteral("This workgroup no longer exists: it was deleted.");
        choose(w, "Editors");
        loginAdmin()->DataServer()->Groups()->DeleteGroup(editors);
        setRight(w, 2, true);
        t.messages.expect(gone, MsgAnswer::OK);
        choose(w, "Readers");
        EXPECT_EQ(combo(w)->currentText(), "Readers");
        EXPECT_EQ(combo(w)->findText("Editors"), -1);
        EXPECT_EQ(names(w, "List2"), QStringList{"Rea"});

        loginAdmin()->DataServer()->Groups()->DeleteGroup(readers);
        pick(w, "List1", "Guest");
        t.messages.expect(gone, MsgAnswer::OK);
        click(w, "Command1_0");
        EXPECT_EQ(combo(w)->findText("Readers"), -1);
        EXPECT_EQ(combo(w)->currentText(), "SuperUser (All permissions)");
        EXPECT_EQ(names(w, "List2"), QStringList{"Admin"});

        loginAdmin()->User()->DeleteUser(guest);
        pick(w, "List1", "Guest");
        t.messages.expect("This user no longer exists: it was deleted.", MsgAnswer::OK);
        click(w, "Command1_0");
        EXPECT_EQ(names(w, "List2"), QStringList{"Admin"});
    });
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(db.soundness(), "ok");
}

// Two programs on one file: a member of another workgroup is moved into the one shown after
// the other program deleted it. The question names the workgroup as the window shows it; the
// move is refused once and the member stays where it was.
TEST_F(WorkgroupWindow, AMoveIntoAWorkgroupAnotherProgramDeletedAsksByTheNameShown)
{
    loginAs("Admin");
    open([this](frmWorkGroupMaintenance &w) {
        choose(w, "Editors");
        loginAdmin()->DataServer()->Groups()->DeleteGroup(editors);
        pick(w, "List1", "Rea");
        t.messages.expect("Are you sure you want to move Rea from Readers into Editors?",
                          MsgAnswer::Yes);
        t.messages.expect("This workgroup no longer exists: it was deleted.", MsgAnswer::OK);
        click(w, "Command1_0");
        EXPECT_EQ(groupOf(rea).toInt(), readers);
        EXPECT_EQ(combo(w)->findText("Editors"), -1);
    });
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(db.soundness(), "ok");
}

TEST_F(WorkgroupWindow, OnlyForSuperUsers)
{
    // Right 52 lets a user change workgroups, not maintain them or make super users.
    addUser("Manager", {urChangeUsersWorkGroup, urEditManualUser2});
    loginAs("Manager");
    EXPECT_EQ(dataErrorOf([&] { ShowWorkGroupMaintenance(program()); }).number(),
              LoginProfile::AccessDenied);
    EXPECT_TRUE(t.dialogs.run().isEmpty());
    vuvIvuUser &user = *program().oZAD->User();
    EXPECT_EQ(dataErrorOf([&] { user.ChangeWorkGroup(ed, "-1"); }).number(),
              LoginProfile::AccessDenied);
    EXPECT_EQ(groupOf(ed).toInt(), editors);
}

} // namespace
