#include "platform/ui/NullableDateEdit.h"

#include "platform/runtime/Runtime.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

/// The arrow of a drop-down list in the style's own drawing.
QIcon dropDownArrow()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOption option;
    option.rect = pixmap.rect().adjusted(3, 3, -3, -3);
    option.palette = QApplication::palette();
    option.state = QStyle::State_Enabled;
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter);
    return QIcon(pixmap);
}

} // namespace

NullableDateEdit::NullableDateEdit(QWidget *parent)
    : QLineEdit(parent), m_popup(new QFrame(this, Qt::Popup)),
      m_calendar(new QCalendarWidget(m_popup))
{
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_calendar);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setGridVisible(true);
    connect(m_calendar, &QCalendarWidget::clicked, this, &NullableDateEdit::pick);
    connect(m_calendar, &QCalendarWidget::activated, this, &NullableDateEdit::pick);
    QAction *drop = addAction(dropDownArrow(), QLineEdit::TrailingPosition);
    // The button takes no focus: the field opens the calendar from the keyboard.
    drop->setToolTip(
        tr("Choose a date (%1)")
            .arg(QKeySequence(Qt::ALT | Qt::Key_Down).toString(QKeySequence::NativeText)));
    connect(drop, &QAction::triggered, this, &NullableDateEdit::showCalendar);
    connect(this, &QLineEdit::editingFinished, this, &NullableDateEdit::normalize);
}

std::optional<QDate> NullableDateEdit::date() const
{
    const std::optional<QDateTime> parsed = rt::parseDateText(text());
    if (!parsed || parsed->date() < m_calendar->minimumDate() ||
        parsed->date() > m_calendar->maximumDate())
        return std::nullopt;
    return parsed->date();
}

void NullableDateEdit::setDate(std::optional<QDate> date)
{
    setText(date ? rt::shortDateText(date->startOfDay()) : QString());
}

void NullableDateEdit::setDateRange(QDate minimum, QDate maximum)
{
    m_calendar->setDateRange(minimum, maximum);
}

void NullableDateEdit::showCalendar()
{
    m_calendar->setSelectedDate(date().value_or(QDate::currentDate()));
    m_popup->adjustSize();
    m_popup->move(mapToGlobal(rect().bottomLeft()));
    m_popup->show();
    m_calendar->setFocus();
}

void NullableDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4 ||
        (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier)) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NullableDateEdit::pick(QDate date)
{
    m_popup->hide();
    setDate(date);
    setFocus();
}

void NullableDateEdit::normalize()
{
    if (const std::optional<QDate> shown = date())
        setDate(shown);
}
