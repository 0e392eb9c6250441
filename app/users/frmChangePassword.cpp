#include "app/users/frmChangePassword.h"

#include "app/shell/Program.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/DataError.h"
#include "platform/ui/FormRows.h"
#include "platform/ui/MessageService.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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

    txtPassword = new QLineEdit;
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtConfirm = new QLineEdit;
    txtConfirm->setObjectName(QStringLiteral("txtConfirm"));
    auto *boxes = new QWidget;
    auto *rows = new FormRows(boxes);
    rows->setContentsMargins(0, 0, 0, 0);
    for (QLineEdit *box : {txtPassword, txtConfirm})
        box->setEchoMode(QLineEdit::Password);
    rows->addRow(QStringLiteral("Label1_2"), tr("&New Password:"), txtPassword);
    rows->addRow(QStringLiteral("Label1_3"), tr("&Confirm New Password:"), txtConfirm);
    rows->finish();

    cmdOK = new QPushButton(tr("OK"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(tr("Cancel"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(cmdOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(cmdCancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &frmChangePassword::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &frmChangePassword::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(loggedInAs);
    layout->addWidget(lblUserName);
    layout->addSpacing(layout->spacing());
    layout->addWidget(explanation);
    layout->addWidget(boxes);
    layout->addStretch();
    layout->addWidget(buttons);
    setMinimumWidth(360);
    resize(sizeHint());
}

void frmChangePassword::accept()
{
    MessageService &messages = m_program.messages();
    txtPassword->setText(txtPassword->text().trimmed());
    txtConfirm->setText(txtConfirm->text().trimmed());
    const QString password = txtPassword->text();
    if (password != txtConfirm->text()) {
        messages.inform(QStringLiteral("Your password does not match your confirming password"),
                        MsgIcon::Exclamation, this);
        return;
    }
    if (password.isEmpty()) {
        const Message question{
            QStringLiteral("No Password Specified\n\nThis may create a security risk.  ARE YOU "
                           "SURE you wish to have no password?"),
            MsgIcon::Question,
            MsgButtons::YesNo,
            1,
            {}};
        if (messages.show(question, this) != MsgAnswer::Yes)
            return;
    }
    vuvIVU &session = *m_program.oZAD;
    try {
        session.MainUser()->SetPassword(session.DataServer()->Profile()->UserID(), password);
    } catch (const DataError &error) {
        messages.inform(error.description(), MsgIcon::Exclamation, this);
    }
    QDialog::accept();
}
