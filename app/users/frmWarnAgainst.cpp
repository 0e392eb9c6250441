/*
 * Builds and runs the modal warning shown before the user database is switched. The dialog holds a
 * warning icon, three wrapped paragraphs with the first one in bold, and Continue and Cancel
 * buttons. The constructor builds every control once. Go centers the dialog, moves the focus to
 * Cancel, runs it through the program's dialog service and records the answer in bCancel, so the
 * same dialog can be shown again.
 */
#include "app/users/frmWarnAgainst.h"

#include "app/common/Program.h"
#include "outside/utilities/Utilities.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/StandardPictures.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

frmWarnAgainst::frmWarnAgainst(Program &program, QWidget *parent)
    : QDialog(parent), m_program(program)
{
    buildControls();
}

void frmWarnAgainst::buildControls()
{
    setObjectName(QStringLiteral("frmWarnAgainst"));
    setWindowTitle(tr("Warning - About to Change System"));

    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    // The icon takes the style's message box icon size, so it matches the other warnings on the
    // platform.
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    Image1->setPixmap(standardPicture(QStyle::SP_MessageBoxWarning).pixmap(iconSize));
    Image1->setAlignment(Qt::AlignTop);

    const QString texts[] = {
        tr("An option has been selected that will cause major changes in the current system.  "
           "Changing the Action / User database should normally only be done once, when a "
           "database is created and prior to entering document information."),
        tr("The change that is going to take place will remove all user information from this "
           "system, and begin using user information from the new system.  The system cannot "
           "update any references to Users (document releases, owners, workgroups, . . .) so "
           "loss of data is possible and even probable in some cases. "),
        tr("If this database already has document and/or user information entered,  you should "
           "contact The Morvath Group's Technical Support Department prior to making this "
           "change.  They can further explain and help you to prepare for making the change.  "
           "You will need their assistance in setting up some initial database settings to "
           "continue using the system."),
    };
    // These are pointers to the member pointers, so the loop both creates each label and stores it
    // in Label1, Label2 or Label3.
    QLabel **labels[] = {&Label1, &Label2, &Label3};
    auto *text = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(texts[i]);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setWordWrap(true);
        text->addWidget(label);
        *labels[i] = label;
    }
    // Label1 is only set inside the loop, so the bold font must come after it.
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    // The stretch keeps the paragraphs at the top when the row is taller than the text.
    text->addStretch();

    cmdContinue = new QPushButton(tr("Continue"));
    cmdContinue->setObjectName(QStringLiteral("cmdContinue"));
    cmdCancel = new QPushButton(tr("Cancel"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Continue removes every user's profile: Enter never chooses it, even with its focus.
    cmdContinue->setAutoDefault(false);
    auto *buttons = new QDialogButtonBox;
    // Giving each button its role ties it to the accepted or rejected signal connected just below.
    buttons->addButton(cmdContinue, QDialogButtonBox::AcceptRole);
    buttons->addButton(cmdCancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &frmWarnAgainst::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &frmWarnAgainst::reject);

    auto *layout = new QGridLayout(this);
    layout->addWidget(Image1, 0, 0);
    layout->addLayout(text, 0, 1);
    layout->addWidget(buttons, 1, 0, 1, 2);
    // Made the default once in the dialog, so that it stays the default when the focus leaves.
    cmdCancel->setDefault(true);
    // Only the text column stretches; the icon column stays as wide as the icon.
    layout->setColumnStretch(1, 1);
    setMinimumWidth(520);
    // The height comes from heightForWidth at the 520-pixel minimum, so the wrapped paragraphs fit
    // without a first resize.
    resize(minimumWidth(), heightForWidth(minimumWidth()));
}

bool frmWarnAgainst::Go()
{
    Utilities::CenterForm(this, 0, 0, 0, 0);
    // Each time it opens on Cancel, so that Enter cancels: a focused button takes Enter.
    cmdCancel->setFocus();
    // Only Continue accepts; Cancel, Escape and the close box reject.
    bCancel = m_program.services().dialogs.exec(*this) != QDialog::Accepted;
    // True exactly when the dialog was accepted, which Continue alone does.
    return !bCancel;
}
