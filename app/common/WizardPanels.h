#pragma once

#include <QString>
#include <QStringList>

class ListViewAdapter;
class Program;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
struct ListViewFields;
class Recordset;

// What the wizards that create records build their panels from: texts, and check lists whose
// rows carry a record's identifier as their tag.

/// A word-wrapped text named `name`.
QLabel *WizardText(const QString &name, const QString &text);

/// A line edit named `name` holding `text`, of at most `maxLength` characters.
QLineEdit *WizardLineEdit(const QString &name, int maxLength, const QString &text = {});

/// A small "..." button named `name` with the tip `tip`, beside a field that it fills with a
/// choice (a file, a query); a screen reader reads it as the tip and an ellipsis.
QPushButton *BrowseButton(const QString &name, const QString &tip);

/// The closing panel: `first`, a blank line, `second`.
QWidget *WizardClosingPanel(QLabel *first, QLabel *second);

/// Whenever `edit` takes the focus while it still holds `placeholder`, its whole text is
/// selected, so that typing replaces it.
void SelectPlaceholderOnFocus(QLineEdit *edit, const QString &placeholder);

/// A panel of `text` over `list`, which fills the rest of it.
QWidget *WizardListPanel(QLabel *text, QWidget *list);

/// A new list of check boxes named `name`, of one column headed `heading`.
ListViewAdapter *NewCheckList(const QString &name, const QString &heading);

/// Fills `list` as LoadListView does, every row with an empty check box.
void FillCheckList(Program &program, ListViewAdapter &list, int icon, Recordset *rs,
                   const ListViewFields &fields);

/// The tags of the checked rows, in list order.
QStringList CheckedTags(const ListViewAdapter &list);
/// The keys of the checked rows, in list order.
QStringList CheckedKeys(const ListViewAdapter &list);

/// Checks the row whose key is `key`; nothing when there is none.
void CheckKey(ListViewAdapter &list, const QString &key);

/// Tells the user, when `refusals` is not empty, that the record was made without the
/// relations refused, and why.
void TellRefusals(Program &program, QWidget *parent, const QStringList &refusals);
