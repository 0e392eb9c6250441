#pragma once

#include <QString>

class QWidget;

/// The open and save file choosers. Filters are Qt filter texts such as
/// "Tessivo Database (*.tdb)", several joined by ";;"; an empty result means the user
/// cancelled.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
    /// Whether the save chooser asks before an existing file is chosen; a caller that deals
    /// with an existing file itself (moving it to the trash first) asks its own question.
    enum class Replacing { Ask, CallerAsks };

    /// `selectedFilter`, when given, receives the filter the user chose (for a choice of file
    /// formats).
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter, QString *selectedFilter = nullptr,
                                 Replacing replacing = Replacing::Ask) = 0;
};
