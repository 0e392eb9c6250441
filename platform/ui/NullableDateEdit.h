#pragma once

#include <QDate>
#include <QLineEdit>
#include <optional>

class QCalendarWidget;
class QFrame;

/// A date field that can be empty: a line edit for the date in the program's short date form
/// ("MM/dd/yyyy"), with a calendar that drops down from its button, on Alt+Down or on F4.
/// Picking a day writes it into the field. A typed text that names a date is rewritten in the
/// short form when editing finishes; any other text stays as typed, and date() gives nothing
/// for it.
class NullableDateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit NullableDateEdit(QWidget *parent = nullptr);

    /// The date the text names; nothing when it is empty, names no date or one outside the
    /// range.
    std::optional<QDate> date() const;
    /// Shows `date` in the short date form; nothing empties the field.
    void setDate(std::optional<QDate> date);

    /// The dates the calendar offers and date() accepts.
    void setDateRange(QDate minimum, QDate maximum);

    /// Drops the calendar down below the field, on the date shown (today when none is).
    void showCalendar();
    QCalendarWidget *calendar() const { return m_calendar; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void pick(QDate date);
    void normalize();

    QFrame *m_popup;
    QCalendarWidget *m_calendar;
};
