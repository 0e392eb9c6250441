#include "platform/ui/QtFileDialogs.h"

#include <QFileDialog>

QString QtFileDialogs::openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString QtFileDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter)
{
    // The program asks itself before it replaces a file.
    return QFileDialog::getSaveFileName(parent, caption, folder, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}
