#include "app/documents/frmReleaseProperties.h"

#include "app/shell/DesktopCommands.h"
#include "app/shell/Program.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Value.h"

#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int helpContextId = 21;
constexpr int pictureSize = 32;

QLabel *label(const char *name, const QString &caption, QWidget *parent)
{
    auto *made = new QLabel(caption, parent);
    made->setObjectName(QLatin1String(name));
    made->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return made;
}

QFrame *frame(const char *name, QWidget *parent)
{
    auto *made = new QFrame(parent);
    made->setObjectName(QLatin1String(name));
    made->setFrameShape(QFrame::StyledPanel);
    return made;
}

} // namespace

QString manualCopyNumber(const QString &key)
{
    return key.mid(key.indexOf(QLatin1Char('C'), 0, Qt::CaseInsensitive) + 1);
}

frmReleaseProperties::frmReleaseProperties(Program &program, QWidget *parent)
    : QDialog(parent), m_program(program)
{
    setObjectName(QStringLiteral("frmReleaseProperties"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Release Properties"));

    Picture3 = frame("Picture3", this);
    Image1 = label("Image1", {}, Picture3);
    Image1->setFixedSize(pictureSize, pictureSize);
    Label1 = label("Label1", QStringLiteral("Title :"), Picture3);
    Label1->setFont(QFont(QStringLiteral("Arial"), font().pointSize() + 1, QFont::Bold));
    Label1->setWordWrap(true);

    Frame1 = frame("Frame1", Picture3);
    auto *first = new QFormLayout(Frame1);
    Label3 = label("Label3", QStringLiteral("Hard Copy or Virtual Copy"), Frame1);
    Label9 = label("Label9", {}, Frame1);
    Label4 = label("Label4", QStringLiteral("Revision :"), Frame1);
    Label10 = label("Label10", {}, Frame1);
    Label2 = label("Label2", {}, Frame1);
    first->addRow(Label3, Label9);
    first->addRow(Label4, Label10);
    first->addRow(Label2);

    Frame2 = frame("Frame2", Picture3);
    auto *second = new QFormLayout(Frame2);
    Label5 = label("Label5", QStringLiteral("Current Revision :"), Frame2);
    Label7 = label("Label7", {}, Frame2);
    Label6 = label("Label6", QStringLiteral("Date Effective :"), Frame2);
    Label8 = label("Label8", {}, Frame2);
    second->addRow(Label5, Label7);
    second->addRow(Label6, Label8);

    auto *grid = new QGridLayout(Picture3);
    grid->addWidget(Image1, 0, 0, Qt::AlignTop);
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(Frame1, 1, 0, 1, 2);
    grid->addWidget(Frame2, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Picture3);
    setMinimumWidth(320);
}

void frmReleaseProperties::setPicture(const QIcon &picture, int number)
{
    Image1->setPixmap(picture.pixmap(pictureSize, pictureSize));
    Image1->setProperty("imageNumber", number);
}

void frmReleaseProperties::showDocumentCopy(const QString &entryText, const QString &DocumentID,
                                            const QString &DocumentNumber, const QString &heldLevel,
                                            const QIcon &current, const QIcon &older)
{
    vuvIVU &session = *m_program.oZAD;
    DataConfig &doc = *session.Document()->DataServer()->Config();
    DataConfig &rev = *session.Revision()->DataServer()->Config();
    Label1->setText(entryText);
    Label3->setText(doc.Label("DocumentNumber") + QStringLiteral(": "));
    Label9->setText(DocumentNumber);
    Label4->setText(rev.Label("RevisionLevel") + QStringLiteral(": "));
    Label10->setText(heldLevel);
    Label5->setText(QStringLiteral("Current ") + rev.Label("RevisionLevel") + QStringLiteral(": "));
    Label6->setText(rev.Label("EffectiveDate") + QStringLiteral(": "));
    Label7->setText(fieldText(session.Document()->Value(DocumentID, "RevisionLevel")));
    Label8->setText(fieldText(session.Document()->Value(DocumentID, "EffectiveDate")));
    if (Label7->text() == Label10->text())
        setPicture(current, 1);
    else
        setPicture(older, 3);
}

void frmReleaseProperties::showManualCopy(const QString &entryText, const QString &key,
                                          const QIcon &manual)
{
    setPicture(manual, 2);
    Label1->setText(entryText);
    Label3->setText(QStringLiteral("Copy Number : "));
    Label9->setText(manualCopyNumber(key));
    Frame2->hide();
    Label4->clear();
}

void frmReleaseProperties::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1)
        ShowHelpContext(m_program, this, helpContextId);
    else
        QDialog::keyPressEvent(event);
}
