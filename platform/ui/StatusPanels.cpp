#include "platform/ui/StatusPanels.h"

#include "platform/ui/FittingLabel.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

StatusPanels::StatusPanels(int count, QWidget *parent) : QStatusBar(parent)
{
    setObjectName("StatusBar1");
    for (int n = 1; n <= count; ++n)
        addPanel();
}

int StatusPanels::addPanel()
{
    const int n = count() + 1;
    auto *frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("Panel%1").arg(n));
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(4);
    auto *picture = new QLabel(frame);
    picture->hide();
    // A panel's text (a path, a user's name) is cut rather than widen the window; the text
    // then shows whole as its tip.
    auto *text = new FittingLabel(QString(), frame);
    layout->addWidget(picture);
    layout->addWidget(text, 1);
    addPermanentWidget(frame, n == 1 ? 1 : 0);
    // The picture passes mouse events on to its frame; the filter sees them there and on the
    // text.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    frame->installEventFilter(this);
    text->installEventFilter(this);
    m_panels.append({frame, picture, text, {}});
    return n;
}

bool StatusPanels::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        for (int n = 1; n <= count(); ++n) {
            const Panel &panel = m_panels.at(n - 1);
            if (watched == panel.frame || watched == panel.text) {
                emit panelClicked(n);
                return true;
            }
        }
    }
    return QStatusBar::eventFilter(watched, event);
}

const StatusPanels::Panel *StatusPanels::panelAt(int panel) const
{
    return panel >= 1 && panel <= count() ? &m_panels.at(panel - 1) : nullptr;
}

void StatusPanels::setText(int panel, const QString &text)
{
    if (const Panel *p = panelAt(panel)) {
        p->text->setText(text);
        // The bar lays the panel out anew at once: its width follows the text, which only
        // the label's own layout would learn of.
        p->frame->updateGeometry();
    }
}

QString StatusPanels::text(int panel) const
{
    const Panel *p = panelAt(panel);
    return p ? p->text->text() : QString();
}

void StatusPanels::setPicture(int panel, const QIcon &picture)
{
    if (panel < 1 || panel > count())
        return;
    Panel &p = m_panels[panel - 1];
    p.icon = picture;
    const int side = p.text->fontMetrics().height();
    p.picture->setPixmap(picture.isNull() ? QPixmap() : picture.pixmap(side, side));
    p.picture->setVisible(!picture.isNull());
}

bool StatusPanels::hasPicture(int panel) const
{
    const Panel *p = panelAt(panel);
    return p && !p->icon.isNull();
}

void StatusPanels::setToolTip(int panel, const QString &tip)
{
    // On the frame: its labels let mouse events, and so hovering, pass through to it.
    if (panel >= 1 && panel <= count())
        m_panels.at(panel - 1).frame->setToolTip(tip);
}
