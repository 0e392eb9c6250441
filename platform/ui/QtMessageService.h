#pragma once

#include "platform/ui/MessageService.h"

/// Message boxes on the screen (QMessageBox), titled with the program's title, centred over
/// the window of their parent, or over the window the user is in where that one is not shown.
/// Lines break where the message breaks them (CR LF or LF), as far as the screen leaves room,
/// and the default button has the focus as the box opens, so that Enter chooses it.
class QtMessageService : public MessageService
{
public:
    explicit QtMessageService(QString programTitle);

    MsgAnswer show(const Message &message, QWidget *parent = nullptr) override;
    void beep() override;

private:
    QString m_title;
};
