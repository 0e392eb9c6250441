#pragma once

#include <QWidget>

/// The splash window shown while the program starts: a picture only, centred on the screen.
class frmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
