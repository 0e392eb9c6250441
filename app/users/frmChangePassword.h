#pragma once

#include <QDialog>

class Program;
class QLabel;
class PasswordEntry;

/// The dialog in which the logged-in user sets a new password of their own ("Change
/// Password"): typed twice in masked boxes, and handed as typed (less leading and trailing
/// blanks) to the user server, which stores its hash. Shown by ShowChangePassword.
class frmChangePassword : public QDialog
{
    Q_OBJECT
public:
    explicit frmChangePassword(Program &program, QWidget *parent = nullptr);

    /// OK: trims both boxes; two different texts are refused with a message, and two empty
    /// ones asked about (No, the default, keeps the dialog); otherwise the password goes to
    /// the user server and the dialog closes, after showing the server's refusal if any.
    void accept() override;

private:
    void buildControls();

    Program &m_program;
    QLabel *lblUserName = nullptr;
    PasswordEntry *passwords = nullptr;
};
