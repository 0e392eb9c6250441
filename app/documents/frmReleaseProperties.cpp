/*
 * A dialog that shows one released copy of a document or manual: its title, whether it is a hard
 * or virtual copy, and the released revision. For a document it also shows the current revision
 * and effective date, with an icon that marks a copy that is out of date. ShowCopy builds the
 * window and fills it from the release recordset (documents) or from the copy itself (manuals),
 * then shows it. buildControls sets default captions on the labels, which showDocumentCopy or
 * showManualCopy then overwrite. The dialog deletes itself when closed.
 */
#include "app/documents/frmReleaseProperties.h"

#include "app/common/Program.h"
#include "app/common/WindowHelpers.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Criterion.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/FittingLabel.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

namespace {

// The help topic that SetHelpContext attaches to the dialog.
constexpr int helpContext = 21;

// Every label the dialog builds has text the user can select with the mouse.
QLabel *label(const QString &name, const QString &caption = {})
{
    auto *label = new QLabel(caption);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QFrame *frame(const QString &name)
{
    auto *frame = new QFrame;
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

/// Caption and value side by side, the captions in one column.
void addRow(QGridLayout *grid, QLabel *caption, QLabel *value)
{
    // The new pair goes below the rows already in the grid. In Frame1, Label2 fills row 0 across
    // both columns, so the rowCount is 1: Label3/Label9 go in row 1 and Label4/Label10 in row 2.
    const int row = grid->rowCount();
    grid->addWidget(caption, row, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(value, row, 1, Qt::AlignLeft | Qt::AlignTop);
}

} // namespace

frmReleaseProperties::frmReleaseProperties(Program &program, QWidget *parent)
    : QDialog(parent), m_program(program)
{
    // ShowCopy gives up ownership once the window is shown, so a closed dialog has to free itself.
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    SetHelpContext(program, this, helpContext);
}

void frmReleaseProperties::buildControls()
{
    setObjectName(QStringLiteral("frmReleaseProperties"));
    setWindowTitle(QStringLiteral("Release Properties"));

    // The title of a document or manual may be a long text without a space: it breaks anywhere
    // rather than widen the window.
    Label1 = new FittingLabel(QStringLiteral("Title :"));
    Label1->setObjectName(QStringLiteral("Label1"));
    // The copy kind in Label2 uses the same bold font as the title.
    QFont title = Label1->font();
    title.setBold(true);
    Label1->setFont(title);
    Label1->setWordWrap(true);

    Label2 = label(QStringLiteral("Label2"));
    Label2->setFont(title);
    Label3 = label(QStringLiteral("Label3"), QStringLiteral("Hard Copy or Virtual Copy"));
    Label9 = label(QStringLiteral("Label9"));
    Label4 = label(QStringLiteral("Label4"), QStringLiteral("Revision :"));
    Label10 = label(QStringLiteral("Label10"));
    Frame1 = frame(QStringLiteral("Frame1"));
    auto *copy = new QGridLayout(Frame1);
    copy->addWidget(Label2, 0, 0, 1, 2);
    addRow(copy, Label3, Label9);
    addRow(copy, Label4, Label10);
    // Extra width goes to the value column, so the captions stay packed on the left.
    copy->setColumnStretch(1, 1);

    Label5 = label(QStringLiteral("Label5"), QStringLiteral("Current Revision :"));
    Label7 = label(QStringLiteral("Label7"));
    Label6 = label(QStringLiteral("Label6"), QStringLiteral("Date Effective :"));
    Label8 = label(QStringLiteral("Label8"));
    Frame2 = frame(QStringLiteral("Frame2"));
    auto *current = new QGridLayout(Frame2);
    addRow(current, Label5, Label7);
    addRow(current, Label6, Label8);
    current->setColumnStretch(1, 1);

    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(40, 40);
    Image1->setAlignment(Qt::AlignCenter);

    Picture3 = new QFrame;
    Picture3->setObjectName(QStringLiteral("Picture3"));
    auto *frames = new QVBoxLayout;
    frames->addWidget(Frame1);
    frames->addWidget(Frame2);
    frames->addStretch();
    auto *picture = new QHBoxLayout(Picture3);
    picture->setContentsMargins(0, 0, 0, 0);
    picture->addWidget(Image1, 0, Qt::AlignTop);
    picture->addLayout(frames, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Picture3, 1);
    // The width is fixed at 380, while the height comes from the layout's preferred size.
    resize(380, sizeHint().height());
}

void frmReleaseProperties::setPicture(const QIcon &picture)
{
    Image1->setPixmap(picture.pixmap(32, 32));
}

void frmReleaseProperties::ShowCopy(Program &program, QWidget *parent, const ReleasedCopy &copy,
                                    const ReleasePictures &pictures)
{
    // Shown only once it is filled: a copy that cannot be read shows no empty window.
    auto window = std::make_unique<frmReleaseProperties>(program, parent);
    window->Label2->setText(copy.hardCopy ? QStringLiteral("Hard Copy")
                                          : QStringLiteral("Virtual Copy"));
    if (copy.copies) {
        // Going back to the first row before Find makes the search run over the whole recordset,
        // wherever the cursor was.
        copy.copies->MoveFirst();
        copy.copies->Find(Criterion::equals(QStringLiteral("ReleaseID"), copy.releaseId));
        window->showDocumentCopy(copy.title, *copy.copies, pictures);
    } else {
        window->showManualCopy(copy, pictures.manual);
    }
    // The pointer is released only after filling has finished. If filling throws, unique_ptr
    // deletes the window first.
    window.release()->show();
}

void frmReleaseProperties::showDocumentCopy(const QString &title, Recordset &release,
                                            const ReleasePictures &pictures)
{
    vuvIVU &zad = *m_program.oZAD;
    const DataConfig &documents = *zad.Document()->DataServer()->Config();
    const DataConfig &revisions = *zad.Revision()->DataServer()->Config();
    // The document's id is used to read its current state from the Document server. The revision
    // values in the recordset describe the released copy.
    const QString id = fieldText(release.value(QStringLiteral("DocumentID")));
    const QString level = revisions.Label(QStringLiteral("RevisionLevel"));
    Label1->setText(title);
    Label3->setText(documents.Label(QStringLiteral("DocumentNumber")) + ": ");
    Label9->setText(fieldText(release.value(QStringLiteral("DocumentNumber"))));
    Label4->setText(level + ": ");
    Label10->setText(fieldText(release.value(QStringLiteral("RevisionLevel"))));
    // The caption reuses the database's label for the revision level, for example "Current
    // Revision Level: ".
    Label5->setText("Current " + level + ": ");
    Label6->setText(revisions.Label(QStringLiteral("EffectiveDate")) + ": ");
    Label7->setText(fieldText(zad.Document()->Value(id, QStringLiteral("RevisionLevel"))));
    const QVariant effective = zad.Document()->Value(id, QStringLiteral("EffectiveDate"));
    // An empty or null effective date shows as blank, not as a formatted date.
    Label8->setText(isNull(effective) || !effective.isValid()
                        ? QString()
                        : rt::shortDateText(effective.toDateTime()));
    // The icon compares the shown texts. Released "B" against current "C" gives the out-of-date
    // picture; equal texts give the document picture.
    setPicture(Label10->text() != Label7->text() ? pictures.outOfDate : pictures.document);
}

void frmReleaseProperties::showManualCopy(const ReleasedCopy &copy, const QIcon &manual)
{
    setPicture(manual);
    Label1->setText(copy.title);
    // Only a hard copy has a copy number. For a virtual copy the row is left blank.
    Label3->setText(copy.hardCopy ? QStringLiteral("Copy Number : ") : QString());
    Label9->setText(copy.hardCopy ? copy.copyNumber : QString());
    // A manual has no revision, so its caption is cleared. The current-revision frame is hidden as
    // well.
    Label4->setText({});
    Frame2->hide();
}
