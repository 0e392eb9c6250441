/*
 * Edits the logged-in user's preferences, kept in the login profile under "UserOptions" as a text
 * of '1'/'0' characters. ShowUserOptions reads the setting, and setUserOptions spreads it over
 * five check boxes and a pair of radio buttons. On OK, userOptions joins them back into seven
 * characters, which are written to the profile. Characters 1 to 5 follow the check boxes in the
 * order they were created, and character 6 chooses the radio button. The help button and the help
 * key both open help context 76.
 */
#include "app/common/frmUserOptions.h"

#include "app/common/DesktopCommands.h"
#include "app/common/Program.h"
#include "app/common/WindowHelpers.h"
#include "dataserver/Rights.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/utilities/Utilities.h"
#include "platform/data/DataError.h"
#include "platform/data/Value.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/StandardPictures.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int helpContext = 76;
const QString settingName = QStringLiteral("UserOptions");

// position is 1-based. A position past the end makes mid return an empty text, so a missing
// character counts as off: for "10", position 3 gives mid(2, 1), which is empty, so false.
bool isOn(const QString &options, int position)
{
    return options.mid(position - 1, 1) == QLatin1String("1");
}

} // namespace

frmUserOptions::frmUserOptions(Program &program, QWidget *parent)
    : QDialog(parent), m_program(program)
{
    buildControls();
}

void frmUserOptions::buildControls()
{
    setObjectName(QStringLiteral("frmUserOptions"));
    setWindowTitle(tr("User Preferences"));

    auto *general = new QWidget;
    auto *rows = new QVBoxLayout(general);
    const QString checks[] = {
        tr("Use the New &Document Wizard when adding new documents."),
        tr("Use the New &Manual Wizard when adding new manuals."),
        tr("Use the New &User Wizard when adding new users."),
        tr("Use the New &Revision Wizard when adding new revisions."),
        tr("&Verify all delete operations."),
    };
    for (const QString &caption : checks) {
        auto *box = new QCheckBox(caption);
        // Named chkOptions_0 to chkOptions_4 by their index, which is one less than their
        // character position in the options text.
        box->setObjectName(QStringLiteral("chkOptions_%1").arg(chkOptions.size()));
        rows->addWidget(box);
        chkOptions.append(box);
    }
    // Twice the style's vertical spacing separates the check boxes from the radio pair.
    rows->addSpacing(style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing) * 2);
    const QString choices[] = {
        tr("&Prompt me before adding new words to validated text fields"),
        tr("&Automattically add new words to the validated text fields when I enter them."),
    };
    for (const QString &caption : choices) {
        auto *option = new QRadioButton(caption); // the two share their parent, so one is on
        option->setObjectName(QStringLiteral("Option1_%1").arg(Option1.size()));
        rows->addWidget(option);
        Option1.append(option);
    }
    rows->addStretch();

    SSTab1 = new QTabWidget;
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(general, tr("General"));

    cmdTips = new QPushButton;
    cmdTips->setObjectName(QStringLiteral("cmdTips"));
    cmdTips->setIcon(standardPicture(QStyle::SP_MessageBoxQuestion));
    cmdTips->setToolTip(tr("Help"));
    cmdTips->setAccessibleName(tr("Help"));
    // Without auto-default, Return pressed while this button has the focus still goes to the
    // dialog's default button instead of opening help.
    cmdTips->setAutoDefault(false);
    connect(cmdTips, &QPushButton::clicked, this,
            [this] { ShowHelpContext(m_program, this, helpContext); });
    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    // The help key clicks the button, so both use the same help handler.
    connect(help, &QShortcut::activated, cmdTips, &QPushButton::click);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(cmdTips);
    bottom->addWidget(OkCancelButtons(*this), 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(bottom);
    // The buttons come first in the window, where the dialog would put the focus on OK.
    chkOptions.first()->setFocus();
    resize(sizeHint());
}

void frmUserOptions::setUserOptions(const QString &options)
{
    // An empty text is replaced by the defaults before any character is read.
    const QString shown = Rights::userOptionsOrDefault(options);
    for (int i = 0; i < chkOptions.size(); ++i)
        chkOptions[i]->setChecked(isOn(shown, i + 1));
    // The radio character comes right after the check boxes: position 5 + 1 = 6. For example,
    // "1111101" has '0' at position 6, so Option1[1], adding words at once, is chosen. Because the
    // two buttons are auto-exclusive, checking one unchecks the other.
    Option1[isOn(shown, int(chkOptions.size()) + 1) ? 0 : 1]->setChecked(true);
}

QString frmUserOptions::userOptions() const
{
    QString options;
    for (const QCheckBox *box : chkOptions)
        options += box->isChecked() ? u'1' : u'0';
    // The radio pair always adds two characters, so the result is seven long. setUserOptions reads
    // back only the first of the two, character 6.
    return options + (Option1[0]->isChecked() ? QStringLiteral("10") : QStringLiteral("01"));
}

void ShowUserOptions(Program &program)
{
    // Fails before any dialog is built when no data server is open.
    if (!program.oZAD || !program.oZAD->DataServer()) {
        throw DataError(EngineError::ObjectClosed, QStringLiteral("ShowUserOptions"),
                        QStringLiteral("No database is open."));
    }
    const std::shared_ptr<LoginProfile> profile = program.oZAD->DataServer()->Profile();
    frmUserOptions dialog(program);
    // The stored setting is shown as text. An empty or missing one shows the defaults through
    // setUserOptions.
    dialog.setUserOptions(fieldText(profile->Setting(settingName)));
    Utilities::CenterForm(&dialog, 0, 0, 0, 0);
    // The profile is written only when the dialog is accepted. Cancel leaves the stored setting
    // untouched, and a failing setSetting reaches the caller.
    if (program.services().dialogs.exec(dialog) == QDialog::Accepted)
        profile->setSetting(settingName, dialog.userOptions());
}
