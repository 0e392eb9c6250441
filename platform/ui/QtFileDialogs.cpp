#include "platform/ui/QtFileDialogs.h"

#include "platform/ui/OpenFileDialog.h"

QString QtFileDialogs::openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter)
{
    OpenFileDialog dialog(m_messages, parent, caption, folder, filter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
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
