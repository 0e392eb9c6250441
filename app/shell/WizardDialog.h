#pragma once

#include "app/shell/modWizard.h"

#include <QDialog>
#include <QList>
#include <functional>

class Program;
class QLabel;
class QPushButton;
class QStackedWidget;

/// The base of the program's wizards: a picture column at the left (`Image1`), the panels at
/// the right (`Panels`, one shown at a time) and the buttons at the bottom (`Command1`,
/// indexed as WizardButton: "&Finish", "< &Back", "&Next >", "Cancel"). Each button goes to
/// WizardNavigate with the button's index and `CurrentPanel`; Escape and the window's close
/// box are Cancel, and the window closes only when Canceled ends the dialog. A button runs as
/// one command of the window (see command()).
///
/// A wizard adds its panels in order with addPanel, answers the WizardWindow members, and
/// ends itself with done() (or hide()) from Finished, Completed and Canceled. It is run by
/// WizardStart.
class WizardDialog : public QDialog, public WizardWindow
{
    Q_OBJECT
public:
    explicit WizardDialog(Program &program, QWidget *parent = nullptr);

    Program &program() const { return m_program; }

    /// The number of panels.
    int panelCount() const;
    /// Showing a panel makes it the one shown; hiding one is left to the next one shown.
    void setPanelVisible(int panel, bool visible) override;
    void beep() override;

    /// The panel shown, kept in step by WizardNavigate.
    int CurrentPanel = 0;

protected:
    /// Adds `panel` as the next panel and returns its index.
    int addPanel(QWidget *panel);

    /// Escape and the close box: the Cancel button.
    void reject() override;

    /// Runs `work` as a command of the window (CommandScope): an error it throws is shown, and
    /// another command meanwhile is refused.
    void command(const std::function<void()> &work);

    QLabel *Image1 = nullptr;
    QStackedWidget *Panels = nullptr;
    QList<QPushButton *> Command1;

private:
    void buildControls();
    void navigate(int button);

    Program &m_program;
    bool m_busy = false;
};

/// Shows `window` modally through the program's DialogRunner with panel 0 shown, after its
/// LoadNecessaryData, centred on the screen; returns when the wizard ends, with the dialog's
/// result.
int WizardStart(WizardDialog &window);
