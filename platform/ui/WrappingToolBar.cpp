/*
 * Lays a tool bar's tools out in rows that wrap to the bar's width. Each added action gets a
 * widget, kept in m_widgets: the action's own widget for a QWidgetAction, a separator line, or a
 * tool button. placesAt works out every widget's rectangle at a given width, and sizeHint,
 * minimumSizeHint and heightForWidth all derive from it. placeTools applies the places at the
 * current width and hides tools that have none. It runs after each action event, layout request,
 * show and resize.
 */
#include "platform/ui/WrappingToolBar.h"

#include <QActionEvent>
#include <QLayout>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>

namespace {

/// The line between two groups of tools, drawn as the style draws a tool bar's.
class ToolSeparator : public QWidget
{
public:
    explicit ToolSeparator(QToolBar &bar) : QWidget(&bar) {}

    // Its width is the gap placesAt keeps for a line; its height only counts toward the row's
    // height.
    QSize sizeHint() const override
    {
        QStyleOption option;
        option.initFrom(this);
        const int extent =
            style()->pixelMetric(QStyle::PM_ToolBarSeparatorExtent, &option, parentWidget());
        return {extent, extent};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        // Drawn as in a horizontal bar, so the line stands between tools side by side.
        option.state |= QStyle::State_Horizontal;
        style()->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &option, &painter,
                               parentWidget());
    }
};

/// The size `widget` asks for within its own bounds (a page count's label is at least as wide
/// as its longest text), also while it is hidden.
QSize wantedSize(const QWidget &widget)
{
    // sizeHint answers also for hidden widgets, so tools are measured even before they are placed.
    return widget.sizeHint().expandedTo(widget.minimumSize()).boundedTo(widget.maximumSize());
}

} // namespace

WrappingToolBar::WrappingToolBar(QWidget *parent) : QToolBar(parent)
{
    // The bar stays where its window puts it; its rows are laid out only in place.
    setMovable(false);
    setFloatable(false);
}

QWidget *WrappingToolBar::widgetForAction(QAction *action) const
{
    return m_widgets.value(action).widget;
}

// Two passes. First, tools go into rows left to right, and a new row starts when the next tool,
// with its pending separator, would pass room. Then each row is as tall as its tallest tool, and
// each tool gets its rectangle, mirrored for right-to-left. Example: room 100, spacing 5, tools
// 40, 40, 40. The first row takes 40+5+40 = 85, the third tool would make 130, so it starts row
// two. A tool wider than room is cut to room and starts its own row.
QHash<QWidget *, QRect> WrappingToolBar::placesAt(int width, int *height) const
{
    const QMargins margins = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    // At least 1, so a width below the margins still places every tool.
    const int room = std::max(1, width - margins.left() - margins.right());
    struct Tool
    {
        QWidget *widget;
        bool field; // a field keeps its own height; buttons and lines take the row's
    };
    QList<QList<Tool>> rows(1);
    int used = 0;
    // A separator waits for the tool after it: it goes into that tool's row only.
    QWidget *separator = nullptr;
    for (QAction *action : actions()) {
        const Shown shown = m_widgets.value(action);
        QWidget *widget = shown.widget;
        if (!widget || !action->isVisible())
            continue;
        // A separator at the start of a row is dropped, and of several in a row only the last is
        // kept; one after the last tool is never placed.
        if (action->isSeparator()) {
            if (!rows.last().isEmpty())
                separator = widget;
            continue;
        }
        const int wide = std::min(wantedSize(*widget).width(), room);
        int gap = rows.last().isEmpty() ? 0 : spacing;
        const int lineWidth = separator ? wantedSize(*separator).width() + spacing : 0;
        // The pending separator counts toward the fit; when the tool starts a new row, the
        // separator is dropped, so no row begins with a line.
        if (!rows.last().isEmpty() && used + gap + lineWidth + wide > room) {
            rows.append(QList<Tool>());
            used = 0;
            gap = 0;
            separator = nullptr;
        }
        if (separator) {
            rows.last().append({separator, false});
            used += gap + wantedSize(*separator).width();
            gap = spacing;
            separator = nullptr;
        }
        rows.last().append({widget, shown.field});
        used += gap + wide;
    }

    QHash<QWidget *, QRect> places;
    // Only the width matters here: visualRect mirrors across it.
    const QRect bar(0, 0, width, QWIDGETSIZE_MAX);
    int top = margins.top();
    // Only the first row can be empty, when no tool is visible.
    for (const QList<Tool> &row : std::as_const(rows)) {
        if (row.isEmpty())
            continue;
        int rowHeight = 0;
        for (const Tool &tool : row)
            rowHeight = std::max(rowHeight, wantedSize(*tool.widget).height());
        int left = margins.left();
        for (const Tool &tool : row) {
            const QSize hint = wantedSize(*tool.widget);
            const int wide = std::min(hint.width(), room);
            // Example: in a row 30 high, a field asking for 22 gets 22 and sits 4 below the row's
            // top, while a button gets the full 30.
            const int high = tool.field ? std::min(hint.height(), rowHeight) : rowHeight;
            const QRect place(left, top + (rowHeight - high) / 2, wide, high);
            places.insert(tool.widget, QStyle::visualRect(layoutDirection(), bar, place));
            left += wide + spacing;
        }
        top += rowHeight + spacing;
    }
    // top holds one spacing too many after the last row; with no places, it is just the top
    // margin.
    if (height)
        *height = (places.isEmpty() ? top : top - spacing) + margins.bottom();
    return places;
}

// At width QWIDGETSIZE_MAX nothing wraps, so the width is that of all tools on one row.
QSize WrappingToolBar::sizeHint() const
{
    int oneRowHeight = 0;
    const QHash<QWidget *, QRect> places = placesAt(QWIDGETSIZE_MAX, &oneRowHeight);
    int right = 0;
    for (const QRect &place : places)
        right = std::max(right, place.right() + 1);
    const int wide = right + layout()->contentsMargins().right();
    // Before the window lays the bar out, its width is not the one it will have.
    return {wide, testAttribute(Qt::WA_Resized) ? heightForWidth(width()) : oneRowHeight};
}

// Narrowest bar: the widest visible tool's own minimum, one tool to a row; heightForWidth then
// gives the taller height.
QSize WrappingToolBar::minimumSizeHint() const
{
    const QMargins margins = layout()->contentsMargins();
    int widest = 0;
    for (auto tool = m_widgets.cbegin(); tool != m_widgets.cend(); ++tool) {
        if (tool->widget && tool.key()->isVisible())
            widest = std::max(widest, tool->widget->minimumSizeHint().width());
    }
    int oneRowHeight = 0;
    placesAt(QWIDGETSIZE_MAX, &oneRowHeight);
    return {margins.left() + widest + margins.right(), oneRowHeight};
}

int WrappingToolBar::heightForWidth(int width) const
{
    int height = 0;
    placesAt(width, &height);
    return height;
}

void WrappingToolBar::actionEvent(QActionEvent *event)
{
    QAction *action = event->action();
    switch (event->type()) {
    case QEvent::ActionAdded:
        m_widgets.insert(action, makeWidget(action));
        break;
    case QEvent::ActionRemoved:
        // A field goes back to its action (which may be deleting it just now); a button goes
        // later, since its own click may have removed its tool.
        if (const Shown shown = m_widgets.take(action); shown.widget) {
            if (shown.field) {
                // releaseWidget hands the field back to its action rather than deleting it here.
                static_cast<QWidgetAction *>(action)->releaseWidget(shown.widget);
            } else {
                shown.widget->hide();
                shown.widget->deleteLater();
            }
        }
        break;
    default:
        break;
    }
    // Reached for every action event, also a change of text or visibility, so the rows follow it.
    placeTools();
}

WrappingToolBar::Shown WrappingToolBar::makeWidget(QAction *action)
{
    // A QWidgetAction that gives no widget falls through and is shown as a separator or a button.
    if (auto *holder = qobject_cast<QWidgetAction *>(action)) {
        if (QWidget *field = holder->requestWidget(this))
            return {field, true};
    }
    if (action->isSeparator())
        return {new ToolSeparator(*this)};
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(iconSize());
    button->setToolButtonStyle(toolButtonStyle());
    // The buttons follow later changes of the bar's icon size and button style.
    connect(this, &QToolBar::iconSizeChanged, button, &QToolButton::setIconSize);
    connect(this, &QToolBar::toolButtonStyleChanged, button, &QToolButton::setToolButtonStyle);
    button->setDefaultAction(action);
    // Forwarded, so the bar emits actionTriggered for a click on any of its buttons.
    connect(button, &QToolButton::triggered, this, &QToolBar::actionTriggered);
    return {button};
}

bool WrappingToolBar::event(QEvent *event)
{
    // The base class handles the event first, so placing sees the state it leaves.
    const bool handled = QToolBar::event(event);
    // A tool that changed its size (a new caption, a page count) asks for a new layout.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        placeTools();
    return handled;
}

void WrappingToolBar::resizeEvent(QResizeEvent *event)
{
    QToolBar::resizeEvent(event);
    placeTools();
}

// Shows or hides a widget only when its state differs, so a placement that changes nothing sends
// no show or hide events.
void WrappingToolBar::placeTools()
{
    const QHash<QWidget *, QRect> places = placesAt(width());
    for (const Shown &shown : std::as_const(m_widgets)) {
        QWidget *widget = shown.widget;
        if (!widget)
            continue;
        const auto place = places.constFind(widget);
        if (place == places.cend()) {
            if (!widget->isHidden())
                widget->hide();
            continue;
        }
        widget->setGeometry(*place);
        if (widget->isHidden())
            widget->show();
    }
    // The window gives the bar the height of its rows.
    const QSize hint = sizeHint();
    // The new hint is passed on only when it changed, so the window lays out again only when the
    // bar's wanted size did.
    if (hint != m_hint) {
        m_hint = hint;
        updateGeometry();
    }
}
