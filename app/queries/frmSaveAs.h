#pragma once

#include <QDialog>

class MessageService;
class Program;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

/// The query-name dialog: asks for the name of a new query, or of a copy of the query shown,
/// beside the names that exist (CheckQueryName says which it takes). Made and run only by
/// GetQueryName.
class frmSaveAs : public QDialog
{
    Q_OBJECT
public:
    explicit frmSaveAs(MessageService &messages, QWidget *parent = nullptr);

    /// True once the user confirmed a name the dialog accepts; false after Cancel or the close
    /// box.
    bool bOK = false;
    /// True while a new query is named, false while a copy is: a taken name is then refused,
    /// or replaces the query of that name after a question.
    bool bModeNew = true;

    /// Lists the item texts of `combo`, in order, as the names that exist.
    void comboQueries(const QComboBox &combo);
    /// The prompt above the name box.
    void setPrompt(const QString &prompt);
    /// The name box: `name` shown, at most `maxLength` characters (no limit for 0).
    void setName(const QString &name, int maxLength);
    /// The name typed, blanks around it removed.
    QString name() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    /// OK: checks the name, and hides the dialog with bOK set when it is taken.
    void checkName();
    void focusName();

    MessageService &m_messages;
    QLabel *Label1 = nullptr;
    QLineEdit *txtQueryName = nullptr;
    QListWidget *listQueryNames = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};

/// Asks for a query's name in frmSaveAs (run through the program's DialogRunner): for a new
/// query when `modeNew`, else for a copy; `caption` and `prompt` as given, the item texts of
/// `combo` as the names that exist, `defaultName` in the name box, the name at most
/// `maxLength` characters (0: no limit). Returns the accepted name without the blanks around
/// it, or "" when the user cancelled.
QString GetQueryName(Program &program, bool modeNew, const QString &caption, const QString &prompt,
                     const QComboBox &combo, const QString &defaultName, int maxLength = 0);
