/*
 * Builds the about box entirely in its constructor. buildControls creates each label and button
 * and places them in one grid, and then the box is centred. The user and database lines are read
 * from the Program only then, so a box left open does not follow a later login or database change.
 * OK accepts the box, and System Info opens the system information with the box as its parent.
 */
#include "app/program/frmAbout.h"

#include "app/common/Program.h"
#include "app/common/ProgramPicture.h"
#include "app/common/SystemUtilities.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/utilities/Utilities.h"
#include "platform/ui/FittingLabel.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

/// The logged-in user's name, or "No Current User".
QString currentUser(const Program &program)
{
    // Both the data server and its profile are tested, so a session lacking either shows the
    // placeholder rather than a name.
    const riRozaVaroze *dataServer = program.oZAD ? program.oZAD->DataServer() : nullptr;
    if (dataServer && dataServer->Profile())
        return dataServer->Profile()->UserName();
    return QStringLiteral("No Current User");
}

} // namespace

frmAbout::frmAbout(Program &program, QWidget *parent) : QDialog(parent), m_program(program)
{
    buildControls();
    Utilities::CenterForm(this, 0, 0, 0, 0);
}

void frmAbout::buildControls()
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About ") + Program::title());

    Picture4 = new QLabel;
    Picture4->setObjectName(QStringLiteral("Picture4"));
    Picture4->setPixmap(ProgramPicture(72));
    Picture4->setAlignment(Qt::AlignTop);

    lblTitle = new QLabel(Program::title());
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont title = lblTitle->font();
    // Twice the inherited size and bold, so a 9-point default becomes 18 points.
    title.setPointSizeF(title.pointSizeF() * 2);
    title.setBold(true);
    lblTitle->setFont(title);
    lblVersion = new QLabel(QStringLiteral("Version ") + Program::version());
    lblVersion->setObjectName(QStringLiteral("lblVersion"));

    Label3 = new QLabel(tr("Current User:"));
    Label3->setObjectName(QStringLiteral("Label3"));
    lblCurrentUser = new QLabel(currentUser(m_program));
    lblCurrentUser->setObjectName(QStringLiteral("lblCurrentUser"));
    Label2 = new QLabel(tr("Database:"));
    Label2->setObjectName(QStringLiteral("Label2"));
    // A path may hold a long name without a space: it breaks anywhere rather than widen the box.
    lblDatabaseName = new FittingLabel(m_program.cDatabasePath);
    lblDatabaseName->setObjectName(QStringLiteral("lblDatabaseName"));
    lblDatabaseName->setWordWrap(true);

    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    lblCopyright = new QLabel(tr("Copyright \u00a9 The Tessivo developers. All rights reserved."));
    lblCopyright->setObjectName(QStringLiteral("lblCopyright"));
    lblCopyright->setWordWrap(true);

    cmdOK = new QPushButton(tr("OK"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // OK is the only default. System Info has autoDefault off, so Enter still accepts while that
    // button has the focus.
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(tr("System Info..."));
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setAutoDefault(false);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(cmdOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(cmdSysInfo, QDialogButtonBox::ActionRole);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this,
            [this] { ShowSystemInformation(m_program, this); });

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(12);
    // The picture spans rows 0 to 3 of column 0, and the labels and values take columns 1 and 2.
    grid->addWidget(Picture4, 0, 0, 4, 1);
    grid->addWidget(lblTitle, 0, 1, 1, 2);
    grid->addWidget(lblVersion, 1, 1, 1, 2);
    // Row 2 stays empty as a gap of at least 8 pixels between the version and the user.
    grid->setRowMinimumHeight(2, 8);
    grid->addWidget(Label3, 3, 1);
    grid->addWidget(lblCurrentUser, 3, 2);
    grid->addWidget(Label2, 4, 1, Qt::AlignTop);
    grid->addWidget(lblDatabaseName, 4, 2);
    grid->addWidget(line, 5, 0, 1, 3);
    grid->addWidget(lblCopyright, 6, 0, 1, 3);
    // Row 7 is the only row that stretches, so extra height goes above the buttons. Column 2 alone
    // takes extra width.
    grid->setRowStretch(7, 1);
    grid->addWidget(buttons, 8, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    // Starts 460 pixels wide, with the height that the layout asks for.
    resize(460, sizeHint().height());
}
