#pragma once

#include "platform/ui/FileDialogs.h"

class MessageService;

/// The program's file choosers (FileChooser), which look at the file system only off the
/// window's thread and tell through `messages` what keeps a file from being chosen.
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
