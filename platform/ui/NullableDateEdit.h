#pragma once

#include "platform/runtime/DateForm.h"

#include <QDate>
#include <QLineEdit>
#include <optional>

class QCalendarWidget;
class QFrame;
class QLabel;

/// A date field that can be empty: a line edit for a date in the form people type dates in
/// (DateForm: month/day/year with "/"), with a calendar that drops down from its button, on
/// Alt+Down or on F4. Picking a day writes it into the field. A typed text that names a date is
/// rewritten in the form when editing finishes; any other text stays as typed, and date() gives
/// nothing for it. Inside the field, beside its text, a text ("dateWords") shows the form while
/// the field is empty, the date read in words, or the form to type when the text reads no date;
/// the field's tip names the form with an example. While the field has the focus and holds a
/// date its typist may have meant the other way round (DateForm::mayBeMisread), the words stand
/// out in the colours of a selection, until the field is left.
class NullableDateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit NullableDateEdit(QWidget *parent = nullptr);

    /// The date the text names; nothing when it is empty, names no date or one outside the
    /// range.
    std::optional<QDate> date() const;
    /// True when the field holds a text that names no date in the range, one to refuse.
    bool unreadable() const { return !text().trimmed().isEmpty() && !date(); }

    /// Shows `date` in the form; nothing empties the field.
    void setDate(std::optional<QDate> date);

    /// What the field holds for the data server: the date as the short date text
    /// ("MM/dd/yyyy"), the text as typed when it names no date in the range (so that a rule
    /// refuses it in the words it was typed), "" when the field is empty. While the field reads
    /// the day of the value last given to setValue(), that value as it was given, so that a
    /// value shown and left alone is stored again as it was.
    QString value() const;
    /// Shows `value`, a date as the data server gives it (a short date text or the stored
    /// form), in the form; a text that names no date as it is.
    void setValue(const QString &value);

    /// The form of the field's dates and the texts that tell it.
    const DateForm &form() const { return m_form; }

    /// The dates the calendar offers and date() accepts.
    void setDateRange(QDate minimum, QDate maximum);

    /// Drops the calendar down below the field, on the date shown (today when none is).
    void showCalendar();
    QCalendarWidget *calendar() const { return m_calendar; }

    /// True while the words stand out.
    bool wordsStandOut() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void pick(QDate date);
    void normalize();
    /// Shows what the text reads as, and keeps the typed text clear of it.
    void showReading();
    void placeWords();
    /// The width the words take at most.
    int wordsWidth() const;

    DateForm m_form;
    QString m_given;
    QFrame *m_popup;
    QCalendarWidget *m_calendar;
    QLabel *m_words;
};
