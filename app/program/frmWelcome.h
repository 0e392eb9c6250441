#pragma once

#include <QDialog>
#include <QList>

class Program;
class QCheckBox;
class QLabel;
class QPushButton;

/// The welcome screen: the choice of a database to begin with. Shown modally by Main and
/// ChooseDatabase, which read `options` when it has been hidden.
///
/// Each choice is a button and a caption beside it, the control arrays `Command1` and `label`
/// (objectNames "Command1_0" .. "Command1_3" and "label_0" .. "label_3", index 0 at the top);
/// pointing at either underlines the caption in red. `Check1` shows and sets
/// whether the screen comes at start-up (setting "ShowWelcome" of section "Settings").
class frmWelcome : public QDialog
{
    Q_OBJECT
public:
    /// The choices, as `options` holds them.
    enum Choice : qint16 {
        NoChoice = 0,
        DemoDatabase = 1,
        NewDatabase = 2,
        OpenDatabase = 3,
        LastDatabase = 4,
    };

    explicit frmWelcome(Program &program, QWidget *parent = nullptr);

    /// The choice made: 1 to 4, or 0 when the screen was closed without one.
    qint16 options = NoChoice;

    /// The close box and Escape: stores "On" or "Off" as `Check1` says and hides the screen
    /// without a choice.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void buildControls();
    /// Button i: the choice; "Off" is stored when `Check1` is clear, nothing when it is ticked.
    void buttonClicked(int index);
    /// Caption i: the choice; "On" or "Off" is stored as `Check1` says.
    void captionClicked(int index);
    void storeShowWelcome();
    /// Underlines caption `index` in red; -1 returns every caption to rest.
    void highlight(int index);

    Program &m_program;
    QLabel *Label1 = nullptr;
    QList<QPushButton *> Command1;
    QList<QLabel *> label;
    QCheckBox *Check1 = nullptr;
};
