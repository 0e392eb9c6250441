#pragma once

// Running the creating wizards through their openers on a copy of the demonstration
// database, with the dialog scripted: the steps run while the wizard is shown.

#include "app/common/Program.h"
#include "app/common/WizardDialog.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/runtime/GeneralOrder.h"
#include "platform/ui/ListViewAdapter.h"
#include "tests/support/GeneralOrderNames.h"
#include "tests/support/ui/DemoProgram.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

class WizardTest : public ::testing::Test
{
protected:
    WizardTest()
    {
        // The document, manual and revision wizards; keywords added after asking.
        demo.program().oZAD->DataServer()->Profile()->setSetting("UserOptions", "1101010");
    }
    ~WizardTest() override
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == "frmDocument")
                window->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Program &program() { return demo.program(); }
    vuvIVU &session() { return *program().oZAD; }
    ScriptedMessages &messages() { return demo.t.messages; }

    /// Expects the wizard `name` and runs `steps` on it while it is shown.
    void whileShown(const QString &name, const std::function<void(WizardDialog &)> &steps)
    {
        demo.t.dialogs.expect(name, [steps](QDialog &dialog) {
            dialog.show();
            steps(static_cast<WizardDialog &>(dialog));
            return dialog.result();
        });
    }

    template <typename T> static T *child(QWidget &window, const QString &name)
    {
        auto *found = window.findChild<T *>(name);
        if (!found)
            throw std::runtime_error("no control " + name.toStdString());
        return found;
    }
    static int panel(QWidget &w) { return child<QStackedWidget>(w, "Panels")->currentIndex(); }
    static void press(QWidget &w, WizardButton button)
    {
        child<QPushButton>(w, QStringLiteral("Command1_%1").arg(int(button)))->click();
    }
    /// Presses Next until panel `target` is shown.
    static void nextTo(QWidget &w, int target)
    {
        for (int step = 0; panel(w) < target && step < 20; ++step)
            press(w, wbNext);
        ASSERT_EQ(panel(w), target);
    }
    /// The panels shown by pressing `button` until the panel stays or `last` is reached.
    static QList<int> walk(QWidget &w, WizardButton button, int last)
    {
        QList<int> shown;
        while (panel(w) != last) {
            const int before = panel(w);
            press(w, button);
            if (panel(w) == before)
                break;
            shown << panel(w);
        }
        return shown;
    }
    /// Checks the row of `list` whose text is `text`.
    static void check(QWidget &w, const QString &list, const QString &text)
    {
        auto *rows = child<ListViewAdapter>(w, list);
        const auto found = rows->findItems(text, Qt::MatchExactly);
        if (found.isEmpty())
            throw std::runtime_error("no row " + text.toStdString());
        found.first()->setCheckState(0, Qt::Checked);
    }

    QVariant scalar(const QString &sql, const QVariantList &params = {})
    {
        return session().GetRecordset(sql, params)->value(0);
    }
    /// The values of the first column that `sql` selects, sorted.
    QStringList column(const QString &sql, const QVariantList &params = {})
    {
        QStringList values;
        const auto rs = session().GetRecordset(sql, params);
        for (; rs->RecordCount() > 0 && !rs->Eof(); rs->MoveNext())
            values << fieldText(rs->value(0));
        values.sort();
        return values;
    }
    /// Every row of the tables the wizards write, as a fingerprint of the database.
    QList<int> counts()
    {
        QList<int> result;
        for (const char *table : {"Documents", "Revisions", "Manuals", "ManualContents", "Owners",
                                  "Routing", "Personals", "ZADKeywords"})
            result << scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
        return result;
    }
    /// Gives the rows of `table` after its first one, in the order they were made, the names
    /// of shuffledGeneralOrderNames() in `column`, as far as there are rows; returns the names
    /// given. The first user is the one logged in.
    QStringList giveGeneralOrderNames(const QString &table, const QString &column)
    {
        QStringList given;
        for (const QString &name : shuffledGeneralOrderNames()) {
            const QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = (SELECT rowid "
                                               "FROM %1 ORDER BY rowid LIMIT 1 OFFSET ?)")
                                    .arg(table, column);
            if (session().Execute(sql, {name, given.size() + 1}) == 0)
                break;
            given << name;
        }
        return given;
    }
    /// Expects `shown` in the general order, holding every name of `given`.
    static void expectGeneralOrder(const QStringList &shown, const QStringList &given)
    {
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), GeneralOrder::Less()))
            << shown.join(" | ").toStdString();
        for (const QString &name : given)
            EXPECT_TRUE(shown.contains(name)) << name.toStdString();
    }
    static QStringList texts(const QComboBox &combo)
    {
        QStringList shown;
        for (int i = 0; i < combo.count(); ++i)
            shown << combo.itemText(i);
        return shown;
    }
    static QStringList texts(const ListViewAdapter &list)
    {
        QStringList shown;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            shown << list.topLevelItem(i)->text(0);
        return shown;
    }

    QString userId(const QString &name)
    {
        return fieldText(scalar("SELECT UserID FROM Users WHERE UserName = ?", {name}));
    }
    QString documentId(const QString &number)
    {
        return fieldText(
            scalar("SELECT DocumentID FROM Documents WHERE DocumentNumber = ?", {number}));
    }

    DemoProgram demo;
};
