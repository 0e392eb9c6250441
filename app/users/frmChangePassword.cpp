/*
 * Builds the change-password dialog's widgets in code. On OK it checks the two entries through
 * PasswordEntry, then asks the main user object to set the password of the profile's UserID. The
 * constructor fills lblUserName only after buildControls, because the label is created there.
 */
#include "app/users/frmChangePassword.h"

#include "app/common/Program.h"
#include "app/common/WindowHelpers.h"
#include "app/users/PasswordEntry.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/DataError.h"
#include "platform/ui/MessageService.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

frmChangePassword::frmChangePassword(Program &program, QWidget *parent)
    : QDialog(parent), m_program(program)
{
    buildControls();
    lblUserName->setText(m_program.oZAD->DataServer()->Profile()->UserName());
}

void frmChangePassword::buildControls()
{
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(tr("Change Password"));

    auto *loggedInAs = new QLabel(tr("You are currently logged in as:"));
    loggedInAs->setObjectName(QStringLiteral("Label1_0"));
    lblUserName = new QLabel;
    lblUserName->setObjectName(QStringLiteral("lblUserName"));
    QFont bold = lblUserName->font();
    bold.setBold(true);
    lblUserName->setFont(bold);
    auto *explanation =
        new QLabel(tr("To change your password, please enter and confirm it below."));
    explanation->setObjectName(QStringLiteral("Label1_1"));
    explanation->setWordWrap(true);

    passwords = new PasswordEntry({QStringLiteral("Label1_2"), QStringLiteral("Label1_3")},
                                  {tr("&New Password:"), tr("&Confirm New Password:")});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(loggedInAs);
    layout->addWidget(lblUserName);
    // An extra gap, equal to the layout's own spacing, sets the logged-in name apart from the
    // instructions below it.
    layout->addSpacing(layout->spacing());
    layout->addWidget(explanation);
    layout->addWidget(passwords);
    layout->addStretch();
    layout->addWidget(OkCancelButtons(*this));
    setMinimumWidth(360);
    resize(sizeHint());
}

void frmChangePassword::accept()
{
    MessageService &messages = m_program.messages();
    // Trimming writes back into both boxes, so the comparison in confirmed and the text sent both
    // use the trimmed values. For example, " abc " and "abc" count as the same password.
    for (QLineEdit *box : {passwords->password(), passwords->confirm()})
        box->setText(box->text().trimmed());
    if (!passwords->confirmed(messages))
        return;
    const QString password = passwords->password()->text();
    // Only the first box is tested here. confirmed has already refused two different texts, so an
    // empty password means both boxes are empty.
    if (password.isEmpty()) {
        if (messages.askDefaultNo(
                QStringLiteral("No Password Specified\n\nThis may create a security risk.  ARE "
                               "YOU SURE you wish to have no password?"),
                MsgButtons::YesNo, MsgIcon::Question, this) != MsgAnswer::Yes)
            return;
    }
    vuvIVU &session = *m_program.oZAD;
    try {
        // A DataError is told to the user but not rethrown, so the dialog still closes on the line
        // below.
        session.MainUser()->SetPassword(session.DataServer()->Profile()->UserID(), password);
    } catch (const DataError &error) {
        messages.tellError(error, error.description(), MsgIcon::Exclamation, this);
    }
    QDialog::accept();
}
