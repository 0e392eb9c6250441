#pragma once

#include <QDialog>

class Program;
class QLabel;
class QLineEdit;
class QPushButton;

/// The login window: a user name and a password for the database being opened, created or
/// converted. It is loaded on first use and kept, hidden, between uses (LoginWindow());
/// the caller shows it modally through the program's DialogRunner and reads `Canceled`.
///
/// The password box shows every character as "*". The password is read once with
/// takePassword(), which empties the box, so no typed password stays behind in the window.
class frmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit frmLogin(Program &program, QWidget *parent = nullptr);

    /// True when the user left the window without logging in: Cancel, Escape or the close
    /// box. The caller sets it false before each display.
    bool Canceled = false;

    /// Fills the name box with `userName` and the notice line with `notice`, and empties the
    /// password box. Each time the window opens, the focus is in the first empty box and
    /// Login is the default button.
    void prepare(const QString &userName, const QString &notice);

    QString userName() const;
    /// The password typed; the password box is emptied.
    QString takePassword();

    /// Cancel, Escape and the close box: `Canceled` is set and the window hidden.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();

    QLabel *Label4 = nullptr;
    QLabel *label1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Text2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *cmdLogin = nullptr;
    QPushButton *cmdCancel = nullptr;
};

/// The login window of `program`, loaded on first use.
frmLogin &LoginWindow(Program &program);
