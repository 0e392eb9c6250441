#pragma once

#include <QWidget>

class MessageService;
class QLineEdit;

/// A new password typed twice: two rows of a label and a masked box, "txtPassword" and
/// "txtConfirm". The labels are named `labelNames` and captioned `captions`, in that order.
class PasswordEntry : public QWidget
{
    Q_OBJECT
public:
    PasswordEntry(const QStringList &labelNames, const QStringList &captions,
                  QWidget *parent = nullptr);

    QLineEdit *password() const { return m_password; }
    QLineEdit *confirm() const { return m_confirm; }

    /// True when both boxes hold the same text; otherwise tells the user so, over the window
    /// the rows stand in, and returns false.
    bool confirmed(MessageService &messages) const;

private:
    QLineEdit *m_password;
    QLineEdit *m_confirm;
};
