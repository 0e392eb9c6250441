/*
 * Opens a FileChooser in open or save mode and gives back its chosen file, or an empty text when
 * the user cancels.
 */
#include "platform/ui/QtFileDialogs.h"

#include "platform/ui/FileChooser.h"

QString QtFileDialogs::openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter)
{
    FileChooser chooser(FileChooser::Mode::Open, m_messages, parent, caption, folder, filter);
    return chooser.exec() == QDialog::Accepted ? chooser.chosenFile() : QString();
}

QString QtFileDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter, QString *selectedFilter,
                                    Replacing replacing)
{
    // Whether the chooser asks before replacing a file follows `replacing`.
    FileChooser chooser(FileChooser::Mode::Save, m_messages, parent, caption, folder, filter,
                        replacing == Replacing::Ask);
    if (selectedFilter)
        chooser.selectFilter(*selectedFilter);
    if (chooser.exec() != QDialog::Accepted)
        return {};
    // The filter is written back only after acceptance, so a cancel leaves the caller's filter as
    // it was.
    if (selectedFilter)
        *selectedFilter = chooser.selectedFilter();
    return chooser.chosenFile();
}
