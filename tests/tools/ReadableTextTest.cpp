// Every text of every window of the window gallery can be read: for each role of the
// demonstration database, from its super user to a reader who may only view, each text stands
// out from what it is drawn on by at least 4.5 to 1, whether its control is enabled, disabled or
// read-only, and whether its window is active or not; so do selected items and selected text.
// The roles see different states of the same windows: a field one may change is another's
// disabled field.

#include "platform/ui/ReadableColours.h"
#include "tests/tools/GalleryProgram.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

/// A text colour role on a background; `behind` takes the colour that shows behind the
/// widget instead of the background role.
struct TextOn
{
    QPalette::ColorRole text;
    QPalette::ColorRole background;
    const char *what;
    bool behind = false;
};

/// The colours `widget` draws its texts in, on what, as the style draws its kind.
QList<TextOn> textsOf(const QWidget &widget)
{
    using P = QPalette;
    const TextOn selected{P::HighlightedText, P::Highlight, "selected"};
    if (qobject_cast<const QHeaderView *>(&widget))
        return {{P::ButtonText, P::Button, "heading"}};
    if (const auto *view = qobject_cast<const QAbstractItemView *>(&widget)) {
        QList<TextOn> texts{{P::Text, P::Base, "item"}, selected};
        if (view->alternatingRowColors())
            texts.append({P::Text, P::AlternateBase, "alternate item"});
        return texts;
    }
    if (const auto *edit = qobject_cast<const QLineEdit *>(&widget)) {
        QList<TextOn> texts{{P::Text, P::Base, "text"}, selected};
        if (!edit->placeholderText().isEmpty())
            texts.append({P::PlaceholderText, P::Base, "placeholder"});
        return texts;
    }
    if (qobject_cast<const QTextEdit *>(&widget) || qobject_cast<const QPlainTextEdit *>(&widget))
        return {{P::Text, P::Base, "text"}, selected};
    if (const auto *combo = qobject_cast<const QComboBox *>(&widget))
        return combo->isEditable() ? QList<TextOn>() // its line edit
                                   : QList<TextOn>{{P::ButtonText, P::Button, "choice"}};
    if (qobject_cast<const QMenu *>(&widget) || qobject_cast<const QMenuBar *>(&widget))
        return {{P::Text, P::Base, "entry"},
                {P::WindowText, P::Window, "entry"},
                {P::ButtonText, P::Button, "entry"},
                selected};
    if (const auto *button = qobject_cast<const QAbstractButton *>(&widget)) {
        if (qobject_cast<const QToolButton *>(button) || button->inherits("QPushButton"))
            return {{P::ButtonText, P::Button, "button"},
                    {P::ButtonText, P::Window, "button", true}};
        return {{P::WindowText, P::Window, "caption", true}};
    }
    if (qobject_cast<const QLabel *>(&widget) || qobject_cast<const QGroupBox *>(&widget) ||
        qobject_cast<const QTabBar *>(&widget))
        return {{widget.foregroundRole(), P::Window, "caption", true}};
    return {};
}

/// The colour that shows behind `widget`: that of the nearest of it and its parents that
/// paints its own background.
QColor colourBehind(const QWidget &widget, QPalette::ColorGroup group)
{
    const QWidget *painter = &widget;
    while (!painter->isWindow() && !painter->autoFillBackground())
        painter = painter->parentWidget();
    return painter->palette().color(group, painter->backgroundRole());
}

/// True when `widget` can be seen in `window`: it and its parents are shown, or are pages of
/// a stack (a tab) that the user can turn to.
bool canBeSeen(const QWidget &widget, const QWidget &window)
{
    for (const QWidget *w = &widget; w && w != &window; w = w->parentWidget()) {
        if (w->isHidden() && !qobject_cast<const QStackedWidget *>(w->parentWidget()))
            return false;
    }
    return true;
}

QString nameOf(const QWidget &widget)
{
    return QString::fromLatin1(widget.metaObject()->className()) + " " + widget.objectName();
}

/// The texts of `window` that stand out by less than 4.5 to 1, one line each.
QStringList faintTexts(QWidget &window)
{
    static const struct
    {
        QPalette::ColorGroup group;
        const char *name;
    } groups[] = {{QPalette::Active, "active"},
                  {QPalette::Inactive, "inactive"},
                  {QPalette::Disabled, "disabled"}};
    QStringList faults;
    QList<QWidget *> widgets = window.findChildren<QWidget *>();
    widgets.prepend(&window);
    for (const QWidget *widget : widgets) {
        if (!canBeSeen(*widget, window))
            continue;
        for (const TextOn &text : textsOf(*widget)) {
            for (const auto &group : groups) {
                const QColor foreground = widget->palette().color(group.group, text.text);
                const QColor background =
                    text.behind ? colourBehind(*widget, group.group)
                                : widget->palette().color(group.group, text.background);
                const double ratio = contrastRatio(foreground, background);
                if (ratio < 4.5)
                    faults << QStringLiteral("%1: %2 %3 %4 on %5: %6")
                                  .arg(nameOf(*widget), QLatin1String(group.name),
                                       QLatin1String(text.what), foreground.name(),
                                       background.name())
                                  .arg(ratio, 0, 'f', 2);
            }
        }
    }
    faults.removeDuplicates();
    return faults;
}

/// The windows as the user of the test's role meets them.
class ReadableText : public ::testing::TestWithParam<const char *>
{
protected:
    GalleryProgram gallery{GetParam()};
};

TEST_P(ReadableText, EveryTextOfEveryWindowStandsOut)
{
    gallery.forEachWindow([](QWidget &window) {
        const QStringList faint = faintTexts(window);
        EXPECT_TRUE(faint.isEmpty()) << faint.join('\n').toStdString();
    });
}

// One user of each workgroup: the super user, a manager, the document controller, a member of
// the staff who owns a few documents and may only view the others, and a reader.
INSTANTIATE_TEST_SUITE_P(
    EveryRole, ReadableText,
    ::testing::Values("Pat Sample", "Dana Whitfield", "Rita Jansen", "Tom Okafor", "Ben Abbott"),
    [](const ::testing::TestParamInfo<const char *> &info) {
        return QString::fromLatin1(info.param).remove(QLatin1Char(' ')).toStdString();
    });

} // namespace
