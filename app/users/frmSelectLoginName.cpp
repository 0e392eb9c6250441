/*
 * Shows a modal list of user names built from a recordset and returns the id of the one picked. Go
 * fills the list and runs the dialog through the program's dialog runner. The accept override lets
 * the dialog close only once a name is selected, and Go then reads the current entry's stored
 * UserID.
 */
#include "app/users/frmSelectLoginName.h"

#include "app/common/Program.h"
#include "outside/utilities/Utilities.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/MessageService.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmSelectLoginName::frmSelectLoginName(Program &program, QWidget *parent)
    : QDialog(parent), m_program(program)
{
    buildControls();
}

void frmSelectLoginName::buildControls()
{
    setObjectName(QStringLiteral("frmSelectLoginName"));
    setWindowTitle(tr("Select Login Name"));

    Label1 = new QLabel(
        tr("When Tessivo changes it's User / Action datasource a new superuser needs to be "
           "selected.  After the change is made this new superuser will be the only personal "
           "able to login to this database with anything other than View Only Access Rights.  "
           "Please select the name of the new superuser from the list of names below."));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    List1 = new QListWidget;
    List1->setObjectName(QStringLiteral("List1"));
    Label1->setBuddy(List1);
    // A double click goes through the same accept check as the Select button.
    connect(List1, &QListWidget::itemDoubleClicked, this, &frmSelectLoginName::accept);

    cmdSelect = new QPushButton(tr("&Select"));
    cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
    // As the default button, Select is pressed by Enter while the list has the focus.
    cmdSelect->setDefault(true);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(cmdSelect, QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &frmSelectLoginName::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(List1, 1);
    layout->addWidget(buttons);
    resize(420, 360);
}

QString frmSelectLoginName::Go(Recordset &rs)
{
    // An empty recordset returns before the list is cleared or the dialog is shown.
    if (rs.RecordCount() == 0)
        return {};
    List1->clear();
    // Each entry keeps its user's id: two names may differ only in letter case, so the name
    // chosen is never looked up again.
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const QString name = fieldText(rs.value("UserName"));
        if (name.isEmpty())
            continue;
        auto *entry = new QListWidgetItem(name, List1);
        entry->setData(Qt::UserRole, fieldText(rs.value("UserID")));
    }
    Utilities::CenterForm(this, 0, 0, 0, 0);
    // Both a rejected dialog and an accepted one without a current entry give an empty id.
    if (m_program.services().dialogs.exec(*this) != QDialog::Accepted || !List1->currentItem())
        return {};
    return List1->currentItem()->data(Qt::UserRole).toString();
}

void frmSelectLoginName::accept()
{
    // A current entry alone is not enough, because it can be deselected (for example by a
    // Ctrl+click), so its selection is checked as well.
    if (!List1->currentItem() || !List1->currentItem()->isSelected()) {
        m_program.messages().inform(QStringLiteral("Please select a name from the list"),
                                    MsgIcon::None, this);
        return;
    }
    QDialog::accept();
}
