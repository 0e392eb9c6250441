/*
 * Lets a check box or radio button break its text over lines at the width the layout gives it.
 * Each of minimumSizeHint, heightForWidth and paintEvent fills a fresh style option from the
 * button and hands it, with the style elements of its kind, to a short-lived WrappedButton that
 * sizes or paints from them. The least width is that of the longest word, and the height is that
 * of the text laid out in the label's room at a given width. Painting puts the box where a button
 * of one line has it and runs the text down from the first line.
 */
#include "platform/ui/WrappingButtons.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <algorithm>

namespace {

/// The style's elements of a kind of button.
struct Elements
{
    // contents sizes the whole button around its text; box and label are the indicator's and the
    // text's rectangles within it; boxPicture draws the indicator.
    QStyle::ContentsType contents;
    QStyle::SubElement box;
    QStyle::SubElement label;
    QStyle::PrimitiveElement boxPicture;
};

// One set for each kind of button; elementsOf picks it by the button's type.
const Elements checkBoxElements{QStyle::CT_CheckBox, QStyle::SE_CheckBoxIndicator,
                                QStyle::SE_CheckBoxContents, QStyle::PE_IndicatorCheckBox};
const Elements radioButtonElements{QStyle::CT_RadioButton, QStyle::SE_RadioButtonIndicator,
                                   QStyle::SE_RadioButtonContents, QStyle::PE_IndicatorRadioButton};

// Sizes are measured with shortcut marks handled as the style shows them; paint() adds
// TextHideMnemonic only when the style hides them.
constexpr int wrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;

/// The sizes and the painting of a button of `elements` whose text wraps.
class WrappedButton
{
public:
    // Holds references only: the option is a local of the calling method, so a WrappedButton must
    // not outlive that call.
    WrappedButton(const QAbstractButton &button, const QStyleOptionButton &option,
                  const Elements &elements)
        : m_button(button), m_option(option), m_elements(elements)
    {
    }

    /// The button's size around a text of `text`'s size.
    QSize around(const QSize &text) const
    {
        return m_button.style()->sizeFromContents(m_elements.contents, &m_option, text, &m_button);
    }

    // The widest space-separated word on one line, within the style's margins and box. For "Keep
    // old copies" that is the widest of three words. A text with no spaces asks for its whole
    // width, and an empty text asks for width 0 plus the box.
    QSize minimumSize() const
    {
        const QFontMetrics metrics = m_button.fontMetrics();
        int widest = 0;
        for (const QString &word : m_button.text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widest = std::max(widest, metrics.size(Qt::TextShowMnemonic, word).width());
        return around({widest, metrics.height()});
    }

    // room is at least 1, so a width narrower than the box and margins still lays the text out,
    // one word to a line; a word wider than room still counts at its full width.
    int heightForWidth(int width) const
    {
        // Broken into lines as wide as the room paint() gives the text.
        QStyleOptionButton sized = m_option;
        sized.rect.setWidth(width);
        const int room = std::max(
            1, m_button.style()->subElementRect(m_elements.label, &sized, &m_button).width());
        return around(
                   m_button.fontMetrics()
                       .boundingRect(QRect(0, 0, room, QWIDGETSIZE_MAX), wrapFlags, m_button.text())
                       .size())
            .height();
    }

    // oneLine has the height of a button of one line, so subElementRect puts the box and label at
    // the top, not centred over all the wrapped lines.
    void paint(QWidget &widget) const
    {
        QStylePainter painter(&widget);
        const QStyle &style = *widget.style();
        // The box and the first line stand where a button of one line has them.
        QStyleOptionButton oneLine = m_option;
        oneLine.rect.setHeight(around({1, widget.fontMetrics().height()}).height());
        QStyleOptionButton box = m_option;
        box.rect = style.subElementRect(m_elements.box, &oneLine, &widget);
        painter.drawPrimitive(m_elements.boxPicture, box);

        QRect room = style.subElementRect(m_elements.label, &oneLine, &widget);
        // Moves the room down by half its spare height, to where a single line sits, then
        // stretches it to the button's bottom so that the further lines fit.
        room.setTop(room.top() + (room.height() - widget.fontMetrics().height()) / 2);
        room.setBottom(widget.rect().bottom());
        int flags = wrapFlags;
        if (!style.styleHint(QStyle::SH_UnderlineShortcut, &m_option, &widget))
            flags |= Qt::TextHideMnemonic;
        painter.drawItemText(room, flags, m_option.palette, widget.isEnabled(), m_button.text(),
                             QPalette::WindowText);
        // The focus frame hugs the laid-out text, one pixel wider on each side and cut to the
        // widget.
        if (m_option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.initFrom(&widget);
            focus.rect = widget.fontMetrics()
                             .boundingRect(room, flags, m_button.text())
                             .adjusted(-1, 0, 1, 0)
                             .intersected(widget.rect());
            focus.backgroundColor = m_option.palette.color(QPalette::Window);
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }

private:
    const QAbstractButton &m_button;
    const QStyleOptionButton &m_option;
    const Elements &m_elements;
};

// Only the two specialisations below have a body, so Wrapping links only for QCheckBox and
// QRadioButton.
template <class Button> const Elements &elementsOf();
template <> const Elements &elementsOf<QCheckBox>()
{
    return checkBoxElements;
}
template <> const Elements &elementsOf<QRadioButton>()
{
    return radioButtonElements;
}

} // namespace

// Setting height-for-width in the policy makes layouts ask heightForWidth; the control type is
// kept, so the style spaces the button as before.
template <class Button>
Wrapping<Button>::Wrapping(const QString &text, QWidget *parent) : Button(text, parent)
{
    // Heights follow widths; a wrapped text makes the button taller than one line.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum,
                       this->sizePolicy().controlType());
    policy.setHeightForWidth(true);
    this->setSizePolicy(policy);
}

// The option is rebuilt on each call, so the text, font and state are the current ones.
template <class Button> QSize Wrapping<Button>::minimumSizeHint() const
{
    QStyleOptionButton option;
    this->initStyleOption(&option);
    return WrappedButton(*this, option, elementsOf<Button>()).minimumSize();
}

template <class Button> int Wrapping<Button>::heightForWidth(int width) const
{
    QStyleOptionButton option;
    this->initStyleOption(&option);
    return WrappedButton(*this, option, elementsOf<Button>()).heightForWidth(width);
}

template <class Button> void Wrapping<Button>::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    this->initStyleOption(&option);
    WrappedButton(*this, option, elementsOf<Button>()).paint(*this);
}

// The member bodies live only in this file; these explicit instantiations are the kinds other
// files can use.
template class Wrapping<QCheckBox>;
template class Wrapping<QRadioButton>;
