#include "platform/ui/QtMessageService.h"

#include <QApplication>
#include <QMessageBox>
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

/// The buttons in the order they stand, with the answer each gives.
QList<std::pair<QMessageBox::StandardButton, MsgAnswer>> boxButtons(MsgButtons buttons)
{
    using B = QMessageBox;
    switch (buttons) {
    case MsgButtons::OKCancel:
        return {{B::Ok, MsgAnswer::OK}, {B::Cancel, MsgAnswer::Cancel}};
    case MsgButtons::AbortRetryIgnore:
        return {{B::Abort, MsgAnswer::Abort},
                {B::Retry, MsgAnswer::Retry},
                {B::Ignore, MsgAnswer::Ignore}};
    case MsgButtons::YesNoCancel:
        return {{B::Yes, MsgAnswer::Yes}, {B::No, MsgAnswer::No}, {B::Cancel, MsgAnswer::Cancel}};
    case MsgButtons::YesNo:
        return {{B::Yes, MsgAnswer::Yes}, {B::No, MsgAnswer::No}};
    case MsgButtons::RetryCancel:
        return {{B::Retry, MsgAnswer::Retry}, {B::Cancel, MsgAnswer::Cancel}};
    case MsgButtons::OK:
        break;
    }
    return {{B::Ok, MsgAnswer::OK}};
}

/// The answer of a box closed without a button: Cancel where there is one, else the last
/// button (No for Yes/No, Ignore for Abort/Retry/Ignore, OK alone).
MsgAnswer closedAnswer(const QList<std::pair<QMessageBox::StandardButton, MsgAnswer>> &buttons)
{
    for (const auto &button : buttons) {
        if (button.second == MsgAnswer::Cancel)
            return MsgAnswer::Cancel;
    }
    return buttons.last().second;
}

} // namespace

QtMessageService::QtMessageService(QString programTitle) : m_title(std::move(programTitle)) {}

MsgAnswer QtMessageService::show(const Message &message, QWidget *parent)
{
    QMessageBox box(parent);
    box.setWindowTitle(message.title.isEmpty() ? m_title : message.title);
    box.setText(message.text);
    box.setIcon(boxIcon(message.icon));
    const auto buttons = boxButtons(message.buttons);
    QMessageBox::StandardButtons standard;
    for (const auto &button : buttons)
        standard |= button.first;
    box.setStandardButtons(standard);
    const int defaultIndex = qBound(0, message.defaultButton, int(buttons.size()) - 1);
    box.setDefaultButton(buttons.at(defaultIndex).first);
    box.exec();
    for (const auto &button : buttons) {
        if (box.clickedButton() == box.button(button.first))
            return button.second;
    }
    return closedAnswer(buttons);
}

void QtMessageService::beep()
{
    QApplication::beep();
}
