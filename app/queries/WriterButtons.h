#pragma once

#include <QString>

class Program;
class QHBoxLayout;
class QPushButton;
class QWidget;

// The buttons the query writers share.

/// A push button named `name`, which Enter does not press unless it is made the default.
QPushButton *commandButton(const QString &name, const QString &caption);

/// The help button "cmdTips" of `window`: shows help topic `context` when pressed or on F1.
QPushButton *tipsButton(Program &program, QWidget *window, int context);

/// The row of a writer's last buttons: help at the left; OK, Cancel and Apply at the right.
QHBoxLayout *closingRow(QPushButton *cmdTips, QPushButton *cmdOK, QPushButton *cmdCancel,
                        QPushButton *cmdApply);
