#pragma once

#include "platform/ui/FileDialogs.h"

/// The desktop's file choosers (QFileDialog).
class QtFileDialogs : public FileDialogs
{
public:
    QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter, QString *selectedFilter = nullptr,
                         Replacing replacing = Replacing::Ask) override;
};
