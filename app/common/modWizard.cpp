/*
 * Steps a wizard through its panels by button. WizardNavigate validates the current panel where
 * the button needs it and calls the window's hooks. stepTo walks from the neighbouring index in
 * one direction, asking Testing at each one, until a panel applies.
 */
#include "app/common/modWizard.h"

namespace {

/// Shows the nearest panel from `from` in steps of `step` that applies, in place of `panel`.
void stepTo(WizardWindow &window, int &panel, int from, int step, int count)
{
    // The loop stops at either end without changes when no panel applies. For example, with panel
    // 2, step -1, and Testing false for 1 and 0, the panel stays 2.
    for (int found = from; found >= 0 && found < count; found += step) {
        if (window.Testing(found)) {
            window.setPanelVisible(panel, false);
            window.setPanelVisible(found, true);
            panel = found;
            return;
        }
    }
}

} // namespace

void WizardNavigate(WizardWindow &window, int button, int &panel, int count)
{
    switch (button) {
    case wbFinish:
        if (window.Validation(panel))
            window.Finished();
        break;
    case wbBack:
        // Back on the first panel only beeps; validation is skipped.
        if (panel == 0)
            window.beep();
        else if (window.Validation(panel))
            stepTo(window, panel, panel - 1, -1, count);
        break;
    case wbNext:
        if (!window.Validation(panel))
            break;
        if (panel == count - 1)
            window.Completed();
        else
            stepTo(window, panel, panel + 1, 1, count);
        break;
    case wbCancel:
        window.Canceled();
        break;
    default:
        break;
    }
}
