#pragma once

#include <QString>

class QWidget;

/// The open and save file choosers. Filters are Qt filter texts such as
/// "Tessivo Database (*.tdb)"; an empty result means the user cancelled. The save chooser does
/// not ask before an existing file is chosen: a caller that replaces files asks itself.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
};
