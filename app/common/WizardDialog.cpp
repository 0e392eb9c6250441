/*
 * Builds the window shared by all wizards and drives its panels, default button and focus. Each
 * button press goes through navigate, which runs WizardNavigate as one command of the window.
 * After a step that stays on the same panel, navigate puts the focus back on that panel.
 * chooseDefault decides which button Enter presses; it runs when a panel is shown and, through the
 * event filter installed on Next and Finish, whenever either is enabled, disabled, shown or
 * hidden. focusPanel relies on firstInput, which walks the window's Tab chain. WizardStart shows
 * panel 0, loads the wizard's data, sizes and centres the window, and runs it modally.
 */
#include "app/common/WizardDialog.h"

#include "app/common/DesktopCommands.h"
#include "app/common/Program.h"
#include "app/common/WizardPanels.h"
#include "dataserver/RecordObject.h"
#include "outside/utilities/Utilities.h"
#include "platform/ui/CommandScope.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NullableDateEdit.h"
#include "platform/ui/ScreenReader.h"
#include "platform/ui/Twips.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {

/// The smallest wizard window, and the width of its picture column (where the panels start).
constexpr int windowWidthTwips = 5625;
constexpr int windowHeightTwips = 4380;
constexpr int panelLeftTwips = 1845;

/// An option button that Tab passes by: one not chosen beside one that is.
bool optionNotChosen(const QWidget &control)
{
    const auto *option = qobject_cast<const QRadioButton *>(&control);
    if (!option || option->isChecked() || !option->autoExclusive())
        return false;
    // The auto-exclusive group is the option's siblings under the same parent; when none of them
    // is checked, an unchecked option still counts as reachable by Tab.
    const auto options =
        option->parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
    return std::any_of(options.begin(), options.end(),
                       [](const QRadioButton *other) { return other->isChecked(); });
}

/// The first control of `panel` that Tab reaches in `window`; none for a panel of texts.
QWidget *firstInput(QWidget &window, const QWidget &panel)
{
    // The Tab chain is a ring, so the walk starts after the window and stops when it comes back to
    // it. isVisibleTo is used so the check also works before the window itself is shown.
    for (QWidget *control = window.nextInFocusChain(); control != &window;
         control = control->nextInFocusChain()) {
        if (panel.isAncestorOf(control) && (control->focusPolicy() & Qt::TabFocus) &&
            control->isEnabled() && control->isVisibleTo(&window) && !optionNotChosen(*control))
            return control;
    }
    return nullptr;
}

} // namespace

WizardDialog::WizardDialog(Program &program, QWidget *parent) : QDialog(parent), m_program(program)
{
    buildControls();
}

void WizardDialog::buildControls()
{
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFrameShape(QFrame::StyledPanel);
    Image1->setFrameShadow(QFrame::Sunken);
    Image1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The panels start where the picture column ends.
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    // Two layout margins are subtracted so that the picture column, together with the margin
    // around it, ends where the panels begin at panelLeftTwips.
    Image1->setFixedWidth(Twips::toPixels(panelLeftTwips) - 2 * margin);

    Panels = new QStackedWidget;
    Panels->setObjectName(QStringLiteral("Panels"));

    const QString captions[] = {tr("&Finish"), tr("< &Back"), tr("&Next >"), tr("Cancel")};
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // Command1 is filled in WizardButton order, so Command1[index] is always the button with that
    // index; captions is listed in the same order.
    for (int index = wbFinish; index <= wbCancel; ++index) {
        auto *button = new QPushButton(captions[index]);
        button->setObjectName(QStringLiteral("Command1_%1").arg(index));
        // Without auto-default, a button that takes the focus does not become the one Enter
        // presses, so chooseDefault alone decides.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, index] { navigate(index); });
        Command1.append(button);
    }
    Command1[wbNext]->setDefault(true);
    // A wizard shows, hides, enables and disables Next and Finish as its panels change.
    Command1[wbNext]->installEventFilter(this);
    Command1[wbFinish]->installEventFilter(this);
    // Back and Next side by side, then Finish and Cancel.
    for (int index : {wbBack, wbNext, wbFinish, wbCancel})
        buttons->addWidget(Command1[index]);
    // The layout holds the stretch at position 0, Back at 1 and Next at 2. The spacing inserted at
    // 3 therefore separates Next from Finish by twice the usual gap.
    buttons->insertSpacing(3, style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing) * 2);

    auto *body = new QHBoxLayout;
    body->addWidget(Image1);
    body->addWidget(Panels, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);
    layout->addLayout(buttons);
    setMinimumSize(Twips::toPixels(windowWidthTwips), Twips::toPixels(windowHeightTwips));

    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &WizardDialog::showHelp);
}

void WizardDialog::showHelp()
{
    // value() returns an empty section when the index has no entry, for example index -1 with no
    // panels; the top of the topic is shown then.
    const QString section = m_helpSections.value(Panels->currentIndex());
    if (section.isEmpty())
        ShowHelpContext(m_program, this, m_helpContext);
    else
        ShowHelpSection(m_program, this, m_helpContext, section);
}

int WizardDialog::panelCount() const
{
    return Panels->count();
}

int WizardDialog::addPanel(QWidget *panel, const QString &helpSection)
{
    m_helpSections.append(helpSection);
    // The section is appended before the panel, so entry i of m_helpSections stays the section of
    // panel i. addWidget returns the new index, count − 1.
    return Panels->addWidget(panel);
}

void WizardDialog::setPanelVisible(int panel, bool visible)
{
    if (!visible)
        return;
    const int before = Panels->currentIndex();
    Panels->setCurrentIndex(panel);
    // The default button is chosen even before the window is shown; the focus and the notice wait
    // for showEvent or a later step.
    chooseDefault();
    if (!isVisible())
        return;
    focusPanel();
    // The notice has the reader read the window's texts, those of the panel shown.
    if (panel != before)
        Announce(*this,
                 panel > before ? QStringLiteral("Next page") : QStringLiteral("Previous page"));
}

bool WizardDialog::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // ShowToParent and HideToParent arrive from setVisible on Next or Finish. The base filter's
    // result is returned, so the event still reaches the button.
    if (type == QEvent::EnabledChange || type == QEvent::ShowToParent ||
        type == QEvent::HideToParent)
        chooseDefault();
    return QDialog::eventFilter(watched, event);
}

void WizardDialog::chooseDefault()
{
    if (Command1.size() <= wbCancel)
        return; // still being built
    const auto usable = [this](int button) {
        return Command1[button]->isEnabled() && Command1[button]->isVisibleTo(this);
    };
    // For example, with 3 panels and panel 2 shown, last is true and Finish becomes the default if
    // it is usable. If Finish is hidden, Next stays the default even on the last panel.
    const bool last = Panels->currentIndex() == panelCount() - 1 || !usable(wbNext);
    QPushButton *enter = last && usable(wbFinish) ? Command1[wbFinish] : Command1[wbNext];
    // Exactly one button is left as the default.
    for (QPushButton *button : std::as_const(Command1))
        button->setDefault(button == enter);
}

void WizardDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    focusPanel();
}

void WizardDialog::focusPanel()
{
    QWidget *input = firstInput(*this, *Panels->currentWidget());
    if (!input) {
        // This applies to a panel without an input. If the default button is disabled or hidden,
        // the focus is left where it is.
        const auto enter = std::find_if(Command1.begin(), Command1.end(), [](QPushButton *b) {
            return b->isDefault() && b->isEnabled() && b->isVisible();
        });
        input = enter != Command1.end() ? *enter : nullptr;
    }
    if (input)
        input->setFocus(Qt::TabFocusReason);
}

void WizardDialog::beep()
{
    m_program.messages().beep();
}

void WizardDialog::Start()
{
    WizardStart(*this);
}

bool WizardDialog::Testing(int)
{
    // Every panel applies unless a derived wizard says otherwise.
    return true;
}

void WizardDialog::Completed()
{
    Finished();
}

void WizardDialog::Canceled()
{
    // The base reject is called directly, because this class's own reject goes back through
    // navigate(wbCancel) and would come round to Canceled again.
    QDialog::reject();
}

void WizardDialog::reject()
{
    // Escape and the close box go through WizardNavigate like the Cancel button, so the window
    // ends only when Canceled ends it.
    navigate(wbCancel);
}

void WizardDialog::command(const std::function<void()> &work)
{
    // m_busy is shared by every command of the window, so a button pressed while another command
    // runs is refused.
    CommandScope scope(*this, m_busy, m_program.messages());
    scope.run(work);
}

bool WizardDialog::acceptsDate(NullableDateEdit &date, const QString &name)
{
    if (!date.unreadable())
        return true;
    m_program.messages().inform(date.form().refusal(name, date.text()), MsgIcon::Exclamation, this);
    date.setFocus();
    return false;
}

void WizardDialog::navigate(int button)
{
    // The panel is remembered before the step. If CurrentPanel is unchanged afterwards, the step
    // did not move and is treated as refused.
    const int panel = CurrentPanel;
    command([this, button] { WizardNavigate(*this, button, CurrentPanel, panelCount()); });
    // A step refused leaves the keys on the button pressed, where a screen reader reads nothing
    // of the panel: they go back to the panel, unless the refusal gave them to the field it
    // names.
    if (button != wbCancel && isVisible() && CurrentPanel == panel &&
        !Panels->currentWidget()->isAncestorOf(focusWidget()))
        focusPanel();
}

void RecordWizard::Canceled()
{
    // The identifier is cleared before the dialog ends, so the opener reads an empty id after
    // Cancel.
    id.clear();
    WizardDialog::Canceled();
}

void RecordWizard::finishWith(const CreatedRecord &made)
{
    id = made.id;
    // Hiding first makes the refusals appear once the wizard is out of sight; accept then ends the
    // dialog with a positive result.
    hide();
    TellRefusals(program(), this, made.refusals);
    accept();
}

int WizardStart(WizardDialog &window)
{
    for (int panel = 0; panel < window.panelCount(); ++panel)
        window.setPanelVisible(panel, false);
    window.setPanelVisible(0, true);
    // This is set after panel 0 is shown, so WizardNavigate starts from 0 whatever a derived
    // setPanelVisible did.
    window.CurrentPanel = 0;
    window.LoadNecessaryData();
    // The window takes its layout's preferred size, but never less than the minimum set in
    // buildControls.
    window.resize(window.sizeHint().expandedTo(window.minimumSize()));
    Utilities::CenterForm(&window, 0, 0, 0, 0);
    return window.program().services().dialogs.exec(window);
}
