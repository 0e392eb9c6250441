#pragma once

#include "app/common/Program.h"
#include "tests/dataserver/RelationSession.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/TestProgram.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>

/// The windows of users and workgroups on a test database (RelationSession), with the program
/// logged in through `t`.
class UsersFixture : public RelationSession
{
public:
    /// Logs the program in as `name`.
    void loginAs(const QString &name, const QString &password = {})
    {
        t.login(db.connectionString(), name, password);
    }
    Program &program() { return t.program(); }

    /// The child `name` of `window`; fails the test when there is none.
    template <typename T> static T *child(const QWidget &window, const QString &name)
    {
        auto *found = window.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    static void click(const QWidget &window, const QString &button)
    {
        child<QAbstractButton>(window, button)->click();
    }
    static void type(const QWidget &window, const QString &box, const QString &text)
    {
        child<QLineEdit>(window, box)->setText(text);
    }

    /// The rights string of workgroup `group` as stored.
    QString accessOf(int group) const
    {
        return db.scalar("SELECT Access FROM ZADGroups WHERE GroupID = ?", {group}).toString();
    }
    /// The workgroup of `userId` as stored (Null when none, Empty without a profile row).
    QVariant groupOf(const QString &userId) const
    {
        return db.scalar("SELECT GroupID FROM ZADProfiles WHERE UserID = ?", {userId});
    }

    TestProgram t;
};
