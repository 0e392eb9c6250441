/*
 * Tests WizardNavigate, which applies one button press to a WizardWindow through its hooks and
 * moves the panel index it is given by reference among a stated number of panels. RecordingWizard
 * answers Validation and Testing from sets of panel numbers and logs every hook call. Each case
 * compares the panel after the press and the exact order of calls.
 */
#include "app/common/modWizard.h"
#include "tests/support/QtPrinters.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

/// A wizard that answers from sets of panels and writes down what the engine asks of it.
class RecordingWizard : public WizardWindow
{
public:
    bool Validation(int panel) override
    {
        calls.append(QStringLiteral("Validation %1").arg(panel));
        return !invalid.contains(panel);
    }
    bool Testing(int panel) override
    {
        calls.append(QStringLiteral("Testing %1").arg(panel));
        return !skipped.contains(panel);
    }
    void LoadNecessaryData() override { calls.append(QStringLiteral("LoadNecessaryData")); }
    void Finished() override { calls.append(QStringLiteral("Finished")); }
    void Completed() override { calls.append(QStringLiteral("Completed")); }
    void Canceled() override { calls.append(QStringLiteral("Canceled")); }
    // Logged as "show n" or "hide n", so a move appears as the old panel hidden, then the new one
    // shown.
    void setPanelVisible(int panel, bool visible) override
    {
        calls.append(QStringLiteral("%1 %2").arg(visible ? "show" : "hide").arg(panel));
    }
    void beep() override { calls.append(QStringLiteral("beep")); }

    /// Panels whose Validation fails, and panels that do not apply.
    QSet<int> invalid, skipped;
    QStringList calls;
};

TEST(WizardNavigate, StepsOnlyFromValidPanelsToPanelsThatApply)
{
    const struct
    {
        const char *what;
        int button;
        int panel;
        QSet<int> invalid, skipped;
        int panelAfter;
        const char *calls;
    } cases[] = {
        {"Finish", wbFinish, 2, {}, {}, 2, "Validation 2, Finished"},
        {"Finish refused", wbFinish, 2, {2}, {}, 2, "Validation 2"},
        {"Finish ignores the other panels", wbFinish, 1, {0, 3}, {2}, 1, "Validation 1, Finished"},
        {"Back on panel 0", wbBack, 0, {0}, {}, 0, "beep"},
        {"Back", wbBack, 2, {}, {}, 1, "Validation 2, Testing 1, hide 2, show 1"},
        {"Back refused", wbBack, 2, {2}, {}, 2, "Validation 2"},
        {"Back skips", wbBack, 3, {}, {2}, 1, "Validation 3, Testing 2, Testing 1, hide 3, show 1"},
        {"Back with none before", wbBack, 2, {}, {0, 1}, 2, "Validation 2, Testing 1, Testing 0"},
        {"Next", wbNext, 0, {}, {}, 1, "Validation 0, Testing 1, hide 0, show 1"},
        {"Next refused", wbNext, 0, {0}, {}, 0, "Validation 0"},
        {"Next skips", wbNext, 1, {}, {2}, 3, "Validation 1, Testing 2, Testing 3, hide 1, show 3"},
        {"Next with none after", wbNext, 1, {}, {2, 3}, 1, "Validation 1, Testing 2, Testing 3"},
        {"Next on the last panel", wbNext, 3, {}, {}, 3, "Validation 3, Completed"},
        {"Next on the last panel refused", wbNext, 3, {3}, {}, 3, "Validation 3"},
        {"Cancel", wbCancel, 2, {2}, {}, 2, "Canceled"},
        {"no such button", 4, 2, {}, {}, 2, ""},
        {"no such button below", -1, 2, {}, {}, 2, ""},
    };
    // A fresh wizard for each case keeps calls and sets from leaking between cases.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingWizard wizard;
        wizard.invalid = c.invalid;
        wizard.skipped = c.skipped;
        int panel = c.panel;
        // The cases use four panels, 0 to 3. In "Back skips", panel 3 validates, Testing refuses 2
        // and accepts 1, so 3 is hidden, 1 is shown and panel becomes 1. Only the current panel is
        // validated, Cancel reaches Canceled even on an invalid panel, and 4 and -1 produce no
        // calls at all.
        WizardNavigate(wizard, c.button, panel, 4);
        EXPECT_EQ(panel, c.panelAfter);
        EXPECT_EQ(wizard.calls.join(", "), c.calls);
    }
}

TEST(WizardNavigate, AsksWhichPanelsApplyAtEveryStep)
{
    RecordingWizard wizard;
    int panel = 0;
    wizard.skipped = {1};
    // With panel 1 skipped, Next goes from 0 to 2 among three panels.
    WizardNavigate(wizard, wbNext, panel, 3);
    EXPECT_EQ(panel, 2);

    // A choice made meanwhile brings panel 1 in.
    wizard.skipped.clear();
    wizard.calls.clear();
    WizardNavigate(wizard, wbBack, panel, 3);
    EXPECT_EQ(panel, 1);
    EXPECT_EQ(wizard.calls.join(", "), "Validation 2, Testing 1, hide 2, show 1");
}

} // namespace
