#pragma once

class CommandBar;
class QString;

// The clipboard commands of the record windows. Each acts on the text control that has the
// focus (a line edit, also inside a combo or spin box, a text edit or a plain-text edit) and
// does nothing on any other control.

/// Empties the clipboard, then puts the selected text on it (nothing for a password box).
void EditCopy();

/// Puts the selected text on the clipboard and removes it; nothing on a read-only control.
void EditCut();

/// Replaces the selection by the clipboard's text; nothing on a read-only control.
void EditPaste();

/// Removes the selected text; nothing without a selection or on a read-only control.
void EditDelete();

/// Each time the menu `band` of `bar` opens, enables its tools "Cut", "Copy", "Paste" and
/// "Delete" by what they can do on the control that has the focus: Cut and Delete need a
/// selected text that may be changed, Copy a selected text, Paste a text that may be changed.
/// On a list, where there is no text to act on, all four are disabled. A tool the menu does
/// not hold is passed over.
void EditToolsFollowFocus(CommandBar &bar, const QString &band);
