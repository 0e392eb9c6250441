#include "platform/ui/QtFileDialogs.h"

#include <QFileDialog>

QString QtFileDialogs::openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString QtFileDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter, QString *selectedFilter,
                                    Replacing replacing)
{
    return QFileDialog::getSaveFileName(parent, caption, folder, filter, selectedFilter,
                                        replacing == Replacing::CallerAsks
                                            ? QFileDialog::DontConfirmOverwrite
                                            : QFileDialog::Options());
}
