#pragma once

#include <QStringList>

class QWidget;

/// The texts of `window` as a person reads them: of its labels, buttons, tabs, group boxes and
/// the entries of its menus and tool bars, an ampersand that marks an access key left out and
/// "&&" read as one ampersand (a label without a buddy shows its text as it stands).
QStringList shownTexts(const QWidget &window);
