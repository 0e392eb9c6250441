#pragma once

#include <QDialog>

class MessageService;
class Program;
class QLabel;
class QLineEdit;

/// The dialog that asks the user for one line of text (a column heading, a keyword, the name
/// of a query or a report). One instance serves the whole program: it is made on first use
/// and kept, hidden, between questions. Ask through GetInfo().
class frmGetInfo : public QDialog
{
    Q_OBJECT
public:
    explicit frmGetInfo(MessageService &messages, QWidget *parent = nullptr);

    /// Prepares a question: `prompt` above the answer box, `title` as the caption, at most
    /// `maxLength` characters (no limit for 0 or less), then `defaultText` in the box, to be
    /// shown selected so that typing replaces it. The question starts unanswered (Cancel).
    void prepare(const QString &title, const QString &prompt, const QString &defaultText,
                 int maxLength);

    /// The text of the answer box.
    QString answer() const;

    /// True when the user cancelled: Cancel, Escape or the close box. Set by each button.
    bool Cancel = true;

    /// OK: an empty answer is refused with a message and the dialog stays open.
    void accept() override;
    /// Cancel, Escape and the close box.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();

    MessageService &m_messages;
    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr;
};

/// Asks the user for one line of text in frmGetInfo (run through the program's DialogRunner)
/// and returns true with the text typed in `answer`; false, with `answer` emptied, when the
/// user cancelled.
bool GetInfo(Program &program, QString &answer, const QString &title, const QString &prompt,
             const QString &defaultText, int maxLength);
