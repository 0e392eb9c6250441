#pragma once

class Program;
class QWidget;
class SpellChecker;

// The spelling commands of the record windows ("Check Spelling", the spelling options and
// "Reset Defaults") on the program's one checker, and the checks of single fields they are
// made of.
//
// A field is a line edit, a text edit or an editable combo box that the user can change: a
// read-only field, a password field, a date field, a drop-down list and the text boxes of a
// window's tool bars are not fields. Word offsets are those of the field's plain text.

/// Checks the whole text of `field` with `spell`, whose word prompt must be set: the caret
/// goes to the start, each word that needs the user is selected in the field before the word
/// dialog asks about it, and replacements go into the field as they are made (each one can be
/// undone). Pending events but the user's input are processed before the check goes on after
/// each word. True when the text was checked to its end; false when the user cancelled or the
/// check failed (spell.ResultCode() is then positive). A control that is not a field is left
/// alone (true).
bool SpellCheckControl(SpellChecker &spell, QWidget *field);

/// Checks the selected text of `field` the same way, on a copy: the field and its selection
/// stay as they are while the words are asked about, and when the check ran to its end with
/// replacements, the corrected copy takes the selection's place, the rest of the field
/// unchanged.
bool SpellCheckSelection(SpellChecker &spell, QWidget *field);

/// "Check Spelling" for `window`, with the user's spelling options and the word dialog of the
/// program. When the field that has the focus holds a selection, the selection is checked
/// first and the user is asked whether to check the other fields too. Then every field of
/// the window that is shown (on any page of a tab control) and enabled is checked in tab
/// order, until the user cancels. "Spell Check Operation Complete" ends it, or, when the
/// check failed (no standard dictionary), the reason; the options are saved either way. A word
/// that cannot be added to the custom dictionary is asked about again, with the reason.
void SpellCheckForm(Program &program, QWidget *window);

/// The program's checker takes the user's stored spelling options; SaveSpellerSettings stores
/// them, loadSpellerDefaults gives it the starting options and stores those ("Reset
/// Defaults"). An error is shown with Abort, Retry and Ignore: Retry tries again.
void LoadSpellerSettings(Program &program);
void SaveSpellerSettings(Program &program);
void loadSpellerDefaults(Program &program);

/// The spelling options command: the stored options in the options dialog, stored again when
/// the dialog closes.
void ShowSpellerOptions(Program &program, QWidget *window);
