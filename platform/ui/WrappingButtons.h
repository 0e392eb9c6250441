#pragma once

#include <QCheckBox>
#include <QRadioButton>

/// A check box or option button (`Button`) for a long text: the text breaks between words to
/// the width the layout gives the button, as a word-wrapped label's does, rather than asking
/// for its whole width on one line, so that a page of such options lays out to a small window.
/// The button asks for the width of its longest word and for the height of its lines at the
/// width it has (height for width); its box stands beside the first line, and a click anywhere
/// on the text checks it, as on a text of one line.
template <class Button> class Wrapping : public Button
{
public:
    explicit Wrapping(const QString &text, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override
    {
        return this->rect().contains(position);
    }
};

using WrappingCheckBox = Wrapping<QCheckBox>;
using WrappingRadioButton = Wrapping<QRadioButton>;
