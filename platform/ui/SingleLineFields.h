#pragma once

#include <QObject>
#include <QString>

class QApplication;

/// A line edit shows each line break of its text, and every other control character but the
/// tab, as a blank, and a tab as a run of blanks, yet keeps the character: a text of two lines
/// pasted or dropped into a single-line field would be stored as two lines while the field shows
/// one. While the object lives, every line edit of the application that shows its text (not a
/// password) and has no validator of its own turns each of those characters, the tab included,
/// into one blank as they come in, so that the field stores what it shows.
class SingleLineFields : public QObject
{
    Q_OBJECT
public:
    /// Watches the line edits of `application` until the object is deleted.
    explicit SingleLineFields(QApplication &application);

    /// `text` as a line edit shows it: each character it draws as blanks made one blank.
    static QString shownText(QString text);

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;
};
