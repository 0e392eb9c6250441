#pragma once

#include <QDialog>

/// What the program knows of the system it runs on (operating system, kernel, processor
/// architecture, host name, Qt version), for a desktop without a system information program.
class SystemInfoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SystemInfoDialog(QWidget *parent = nullptr);
};
