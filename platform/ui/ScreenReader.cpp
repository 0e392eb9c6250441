#include "platform/ui/ScreenReader.h"

#include "platform/ui/AccessKeys.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

namespace {

/// A list box, whose accessible name a reader may not read (see ReadName).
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

/// The first row of `view` at its first column shown; none when it has no rows.
QModelIndex firstRow(const QAbstractItemView &view)
{
    const QAbstractItemModel *model = view.model();
    if (!model)
        return {};
    const QModelIndex root = view.rootIndex();
    const auto *table = qobject_cast<const QTableView *>(&view);
    const auto *tree = qobject_cast<const QTreeView *>(&view);
    for (int column = 0; column < model->columnCount(root); ++column) {
        if ((table && table->isColumnHidden(column)) || (tree && tree->isColumnHidden(column)))
            continue;
        return model->index(0, column, root);
    }
    return {};
}

/// Gives `view`, which has the focus, a current row when it has none, and tells its current row
/// to a screen reader as the one focused.
void readCurrentRow(QAbstractItemView &view)
{
    if (!view.hasFocus() || !view.selectionModel())
        return;
    if (!view.currentIndex().isValid()) {
        const QModelIndex first = firstRow(view);
        if (!first.isValid())
            return;
        view.selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    }
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&view);
    QAccessibleInterface *row = list ? list->focusChild() : nullptr;
    if (!row)
        return;
    QAccessibleEvent focused(&view, QAccessible::Focus);
    focused.setChild(list->indexOfChild(row));
    QAccessible::updateAccessibility(&focused);
}

/// True when `index` is in the row of `view` that the keys are on.
bool onCurrentRow(const QAbstractItemView &view, const QModelIndex &index)
{
    const QModelIndex current = view.currentIndex();
    return view.hasFocus() && index.row() == current.row() && index.parent() == current.parent();
}

/// Tells a screen reader the new check state of the row of `index` in `view`, which the toolkit
/// does not tell: when it is the row the keys are on. The desktop's accessibility tells no row as
/// one that can be checked, so a reader reads nothing of the state's change event alone: the
/// state is told as a notice too.
void tellCheckState(QAbstractItemView &view, const QModelIndex &index)
{
    if (!onCurrentRow(view, index))
        return;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&view);
    QAccessibleInterface *row = list ? list->focusChild() : nullptr;
    if (!row)
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent told(row, changed);
    QAccessible::updateAccessibility(&told);
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    Announce(view, checked ? QStringLiteral("checked") : QStringLiteral("not checked"));
}

/// Has `view` tell the changes of its rows' states from now on, and read its current row when
/// rows come while it has the focus and none (once for each view).
void tellRowStates(QAbstractItemView &view)
{
    static const char *const telling = "tessivoTellsRowStates";
    if (view.property(telling).toBool() || !view.model())
        return;
    view.setProperty(telling, true);
    // The desktop's accessibility passes no change of a row's expanded state on: it is told
    // as a notice.
    if (auto *tree = qobject_cast<QTreeView *>(&view)) {
        const auto tell = [tree](const QModelIndex &index) {
            if (onCurrentRow(*tree, index))
                Announce(*tree, tree->isExpanded(index) ? QStringLiteral("expanded")
                                                        : QStringLiteral("collapsed"));
        };
        QObject::connect(tree, &QTreeView::expanded, tree, tell);
        QObject::connect(tree, &QTreeView::collapsed, tree, tell);
    }
    // Rows that come after the focus (a list filled as its window shows) give it its current
    // row then.
    const auto filled = [&view] {
        if (view.hasFocus() && !view.currentIndex().isValid())
            QTimer::singleShot(0, &view, [&view] { readCurrentRow(view); });
    };
    QObject::connect(view.model(), &QAbstractItemModel::rowsInserted, &view, filled);
    QObject::connect(view.model(), &QAbstractItemModel::modelReset, &view, filled);
    QObject::connect(
        view.model(), &QAbstractItemModel::dataChanged, &view,
        [&view](const QModelIndex &first, const QModelIndex &, const QList<int> &roles) {
            if (roles.contains(Qt::CheckStateRole))
                tellCheckState(view, first);
        });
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

/// The control whose focus was told last.
QPointer<QObject> focusTold;

/// True for a move of the text cursor or selection that a reader would read in place of the
/// control taking the focus. The moves of the control that has the focus made before its focus
/// was told (a text box's, as it takes the focus from the keyboard): a reader told of the cursor
/// first takes the control as the one it read already, and reads nothing of it; only while the
/// focus is given: from the next turn of the event loop on, they are told. And the selection a
/// control without the focus changes (a text box's, cleared as it loses the focus), which a
/// reader still on it read as "Text unselected" before each control Tabbed into.
bool untoldForTheFocus(const QAccessibleEvent &event)
{
    if (event.type() == QAccessible::Focus) {
        focusTold = event.object();
        return false;
    }
    if (event.type() != QAccessible::TextCaretMoved &&
        event.type() != QAccessible::TextSelectionChanged)
        return false;
    auto *control = qobject_cast<QWidget *>(event.object());
    if (!control)
        return false;
    if (!control->hasFocus())
        return event.type() == QAccessible::TextSelectionChanged;
    if (focusTold == control)
        return false;
    QTimer::singleShot(0, control, [control] {
        if (control->hasFocus())
            focusTold = control;
    });
    return true;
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
    if (!description.isEmpty())
        control.setAccessibleDescription(description);
}

QString ReadName(QWidget &control)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&control);
    if (!accessible)
        return {};
    if (!namedByValue(control))
        return accessible->text(QAccessible::Name);
    // A reader reads the labels tied to a list box, else the name given to it.
    QStringList labels;
    for (const auto &relation : accessible->relations(QAccessible::Label))
        labels << relation.first->text(QAccessible::Name);
    return labels.isEmpty() ? control.accessibleName() : labels.join(' ');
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

CurrentRows::CurrentRows(QObject &application)
{
    application.installEventFilter(this);
}

bool CurrentRows::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::FocusIn)
        return false;
    auto *view = qobject_cast<QAbstractItemView *>(watched);
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    if (!view || reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason)
        return false;
    tellRowStates(*view);
    // After the toolkit tells the list itself, which it does once the focus has moved.
    QTimer::singleShot(0, view, [view] { readCurrentRow(*view); });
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

void InstallReaderEvents()
{
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(PassReaderEvent);
    if (before != PassReaderEvent)
        passedOn = before;
}

void PassReaderEvent(QAccessibleEvent *event)
{
    if (untoldForTheFocus(*event))
        return;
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

namespace {

/// The run of a text of `count` characters at `offset`, for a text without attributes: the
/// whole text is one run, as a reader expects.
void oneRun(int offset, int count, int *startOffset, int *endOffset)
{
    const bool within = offset >= 0 && offset <= count;
    *startOffset = within ? 0 : -1;
    *endOffset = within ? count : -1;
}

/// Where the word or sentence at `offset` of a text of `count` characters is looked for: the
/// toolkit looks for its end past the end of the text for ever, so at the end it is the last one.
int withinText(int offset, int count, QAccessible::TextBoundaryType boundary)
{
    if (offset == count && count > 0 &&
        (boundary == QAccessible::WordBoundary || boundary == QAccessible::SentenceBoundary))
        return count - 1;
    return offset;
}

/// The accessibility of a text box, as the toolkit's but for the runs of its text and the word
/// at its end (see InstallControlReading).
class TextBoxAccessibility : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface
{
public:
    explicit TextBoxAccessibility(QLineEdit *box)
        : QAccessibleWidget(box, QAccessible::EditableText)
    {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        QString text;
        if (kind == QAccessible::Value)
            text = box()->echoMode() == QLineEdit::Normal ? box()->text()
                                                          : shownInPlace(*box(), box()->text());
        if (text.isEmpty())
            text = QAccessibleWidget::text(kind);
        if (text.isEmpty() && kind == QAccessible::Description)
            text = box()->placeholderText();
        return text;
    }

    void setText(QAccessible::Text kind, const QString &text) override
    {
        if (kind != QAccessible::Value) {
            QAccessibleWidget::setText(kind, text);
            return;
        }
        if (!box()->isReadOnly())
            box()->setText(text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (box()->isReadOnly())
            state.readOnly = true;
        else
            state.editable = true;
        if (box()->echoMode() != QLineEdit::Normal)
            state.passwordEdit = true;
        state.selectableText = true;
        return state;
    }

    // The text, as much of it as the box shows: none of a box that hides it.
    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset || box()->echoMode() != QLineEdit::Normal)
            return {};
        return box()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(box()->text().size()); }
    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->setCursorPosition(position); }

    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        oneRun(offset, characterCount(), startOffset, endOffset);
        return {};
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                             int *endOffset) const override
    {
        if (hidden(startOffset, endOffset))
            return {};
        return QAccessibleTextInterface::textBeforeOffset(offset, boundary, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                            int *endOffset) const override
    {
        if (hidden(startOffset, endOffset))
            return {};
        return QAccessibleTextInterface::textAfterOffset(offset, boundary, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                         int *endOffset) const override
    {
        if (hidden(startOffset, endOffset))
            return {};
        if (offset == -2)
            offset = cursorPosition();
        return QAccessibleTextInterface::textAtOffset(
            withinText(offset, characterCount(), boundary), boundary, startOffset, endOffset);
    }

    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    void selection(int index, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (index != 0 || !box()->hasSelectedText())
            return;
        *startOffset = box()->selectionStart();
        *endOffset = box()->selectionEnd();
    }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int index) override
    {
        if (index == 0)
            box()->deselect();
    }
    void setSelection(int index, int startOffset, int endOffset) override
    {
        if (index == 0)
            box()->setSelection(startOffset, endOffset - startOffset);
    }

    QRect characterRect(int offset) const override
    {
        const QString shown = box()->displayText();
        if (offset < 0 || offset >= shown.size())
            return {};
        // Measured from the cursor, the one place of the text that the box tells.
        const QFontMetrics metrics(box()->font());
        const QRect cursor = box()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int x = cursor.center().x() + metrics.horizontalAdvance(shown.left(offset)) -
                      metrics.horizontalAdvance(shown.left(box()->cursorPosition()));
        QRect rect(x, cursor.top(), metrics.horizontalAdvance(shown.at(offset)), cursor.height());
        rect.moveTo(box()->mapToGlobal(rect.topLeft()));
        return rect;
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint inside = box()->mapFromGlobal(point);
        return box()->rect().contains(inside) ? box()->cursorPositionAt(inside) : -1;
    }
    void scrollToSubstring(int startIndex, int) override { box()->setCursorPosition(startIndex); }

    void deleteText(int startOffset, int endOffset) override
    {
        replaceText(startOffset, endOffset, {});
    }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        if (box()->isReadOnly() || startOffset < 0 || startOffset > endOffset)
            return;
        box()->setText(box()->text().replace(startOffset, endOffset - startOffset, text));
    }

private:
    QLineEdit *box() const { return static_cast<QLineEdit *>(widget()); }

    /// True, with no place, for a box that hides its text.
    bool hidden(int *startOffset, int *endOffset) const
    {
        if (box()->echoMode() == QLineEdit::Normal)
            return false;
        *startOffset = *endOffset = -1;
        return true;
    }
};

QAccessibleInterface *textBoxAccessibility(const QString &className, QObject *object)
{
    if (className == QLatin1String("QLineEdit") && object->isWidgetType())
        return new TextBoxAccessibility(static_cast<QLineEdit *>(object));
    return nullptr;
}

/// The accessibility of a list box, as the toolkit's but for its name and its value as text (see
/// InstallControlReading): its children are the list it opens and, when it is editable, its
/// text box.
class ListBoxAccessibility : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit ListBoxAccessibility(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox)
    {
        // A reader reads no change of a list box's value on its own: a new value chosen from the
        // keyboard while the list is closed is told as a notice.
        QObject::connect(box, &QComboBox::currentIndexChanged, box, [box] {
            if (box->hasFocus() && !box->view()->isVisible() && !box->isEditable())
                Announce(*box, box->currentText());
        });
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // An editable box's text box tells its text itself.
        if (type == QAccessible::TextInterface && !box()->isEditable())
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return box()->isEditable() ? 2 : 1; }
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child && child->object() == box()->view())
            return 0;
        if (child && box()->isEditable() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    /// Its name is the one given to it or the label tied to it, never its value: a reader reads
    /// the value after the name, so a box that nothing names is read by its value once.
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? value() : QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override
    {
        return {QAccessibleActionInterface::showMenuAction(),
                QAccessibleActionInterface::pressAction()};
    }
    void doAction(const QString &action) override
    {
        if (action != QAccessibleActionInterface::showMenuAction() &&
            action != QAccessibleActionInterface::pressAction())
            return;
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // Its value, as one run of text without a cursor, which a reader reads as what it shows.
    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset)
            return {};
        return value().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(value().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        oneRun(offset, characterCount(), startOffset, endOffset);
        return {};
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                         int *endOffset) const override
    {
        // At the cursor (-2): the value's last word or sentence, else its start.
        const int count = characterCount();
        const int at = withinText(offset == -2 ? count : offset, count, boundary);
        return QAccessibleTextInterface::textAtOffset(offset == -2 && at == count ? 0 : at,
                                                      boundary, startOffset, endOffset);
    }
    int selectionCount() const override { return 0; }
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}

private:
    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }
    QString value() const
    {
        return box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text()
                                                        : box()->currentText();
    }
};

QAccessibleInterface *listBoxAccessibility(const QString &className, QObject *object)
{
    if (className == QLatin1String("QComboBox") && object->isWidgetType())
        return new ListBoxAccessibility(static_cast<QComboBox *>(object));
    return nullptr;
}

} // namespace

void InstallControlReading()
{
    QAccessible::installFactory(textBoxAccessibility);
    QAccessible::installFactory(listBoxAccessibility);
}
