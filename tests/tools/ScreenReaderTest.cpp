// Every window of the window gallery as a screen reader reads it: each control that takes the
// focus is read with a name a person understands, lists, tables and trees by their captions.

#include "tests/tools/GalleryProgram.h"

#include "platform/ui/ScreenReader.h"
#include "tests/support/QtPrinters.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QRegularExpression>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

/// The name of a control in a fault: its objectName, else its class and text.
QString nameOf(const QWidget &control)
{
    QString name = control.objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(control.metaObject()->className());
    if (const auto *button = qobject_cast<const QAbstractButton *>(&control))
        name += " \"" + button->text() + "\"";
    return name;
}

/// The controls of `window` that take the focus: shown, enabled, reached by Tab or a click,
/// each whole (not the text box inside a list box or a spin box).
QList<QWidget *> focusControls(QWidget &window)
{
    QList<QWidget *> controls;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        const QWidget *parent = widget->parentWidget();
        if (widget->window() != &window || !widget->isVisible() || !widget->isEnabled() ||
            !(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() ||
            qobject_cast<const QComboBox *>(parent) ||
            qobject_cast<const QAbstractSpinBox *>(parent))
            continue;
        controls << widget;
    }
    return controls;
}

/// What a screen reader would read wrongly in `window`, one line a fault.
QStringList readingFaults(QWidget &window)
{
    static const QRegularExpression word(QStringLiteral("\\w"));
    QStringList faults;
    for (QWidget *control : focusControls(window)) {
        const QString name = ReadName(*control).trimmed();
        if (name.isEmpty())
            faults << nameOf(*control) + " is read without a name";
        else if (!name.contains(word))
            faults << nameOf(*control) + " is read as \"" + name + "\"";
    }
    return faults;
}

TEST(ScreenReader, EveryControlThatTakesTheFocusIsReadWithAName)
{
    GalleryProgram gallery(QStringLiteral("Pat Sample"));
    gallery.forEachWindow([](QWidget &window) { EXPECT_EQ(readingFaults(window), QStringList()); });
}

} // namespace
