/*
 * Derives access keys for captions known only at run time. controlText and captionOf convert
 * between captions and control texts, and accessKeyOf reads the marked letter. setFieldCaption
 * escapes a caption and hands it to withAccessKey, together with the keys that accessKeysBeside
 * gathers from the window's controls shown at the same time.
 */
#include "platform/ui/AccessKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabBar>

namespace {

/// False when `a` and `b` stand on different pages of one stack (a tab control's or a
/// wizard's), which are never shown together.
bool shownTogether(const QWidget &a, const QWidget &b)
{
    // Walks up from `a`. If some level's parent is a stack that also holds `b`, and that level
    // neither is nor contains `b`, then the two lie on different pages.
    for (const QWidget *page = &a; page; page = page->parentWidget()) {
        const auto *stack = qobject_cast<const QStackedWidget *>(page->parentWidget());
        if (stack && stack->isAncestorOf(&b) && page != &b && !page->isAncestorOf(&b))
            return false;
    }
    return true;
}

/// The texts of `widget` that may carry an access key.
QStringList captionsOf(const QWidget &widget)
{
    // A label without a buddy moves the focus nowhere, so its letter is not counted as taken.
    if (const auto *label = qobject_cast<const QLabel *>(&widget))
        return label->buddy() ? QStringList{label->text()} : QStringList{};
    if (const auto *button = qobject_cast<const QAbstractButton *>(&widget))
        return {button->text()};
    if (const auto *group = qobject_cast<const QGroupBox *>(&widget))
        return {group->title()};
    QStringList captions;
    if (const auto *tabs = qobject_cast<const QTabBar *>(&widget)) {
        for (int tab = 0; tab < tabs->count(); ++tab)
            captions << tabs->tabText(tab);
    } else if (const auto *bar = qobject_cast<const QMenuBar *>(&widget)) {
        for (const QAction *menu : bar->actions())
            captions << menu->text();
    }
    return captions;
}

} // namespace

QChar accessKeyOf(const QString &text)
{
    // Stops one short of the end, so a trailing lone ampersand marks no key.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) != QLatin1Char('&'))
            return text.at(i + 1).toUpper();
        ++i; // "&&" shows an ampersand
    }
    return {};
}

QString controlText(const QString &caption)
{
    return QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString captionOf(const QString &text)
{
    QString caption;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone trailing ampersand is dropped. Otherwise the character after an ampersand is
        // kept, so "&&" gives one ampersand.
        if (text.at(i) == QLatin1Char('&') && ++i == text.size())
            break;
        caption += text.at(i);
    }
    return caption;
}

QString withAccessKey(const QString &text, const QSet<QChar> &taken)
{
    if (!accessKeyOf(text).isNull())
        return text;
    const auto isFree = [&](qsizetype i) {
        return text.at(i).isLetterOrNumber() && !taken.contains(text.at(i).toUpper());
    };
    // For "Save As" with A taken, the positions tried are 5, then 0, then each of 0 to 6, which
    // gives "&Save As".
    QList<qsizetype> starts; // where each word begins, the last first
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isLetterOrNumber() && (i == 0 || !text.at(i - 1).isLetterOrNumber()))
            starts.prepend(i);
    }
    for (qsizetype i = 0; i < text.size(); ++i)
        starts.append(i);
    for (qsizetype i : std::as_const(starts)) {
        if (isFree(i))
            return QString(text).insert(i, QLatin1Char('&'));
    }
    return text;
}

QSet<QChar> accessKeysBeside(const QWidget &control)
{
    QSet<QChar> taken;
    for (const QWidget *other : control.window()->findChildren<QWidget *>()) {
        // Skips widgets that belong to another top-level window parented to this one.
        if (other == &control || other->window() != control.window() ||
            !shownTogether(control, *other))
            continue;
        for (const QString &caption : captionsOf(*other)) {
            if (const QChar key = accessKeyOf(caption); !key.isNull())
                taken.insert(key);
        }
    }
    return taken;
}

void setFieldCaption(QLabel &label, const QString &caption)
{
    // controlText doubles every ampersand, so the caption never brings a key of its own and
    // withAccessKey picks one if any is free.
    label.setText(withAccessKey(controlText(caption), accessKeysBeside(label)));
}
