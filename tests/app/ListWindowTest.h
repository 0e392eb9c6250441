#pragma once

#include "app/common/Program.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Connection.h"
#include "tests/support/ui/TestProgram.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

/// A test of a list window on a copy of the demonstration database (the file that the test's
/// TESSIVO_DEMO_DATABASE names), with the program `t` of the test.
class ListWindowTest : public ::testing::Test
{
protected:
    ListWindowTest()
    {
        path = dir.filePath("Tessivo Demo.tdb");
        if (!QFile::copy(QStringLiteral(TESSIVO_DEMO_DATABASE), path))
            throw std::runtime_error("cannot copy the demonstration database");
    }

    /// Logs `user` in with the user options `options` (the sixth asks before deleting).
    void login(const QString &user = "Pat Sample", const QString &options = "0000000")
    {
        t.login(connectionString(), user);
        profile().setSetting("UserOptions", options);
    }

    QString connectionString() const { return "Provider=Tessivo.SQLite;Data Source=" + path; }

    LoginProfile &profile() { return *t.program().oZAD->DataServer()->Profile(); }

    /// A value of Pat Sample's profile as the file holds it; closing the last window ends the
    /// program's session.
    QVariant stored(const QString &setting) const
    {
        return Connection::open(path)->scalar(
            QStringLiteral("SELECT %1 FROM ZADProfiles WHERE UserID = 'User1'").arg(setting));
    }

    void execute(const QString &sql, const QVariantList &params = {}) const
    {
        Connection::open(path)->execute(sql, params);
    }

    static QAction *tool(QWidget *window, const QString &band, const QString &name)
    {
        for (QAction *action : window->findChild<QWidget *>(band)->actions()) {
            if (action->objectName() == name)
                return action;
        }
        throw std::runtime_error("no tool " + name.toStdString());
    }

    /// Chooses the query `name` in the list's query tool, as the user does.
    static void selectQuery(QWidget *list, const QString &name)
    {
        auto *combo = list->findChild<QComboBox *>("QuerySelect");
        const int index = combo->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    static bool shows(QWidget *list, const char *label)
    {
        return list->findChild<QLabel *>(label)->isVisibleTo(list);
    }

    QTemporaryDir dir;
    QString path;
    TestProgram t;
};
