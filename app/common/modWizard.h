#pragma once

// The wizard engine: the rules by which a wizard's buttons step through its panels. A wizard
// is a dialog with a stack of panels, one shown at a time, and four buttons; the engine knows
// nothing of the wizard's subject and asks the wizard what it needs through WizardWindow.
// The dialogs themselves derive from WizardDialog, which WizardStart shows.

/// The buttons of a wizard, by their index in its button set.
enum WizardButton { wbFinish = 0, wbBack = 1, wbNext = 2, wbCancel = 3 };

/// What the engine asks of a wizard window.
class WizardWindow
{
public:
    virtual ~WizardWindow() = default;

    /// True when the entries of `panel` allow leaving it.
    virtual bool Validation(int panel) = 0;
    /// True when `panel` applies in the present state; false skips it. Asked again at every
    /// step, so that a choice on one panel can add or remove later ones.
    virtual bool Testing(int panel) = 0;
    /// Fills the window's lists before it is shown.
    virtual void LoadNecessaryData() = 0;
    /// The Finish button, after the current panel validated.
    virtual void Finished() = 0;
    /// Next on the last panel, after it validated.
    virtual void Completed() = 0;
    /// The Cancel button (and the window's close box), without validation.
    virtual void Canceled() = 0;

    /// Shows or hides panel `panel`.
    virtual void setPanelVisible(int panel, bool visible) = 0;
    /// The system's warning sound.
    virtual void beep() = 0;
};

/// Carries out a press of `button` (a WizardButton; any other value does nothing) on a wizard
/// with `count` panels whose current panel is `panel`:
/// - Finish: when the current panel validates, Finished.
/// - Back: on panel 0 a beep, without validation. Otherwise, when the current panel
///   validates, the nearest earlier panel that applies is shown and becomes `panel`; none
///   applies: nothing changes.
/// - Next: when the current panel validates, Completed on the last panel; otherwise the
///   nearest later panel that applies is shown and becomes `panel`; none applies: nothing
///   changes.
/// - Cancel: Canceled, without validation.
/// The engine never enables or disables the buttons; a wizard that wants that does it itself.
void WizardNavigate(WizardWindow &window, int button, int &panel, int count);
