/*
 * Builds a read-only dialog of facts about the system, taken from QSysInfo plus the program's
 * title and version. Each row pairs a caption with a label whose text can be selected with the
 * mouse for copying, and the single OK button closes the dialog as accepted.
 */
#include "app/common/SystemInfoDialog.h"

#include "app/common/Program.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSysInfo>
#include <QVBoxLayout>

SystemInfoDialog::SystemInfoDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SystemInfoDialog"));
    setWindowTitle(tr("System Information"));

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft);
    const auto row = [form](const QString &caption, const QString &value) {
        auto *text = new QLabel(value);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(caption, text);
    };
    row(tr("Operating system:"), QSysInfo::prettyProductName());
    row(tr("Kernel:"), QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion());
    row(tr("Architecture:"), QSysInfo::currentCpuArchitecture());
    row(tr("Host name:"), QSysInfo::machineHostName());
    row(tr("Qt version:"), QString::fromLatin1(qVersion()));
    row(tr("%1 version:").arg(Program::title()), Program::version());

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Setting the layout on the dialog makes the dialog the parent of the labels and buttons, so
    // they are deleted with it.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The width is at least 360 pixels, and wider if the content's size hint asks for more; the
    // height is what the content needs.
    resize(qMax(360, sizeHint().width()), sizeHint().height());
}
