#pragma once

#include <QString>
#include <functional>

class KeywordList;
class Program;
class QComboBox;
class QFocusEvent;

// The keyword fields of the record windows and wizards: editable combo boxes offering a
// validated field's keyword list, whose new values the user may add to the list.

/// A new editable combo box named `name` for a keyword list: it inserts nothing by itself, and
/// takes the width its layout gives it rather than that of its longest keyword, which may be as
/// long as its field takes, so that no window grows past the screen from the keywords it offers.
QComboBox *KeywordBox(const QString &name);

/// A new editable keyword combo box named `name` (KeywordBox) that completes a typed text only
/// with keywords in the same letter case, and keeps its text at most 50 characters
/// (LimitComboText). `focusOut` runs when the user leaves it (LeavesField).
QComboBox *NewKeywordCombo(Program &program, const QString &name,
                           const std::function<void()> &focusOut);

/// True when the focus-out `event` is the user leaving the field. A menu, a popup or another
/// window (a message box among them) only borrows the focus: it comes back to the field
/// afterwards, so those are no leaving.
bool LeavesField(const QFocusEvent &event);

/// When `combo` holds a text that is not blank and not in the keyword list `field` of
/// `keywords` in any letter case (KeywordList::Contains), AskAddToList decides whether to add
/// it (`listName` names the list in the question); an accepted text that the list takes is
/// added to the combo box's items too. A refused one stays in the field. Nothing is asked while
/// another question is up (a keyword question or any other modal box over the combo box's window).
void OfferNewKeyword(Program &program, KeywordList &keywords, QComboBox &combo,
                     const QString &field, const QString &listName);
/// The same for the keyword lists of the session's data server.
void OfferNewKeyword(Program &program, QComboBox &combo, const QString &field,
                     const QString &listName);
