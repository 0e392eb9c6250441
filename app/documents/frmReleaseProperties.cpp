#include "app/documents/frmReleaseProperties.h"

#include "app/shell/WindowHelpers.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int helpContext = 21;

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
    const int row = grid->rowCount();
    grid->addWidget(caption, row, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(value, row, 1, Qt::AlignLeft | Qt::AlignTop);
}

} // namespace

frmReleaseProperties::frmReleaseProperties(Program &program, QWidget *parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    SetHelpContext(program, this, helpContext);
}

void frmReleaseProperties::buildControls()
{
    setObjectName(QStringLiteral("frmReleaseProperties"));
    setWindowTitle(QStringLiteral("Release Properties"));

    Label1 = label(QStringLiteral("Label1"), QStringLiteral("Title :"));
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
    resize(380, sizeHint().height());
}
