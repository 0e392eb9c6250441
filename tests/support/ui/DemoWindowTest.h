#pragma once

#include "app/common/Program.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/ui/ListViewAdapter.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ui/DemoProgram.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

/// A test of record windows on a copy of the demonstration database (DemoProgram), logged in
/// as `user`: the program and its session, rows looked up by a value, and the windows'
/// controls by name, which throw when there is none.
class DemoWindowTest : public ::testing::Test
{
protected:
    explicit DemoWindowTest(const QString &user) : demo(user) {}

    Program &program() { return demo.program(); }
    vuvIVU &session() { return *program().oZAD; }
    LoginProfile &profile() { return *session().DataServer()->Profile(); }
    ScriptedMessages &messages() { return demo.t.messages; }

    /// The first value the statement `sql` reads.
    QVariant scalar(const QString &sql, const QVariantList &params = {})
    {
        return session().GetRecordset(sql, params)->value(0);
    }
    /// The `key` of the row of `table` whose `field` holds `value`.
    QString id(const char *table, const char *key, const char *field, const QString &value)
    {
        return fieldText(
            scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                       .arg(QLatin1String(key), QLatin1String(table), QLatin1String(field)),
                   {value}));
    }
    QString documentId(const QString &number)
    {
        return id("Documents", "DocumentID", "DocumentNumber", number);
    }
    QString userId(const QString &name) { return id("Users", "UserID", "UserName", name); }

    /// Keeps the program running when the windows under test close (the program ends when no
    /// window is left shown).
    void keepProgramRunning()
    {
        auto *keeper = new QWidget;
        keeper->setObjectName(QStringLiteral("keeper"));
        program().windows().add(keeper);
        keeper->show();
    }

    /// The database file the program has open.
    QString databasePath() { return program().cDatabasePath; }
    /// A session of another program on the same file, logged in as `user`.
    std::unique_ptr<vuvIVU> otherSession(const QString &user = QStringLiteral("Pat Sample"))
    {
        auto other = std::make_unique<vuvIVU>();
        other->Login(user, {}, Connection::connectionString(databasePath()));
        return other;
    }
    /// The file's integrity check and the rows that hang on what is gone
    /// (TestDatabase::soundness): "ok" for a sound file.
    QString soundness() { return TestDatabase::soundness(databasePath()); }

    template <typename T> static T *child(QWidget *window, const char *name)
    {
        auto *found = window->findChild<T *>(QLatin1String(name));
        if (!found)
            throw std::runtime_error(std::string("no control ") + name);
        return found;
    }
    /// The text of the line edit or plain text edit `name`.
    static QString text(QWidget *window, const char *name)
    {
        if (auto *box = window->findChild<QLineEdit *>(QLatin1String(name)))
            return box->text();
        return child<QPlainTextEdit>(window, name)->toPlainText();
    }
    /// Types `value` into the line edit or plain text edit `name` (in place of its text).
    static void type(QWidget *window, const char *name, const QString &value)
    {
        if (auto *box = window->findChild<QLineEdit *>(QLatin1String(name)))
            box->setText(value);
        else
            child<QPlainTextEdit>(window, name)->setPlainText(value);
    }
    static ListViewAdapter *list(QWidget *window, const char *name)
    {
        return child<ListViewAdapter>(window, name);
    }
    /// Shows the tab `tab` of the window's tab control "SSTab1".
    static void showTab(QWidget *window, int tab)
    {
        child<QTabWidget>(window, "SSTab1")->setCurrentIndex(tab);
    }
    /// The rows' texts in column `column`.
    static QStringList texts(ListViewAdapter *list, int column = 0)
    {
        QStringList shown;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            shown << list->topLevelItem(row)->text(column);
        return shown;
    }
    static QAction *tool(QWidget *window, const QString &band, const QString &name)
    {
        for (QAction *action : child<QWidget>(window, band.toLatin1())->actions()) {
            if (action->objectName() == name)
                return action;
        }
        throw std::runtime_error("no tool " + name.toStdString());
    }

    DemoProgram demo;
};
