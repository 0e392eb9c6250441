#pragma once

#include <QFileDialog>

class MessageService;

/// The file chooser of a file to open. A file typed into it whose folder, or a folder above it,
/// does not let this account in is there for all the account can tell: the chooser tells which
/// folder refuses the account, through `messages`, and stays open for another choice, where
/// Qt's own chooser would call the file not found. The desktop's own chooser, where one is
/// used, says what it says itself.
class OpenFileDialog : public QFileDialog
{
public:
    OpenFileDialog(MessageService &messages, QWidget *parent, const QString &caption,
                   const QString &folder, const QString &filter);

    void accept() override;

    /// The folder on the way to `path` that does not let this account in (no search
    /// permission); empty when every folder does, or the path fails for another reason.
    static QString refusingFolder(const QString &path);

private:
    MessageService &m_messages;
};
