#include "app/program/frmLogin.h"

#include "app/common/Program.h"
#include "app/common/ProgramPicture.h"
#include "app/common/WindowHelpers.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {
const QString windowName = QStringLiteral("frmLogin");
} // namespace

frmLogin::frmLogin(Program &program, QWidget *parent) : QDialog(parent)
{
    buildControls();
    SetHelpContext(program, this, 0); // the general topic tells how to log in
    CenterOverMainWindow(program, this);
}

void frmLogin::buildControls()
{
    setObjectName(windowName);
    setWindowTitle(QStringLiteral("Login "));

    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ProgramPicture(64));
    Image1->setAlignment(Qt::AlignTop);

    Label4 = new QLabel(tr("Enter your username and password to log in."));
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setWordWrap(true);

    label1 = new QLabel(tr("&Username:"));
    label1->setObjectName(QStringLiteral("label1"));
    Text1 = new QLineEdit;
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->installEventFilter(this);
    label1->setBuddy(Text1);

    Label2 = new QLabel(tr("&Password:"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Text2 = new QLineEdit;
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setEchoMode(QLineEdit::Password);
    Text2->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*"
    Label2->setBuddy(Text2);

    Label3 = new QLabel;
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    QFont notice = Label3->font();
    notice.setBold(true);
    Label3->setFont(notice);

    cmdLogin = new QPushButton(tr("Login"));
    cmdLogin->setObjectName(QStringLiteral("cmdLogin"));
    cmdCancel = new QPushButton(tr("Cancel"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(cmdLogin, QDialogButtonBox::AcceptRole);
    buttons->addButton(cmdCancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &frmLogin::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &frmLogin::reject);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(12);
    grid->addWidget(Image1, 0, 0, 4, 1);
    grid->addWidget(Label4, 0, 1, 1, 2);
    grid->addWidget(label1, 1, 1);
    grid->addWidget(Text1, 1, 2);
    grid->addWidget(Label2, 2, 1);
    grid->addWidget(Text2, 2, 2);
    grid->addWidget(Label3, 3, 1, 1, 2);
    grid->setRowStretch(4, 1);
    grid->addWidget(buttons, 5, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, cmdLogin);
    setTabOrder(cmdLogin, cmdCancel);
    resize(440, sizeHint().height());
}

void frmLogin::prepare(const QString &userName, const QString &notice)
{
    Text1->setText(userName);
    Label3->setText(notice);
    Text2->clear();
}

void frmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window is kept between uses: whatever had the focus when it was left (Cancel, say)
    // would take Enter the next time. Each time it opens, the typing starts in the first empty
    // box and Enter logs in; made the dialog's default the first time, Login also takes the
    // place back when Cancel, given the focus, leaves it.
    cmdLogin->setDefault(true);
    (Text1->text().isEmpty() ? Text1 : Text2)->setFocus(Qt::OtherFocusReason);
}

QString frmLogin::userName() const
{
    return Text1->text();
}

QString frmLogin::takePassword()
{
    const QString password = Text2->text();
    Text2->clear();
    return password;
}

void frmLogin::reject()
{
    Canceled = true;
    QDialog::reject();
}

bool frmLogin::eventFilter(QObject *watched, QEvent *event)
{
    // Queued, so that the click that gave the focus does not place the caret afterwards.
    if (watched == Text1 && event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(Text1, &QLineEdit::selectAll, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

frmLogin &LoginWindow(Program &program)
{
    if (auto *window = qobject_cast<frmLogin *>(program.windows().find(windowName)))
        return *window;
    auto *window = new frmLogin(program);
    program.windows().add(window);
    return *window;
}
