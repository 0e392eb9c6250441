/*
 * Collects the captions of a window's labels, buttons, tab titles, group boxes and actions,
 * grouped by kind in that order, with captionOf removing the access-key ampersands.
 */
#include "tests/support/ui/ShownTexts.h"

#include "platform/ui/AccessKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QWidget>

QStringList shownTexts(const QWidget &window)
{
    QStringList texts;
    for (const QLabel *label : window.findChildren<QLabel *>())
        texts << (label->buddy() ? captionOf(label->text()) : label->text());
    for (const QAbstractButton *button : window.findChildren<QAbstractButton *>())
        texts << captionOf(button->text());
    for (const QTabBar *tabs : window.findChildren<QTabBar *>()) {
        for (int tab = 0; tab < tabs->count(); ++tab)
            texts << captionOf(tabs->tabText(tab));
    }
    for (const QGroupBox *box : window.findChildren<QGroupBox *>())
        texts << captionOf(box->title());
    for (const QAction *action : window.findChildren<QAction *>())
        texts << captionOf(action->text());
    return texts;
}
