#pragma once

#include <QIcon>
#include <QList>
#include <QStatusBar>

class QLabel;

/// A status bar of numbered panels, each with a text and an optional picture. Panel 1 holds
/// the window's progress and state texts ("Ready"), panel 2 the logged-in user's name; the
/// first panel stretches, the others keep the width of their contents.
class StatusPanels : public QStatusBar
{
    Q_OBJECT
public:
    /// A bar of `count` panels, numbered 1 to `count`.
    explicit StatusPanels(int count, QWidget *parent = nullptr);

    int count() const { return int(m_panels.size()); }

    /// Panel numbers outside 1 .. count() are ignored.
    void setText(int panel, const QString &text);
    QString text(int panel) const;

    /// A picture before the panel's text; a null icon takes it away.
    void setPicture(int panel, const QIcon &picture);
    /// The tip shown over the panel.
    void setToolTip(int panel, const QString &tip);
    bool hasPicture(int panel) const;

signals:
    /// The user clicked the panel `panel` (released the left mouse button over it).
    void panelClicked(int panel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Panel
    {
        QLabel *picture;
        QLabel *text;
        QIcon icon;
    };
    const Panel *panelAt(int panel) const;

    QList<Panel> m_panels;
};
