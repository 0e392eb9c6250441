#pragma once

#include <QDialog>
#include <QList>

class Program;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QTabWidget;

/// The user's own preferences ("User Preferences"): whether new documents, manuals, users and
/// revisions are made through their wizards, whether deletions are confirmed, and whether a
/// new word typed in a validated field is added to its keyword list after a question or at
/// once. They are one text of "1"/"0" characters, the user's "UserOptions" (character n for
/// option n of eUserOption). Shown by ShowUserOptions.
class frmUserOptions : public QDialog
{
    Q_OBJECT
public:
    explicit frmUserOptions(Program &program, QWidget *parent = nullptr);

    /// Shows `options`: check box i checked when character i + 1 is "1" (a missing character
    /// is off); the option to ask before adding a word chosen when character 6 is "1", else
    /// the option to add it at once. An empty text shows the options in effect for a user who
    /// never chose (Rights::userOptionsOrDefault).
    void setUserOptions(const QString &options);
    /// The options shown, as seven characters: the check boxes in order, then "10" when asking
    /// before adding a word is chosen, else "01".
    QString userOptions() const;

private:
    void buildControls();

    Program &m_program;
    QTabWidget *SSTab1 = nullptr;
    QList<QCheckBox *> chkOptions;
    QList<QRadioButton *> Option1;
    QPushButton *cmdTips = nullptr;
};

/// Shows the logged-in user's preferences and, when the user presses OK, stores them in the
/// user's profile at once. An error of the profile is thrown to the caller.
void ShowUserOptions(Program &program);
