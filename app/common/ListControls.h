#pragma once

#include "outside/redoda/KeyValueItem.h"

#include <QList>
#include <QString>

class ListViewAdapter;
class MessageService;
class QComboBox;
class QListWidget;
class Recordset;
class riRozaVaroze;
class UserServer;

// Filling the windows' combo boxes, list boxes and list views from recordsets. The number an
// item carries (a query's or user's identifier) is its item data (Qt::UserRole). None of
// these opens or closes a recordset it is given; they leave it where their walk ended.

/// Fills `combo` with the keyword list of the validated field `field` of `dataServer`: only
/// when `reload` is true or the combo box is empty, and only when a field is named. Every
/// non-Null "Keyword" is added in order; the item equal to the text shown before (exactly)
/// is selected again, and an editable combo box whose text is no longer in the list keeps it.
void LoadKeywordList(riRozaVaroze &dataServer, QComboBox &combo, bool reload, const QString &field);

/// Fills `combo` with the stored queries of `dataServer` the user may use: every non-empty
/// "QueryName" with its "QueryID" as item data. The query `selectedQueryId` is selected when
/// it is 1 or more; otherwise nothing is.
void LoadQueryList(riRozaVaroze &dataServer, QComboBox &combo, qint32 selectedQueryId);

/// Empties the control and adds, from the first row of `rs` (none when `rs` is null or has no
/// rows), the field `textField` of every row where it is not Null, with the field `idField`
/// as item data when one is named. No item is selected.
void LoadCombo(QComboBox &control, Recordset *rs, const QString &textField, const QString &idField);
void LoadCombo(QListWidget &control, Recordset *rs, const QString &textField,
               const QString &idField);

/// Adds one item per entry of `items`, in order: its value as the text, its key as item data.
void AddComboItem(QComboBox &combo, const QList<KeyValueItem> &items);

/// For a combo box's text-changed handler: a text longer than `maxLength` is cut to its first
/// `maxLength` characters with a beep, the caret staying where it was.
void LimitComboText(QComboBox &combo, int maxLength, MessageService &messages);

/// The fields a list view's rows are made of; an empty name is not used.
struct ListViewFields
{
    /// The row's text. "UserName" is looked up by the row's "UserID" in the user datasource
    /// unless `textFromField` is set.
    QString text;
    /// Column 1: "RevisionStatus" shows the status text, "No" the text "No" itself.
    QString firstColumn = {};
    /// Column 2.
    QString secondColumn = {};
    QString tag = {};
    /// The row's key is `keyPrefix` followed by this field.
    QString key = {};
    QString keyPrefix = {};
    bool textFromField = false;
};

/// Empties `listView` and, when `rs` reports rows, adds one row per record with the picture
/// `icon`, hidden while it fills. Any field that cannot be read leaves its part of the row
/// empty. `users` looks up user names (see ListViewFields::text). The list view is visible
/// afterwards, also when there was nothing to add.
void LoadListView(int icon, ListViewAdapter &listView, Recordset *rs, const ListViewFields &fields,
                  UserServer &users);
