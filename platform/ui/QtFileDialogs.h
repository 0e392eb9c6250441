#pragma once

#include "platform/ui/FileDialogs.h"

class MessageService;

/// The desktop's file choosers (QFileDialog; OpenFileDialog to open a file, which tells through
/// `messages` a file in a folder the account may not enter).
class QtFileDialogs : public FileDialogs
{
public:
    explicit QtFileDialogs(MessageService &messages) : m_messages(messages) {}

    QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter, QString *selectedFilter = nullptr,
                         Replacing replacing = Replacing::Ask) override;

private:
    MessageService &m_messages;
};
