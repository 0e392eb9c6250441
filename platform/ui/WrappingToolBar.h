#pragma once

#include <QHash>
#include <QPointer>
#include <QToolBar>

/// A tool bar whose tools go on in a further row, and another, where its window is too narrow
/// for them all in one, rather than behind the extension button of QToolBar, which the
/// keyboard cannot open: in a small window or in large fonts every tool stays in sight, a text
/// or combo tool stays in the focus chain and a label among the tools (a page count) shows.
/// A separator that would begin or end a row is left out.
///
/// The bar stays where its window puts it: it is neither moved nor floated. Its buttons are
/// made as QToolBar makes them (no focus of their own, the bar's icon size and button style);
/// they are found with widgetForAction of this class, since QToolBar's finds none of them.
class WrappingToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit WrappingToolBar(QWidget *parent = nullptr);

    /// The button or field that shows `action` in the bar; null for none.
    QWidget *widgetForAction(QAction *action) const;

    /// As wide as all tools in one row; as high as the rows the tools take at the bar's width
    /// (one row before the bar is given a width). When the rows change, the bar asks its window
    /// for a new layout, which then gives it their height: layouts ask a widget with a layout
    /// of its own, as a tool bar is, for no height for a width.
    QSize sizeHint() const override;
    /// As wide as its widest tool, as high as one row.
    QSize minimumSizeHint() const override;
    /// The height of the rows the tools take at `width`.
    int heightForWidth(int width) const override;

protected:
    void actionEvent(QActionEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    /// Where each tool shown stands at `width`; the bar's height in `height`.
    QHash<QWidget *, QRect> placesAt(int width, int *height = nullptr) const;
    /// Places the tools at the bar's width and tells the window when the bar's height changes.
    void placeTools();
    /// What shows a tool: its action's own field, else a button or a separator the bar made.
    struct Shown
    {
        QPointer<QWidget> widget;
        bool field = false;
    };
    Shown makeWidget(QAction *action);

    QHash<QAction *, Shown> m_widgets;
    QSize m_hint;
};
