#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// A list that a message tells: its first items in the message's text, and every item in the
/// message's details (Message::details) when the text names only some, so that a message
/// stays small on a small screen and still tells all that a step touches.
struct ToldList
{
    /// "<heading> (<count>): <first items>; and <n> more, named in the details." with the
    /// items separated by "; ", or empty for no items.
    QString text;
    /// "<heading> (<count>):" and every item on a line of its own; empty when `text` names
    /// every item.
    QString details;
};

/// Tells `items` under `heading`, naming at most `named` of them in the text.
ToldList tellList(const QString &heading, const QStringList &items, int named = 5);

/// The details of `lists` that have any, one after another with an empty line between.
QString joinedDetails(const QList<ToldList> &lists);
