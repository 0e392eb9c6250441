#include "app/users/frmSelectLoginName.h"
#include "app/users/frmWarnAgainst.h"
#include "platform/data/Recordset.h"
#include "tests/app/users/UsersFixture.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

/// The two dialogs of switching the user database; neither touches the database.
class SwitchDialogs : public UsersFixture
{
protected:
    static ScriptedDialogs::Handler clicking(const QString &button)
    {
        return [button](QDialog &dialog) {
            dialog.show();
            click(dialog, button);
            return dialog.result();
        };
    }
    static int closing(QDialog &dialog)
    {
        dialog.show();
        dialog.close();
        return dialog.result();
    }
};

TEST_F(SwitchDialogs, TheWarningContinuesOnlyOnContinue)
{
    frmWarnAgainst warning(program());
    EXPECT_EQ(warning.windowTitle(), "Warning - About to Change System");
    t.dialogs.expect("frmWarnAgainst", clicking("cmdContinue"))
        .expect("frmWarnAgainst", clicking("cmdCancel"))
        .expect("frmWarnAgainst", closing)
        .expect("frmWarnAgainst", clicking("cmdContinue"));
    EXPECT_TRUE(warning.Go());
    EXPECT_FALSE(warning.isVisible());
    EXPECT_FALSE(warning.Go());
    EXPECT_FALSE(warning.Go());
    EXPECT_TRUE(warning.Go()); // asked again, the earlier answer forgotten
}

// Continue removes every user's profile: Enter never chooses it. The warning opens on Cancel
// each time, whatever had the focus when it was last answered; Continue takes a click or Space.
TEST_F(SwitchDialogs, EnterNeverContinuesTheWarning)
{
    frmWarnAgainst warning(program());
    const auto pressing = [](const char *focused, Qt::Key key) {
        return [focused, key](QDialog &dialog) {
            dialog.show();
            // Active, so that the focus moves by focus events, as on a desktop.
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            EXPECT_EQ(dialog.focusWidget()->objectName(), "cmdCancel");
            if (*focused)
                dialog.findChild<QPushButton *>(focused)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(dialog.focusWidget(), key);
            return dialog.result();
        };
    };
    t.dialogs.expect("frmWarnAgainst", pressing("", Qt::Key_Return))
        .expect("frmWarnAgainst", pressing("cmdContinue", Qt::Key_Return))
        .expect("frmWarnAgainst", pressing("", Qt::Key_Enter))
        .expect("frmWarnAgainst", pressing("cmdContinue", Qt::Key_Space))
        .expect("frmWarnAgainst", pressing("", Qt::Key_Return));
    EXPECT_FALSE(warning.Go());
    EXPECT_FALSE(warning.Go());
    EXPECT_FALSE(warning.Go());
    EXPECT_TRUE(warning.Go());
    EXPECT_FALSE(warning.Go()); // Continue had the focus last: it opens on Cancel again
}

TEST_F(SwitchDialogs, TheLoginNameIsChosenFromTheUsers)
{
    frmSelectLoginName choice(program());
    EXPECT_EQ(choice.windowTitle(), "Select Login Name");
    auto users = Recordset::inMemory({FieldInfo::make("UserID", FieldType::Text, 50),
                                      FieldInfo::make("UserName", FieldType::Text, 50)});
    EXPECT_EQ(choice.Go(*users), ""); // no rows: nothing shown
    EXPECT_TRUE(t.dialogs.run().isEmpty());

    const QList<QVariantList> rows = {
        {"User7", "O'Neil"}, {"User8", nullValue()}, {"User9", "Ann"}, {"User10", "o'neil"}};
    for (const QVariantList &row : rows) {
        users->AddNew();
        users->setValue("UserID", row[0]);
        users->setValue("UserName", row[1]);
        users->Update();
    }
    const auto choose = [](int row) {
        return [row](QDialog &dialog) {
            dialog.show();
            auto *list = child<QListWidget>(dialog, "List1");
            EXPECT_EQ(list->count(), 3); // the user without a name is not listed
            list->setCurrentRow(row);
            click(dialog, "cmdSelect");
            return dialog.result();
        };
    };
    t.messages.expect("Please select a name from the list");
    t.dialogs
        .expect("frmSelectLoginName",
                [](QDialog &dialog) {
                    dialog.show();
                    click(dialog, "cmdSelect"); // nothing chosen: refused, stays
                    EXPECT_TRUE(dialog.isVisible());
                    dialog.close();
                    return dialog.result();
                })
        .expect("frmSelectLoginName", choose(1))
        .expect("frmSelectLoginName", choose(2));
    EXPECT_EQ(choice.Go(*users), "");
    EXPECT_EQ(choice.Go(*users), "User9");
    // The row chosen, not the first whose name differs only in letter case.
    EXPECT_EQ(choice.Go(*users), "User10");
}

} // namespace
