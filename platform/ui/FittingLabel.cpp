#include "platform/ui/FittingLabel.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOption>
#include <QTextLayout>
#include <QToolTip>
#include <cmath>

namespace {

/// The least width the label asks for, in average characters.
constexpr int fewestCharacters = 8;
/// The width the label would like at most, in average characters, as a word-wrapped QLabel.
constexpr int mostCharacters = 60;

/// The width of `line` in whole pixels, rounded up: a text drawn in less room than its exact
/// width is cut or broken.
int textWidth(const QFont &font, const QString &line)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(line)));
}

/// `text` laid out in lines of `width` pixels, broken between words where it can and anywhere
/// in a word that is wider than a line.
class WrappedText
{
public:
    WrappedText(const QString &text, const QFont &font, Qt::Alignment alignment, int width)
        : m_layout(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), font)
    {
        QTextOption option(alignment & Qt::AlignHorizontal_Mask);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout.setTextOption(option);
        m_layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        m_layout.endLayout();
        m_height = int(std::ceil(y));
    }

    int height() const { return m_height; }

    /// The text of each line.
    QStringList lines() const
    {
        QStringList texts;
        for (int i = 0; i < m_layout.lineCount(); ++i) {
            const QTextLine line = m_layout.lineAt(i);
            texts << m_layout.text().mid(line.textStart(), line.textLength()).trimmed();
        }
        return texts;
    }

    /// Draws the lines from `at` down to `end`, the first pixel row below the room; when they do
    /// not all fit, the last line that fits ends the rest of the text with "…".
    void draw(QPainter &painter, QPoint at, int end) const
    {
        for (int i = 0; i < m_layout.lineCount(); ++i) {
            const QTextLine line = m_layout.lineAt(i);
            const bool more = i + 1 < m_layout.lineCount();
            if (more && at.y() + line.y() + line.height() + m_layout.lineAt(i + 1).height() > end) {
                const QString rest = m_layout.text().mid(line.textStart());
                painter.drawText(QPointF(at.x() + line.x(), at.y() + line.y() + line.ascent()),
                                 QFontMetrics(m_layout.font())
                                     .elidedText(rest, Qt::ElideRight, int(line.width())));
                return;
            }
            line.draw(&painter, at);
        }
    }

private:
    QTextLayout m_layout;
    int m_height = 0;
};

} // namespace

FittingLabel::FittingLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    auto *copy = new QAction(tr("&Copy"), this);
    connect(copy, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(this->text()); });
    addAction(copy);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

QSize FittingLabel::spareRoom() const
{
    const QMargins frame = contentsMargins();
    const int margin = 2 * this->margin();
    return {frame.left() + frame.right() + margin, frame.top() + frame.bottom() + margin};
}

QRect FittingLabel::textRoom() const
{
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

int FittingLabel::wrappedHeight(int width) const
{
    if (text().isEmpty())
        return fontMetrics().height();
    return WrappedText(text(), font(), alignment(), std::max(1, width)).height();
}

QSize FittingLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const int wanted = metrics.averageCharWidth() * mostCharacters;
    int width = 0;
    for (const QString &line : text().split(QLatin1Char('\n')))
        width = std::max(width, textWidth(font(), line));
    width = std::min(width, wanted);
    const int height = wordWrap() ? wrappedHeight(width) : metrics.height();
    return QSize(width, height) + spareRoom();
}

QSize FittingLabel::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const int least = std::min(sizeHint().width() - spareRoom().width(),
                               metrics.averageCharWidth() * fewestCharacters);
    // Wrapped, it needs the height of its lines at the width it has (before its layout gave it
    // one, at the width it would like), so that its window grows in height rather than hide the
    // last lines.
    int height = metrics.height();
    if (wordWrap()) {
        const int width = testAttribute(Qt::WA_Resized) ? textRoom().width()
                                                        : sizeHint().width() - spareRoom().width();
        height = wrappedHeight(width);
    }
    return QSize(least, height) + spareRoom();
}

bool FittingLabel::hasHeightForWidth() const
{
    return wordWrap();
}

int FittingLabel::heightForWidth(int width) const
{
    if (!wordWrap())
        return -1;
    return wrappedHeight(width - spareRoom().width()) + spareRoom().height();
}

bool FittingLabel::isElided() const
{
    const QRect room = textRoom();
    if (wordWrap())
        return wrappedHeight(room.width()) > room.height();
    return text().contains(QLatin1Char('\n')) || textWidth(font(), text()) > room.width();
}

void FittingLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (wordWrap() && event->size().width() != event->oldSize().width())
        updateGeometry(); // its height follows its width
}

bool FittingLabel::event(QEvent *event)
{
    // A shortened text is shown whole as the tip, unless the label has a tip of its own.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && isElided()) {
        // Broken into lines itself, since a tip does not break a text without a space.
        const WrappedText tip(text(), font(), Qt::AlignLeft,
                              fontMetrics().averageCharWidth() * mostCharacters);
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
                           tip.lines().join(QLatin1Char('\n')), this);
        return true;
    }
    return QLabel::event(event);
}

void FittingLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    QStyleOption state;
    state.initFrom(this); // the colour group of the label's state: disabled, inactive
    painter.setPen(state.palette.color(foregroundRole()));
    const QRect room = textRoom();
    if (!wordWrap()) {
        const QString shown =
            fontMetrics().elidedText(QString(text()).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                     Qt::ElideRight, room.width());
        painter.drawText(room, int(alignment()), shown);
        return;
    }
    const WrappedText wrapped(text(), font(), alignment(), room.width());
    int top = room.top();
    if (alignment() & Qt::AlignBottom)
        top = room.bottom() + 1 - wrapped.height();
    else if (alignment() & Qt::AlignVCenter)
        top = room.top() + (room.height() - wrapped.height()) / 2;
    wrapped.draw(painter, QPoint(room.left(), std::max(top, room.top())), room.bottom() + 1);
}
