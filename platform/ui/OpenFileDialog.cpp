#include "platform/ui/OpenFileDialog.h"

#include "platform/ui/MessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <cerrno>
#include <unistd.h>

OpenFileDialog::OpenFileDialog(MessageService &messages, QWidget *parent, const QString &caption,
                               const QString &folder, const QString &filter)
    : QFileDialog(parent, caption, folder, filter), m_messages(messages)
{
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
}

void OpenFileDialog::accept()
{
    // Only Qt's own chooser, which has the name box, refuses a file it cannot see.
    const auto *nameBox = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    const QStringList chosen = selectedFiles();
    if (nameBox && chosen.size() == 1) {
        const QString folder = refusingFolder(chosen.first());
        if (!folder.isEmpty()) {
            m_messages.inform(
                QStringLiteral("Cannot open \"%1\": its folder \"%2\" does not let your account "
                               "in. Ask the administrator to give your account access to the "
                               "folder, or choose a file in another folder.")
                    .arg(QDir::toNativeSeparators(chosen.first()),
                         QDir::toNativeSeparators(folder)),
                MsgIcon::Exclamation, this);
            return;
        }
    }
    QFileDialog::accept();
}

QString OpenFileDialog::refusingFolder(const QString &path)
{
    // The first folder from the root that may not be searched is the one that refuses: every
    // folder above it let the account through to it.
    const QString parent = QFileInfo(path).absolutePath();
    QString folder;
    for (const QString &part : parent.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        folder += QLatin1Char('/') + part;
        if (::access(QFile::encodeName(folder).constData(), X_OK) != 0)
            return errno == EACCES ? folder : QString();
    }
    return {};
}
