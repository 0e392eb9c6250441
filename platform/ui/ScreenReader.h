#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

class QAccessibleEvent;

// What a screen reader reads of the program's windows beyond what the toolkit tells of itself:
// names of controls that no label beside them names, notices of what changed on its own, and
// the guard that keeps a password's characters off the accessibility bus.

/// Names `control` for a screen reader `name`, read with `description` after it when one is
/// given: for a control that no label beside it names (a label whose buddy it is names it).
/// A list box is read by its value on this desktop, and a reader that reads a label tied to
/// it reads no value: its description tells `name` (and `description` after it).
void SetReadName(QWidget &control, const QString &name, const QString &description = {});

/// The name a screen reader reads for `control`: its accessible name, or for a list box (whose
/// accessible name is its value) the texts of the labels tied to it, else its description.
QString ReadName(QWidget &control);

/// Names for a screen reader the controls of `window` that a label names through its buddy
/// where the toolkit reads no name from the label: a buddy that is not the label's sibling
/// (a field inside a row of its own), and a list, table or tree, which the toolkit names only
/// by its accessible name; and the one list, table or tree of a tab's page, by the tab. The name
/// is the caption, and follows it when the caption changes and this is called again; a control
/// named otherwise keeps its name.
void NameFromLabels(QWidget &window);

/// While it lives, NameFromLabels runs on every window of `application` as it shows.
class LabelNames : public QObject
{
    Q_OBJECT
public:
    explicit LabelNames(QObject &application);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

/// While it lives, a list, table or tree that takes the focus from the keyboard is read at its
/// current row, which it gets (its first) when it has none: the toolkit tells the row only when
/// it changes, so that a reader Tabbing into a list reads the list alone. The row's expanded and
/// check states are told as they change, which the toolkit leaves untold.
class CurrentRows : public QObject
{
    Q_OBJECT
public:
    explicit CurrentRows(QObject &application);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

/// Tells a screen reader `text` at once, whatever it reads at the moment: a state that changed
/// after a step, a list shown anew, a print that ended. Nothing shows on the screen; the reader
/// reads it as a notice of `window`'s window (an AnnouncementBox there, shown anew).
void Announce(QWidget &window, const QString &text);
/// The last text Announce told over `window`'s window; empty when none.
QString AnnouncedText(const QWidget &window);

/// The empty place in a window that Announce shows again with each notice: the accessibility
/// bus reads it as a notification named with the notice, which a screen reader reads as it
/// shows.
class AnnouncementBox : public QWidget
{
    Q_OBJECT
public:
    explicit AnnouncementBox(QWidget *window);
};

/// Keeps the characters typed into a box that hides them (a password's) off the accessibility
/// bus, where the toolkit's text events would carry them as typed while the box reads empty:
/// the text events of such a box carry the characters it shows in their place, and a box that
/// shows none sends none. Every other event passes unchanged, to the handler installed before
/// (tests record with one) or else to the desktop's accessibility. Installed once, as the
/// program starts.
void InstallHiddenTextGuard();
/// The guard's handler: what it does with one event.
void GuardHiddenText(QAccessibleEvent *event);

/// Makes every text box (QLineEdit) read whole by a screen reader from now on: the toolkit's
/// accessibility of a text box tells its text as runs of no characters, which a reader that
/// reads a box's text run by run takes as the text without its last character, and it hangs
/// when asked for the word at the end of the text. The text boxes get an accessibility of the
/// program's own that tells one run and the last word there, and is otherwise the toolkit's:
/// a box that hides its text (a password's) tells only its echo characters, or nothing.
void InstallTextBoxReading();
