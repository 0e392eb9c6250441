#include "platform/ui/QtMessageService.h"

#include "platform/ui/MessageButtons.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>
#include <utility>

namespace {

QMessageBox::Icon boxIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton boxButton(MsgAnswer answer)
{
    switch (answer) {
    case MsgAnswer::OK:
        return QMessageBox::Ok;
    case MsgAnswer::Cancel:
        return QMessageBox::Cancel;
    case MsgAnswer::Abort:
        return QMessageBox::Abort;
    case MsgAnswer::Retry:
        return QMessageBox::Retry;
    case MsgAnswer::Ignore:
        return QMessageBox::Ignore;
    case MsgAnswer::Yes:
        return QMessageBox::Yes;
    case MsgAnswer::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

/// The answer of a box closed without a button: Cancel where there is one, else the last
/// button (No for Yes/No, Ignore for Abort/Retry/Ignore, OK alone).
MsgAnswer closedAnswer(const QList<MsgAnswer> &answers)
{
    return answers.contains(MsgAnswer::Cancel) ? MsgAnswer::Cancel : answers.last();
}

/// Widens the text of `box` so that its lines break only where `text` breaks them, as far as
/// the screen leaves room: a message box otherwise wraps any line wider than a set width,
/// often in the middle of a phrase that the message's own line break was meant to keep whole.
/// Keeps the text at least as tall as its lines at that width too: on a screen scaled by a
/// fraction the window system may give the box a pixel less than it asked for, and the text,
/// the only part of the box that could shrink, would cut off the lower part of its last line.
void keepLinesWhole(QMessageBox &box, const QString &text)
{
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return;
    const QFontMetrics metrics = label->fontMetrics();
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // A message box is never wider than about this, beside its picture and margins.
    const int screenWidth = box.screen()->availableGeometry().width();
    const int boxLimit = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
    label->setMinimumWidth(std::min(widest + 1, boxLimit * 3 / 4));
    // The box turns wrapping off and on again as it sizes itself; the height is of the
    // wrapped text.
    label->setWordWrap(true);
    label->setMinimumHeight(label->heightForWidth(label->minimumWidth()));
}

/// `text` cut to the lines that fit into `height` pixels at `width` in `metrics`, with a last
/// line that says where the rest is; `text` itself where it fits. A box taller than the screen
/// would put its buttons out of reach.
QString fittingText(const QString &text, const QFontMetrics &metrics, int width, int height)
{
    const auto heightOf = [&](const QString &part) {
        return metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, part).height();
    };
    if (heightOf(text) <= height)
        return text;
    const QString rest = QStringLiteral("\n\n(The whole text is in the details.)");
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString fitting;
    for (const QString &line : lines) {
        const QString longer = fitting.isEmpty() ? line : fitting + QLatin1Char('\n') + line;
        if (heightOf(longer + rest) > height)
            break;
        fitting = longer;
    }
    return fitting.trimmed() + rest;
}

/// The window a message about `parent` opens over: its window where that is shown, else the
/// window the user is in (a list whose rows could not be read is not shown yet).
QWidget *ownerOf(QWidget *parent)
{
    QWidget *window = parent ? parent->window() : nullptr;
    if (window && window->isVisible())
        return window;
    QWidget *active = QApplication::activeWindow();
    return active && active->isVisible() ? active : parent;
}

} // namespace

QtMessageService::QtMessageService(QString programTitle) : m_title(std::move(programTitle)) {}

MsgAnswer QtMessageService::show(const Message &message, QWidget *parent)
{
    QMessageBox box(ownerOf(parent));
    box.setWindowTitle(message.title.isEmpty() ? m_title : message.title);
    // Texts break lines with CR LF or LF alike.
    QString text = message.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString details = message.details;
    // The text takes at most half the screen's height; the rest goes into the details.
    if (const auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        const QRect screen = box.screen()->availableGeometry();
        const QString fitting =
            fittingText(text, label->fontMetrics(), screen.width() * 3 / 5, screen.height() / 2);
        if (fitting != text) {
            details = details.isEmpty() ? text : text + QStringLiteral("\n\n") + details;
            text = fitting;
        }
    }
    box.setText(text);
    keepLinesWhole(box, text);
    box.setIcon(boxIcon(message.icon));
    if (!details.isEmpty())
        box.setDetailedText(details);
    const QList<MsgAnswer> answers = buttonAnswers(message.buttons);
    QMessageBox::StandardButtons standard;
    for (const MsgAnswer answer : answers)
        standard |= boxButton(answer);
    box.setStandardButtons(standard);
    // Sets the button's focus too, so that Enter chooses it, not the first button.
    box.setDefaultButton(boxButton(defaultAnswer(message)));
    box.exec();
    for (const MsgAnswer answer : answers) {
        if (box.clickedButton() == box.button(boxButton(answer)))
            return answer;
    }
    return closedAnswer(answers);
}

void QtMessageService::beep()
{
    QApplication::beep();
}
