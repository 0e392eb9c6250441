#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

class QAccessibleEvent;

// What a screen reader reads of the program's windows beyond what the toolkit tells of itself:
// names of controls that no label beside them names, notices of what changed on its own, the
// events handed to the accessibility bus, and the accessibilities of text and list boxes.

/// Names `control` for a screen reader `name`, read with `description` after it when one is
/// given: for a control that no label beside it names (a label whose buddy it is names it).
void SetReadName(QWidget &control, const QString &name, const QString &description = {});

/// The name a screen reader reads for `control`: its accessible name, or for a list box the
/// texts of the labels tied to it, else the name given to it.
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

/// Hands every accessibility event of the program to PassReaderEvent first, then to the handler
/// installed before (tests record with one) or else to the desktop's accessibility. Installed
/// once, as the program starts.
void InstallReaderEvents();
/// What reaches the accessibility bus of one event, which is otherwise passed on unchanged:
/// - The characters typed into a box that hides them (a password's) stay off the bus, where the
///   toolkit's text events would carry them as typed while the box reads empty: the text events
///   of such a box carry the characters it shows in their place, and a box that shows none sends
///   none.
/// - A control's text cursor or selection moved as it takes the focus, before its focus is told
///   (a text box Tabbed into), is not told: a reader told of the cursor first takes the control
///   as read already and reads nothing of it, so that an empty text box was silent. Nor is the
///   selection of a control without the focus, which a text box clears as it loses the focus
///   and a reader read as "Text unselected" before each control Tabbed into.
void PassReaderEvent(QAccessibleEvent *event);

/// Makes the text boxes and list boxes read by a screen reader from now on with accessibilities
/// of the program's own, otherwise the toolkit's:
/// - A text box (QLineEdit) is read whole: the toolkit's tells its text as runs of no
///   characters, which a reader that reads a box's text run by run takes as the text without its
///   last character, and hangs when asked for the word at the end of the text. The program's
///   tells one run and the last word there; a box that hides its text (a password's) tells only
///   its echo characters, or nothing.
/// - A list box (QComboBox) is named by the name given to it or the label tied to it, and tells
///   its value as its text, which a reader reads after the name: the toolkit's makes the value
///   its name, which a reader reads in place of a label tied to it, so a labelled box was read
///   without its value and a box in a named group by its value alone. A new value chosen from
///   the keyboard while its list is closed is told as a notice, which a reader reads of no list
///   box on its own.
void InstallControlReading();
