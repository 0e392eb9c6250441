/*
 * A one-line text question dialog, built once and then reused. GetInfo finds the instance among
 * the program's windows, or makes and registers it. prepare resets the prompt, the length limit,
 * the default text and the Cancel flag for each question. The program's dialog runner shows the
 * dialog modally. The Cancel flag, set by accept or reject, decides whether the typed text is
 * handed back, and accept clears it only for a non-empty answer.
 */
#include "app/common/frmGetInfo.h"

#include "app/common/Program.h"
#include "app/common/WindowHelpers.h"
#include "outside/utilities/Utilities.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/MessageService.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

/// A line edit's own maximum length, which stands for no limit.
constexpr int noLimit = 32767;

} // namespace

frmGetInfo::frmGetInfo(MessageService &messages, QWidget *parent)
    : QDialog(parent), m_messages(messages)
{
    buildControls();
}

void frmGetInfo::buildControls()
{
    setObjectName(QStringLiteral("frmGetInfo"));

    Label1 = new QLabel;
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Text1 = new QLineEdit;
    Text1->setObjectName(QStringLiteral("Text1"));
    Label1->setBuddy(Text1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Text1);
    layout->addStretch();
    layout->addWidget(OkCancelButtons(*this));
    resize(420, sizeHint().height());
}

void frmGetInfo::prepare(const QString &title, const QString &prompt, const QString &defaultText,
                         int maxLength)
{
    Label1->setText(prompt);
    // The one dialog asks questions of one line and of several: its height follows the prompt.
    resize(width(), heightForWidth(width()));
    setWindowTitle(title);
    // The instance is reused, so a limit from an earlier question must be replaced. For example,
    // maxLength 0 or -5 gives 32767, the line edit's own maximum.
    Text1->setMaxLength(maxLength > 0 ? maxLength : noLimit);
    Text1->setText(defaultText);
    SelectAllText(Text1);
    // Starts unanswered so that the outcome of the previous question cannot carry into this one.
    Cancel = true;
}

QString frmGetInfo::answer() const
{
    return Text1->text();
}

void frmGetInfo::accept()
{
    // The dialog stays open with the focus back in the box, and Cancel keeps the value prepare
    // gave it.
    if (Text1->text().isEmpty()) {
        m_messages.inform(QStringLiteral("Please enter the necessary information,\nor press "
                                         "cancel."),
                          MsgIcon::Exclamation, this);
        Text1->setFocus();
        return;
    }
    // Cleared before the base class closes the dialog, because GetInfo reads Cancel only after
    // exec returns.
    Cancel = false;
    QDialog::accept();
}

void frmGetInfo::reject()
{
    Cancel = true;
    QDialog::reject();
}

void frmGetInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Done after the base class has handled the show, so the default text appears selected each
    // time and typing replaces it.
    SelectAllText(Text1);
}

bool GetInfo(Program &program, QString &answer, const QString &title, const QString &prompt,
             const QString &defaultText, int maxLength)
{
    // Looked up by the object name that buildControls sets. Only the first call creates,
    // registers, sets help for and centres the dialog; later calls reuse it.
    auto *dialog = qobject_cast<frmGetInfo *>(program.windows().find(QStringLiteral("frmGetInfo")));
    if (!dialog) {
        dialog = new frmGetInfo(program.messages());
        program.windows().add(dialog);
        SetHelpContext(program, dialog, 0);
        Utilities::CenterForm(dialog, 0, 0, 0, 0);
    }
    dialog->prepare(title, prompt, defaultText, maxLength);
    program.services().dialogs.exec(*dialog);
    // On cancel the caller's answer is emptied rather than left as it was.
    answer = dialog->Cancel ? QString() : dialog->answer();
    return !dialog->Cancel;
}
