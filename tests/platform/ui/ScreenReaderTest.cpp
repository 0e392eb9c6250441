#include "platform/ui/ScreenReader.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

/// What reaches the accessibility bus after the guard: the text each text event carries.
QStringList passed;

void record(QAccessibleEvent *event)
{
    switch (event->type()) {
    case QAccessible::TextInserted:
        passed << "+" + static_cast<QAccessibleTextInsertEvent *>(event)->textInserted();
        break;
    case QAccessible::TextRemoved:
        passed << "-" + static_cast<QAccessibleTextRemoveEvent *>(event)->textRemoved();
        break;
    case QAccessible::TextUpdated: {
        const auto *update = static_cast<QAccessibleTextUpdateEvent *>(event);
        passed << "-" + update->textRemoved() + "+" + update->textInserted();
        break;
    }
    default:
        passed << QStringLiteral("other");
    }
}

TEST(ScreenReader, APasswordsCharactersNeverReachTheAccessibilityBus)
{
    // The events the toolkit's text box makes as it is typed into, cleared and set; the bus
    // is not there offscreen, so they are handed to the guard as the toolkit would.
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(record);
    InstallReaderEvents();
    const struct
    {
        QLineEdit::EchoMode mode;
        QStringList expected;
    } cases[] = {
        {QLineEdit::Normal, {"+s", "-se", "-secret+other", "other"}},
        {QLineEdit::Password,
         {"+\u25cf", "-\u25cf\u25cf",
          "-\u25cf\u25cf\u25cf\u25cf\u25cf\u25cf+\u25cf\u25cf\u25cf\u25cf\u25cf", "other"}},
        {QLineEdit::NoEcho, {"other"}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.mode);
        QLineEdit box;
        box.setEchoMode(test.mode);
        passed.clear();
        QAccessibleTextInsertEvent typed(&box, 0, QStringLiteral("s"));
        PassReaderEvent(&typed);
        QAccessibleTextRemoveEvent erased(&box, 0, QStringLiteral("se"));
        PassReaderEvent(&erased);
        QAccessibleTextUpdateEvent set(&box, 0, QStringLiteral("secret"), QStringLiteral("other"));
        PassReaderEvent(&set);
        QAccessibleEvent focused(&box, QAccessible::Focus);
        PassReaderEvent(&focused);
        QStringList expected = test.expected;
        // The box shows the style's echo character.
        const QChar echo(
            box.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &box));
        expected.replaceInStrings(QStringLiteral("\u25cf"), QString(echo));
        EXPECT_EQ(passed, expected);
    }
    QAccessible::installUpdateHandler(before);
}

/// The text a screen reader reads as the value of `control`: its accessible text.
QString readText(QWidget &control)
{
    QAccessibleTextInterface *text =
        QAccessible::queryAccessibleInterface(&control)->textInterface();
    return text ? text->text(0, text->characterCount()) : QString();
}

TEST(ScreenReader, AListBoxIsReadWithItsNameAndValueAndNoticesAreToldInTheWindow)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *views = new QComboBox;
    views->addItems({"Released Copies", "Personal List"});
    auto *label = new QLabel("&Workgroup:");
    auto *groups = new QComboBox;
    groups->addItems({"SuperUser (All permissions)", "Staff"});
    label->setBuddy(groups);
    auto *find = new QLineEdit;
    for (QWidget *control : std::initializer_list<QWidget *>{views, label, groups, find})
        layout->addWidget(control);

    // A list box is read by the label tied to it or the name given to it, and then its value,
    // which a reader reads as its text.
    // A box that nothing names is not named by its value, which a reader reads after the name.
    EXPECT_EQ(ReadName(*views), QString());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(views)->text(QAccessible::Name), QString());
    SetReadName(*views, "View", "Select a view");
    SetReadName(*find, "Find");
    const QAccessibleInterface *box = QAccessible::queryAccessibleInterface(views);
    EXPECT_EQ(box->role(), QAccessible::ComboBox);
    EXPECT_EQ(box->text(QAccessible::Name), "View");
    EXPECT_EQ(box->text(QAccessible::Description), "Select a view");
    EXPECT_EQ(box->text(QAccessible::Value), "Released Copies");
    EXPECT_EQ(readText(*views), "Released Copies");
    EXPECT_EQ(ReadName(*views), "View");
    EXPECT_EQ(ReadName(*groups), "Workgroup:");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(groups)->text(QAccessible::Name), "Workgroup:");
    EXPECT_EQ(readText(*groups), "SuperUser (All permissions)");
    EXPECT_EQ(ReadName(*find), "Find");
    // Its list is its child, as the toolkit's.
    EXPECT_EQ(box->childCount(), 1);
    EXPECT_EQ(box->child(0)->object(), views->view());
    groups->setEditable(true);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(groups)->childCount(), 2);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(groups)->textInterface(), nullptr);
    groups->setEditable(false);

    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(AnnouncedText(*find), QString());
    // A value chosen from the keyboard is told; one that the program sets in a box without the
    // focus is not.
    groups->setFocus(Qt::TabFocusReason);
    QTest::keyClick(groups, Qt::Key_Down);
    EXPECT_EQ(readText(*groups), "Staff");
    EXPECT_EQ(AnnouncedText(window), "Staff");
    views->setCurrentIndex(1);
    EXPECT_EQ(AnnouncedText(window), "Staff");
    Announce(*find, "Sorted by Title");
    Announce(*views, "Sorted by Number");
    EXPECT_EQ(AnnouncedText(window), "Sorted by Number");
    auto *notice = window.findChild<AnnouncementBox *>();
    ASSERT_TRUE(notice);
    EXPECT_EQ(window.findChildren<AnnouncementBox *>().size(), 1);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->size().isEmpty());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(notice)->role(), QAccessible::Notification);
}

/// The focus, cursor and selection events told of the boxes of `toldBoxes`, by box.
QStringList told;
QList<QObject *> toldBoxes;

void recordFocusAndCursor(QAccessibleEvent *event)
{
    const qsizetype box = toldBoxes.indexOf(event->object());
    if (box < 0)
        return;
    if (event->type() == QAccessible::Focus)
        told << QStringLiteral("focus %1").arg(box);
    else if (event->type() == QAccessible::TextCaretMoved)
        told << QStringLiteral("cursor %1").arg(box);
    else if (event->type() == QAccessible::TextSelectionChanged)
        told << QStringLiteral("selection %1").arg(box);
}

TEST(ScreenReader, ACursorMovedAsABoxTakesTheFocusIsToldOnlyAfterItsFocus)
{
    // The bus is not there offscreen: the events are handed over in the order the toolkit tells
    // them of a text box Tabbed into, which moves its cursor (one with a mask to its first
    // blank) or selects its text before its focus is told.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QLineEdit("F-202");
    auto *date = new QLineEdit;
    date->setInputMask("99/99/9999");
    auto *other = new QLineEdit("Plant");
    for (QLineEdit *box : {first, date, other})
        layout->addWidget(box);
    toldBoxes = {first, date, other};
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QAccessible::UpdateHandler before =
        QAccessible::installUpdateHandler(recordFocusAndCursor);
    InstallReaderEvents();

    date->setFocus(Qt::TabFocusReason);
    told.clear();
    QAccessibleTextCursorEvent moved(date, 0);
    QAccessibleTextSelectionEvent selected(date, 0, 0);
    QAccessibleEvent focused(date, QAccessible::Focus);
    for (QAccessibleEvent *event :
         std::initializer_list<QAccessibleEvent *>{&moved, &selected, &focused, &moved, &selected})
        PassReaderEvent(event);
    EXPECT_EQ(told, (QStringList{"focus 1", "cursor 1", "selection 1"}));
    // A box whose focus is not told has its cursor told from the next turn of the event loop.
    other->setFocus(Qt::OtherFocusReason);
    told.clear();
    QAccessibleTextCursorEvent otherMoved(other, 2);
    PassReaderEvent(&otherMoved);
    QApplication::processEvents();
    PassReaderEvent(&otherMoved);
    // The cursor of a box without the focus is told (its text set by the program), not its
    // selection, cleared as it loses the focus, which a reader read before the next box.
    QAccessibleTextCursorEvent firstMoved(first, 1);
    QAccessibleTextSelectionEvent firstUnselected(first, 1, 1);
    PassReaderEvent(&firstMoved);
    PassReaderEvent(&firstUnselected);
    EXPECT_EQ(told, (QStringList{"cursor 2", "cursor 0"}));
    QAccessible::installUpdateHandler(before);
}

/// What a screen reader reads of the row of `list` it is told has the focus: its text and state.
QString focusedRow(QWidget &list)
{
    const QAccessibleInterface *row = QAccessible::queryAccessibleInterface(&list)->focusChild();
    if (!row)
        return {};
    const QAccessible::State state = row->state();
    QString text = row->text(QAccessible::Name);
    if (state.expandable)
        text += state.expanded ? " expanded" : " collapsed";
    if (state.checkable)
        text += state.checked ? " checked" : " not checked";
    return text;
}

TEST(ScreenReader, AListTakingTheFocusFromTheKeyboardIsReadAtItsCurrentRow)
{
    // The toolkit tells the row to the accessibility bus only on a desktop with a screen
    // reader; offscreen the row told is the one the list gives as focused.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *find = new QLineEdit;
    auto *tree = new QTreeWidget;
    tree->setHeaderLabels({"Name"});
    auto *parent = new QTreeWidgetItem(tree, {"Parent"});
    new QTreeWidgetItem(parent, {"Child"});
    auto *tick = new QTreeWidgetItem(tree, {"Tick"});
    tick->setCheckState(0, Qt::Checked);
    tree->expandAll();
    layout->addWidget(find);
    layout->addWidget(tree);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const auto tabIn = [&](Qt::FocusReason reason = Qt::TabFocusReason) {
        find->setFocus(Qt::TabFocusReason);
        tree->setFocus(reason);
        QApplication::processEvents();
        return focusedRow(*tree);
    };
    // Its first row when it had none, else the row it was left on; also when its current row
    // was taken away (the toolkit gives a list a current row once), with the row's state.
    EXPECT_EQ(tabIn(), "Parent expanded");
    tree->setCurrentItem(tick);
    EXPECT_EQ(tabIn(), "Tick checked");
    tree->setCurrentItem(nullptr);
    EXPECT_EQ(tabIn(Qt::MouseFocusReason), QString());
    EXPECT_EQ(tabIn(), "Parent expanded");
    tick->setCheckState(0, Qt::Unchecked);
    tree->setCurrentItem(tick);
    EXPECT_EQ(tabIn(), "Tick not checked");
    // Its check state is told as it changes, which a reader reads of no row on this desktop.
    tick->setCheckState(0, Qt::Checked);
    EXPECT_EQ(AnnouncedText(window), "checked");
    tick->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(AnnouncedText(window), "not checked");
    tree->setCurrentItem(parent);
    EXPECT_EQ(tabIn(), "Parent expanded");
    // Its expanded state is told as it changes, which the desktop's accessibility does not.
    parent->setExpanded(false);
    EXPECT_EQ(AnnouncedText(window), "collapsed");
    EXPECT_EQ(focusedRow(*tree), "Parent collapsed");
    // An empty list has no row to read, until rows come.
    tree->clear();
    EXPECT_EQ(tabIn(), QString());
    new QTreeWidgetItem(tree, {"Later"});
    QApplication::processEvents();
    EXPECT_EQ(focusedRow(*tree), "Later");
}

TEST(ScreenReader, ATextBoxIsReadWholeAndAHiddenOneNot)
{
    QLineEdit box("F-202");
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(&box);
    QAccessibleTextInterface *text = read->textInterface();
    ASSERT_TRUE(text);
    // A reader reads the text run by run: one run of the whole text, from every place in it.
    for (int offset = 0; offset <= 5; ++offset) {
        int start = -9, end = -9;
        text->attributes(offset, &start, &end);
        EXPECT_EQ(std::pair(start, end), std::pair(0, 5)) << offset;
    }
    int start = -9, end = -9;
    // The word at the end of the text is its last word (the toolkit looked for it for ever).
    EXPECT_EQ(text->textAtOffset(5, QAccessible::WordBoundary, &start, &end), "202");
    EXPECT_EQ(text->textAtOffset(4, QAccessible::LineBoundary, &start, &end), "F-202");
    EXPECT_EQ(read->text(QAccessible::Value), "F-202");
    box.setSelection(2, 3);
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(2, 5));
    read->editableTextInterface()->replaceText(0, 1, "G");
    EXPECT_EQ(box.text(), "G-202");
    EXPECT_TRUE(read->state().editable);

    box.setReadOnly(true);
    read->editableTextInterface()->deleteText(0, 5);
    EXPECT_EQ(box.text(), "G-202");
    box.setEchoMode(QLineEdit::Password);
    EXPECT_EQ(text->text(0, 5), QString());
    EXPECT_EQ(text->textAtOffset(2, QAccessible::LineBoundary, &start, &end), QString());
    EXPECT_EQ(start, -1);
    const QChar echo(box.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &box));
    EXPECT_EQ(read->text(QAccessible::Value), QString(5, echo));
    EXPECT_TRUE(read->state().passwordEdit);
}

} // namespace
