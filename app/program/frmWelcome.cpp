/*
 * Builds the modal welcome dialog of four database choices, each a button with a caption beside
 * it. The button's click signal and the caption's left-button release, caught by the event filter,
 * both set `options` to the choice's index plus one and accept the dialog. Pointing at a button or
 * a caption highlights its caption, and a mouse move over the dialog itself clears the highlight.
 * The check box is read from the "ShowWelcome" setting at construction and written back when the
 * dialog is closed, as each member's own rule says.
 */
#include "app/program/frmWelcome.h"

#include "app/common/Program.h"
#include "app/common/WindowHelpers.h"
#include "platform/ui/ReadableColours.h"
#include "platform/ui/StandardPictures.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

namespace {

// The setting's section and key; the value stored under them is "On" or "Off".
const QString section = QStringLiteral("Settings");
const QString showWelcomeKey = QStringLiteral("ShowWelcome");

const QColor captionAtRest(128, 0, 0);
/// Bright red, darkened as far as the window's background needs to keep the caption readable.
const QColor captionPointedAt(255, 0, 0);

struct ChoiceText
{
    const char *caption;
    QStyle::StandardPixmap icon;
};

// The order here fixes the choice: the entry at index i gives `options` i + 1, which must match
// the values of the Choice enum (the first entry is DemoDatabase = 1).
const ChoiceText choices[] = {
    {"Take the Zeqtour of Tessivo", QStyle::SP_MediaPlay},
    {"Create your own new database for Tessivo", QStyle::SP_FileDialogNewFolder},
    {"Open a Tessivo Database", QStyle::SP_DialogOpenButton},
    {"Open the last database I used.", QStyle::SP_BrowserReload},
};

} // namespace

frmWelcome::frmWelcome(Program &program, QWidget *parent) : QDialog(parent), m_program(program)
{
    buildControls();
    // An unset setting defaults to "On", so the box starts ticked; any stored value other than
    // exactly "On" leaves it clear.
    Check1->setChecked(m_program.getSetting(section, showWelcomeKey, QStringLiteral("On")) ==
                       QLatin1String("On"));
    SetHelpContext(m_program, this, 0); // the general topic tells the choices of the screen
    CenterOverMainWindow(m_program, this);
}

void frmWelcome::buildControls()
{
    setObjectName(QStringLiteral("frmWelcome"));
    setWindowTitle(tr("Welcome to Tessivo 2"));
    setMouseTracking(true);

    Label1 = new QLabel(tr("Please select an option below to begin using Tessivo"));
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont heading = Label1->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.2);
    Label1->setFont(heading);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 16, 20, 16);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->setRowMinimumHeight(1, 6);

    QFont captionFont = font();
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.1);
    // Grid rows: the heading is in row 0, row 1 is a spacer, and choice i goes in row i + 2, so
    // the four choices fill rows 2 to 5.
    for (int i = 0; i < int(std::size(choices)); ++i) {
        auto *button = new QPushButton;
        button->setObjectName(QStringLiteral("Command1_%1").arg(i));
        button->setIcon(standardPicture(choices[i].icon));
        button->setIconSize(QSize(24, 24));
        button->setFixedSize(40, 40);
        button->setToolTip(tr(choices[i].caption));
        button->setAccessibleName(tr(choices[i].caption));
        // Both the button and the caption are filtered, so that entering either of them highlights
        // the same caption.
        button->installEventFilter(this);
        connect(button, &QPushButton::clicked, this, [this, i] { buttonClicked(i); });
        Command1.append(button);

        auto *caption = new QLabel(tr(choices[i].caption));
        caption->setObjectName(QStringLiteral("label_%1").arg(i));
        caption->setFont(captionFont);
        caption->setCursor(Qt::PointingHandCursor);
        caption->installEventFilter(this);
        label.append(caption);

        grid->addWidget(button, i + 2, 0);
        grid->addWidget(caption, i + 2, 1);
    }
    // Passing -1 sets every caption to its resting colour before the dialog is first shown.
    highlight(-1);

    Check1 = new QCheckBox(tr("Show this welcome screen when program starts"));
    Check1->setObjectName(QStringLiteral("Check1"));
    // With four choices, last is 6: row 6 is a spacer and the check box takes row 7, spanning both
    // columns.
    const int last = int(std::size(choices)) + 2;
    grid->setRowMinimumHeight(last, 6);
    grid->addWidget(Check1, last + 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    Command1.first()->setFocus();
    // The dialog keeps its natural size but is never narrower than 420.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
}

void frmWelcome::buttonClicked(int index)
{
    options = qint16(index + 1);
    // A ticked box stores nothing here, so whatever value the setting already holds stays as it
    // was.
    if (!Check1->isChecked())
        m_program.saveSetting(section, showWelcomeKey, QStringLiteral("Off"));
    accept();
}

void frmWelcome::captionClicked(int index)
{
    options = qint16(index + 1);
    storeShowWelcome();
    accept();
}

void frmWelcome::reject()
{
    storeShowWelcome();
    QDialog::reject();
}

void frmWelcome::storeShowWelcome()
{
    m_program.saveSetting(section, showWelcomeKey,
                          Check1->isChecked() ? QStringLiteral("On") : QStringLiteral("Off"));
}

bool frmWelcome::eventFilter(QObject *watched, QEvent *event)
{
    // Finds which button and caption pair the watched object belongs to. The event is always
    // passed on to the base filter, so the controls still get it.
    for (int i = 0; i < label.size(); ++i) {
        if (watched != label[i] && watched != Command1[i])
            continue;
        // An Enter on either control highlights the caption. Only the caption's left-button
        // release chooses here, because the button chooses through its clicked signal.
        if (event->type() == QEvent::Enter)
            highlight(i);
        else if (watched == label[i] && event->type() == QEvent::MouseButtonRelease &&
                 static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            captionClicked(i);
    }
    return QDialog::eventFilter(watched, event);
}

// Mouse tracking is set in buildControls, so these moves arrive without a button held; a move over
// the dialog's own surface returns every caption to rest.
void frmWelcome::mouseMoveEvent(QMouseEvent *event)
{
    highlight(-1);
    QDialog::mouseMoveEvent(event);
}

// With -1 every caption is reset. With an index of 0 or more, only that caption is changed and the
// others keep whatever state they had.
void frmWelcome::highlight(int index)
{
    for (int i = 0; i < label.size(); ++i) {
        if (index >= 0 && i != index)
            continue;
        const bool pointedAt = i == index;
        QFont font = label[i]->font();
        font.setUnderline(pointedAt);
        label[i]->setFont(font);
        QPalette palette = label[i]->palette();
        palette.setColor(QPalette::WindowText,
                         pointedAt ? readableOn(captionPointedAt, palette.color(QPalette::Window))
                                   : captionAtRest);
        label[i]->setPalette(palette);
    }
}
