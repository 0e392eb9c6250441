/*
 * Builds the buttons the query writers share: plain command buttons, the help button with its F1
 * shortcut, and the bottom row that lays them out. Each function returns a new button or layout
 * for the caller to place.
 */
#include "app/queries/WriterButtons.h"

#include "app/common/DesktopCommands.h"
#include "platform/ui/StandardPictures.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

QPushButton *commandButton(const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    // Without this, a focused button would become the default and Enter would press it.
    button->setAutoDefault(false);
    return button;
}

QPushButton *tipsButton(Program &program, QWidget *window, int context)
{
    QPushButton *tips = commandButton(QStringLiteral("cmdTips"), QString());
    tips->setIcon(standardPicture(QStyle::SP_MessageBoxQuestion));
    tips->setToolTip(QObject::tr("Help"));
    tips->setAccessibleName(QObject::tr("Help"));
    // The window is the connection's context, so the call stops when the window is destroyed; the
    // program is captured by reference and must outlive the window.
    QObject::connect(tips, &QPushButton::clicked, window,
                     [&program, window, context] { ShowHelpContext(program, window, context); });
    auto *help = new QShortcut(QKeySequence::HelpContents, window);
    // F1 clicks the button rather than showing help itself, so both routes take the same path.
    QObject::connect(help, &QShortcut::activated, tips, &QPushButton::click);
    return tips;
}

QHBoxLayout *closingRow(QPushButton *cmdTips, QPushButton *cmdOK, QPushButton *cmdCancel,
                        QPushButton *cmdApply)
{
    auto *row = new QHBoxLayout;
    row->addWidget(cmdTips);
    // The stretch pushes OK, Cancel and Apply to the right edge.
    row->addStretch();
    row->addWidget(cmdOK);
    row->addWidget(cmdCancel);
    row->addWidget(cmdApply);
    return row;
}
