#pragma once

#include <QScrollArea>

class QDialog;

/// A scroll area around a panel of controls that a small screen may not hold whole: it asks
/// for the panel's whole size, so that its window opens showing the panel without scroll bars
/// where the screen has room, and it takes no more than its scroll bars where the screen has
/// not (QScrollArea asks for a bounded size); when the panel shows more or less, it asks anew,
/// and made narrower than the panel it asks for the height of its sideways scroll bar too. It
/// shows no frame and takes no focus: the panel's controls do, and Tab scrolls the one it reaches
/// into view.
class ScrollingPanel : public QScrollArea
{
    Q_OBJECT
public:
    explicit ScrollingPanel(QWidget *panel, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

/// Puts everything of `dialog` above its button box (a dialog laid out in a column, as Qt's
/// own are) into a ScrollingPanel, so that a dialog the program does not build itself can be
/// made as small as a small screen while its buttons stay in reach; it opens at its whole size
/// where the screen has room. A dialog laid out otherwise is left as it is.
void ScrollAboveButtons(QDialog &dialog);
