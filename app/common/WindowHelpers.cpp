/*
 * Common chores for windows. Window position and size are stored in settings, in twips, under
 * "<objectName>_Settings", and are read back as pixels. It can also centre a window over another
 * open window, update status-bar text, bind the help key, colour a field by whether it is enabled,
 * select a field's text, close a record window, and build OK/Cancel buttons. LoadForm sets the
 * order: register the window, bind help, centre it, then apply any stored position over the
 * centring.
 */
#include "app/common/WindowHelpers.h"

#include "app/common/DesktopCommands.h"
#include "app/common/ErrorText.h"
#include "app/common/Program.h"
#include "app/common/ProgramEnd.h"
#include "outside/utilities/Utilities.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ReadableColours.h"
#include "platform/ui/StatusPanels.h"
#include "platform/ui/Twips.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>

namespace {

QString section(const QWidget *window)
{
    return window->objectName() + QStringLiteral("_Settings");
}

/// The stored value of `key` in pixels; `current` when it is not stored or not a number.
int storedPixels(const Program &program, const QString &section, const char *key, int current)
{
    bool ok = false;
    const int twips =
        program.getSetting(section, QLatin1String(key), QString::number(Twips::fromPixels(current)))
            .toInt(&ok);
    // A stored value that is not a number leaves the current pixel value; an unstored key returns
    // the current value converted to twips and back.
    return ok ? Twips::toPixels(twips) : current;
}

} // namespace

void LoadFormPosition(Program &program, QWidget *window)
{
    const QString name = section(window);
    const int left = storedPixels(program, name, "left", window->x());
    const int top = storedPixels(program, name, "top", window->y());
    const int width = storedPixels(program, name, "width", window->width());
    const int height = storedPixels(program, name, "height", window->height());
    window->move(left, top);
    window->resize(width, height);
}

void SaveFormPosition(Program &program, QWidget *window)
{
    // Minimized, maximized and full-screen geometry is not stored, so the next opening restores
    // the last normal size and place.
    if (window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QString name = section(window);
    const auto store = [&](const char *key, int pixels) {
        program.saveSetting(name, QLatin1String(key), QString::number(Twips::fromPixels(pixels)));
    };
    store("top", window->y());
    store("left", window->x());
    store("width", window->width());
    store("height", window->height());
}

void CenterOver(const Program &program, QWidget *window, const QString &over)
{
    // If the named window is not open or is hidden, the window is centred with an all-zero area,
    // just as LoadForm does.
    const auto *shown = qobject_cast<QWidget *>(program.windows().find(over));
    if (!shown || !shown->isVisible()) {
        Utilities::CenterForm(window, 0, 0, 0, 0);
        return;
    }
    const QRect r = shown->frameGeometry();
    // CenterForm takes top, left, height and width in twips, in that order, so the frame rectangle
    // is converted and passed in the same order.
    Utilities::CenterForm(window, Twips::fromPixels(r.top()), Twips::fromPixels(r.left()),
                          Twips::fromPixels(r.height()), Twips::fromPixels(r.width()));
}

void CenterOverMainWindow(const Program &program, QWidget *window)
{
    CenterOver(program, window, QStringLiteral("frmPersonal"));
}

void SetStatusText(StatusPanels *statusBar, const QString &text, int panel)
{
    // Unchanged text returns early, which also skips the event processing below.
    if (statusBar->text(panel) == text)
        return;
    statusBar->setText(panel, text);
    // Processing pending events lets the new text paint during long work, while keeping user input
    // from running commands halfway through.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ShowInFront(QWidget &window)
{
    // Only the minimized flag is cleared, so a maximized window stays maximized.
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

void SetHelpContext(Program &program, QWidget *window, int context)
{
    // Qt runs neither of two claims on one key.
    const QKeySequence key(QKeySequence::HelpContents);
    const QList<QAction *> tools = window->findChildren<QAction *>();
    // Actions scoped to their own widget do not compete for the key, so they are ignored; any
    // other action holding the help key means no shortcut is added.
    if (std::any_of(tools.begin(), tools.end(), [&](const QAction *tool) {
            return tool->shortcutContext() != Qt::WidgetShortcut && tool->shortcuts().contains(key);
        }))
        return;
    auto *help = new QShortcut(QKeySequence::HelpContents, window);
    // The program is captured by reference and must outlive the window; the context is copied.
    QObject::connect(help, &QShortcut::activated, window,
                     [&program, window, context] { ShowHelpContext(program, window, context); });
}

void LoadForm(Program &program, QWidget *window, int helpContext)
{
    program.windows().add(window);
    SetHelpContext(program, window, helpContext);
    // Centring comes first, so a window with no stored position stays centred; LoadFormPosition
    // then moves it wherever one is stored.
    Utilities::CenterForm(window, 0, 0, 0, 0);
    LoadFormPosition(program, window);
}

bool IsFormLoaded(const Program &program, const QString &name)
{
    return program.windows().find(name) != nullptr;
}

void EnableControl(QWidget *control, bool enabled)
{
    control->setEnabled(enabled);
    QPalette palette = control->palette();
    // White when the field can be changed, grey when it is disabled.
    const QColor background = enabled ? QColor(0xFFFFFF) : QColor(0xC0C0C0);
    palette.setColor(QPalette::Base, background);
    // A field the user may not change is still read: its grey does not swallow its text.
    palette.setColor(QPalette::Disabled, QPalette::Text,
                     readableOn(palette.color(QPalette::Disabled, QPalette::Text), background));
    control->setPalette(palette);
}

void SelectAllText(QWidget *control)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->selectAll();
    else if (auto *text = qobject_cast<QTextEdit *>(control))
        text->selectAll();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        plain->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
        spin->selectAll();
    // Focus is given even to a control that is none of these kinds.
    control->setFocus();
}

void ShowFieldText(QLineEdit *box, const QString &text)
{
    // Setting identical text would still emit change signals and reset the caret, so the text is
    // compared first; the two overloads below do the same.
    if (box->text() != text)
        box->setText(text);
}

void ShowFieldText(QPlainTextEdit *box, const QString &text)
{
    if (box->toPlainText() != text)
        box->setPlainText(text);
}

void ShowFieldText(QComboBox *combo, const QString &text)
{
    if (combo->currentText() != text)
        combo->setEditText(text);
}

void CloseRecordWindow(Program &program, QWidget *window, QCloseEvent *event)
{
    try {
        SaveFormPosition(program, window);
    } catch (const std::exception &error) {
        program.messages().tellError(error, ErrorDescription(error), MsgIcon::Critical, window);
    }
    // The close is accepted even when storing the position failed.
    event->accept();
    // Visibility is read before hide(), which would otherwise make it false.
    const bool shown = window->isVisible();
    window->hide();
    if (shown) // a window that was never shown, its record unreadable, ends nothing
        CheckExit(program);
}

QDialogButtonBox *OkCancelButtons(QDialog &dialog)
{
    auto *ok = new QPushButton(QDialog::tr("OK"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto *cancel = new QPushButton(QDialog::tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // The dialog is the box's parent and, through it, owns both buttons.
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    // Made the default once it is in the dialog, which then keeps it as the button Enter
    // presses when the focus has left another button.
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}
