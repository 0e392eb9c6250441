#pragma once

#include <QObject>

class MessageService;
class QApplication;

/// The keys that act alike in every window of the application, whatever control has the
/// focus. While the object lives:
///
/// - Shift+F10 opens the context menu of the control that has the focus, as the Menu key does:
///   the window gets the same keyboard context-menu event, which it hands to that control.
/// - An Alt+letter (or digit, or sign) that no menu and no access key took changes no text:
///   the focused field does not take it as typed, and `messages` beeps. A user who looks for
///   a menu that the window does not have must not change the record.
/// - Ctrl+Tab and Ctrl+Shift+Tab show the next and the previous enabled tab of the tab control
///   that holds the focus, or else of the window's one tab control shown, also from a field
///   outside it. A focus left on a page that is no longer shown goes to the tab bar.
/// - A drop-down list opens on its current entry; one with no entry chosen marks none, and
///   Down reaches its first entry.
/// - A list or tree shows its current row: one that takes the focus other than by a click
///   (which chooses a row itself) with a row current and none selected selects that row.
///   A list makes its first row current without marking it as it takes the focus, so that
///   Down went on to the second row, and the row a command acted on was not the one that
///   looked chosen.
/// - Tab into a group of radio buttons that exclude each other goes to the one chosen. The
///   toolkit lets Tab in only through the button of the group that had the focus last, and
///   through each before any had it, so that Tab reached the first of a group that had never
///   had the focus ("Controlled, not selected") while another was chosen.
class KeyboardRules : public QObject
{
    Q_OBJECT
public:
    /// Watches the keys of `application` until the object is deleted.
    KeyboardRules(QApplication &application, MessageService &messages);

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    MessageService &m_messages;
    /// Why the focus moved last; read once the control that took it has handled that.
    Qt::FocusReason m_focusReason = Qt::OtherFocusReason;
};
