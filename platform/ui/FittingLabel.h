#pragma once

#include <QLabel>

/// A label for a text of any length and make, such as a name, a path or a description read
/// from the database: it never asks its window for more width than a few characters, so no
/// stored text makes a window wider than the screen.
///
/// With word wrap on it breaks its lines between words, and a word wider than the label
/// anywhere in it; the label asks for the height of its lines instead. Without word wrap it
/// shows one line. A text that does not fit the room given (one line, or a window that cannot
/// grow) ends with "…", and the tip then shows the whole text.
///
/// The text is plain text. It cannot be selected; its context menu copies it whole.
class FittingLabel : public QLabel
{
    Q_OBJECT
public:
    explicit FittingLabel(const QString &text = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    /// True when the text is shown shortened.
    bool isElided() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    /// The room the text is drawn in, inside the frame and the margin.
    QRect textRoom() const;
    /// The width and height of the text's own room around it (frame and margins).
    QSize spareRoom() const;
    /// The height of the text broken into lines of `width` pixels.
    int wrappedHeight(int width) const;
};
