#pragma once

#include <QIcon>
#include <QList>
#include <QStatusBar>

class QLabel;

/// A status bar of numbered panels, each with a text and an optional picture. Panel 1 holds
/// the window's progress and state texts ("Ready"), panel 2 the logged-in user's name; the
/// first panel stretches, the others keep the width of their contents as far as the window is
/// wide: a text that does not fit ends with "…" and shows whole as its tip. A click on a panel
/// (its text or its picture) is told by panelClicked.
class StatusPanels : public QStatusBar
{
    Q_OBJECT
public:
    /// A bar of `count` panels, numbered 1 to `count`.
    explicit StatusPanels(int count, QWidget *parent = nullptr);

    int count() const { return int(m_panels.size()); }
    /// Adds a panel after the others; its number.
    int addPanel();

    /// Panel numbers outside 1 .. count() are ignored.
    void setText(int panel, const QString &text);
    QString text(int panel) const;

    /// A picture before the panel's text; a null icon takes it away.
    void setPicture(int panel, const QIcon &picture);
    bool hasPicture(int panel) const;
    /// The tip shown over panel `panel`.
    void setToolTip(int panel, const QString &tip);

signals:
    /// The left mouse button was released over panel `panel`.
    void panelClicked(int panel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Panel
    {
        QWidget *frame;
        QLabel *picture;
        QLabel *text;
        QIcon icon;
    };
    const Panel *panelAt(int panel) const;

    QList<Panel> m_panels;
};
