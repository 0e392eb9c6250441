/*
 * Builds and drives the program's main window: a frame that holds a centred "No Database Loaded"
 * panel and a three-panel status bar. instance creates the window once and registers it with the
 * program's window list, where loaded finds it again by its object name. Setup switches the panel,
 * the title and the status texts to match whether the program has a session (oZAD). Closing the
 * window hides it and leaves it to CheckExit to decide whether the program ends.
 */
#include "app/shell/frmPersonal.h"

#include "app/shell/Program.h"
#include "app/shell/Startup.h"
#include "app/shell/WindowHelpers.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/utilities/Utilities.h"
#include "platform/data/DataError.h"
#include "platform/ui/StatusPanels.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace {

const QString windowName = QStringLiteral("frmPersonal");

/// The database's word for a document: the administrator's choice, "Document" when none is
/// stored (also in a file whose configuration row is missing).
QString documentWord(vuvIVU &session)
{
    // A DataError while reading the label is swallowed and leaves word empty, so a missing
    // configuration falls back to "Document" in the same way as an empty label.
    QString word;
    try {
        word = session.Document()->DataServer()->Config()->Label(QStringLiteral("Document"));
    } catch (const DataError &) {
    }
    return word.isEmpty() ? QStringLiteral("Document") : word;
}

} // namespace

frmPersonal::frmPersonal(Program &program) : m_program(program)
{
    buildControls();
    resize(640, 480);
    Utilities::CenterForm(this, 0, 0, 0, 0);
    LoadFormPosition(m_program, this);
}

frmPersonal &frmPersonal::instance(Program &program)
{
    if (frmPersonal *window = loaded(program))
        return *window;
    auto *window = new frmPersonal(program);
    // Registering the window lets later calls find it, because loaded looks it up by windowName,
    // which is the object name buildControls sets; the two must stay equal.
    program.windows().add(window);
    return *window;
}

frmPersonal *frmPersonal::loaded(const Program &program)
{
    return qobject_cast<frmPersonal *>(program.windows().find(windowName));
}

void frmPersonal::buildControls()
{
    setObjectName(windowName);
    setWindowTitle(QStringLiteral("Tessivo - Personal Documents"));

    auto *central = new QWidget;
    PanelNoDb = new QFrame;
    PanelNoDb->setObjectName(QStringLiteral("PanelNoDb"));
    PanelNoDb->setFrameShape(QFrame::StyledPanel);
    Label1 = new QLabel(tr("No Database Loaded"));
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    Label1->setFont(big);
    auto *panelLayout = new QGridLayout(PanelNoDb);
    panelLayout->setContentsMargins(32, 24, 32, 24);
    panelLayout->addWidget(Label1, 0, 0, Qt::AlignCenter);
    // The panel sits in the middle of the window whatever its size.
    auto *layout = new QGridLayout(central);
    layout->addWidget(PanelNoDb, 0, 0, Qt::AlignCenter);
    setCentralWidget(central);

    StatusBar = new StatusPanels(3);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(StatusBar);
}

void frmPersonal::Setup()
{
    unsetCursor();
    // Without a session the panel is shown and the user panel is cleared. The splash window, when
    // it is loaded, is raised so that the newly shown main window does not cover it.
    if (!m_program.oZAD) {
        PanelNoDb->show();
        SetStatusText(StatusBar, QStringLiteral("Ready - No Database Loaded"), 1);
        // Nobody is logged in any more.
        StatusBar->setText(2, QString());
        show();
        if (QWidget *splash = qobject_cast<QWidget *>(m_program.windows().find("frmSplash")))
            splash->raise();
        return;
    }
    PanelNoDb->hide();
    SetStatusText(StatusBar, QStringLiteral("Loading Data"), 1);
    StatusBar->setText(2, m_program.oZAD->DataServer()->Profile()->UserName());
    // With a label of "Procedure" the title reads "Tessivo - Personal Procedure"; with no label it
    // reads "Tessivo - Personal Document".
    setWindowTitle(QStringLiteral("Tessivo - Personal ") + documentWord(*m_program.oZAD));
    show();
    SetStatusText(StatusBar, QStringLiteral("Ready"), 1);
}

void frmPersonal::closeEvent(QCloseEvent *event)
{
    SaveFormPosition(m_program, this);
    event->accept();
    // The window hides itself before calling CheckExit, which ends the program only when no loaded
    // window is visible; if this window were still shown, it would keep the program running.
    hide();
    CheckExit(m_program);
}
