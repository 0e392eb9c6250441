/*
 * Implements a date field that may be left empty. The typed text is read through m_form, and a
 * label at the right shows how it reads. A calendar in a popup frame picks a date. Text and focus
 * changes re-read the text and refit the words, and finishing an edit rewrites a readable date in
 * the form's own text. value and setValue keep the text the program gave while the field still
 * shows its date.
 */
#include "platform/ui/NullableDateEdit.h"

#include "platform/runtime/Runtime.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

/// The arrow of a drop-down list in the style's own drawing.
QIcon dropDownArrow()
{
    // Drawn into a transparent 16-pixel square, inset by 3 on each side and in the enabled state,
    // so the arrow keeps a margin inside the button.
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

/// The room between the typed text, the words and the button.
constexpr int wordsGap = 6;

} // namespace

NullableDateEdit::NullableDateEdit(QWidget *parent)
    : QLineEdit(parent), m_popup(new QFrame(this, Qt::Popup)),
      m_calendar(new QCalendarWidget(m_popup)), m_words(new QLabel(this))
{
    m_words->setObjectName(QStringLiteral("dateWords"));
    m_words->setBackgroundRole(QPalette::Highlight);
    m_words->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Clicks pass through the label to the field beneath, so a click on the words still reaches
    // the text.
    m_words->setAttribute(Qt::WA_TransparentForMouseEvents);
    setToolTip(tr("Type the date as %1, such as %2").arg(m_form.form(), m_form.example()));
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
    connect(this, &QLineEdit::textChanged, this, &NullableDateEdit::showReading);
    showReading();
}

std::optional<QDate> NullableDateEdit::date() const
{
    const std::optional<QDate> read = m_form.read(text());
    // A readable date outside the calendar's range counts as no date, as does text that does not
    // read.
    if (!read || *read < m_calendar->minimumDate() || *read > m_calendar->maximumDate())
        return std::nullopt;
    return read;
}

void NullableDateEdit::setDate(std::optional<QDate> date)
{
    setText(date ? m_form.text(*date) : QString());
}

QString NullableDateEdit::value() const
{
    const std::optional<QDate> read = date();
    if (!read)
        return text().trimmed();
    // The given text goes back unchanged while it still names the shown date, so a value read and
    // written back keeps its form; otherwise the date goes out as short date text for the start of
    // its day.
    const std::optional<QDateTime> given = rt::parseDateText(m_given);
    return given && given->date() == *read ? m_given : rt::shortDateText(read->startOfDay());
}

void NullableDateEdit::setValue(const QString &value)
{
    const std::optional<QDateTime> when = rt::parseDateText(value);
    // Text that does not parse as a date is shown as it stands, and value then returns it trimmed.
    setText(when ? m_form.text(when->date()) : value);
    m_given = value;
}

QSize NullableDateEdit::sizeHint() const
{
    // The hint stays as it is whatever the words are now.
    return QLineEdit::sizeHint() + QSize(wordsWidth() - textMargins().right(), 0);
}

QSize NullableDateEdit::minimumSizeHint() const
{
    // Room for the example date as typed and the widest words; the right margin is taken off
    // because the base hint already counts it, and it fits only the current words.
    const QSize typed = fontMetrics().size(0, m_form.example()) + QSize(wordsGap, 0);
    return QLineEdit::minimumSizeHint() +
           QSize(typed.width() + wordsWidth() - textMargins().right(), 0);
}

void NullableDateEdit::setDateRange(QDate minimum, QDate maximum)
{
    m_calendar->setDateRange(minimum, maximum);
}

void NullableDateEdit::showCalendar()
{
    // The calendar opens on the field's date, or on today when the field holds none or one out of
    // range.
    m_calendar->setSelectedDate(date().value_or(QDate::currentDate()));
    m_popup->adjustSize();
    // The popup is its own window, so it is placed in screen coordinates under the field's
    // bottom-left corner.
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

void NullableDateEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeWords();
}

void NullableDateEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    showReading();
}

void NullableDateEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    showReading();
}

bool NullableDateEdit::wordsStandOut() const
{
    return m_words->autoFillBackground();
}

void NullableDateEdit::showReading()
{
    const QString reading = m_form.reading(text());
    m_words->setText(reading);
    // A date that reads either way stands out while it is typed; the selection's colours are
    // readable on every palette.
    const bool standOut = hasFocus() && m_form.mayBeMisread(text());
    // The background flag is also what wordsStandOut reads.
    m_words->setAutoFillBackground(standOut);
    m_words->setForegroundRole(standOut ? QPalette::HighlightedText : QPalette::Text);
    setAccessibleDescription(reading);
    // The right margin keeps the typed text from running under the words.
    setTextMargins(0, 0, m_words->sizeHint().width() + wordsGap, 0);
    placeWords();
}

void NullableDateEdit::placeWords()
{
    // The words end where the calendar's button begins.
    const auto *button = findChild<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
    const int right = button ? button->x() : contentsRect().right();
    const int width = m_words->sizeHint().width();
    m_words->setGeometry(right - width, 0, width, height());
}

int NullableDateEdit::wordsWidth() const
{
    const QFontMetrics metrics = m_words->fontMetrics();
    // This is the widest of the reading of an unreadable text and the words for the 28th of each
    // month, so the hint does not change as the date does.
    int widest = metrics.horizontalAdvance(m_form.reading(QStringLiteral("?")));
    for (int month = 1; month <= 12; ++month)
        widest = std::max(widest, metrics.horizontalAdvance(m_form.words(QDate(2000, month, 28))));
    return widest + wordsGap;
}

void NullableDateEdit::pick(QDate date)
{
    m_popup->hide();
    setDate(date);
    setFocus();
}

void NullableDateEdit::normalize()
{
    // Only a text that reads as a date in range is rewritten in the form's own text; any other
    // text is left as typed.
    if (const std::optional<QDate> shown = date())
        setDate(shown);
}
