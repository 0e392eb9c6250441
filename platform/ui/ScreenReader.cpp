#include "platform/ui/ScreenReader.h"

#include "platform/ui/AccessKeys.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>
#include <QTabWidget>

namespace {

/// A list box, whose accessible name the toolkit makes its value on this desktop.
bool namedByValue(const QWidget &control)
{
    return qobject_cast<const QComboBox *>(&control) != nullptr;
}

/// The accessibility of an AnnouncementBox: a notification named with the notice.
QAccessibleInterface *announcementAccessibility(const QString &className, QObject *object)
{
    if (className == QLatin1String("AnnouncementBox") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    return nullptr;
}

/// The handler the guard hands events on to; none for the desktop's accessibility.
QAccessible::UpdateHandler passedOn = nullptr;

void passOn(QAccessibleEvent *event)
{
    if (passedOn) {
        passedOn(event);
        return;
    }
    // Without a handler the toolkit hands an event to the desktop's accessibility itself.
    const QAccessible::UpdateHandler guard = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(guard);
}

/// The characters `edit` shows in place of `text`: as many of its echo character, or none.
QString shownInPlace(const QLineEdit &edit, const QString &text)
{
    if (edit.echoMode() == QLineEdit::NoEcho)
        return {};
    const QChar echo(
        edit.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &edit));
    return QString(text.size(), echo);
}

} // namespace

void SetReadName(QWidget &control, const QString &name, const QString &description)
{
    control.setAccessibleName(name);
    // A reader that reads a label tied to a list box reads it in place of the box's value:
    // the box keeps its value as its name and tells what it is in its description.
    if (namedByValue(control))
        control.setAccessibleDescription(description.isEmpty() ? name : name + ". " + description);
    else if (!description.isEmpty())
        control.setAccessibleDescription(description);
}

QString ReadName(QWidget &control)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&control);
    if (!accessible)
        return {};
    if (!namedByValue(control))
        return accessible->text(QAccessible::Name);
    QStringList labels;
    for (const auto &relation : accessible->relations(QAccessible::Label))
        labels << relation.first->text(QAccessible::Name);
    return labels.isEmpty() ? accessible->text(QAccessible::Description) : labels.join(' ');
}

void NameFromLabels(QWidget &window)
{
    static const char *const fromLabel = "tessivoNameFromLabel";
    for (QLabel *label : window.findChildren<QLabel *>()) {
        QWidget *control = label->buddy();
        if (!control)
            continue;
        const bool named = control->property(fromLabel).toBool();
        const bool toolkitReads = control->parentWidget() == label->parentWidget() &&
                                  !qobject_cast<QAbstractItemView *>(control);
        if (toolkitReads || (!named && !control->accessibleName().isEmpty()))
            continue;
        const QString caption = captionOf(label->text()).trimmed();
        if (caption.isEmpty())
            continue;
        SetReadName(*control, caption);
        control->setProperty(fromLabel, true);
    }
    // A list alone on a tab's page is named by the tab.
    for (QTabWidget *tabs : window.findChildren<QTabWidget *>()) {
        for (int page = 0; page < tabs->count(); ++page) {
            QWidget *shown = tabs->widget(page);
            auto *list = qobject_cast<QAbstractItemView *>(shown);
            if (!list) {
                QList<QAbstractItemView *> lists;
                for (QAbstractItemView *view : shown->findChildren<QAbstractItemView *>()) {
                    if (!qobject_cast<QHeaderView *>(view))
                        lists << view;
                }
                list = lists.size() == 1 ? lists.first() : nullptr;
            }
            const bool named = list && list->property(fromLabel).toBool();
            if (!list || (!named && !list->accessibleName().isEmpty()))
                continue;
            list->setAccessibleName(captionOf(tabs->tabText(page)));
            list->setProperty(fromLabel, true);
        }
    }
}

LabelNames::LabelNames(QObject &application)
{
    application.installEventFilter(this);
}

bool LabelNames::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->isWindow())
        NameFromLabels(*static_cast<QWidget *>(watched));
    return false;
}

AnnouncementBox::AnnouncementBox(QWidget *window) : QWidget(window)
{
    static const bool installed = [] {
        QAccessible::installFactory(announcementAccessibility);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("Announcement"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    hide();
}

void Announce(QWidget &window, const QString &text)
{
    QWidget *top = window.window();
    auto *box = top->findChild<AnnouncementBox *>(QString(), Qt::FindDirectChildrenOnly);
    if (!box)
        box = new AnnouncementBox(top);
    // Shown anew, so that the reader reads it also when the notice is the one told before.
    box->hide();
    box->setAccessibleName(text);
    box->setGeometry(0, 0, 0, 0);
    box->show();
}

QString AnnouncedText(const QWidget &window)
{
    const auto *box =
        window.window()->findChild<AnnouncementBox *>(QString(), Qt::FindDirectChildrenOnly);
    return box ? box->accessibleName() : QString();
}

void InstallHiddenTextGuard()
{
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(GuardHiddenText);
    if (before != GuardHiddenText)
        passedOn = before;
}

void GuardHiddenText(QAccessibleEvent *event)
{
    const auto *edit = qobject_cast<const QLineEdit *>(event->object());
    if (!edit || edit->echoMode() == QLineEdit::Normal) {
        passOn(event);
        return;
    }
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
        QAccessibleTextInsertEvent shown(event->object(), inserted->changePosition(),
                                         shownInPlace(*edit, inserted->textInserted()));
        if (!shown.textInserted().isEmpty())
            passOn(&shown);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
        QAccessibleTextRemoveEvent shown(event->object(), removed->changePosition(),
                                         shownInPlace(*edit, removed->textRemoved()));
        if (!shown.textRemoved().isEmpty())
            passOn(&shown);
        return;
    }
    case QAccessible::TextUpdated: {
        const auto *updated = static_cast<QAccessibleTextUpdateEvent *>(event);
        QAccessibleTextUpdateEvent shown(event->object(), updated->changePosition(),
                                         shownInPlace(*edit, updated->textRemoved()),
                                         shownInPlace(*edit, updated->textInserted()));
        if (edit->echoMode() != QLineEdit::NoEcho)
            passOn(&shown);
        return;
    }
    default:
        passOn(event);
    }
}
