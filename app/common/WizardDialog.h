#pragma once

#include "app/common/modWizard.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

class NullableDateEdit;
class Program;
class QLabel;
class QPushButton;
class QStackedWidget;
class Recordset;
struct CreatedRecord;

/// The base of the program's wizards: a picture column at the left (`Image1`), the panels at
/// the right (`Panels`, one shown at a time) and the buttons at the bottom (`Command1`,
/// indexed as WizardButton: "&Finish", "< &Back", "&Next >", "Cancel"). Each button goes to
/// WizardNavigate with the button's index and `CurrentPanel`; Escape and the window's close
/// box are Cancel, and the window closes only when Canceled ends the dialog. A button runs as
/// one command of the window (see command()). Enter presses the default button: Next, or
/// Finish on the last panel and wherever Next cannot be pressed. A panel, when it shows, gives
/// the focus to its first input, so that typing goes into it and never presses a button; a
/// panel without one gives it to the button that Enter presses. A step that is refused gives
/// the focus back to the panel (its first input), unless the refusal gave it to a field of the
/// panel (the one it names), so that a screen reader reads where to mend it. A panel shown by
/// Next or Back is told to a screen reader as a notice ("Next page", "Previous page"), with
/// which it reads the texts of the window, which it would not read otherwise.
///
/// F1 shows the wizard's help topic (setHelpContext) at the part that explains the panel shown.
///
/// A wizard adds its panels in order with addPanel, answers the WizardWindow members, and
/// ends itself with done() (or hide()) from Finished, Completed and Canceled. Unless a wizard
/// says otherwise, every panel applies, Next on the last panel does what Finish does, and
/// Cancel ends the wizard without a result. It is run by Start.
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

    /// Runs the wizard (WizardStart); returns when it ends.
    virtual void Start();

    bool Testing(int panel) override;
    void Completed() override;
    void Canceled() override;

    /// The panel shown, kept in step by WizardNavigate.
    int CurrentPanel = 0;

protected:
    /// Adds `panel` as the next panel and returns its index. F1 on it shows the part
    /// `helpSection` (an element's id) of the wizard's help topic; the top of it when empty.
    int addPanel(QWidget *panel, const QString &helpSection = {});
    /// The help topic F1 shows; 0, the general topic, until a wizard sets its own.
    void setHelpContext(int context) { m_helpContext = context; }

    /// Escape and the close box: the Cancel button.
    void reject() override;
    /// The panel shown takes the focus (focusPanel).
    void showEvent(QShowEvent *event) override;
    /// Next or Finish changed: the default button is chosen again (chooseDefault).
    bool eventFilter(QObject *watched, QEvent *event) override;

    /// Runs `work` as a command of the window (CommandScope): an error it throws is shown, and
    /// another command meanwhile is refused.
    void command(const std::function<void()> &work);
    /// True when `date` is empty or reads as a date. Otherwise the refusal naming the box as
    /// `name` is told and the box takes the focus: a date is refused on the page it was typed
    /// on, not at Finish.
    bool acceptsDate(NullableDateEdit &date, const QString &name);

    QLabel *Image1 = nullptr;
    QStackedWidget *Panels = nullptr;
    QList<QPushButton *> Command1;

private:
    void buildControls();
    void navigate(int button);
    /// The help of the panel shown.
    void showHelp();
    void focusPanel();
    /// Makes Finish the default button on the last panel and where Next cannot be pressed,
    /// Next elsewhere.
    void chooseDefault();

    Program &m_program;
    bool m_busy = false;
    int m_helpContext = 0;
    /// The part of the help topic for each panel, by index.
    QStringList m_helpSections;
};

/// A wizard that makes one record and hands its identifier back in `id`.
class RecordWizard : public WizardDialog
{
    Q_OBJECT
public:
    using WizardDialog::WizardDialog;

    /// The new record's identifier; empty until the record is made, and after Cancel.
    QString id;
    /// The recordset the new record is added to (the opener's list); may be null.
    std::shared_ptr<Recordset> rs;

    void Canceled() override;

protected:
    /// Ends the wizard with the record `made`: its identifier goes to `id`, and the relations
    /// that were refused are told once the wizard is out of sight.
    void finishWith(const CreatedRecord &made);
};

/// Shows `window` modally through the program's DialogRunner with panel 0 shown, after its
/// LoadNecessaryData, centred on the screen; returns when the wizard ends, with the dialog's
/// result.
int WizardStart(WizardDialog &window);
