#pragma once

#include <QString>
#include <functional>

class Program;
class QComboBox;

// The keyword fields of the record windows and wizards: editable combo boxes offering a
// validated field's keyword list, whose new values the user may add to the list.

/// A new editable keyword combo box named `name`: it inserts nothing by itself, compares
/// keywords in their letter case (another case is another keyword), and keeps its text at
/// most 50 characters (LimitComboText). `focusOut` runs when it loses the keyboard focus.
QComboBox *NewKeywordCombo(Program &program, const QString &name,
                           const std::function<void()> &focusOut);

/// When `combo` holds a text that is not blank and not in the keyword list `field` of the
/// session's data server, AskAddToList decides whether to add it (`listName` names the list in
/// the question); an accepted text is added to the list and to the combo box's items. A
/// refused one stays in the field.
void OfferNewKeyword(Program &program, QComboBox &combo, const QString &field,
                     const QString &listName);
