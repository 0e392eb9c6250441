#pragma once

#include "platform/ui/MessageService.h"

/// Message boxes on the screen (QMessageBox), titled with the program's title.
class QtMessageService : public MessageService
{
public:
    explicit QtMessageService(QString programTitle);

    MsgAnswer show(const Message &message, QWidget *parent = nullptr) override;
    void beep() override;

private:
    QString m_title;
};
