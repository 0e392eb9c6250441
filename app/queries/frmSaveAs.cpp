/*
 * Runs a modal dialog that asks for a query name, with the existing names shown below it in a list
 * that cannot be selected. GetQueryName fills and runs the dialog, then reads bOK and the trimmed
 * name. OK does not close the dialog by itself: checkName asks CheckQueryName to judge the typed
 * name against the listed names and bModeNew. Only an accepted name sets bOK and hides the dialog;
 * after any refusal the name is selected again and the dialog stays open.
 */
#include "app/queries/frmSaveAs.h"

#include "app/common/Program.h"
#include "app/common/WindowHelpers.h"
#include "app/queries/QueryWriterRules.h"
#include "outside/utilities/Utilities.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/MessageService.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

/// A line edit's own maximum length, which stands for no limit.
constexpr int noLimit = 32767;

} // namespace

frmSaveAs::frmSaveAs(MessageService &messages, QWidget *parent)
    : QDialog(parent), m_messages(messages)
{
    buildControls();
}

void frmSaveAs::buildControls()
{
    setObjectName(QStringLiteral("frmSaveAs"));
    setWindowTitle(tr("Save Query As..."));

    Label1 = new QLabel(tr("Please enter the name of the new query"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    txtQueryName = new QLineEdit;
    txtQueryName->setObjectName(QStringLiteral("txtQueryName"));
    Label1->setBuddy(txtQueryName);
    listQueryNames = new QListWidget;
    listQueryNames->setObjectName(QStringLiteral("listQueryNames"));
    // The list only shows names: without selection or focus, Tab moves between the name box and
    // the buttons.
    listQueryNames->setSelectionMode(QAbstractItemView::NoSelection);
    listQueryNames->setFocusPolicy(Qt::NoFocus);

    cmdOK = new QPushButton(tr("OK"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // OK starts disabled. The textChanged handler below enables it only while the trimmed name is
    // non-empty, so a name of blanks keeps it off.
    cmdOK->setEnabled(false);
    cmdCancel = new QPushButton(tr("Cancel"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(cmdOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(cmdCancel, QDialogButtonBox::RejectRole);
    // Made the default once it is in the dialog, which then keeps it as the button Enter
    // presses when the focus has left another button.
    cmdOK->setDefault(true);
    // OK goes through checkName, never straight to accept. Cancel rejects and leaves bOK false.
    connect(cmdOK, &QPushButton::clicked, this, &frmSaveAs::checkName);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSaveAs::reject);
    connect(txtQueryName, &QLineEdit::textChanged, this,
            [this] { cmdOK->setEnabled(!name().isEmpty()); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(txtQueryName);
    layout->addWidget(listQueryNames, 1);
    layout->addWidget(buttons);
    resize(360, 300);
}

void frmSaveAs::comboQueries(const QComboBox &combo)
{
    listQueryNames->clear();
    for (int i = 0; i < combo.count(); ++i)
        listQueryNames->addItem(combo.itemText(i));
}

void frmSaveAs::setPrompt(const QString &prompt)
{
    Label1->setText(prompt);
}

void frmSaveAs::setName(const QString &name, int maxLength)
{
    // A maxLength of 0 or less means no limit.
    txtQueryName->setMaxLength(maxLength > 0 ? maxLength : noLimit);
    txtQueryName->setText(name);
}

QString frmSaveAs::name() const
{
    return txtQueryName->text().trimmed();
}

void frmSaveAs::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each time the dialog is shown, the whole name is selected, so typing replaces the default
    // name.
    focusName();
}

void frmSaveAs::focusName()
{
    SelectAllText(txtQueryName);
}

void frmSaveAs::checkName()
{
    const QString typed = name();
    // An empty name does nothing and leaves the dialog open.
    if (typed.isEmpty())
        return;
    // The existing names are read back from the list that comboQueries filled.
    QStringList existing;
    for (int i = 0; i < listQueryNames->count(); ++i)
        existing.append(listQueryNames->item(i)->text());

    bool accepted = false;
    switch (CheckQueryName(typed, existing, bModeNew)) {
    case QueryNameCheck::Accepted:
        accepted = true;
        break;
    case QueryNameCheck::Reserved:
        m_messages.show({QStringLiteral("You must choose another name for your Query"),
                         MsgIcon::Information,
                         MsgButtons::OKCancel,
                         0,
                         {}},
                        this);
        break;
    case QueryNameCheck::Overwrite:
        // No is the default: Enter keeps the stored query.
        accepted = m_messages.askDefaultNo(
                       typed + QStringLiteral("\n\nThis Query already exists.  Overwrite?"),
                       MsgButtons::YesNo, MsgIcon::Question, this) == MsgAnswer::Yes;
        break;
    case QueryNameCheck::Taken:
        m_messages.inform(QStringLiteral("You already have a Query called: ") + typed,
                          MsgIcon::Information, this);
        break;
    }
    // Every case but Accepted ends here, whatever the user answered in the message.
    if (!accepted) {
        focusName();
        return;
    }
    // GetQueryName reads bOK, not the result of the dialog run.
    bOK = true;
    hide();
}

QString GetQueryName(Program &program, bool modeNew, const QString &caption, const QString &prompt,
                     const QComboBox &combo, const QString &defaultName, int maxLength)
{
    frmSaveAs dialog(program.messages());
    Utilities::CenterForm(&dialog, 0, 0, 0, 0);
    dialog.comboQueries(combo);
    dialog.bModeNew = modeNew;
    dialog.setWindowTitle(caption);
    dialog.setPrompt(prompt);
    // Setting the text fires textChanged, so a non-blank default name enables OK before the dialog
    // is shown.
    dialog.setName(defaultName, maxLength);
    program.services().dialogs.exec(dialog);
    // Any accepted name is non-empty, so an empty result can only mean the user cancelled.
    return dialog.bOK ? dialog.name() : QString();
}
