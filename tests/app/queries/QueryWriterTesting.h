#pragma once

#include "app/common/PickCallbacks.h"
#include "app/common/Program.h"
#include "tests/support/ui/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// What the tests of the query writers share: answers to the name questions, a stand-in for the
// list windows the writers hand their queries to, and finding controls by name.

/// The control `name` of `window`; fails the test when there is none.
template <class Control> Control *control(QWidget &window, const QString &name)
{
    auto *found = window.findChild<Control *>(name);
    EXPECT_NE(found, nullptr) << qPrintable(name);
    return found;
}

inline void click(QWidget &window, const QString &button)
{
    control<QAbstractButton>(window, button)->click();
}

/// Replaces the text of a line edit (or an editable combo box) as the user types it.
inline void type(QWidget &window, const QString &name, const QString &text)
{
    QWidget *box = control<QWidget>(window, name);
    if (auto *combo = qobject_cast<QComboBox *>(box))
        box = combo->lineEdit();
    auto *edit = qobject_cast<QLineEdit *>(box);
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}

inline void choose(QWidget &window, const QString &list, int index)
{
    control<QComboBox>(window, list)->setCurrentIndex(index);
}

/// The answer to frmGetInfo: `text` typed, then OK (or Cancel when `text` is null).
inline ScriptedDialogs::Handler answer(const QString &text)
{
    return [text](QDialog &dialog) {
        dialog.show();
        if (text.isNull()) {
            dialog.reject();
        } else {
            auto *box = dialog.findChild<QLineEdit *>("Text1");
            box->setText(text);
            dialog.findChild<QPushButton *>("cmdOK")->click();
        }
        return dialog.result();
    };
}

/// The answer to frmSaveAs: `name` typed, then OK.
inline ScriptedDialogs::Handler nameAnswer(const QString &name)
{
    return [name](QDialog &dialog) {
        dialog.show();
        dialog.findChild<QLineEdit *>("txtQueryName")->setText(name);
        dialog.findChild<QPushButton *>("cmdOK")->click();
        return dialog.result();
    };
}

/// The names of the controls that Tab reaches in `window` after `from`, in order, to the end of
/// the window: those shown, enabled and taking the focus by Tab (the inner line edit of an
/// editable combo box, which has no name, left out).
inline QStringList tabOrder(QWidget &window, QWidget *from)
{
    QStringList order;
    for (QWidget *widget = from->nextInFocusChain(); widget != &window;
         widget = widget->nextInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(&window) &&
            widget->isEnabled() && !widget->objectName().isEmpty() &&
            !widget->objectName().startsWith("qt_"))
            order.append(widget->objectName());
    }
    return order;
}

/// Lets the windows that were unloaded go.
inline void dropUnloaded()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// A list window that takes the queries a writer hands over, and reads its list of user
/// queries again when told.
class ListStandIn : public QWidget, public QueryTarget, public UserQueryTarget, public UserQueryList
{
public:
    ListStandIn(Program &program, const QString &name)
    {
        setObjectName(name);
        program.windows().add(this);
    }
    void SetQuery(const QString &QueryName, qint32 QueryID) override
    {
        handed.append(QueryName + "=" + QString::number(QueryID));
    }
    void SetUserQuery(qint32 &QueryID) override { handed.append(QString::number(QueryID)); }
    void LoadUserQueries() override { ++queryListsRead; }

    QStringList handed;
    int queryListsRead = 0;
};
