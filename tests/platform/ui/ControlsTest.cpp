#include "platform/ui/FittingLabel.h"
#include "platform/ui/FormRows.h"
#include "platform/ui/KeyboardRules.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NullableDateEdit.h"
#include "platform/ui/ScrollingPanel.h"
#include "platform/ui/SingleLineFields.h"
#include "platform/ui/StatusPanels.h"
#include "platform/ui/TreeViewAdapter.h"
#include "platform/ui/WindowsWithinScreen.h"
#include "platform/ui/WrappingItems.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

QIcon square(Qt::GlobalColor color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

/// Counts beeps; shows no message.
class Beeps : public MessageService
{
public:
    MsgAnswer show(const Message &, QWidget *) override { return MsgAnswer::Cancel; }
    void beep() override { ++count; }
    int count = 0;
};

/// Shows `window` as the active window, so that keys sent to its window reach its focus.
void activate(QWidget &window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

} // namespace

TEST(ListViewAdapter, RowsKeepKeysTagsAndImageNumbers)
{
    ListViewAdapter list;
    list.setHeaderLabels({"Manual", "Copy"});
    list.addRow("M1", "Quality Manual", 2)->setText(1, "0001");
    QTreeWidgetItem *first = list.addRow("M2", "Safety Manual", 2, 0); // inserted first
    KeyedTreeWidget::setTag(first, "M2id");

    EXPECT_EQ(list.topLevelItem(0), first);
    EXPECT_EQ(list.findKey("M1")->text(1), "0001");
    EXPECT_EQ(KeyedTreeWidget::tag(list.findKey("M2")), QVariant("M2id"));
    EXPECT_EQ(list.findKey("M3"), nullptr);
    EXPECT_EQ(list.selectedItem(), nullptr);
    first->setSelected(true);
    EXPECT_EQ(list.selectedItem(), first);

    // Pictures come from the image list by number, also when it is set afterwards.
    EXPECT_TRUE(first->icon(0).isNull());
    list.setImages({square(Qt::red), square(Qt::blue)});
    EXPECT_EQ(KeyedTreeWidget::imageNumber(first), 2);
    EXPECT_EQ(first->icon(0).cacheKey(), list.image(2).cacheKey());
    EXPECT_TRUE(list.image(3).isNull());
}

TEST(ListViewAdapter, ColumnsFitWhatEachLoadShows)
{
    ListViewAdapter list;
    list.setHeaderLabels({"Name", "Revision Level", "In Manual", "Copy Number"});
    list.resize(900, 300);
    list.show();
    const auto load = [&](const QStringList &manuals) {
        list.clear();
        for (const QString &manual : manuals)
            list.addRow({}, "Dana Whitfield")->setText(2, manual);
        QCoreApplication::processEvents();
    };
    // Each text and heading fits its column, with room beside it.
    const auto fits = [&](int column) {
        int widest = list.fontMetrics().horizontalAdvance(list.headerItem()->text(column));
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            widest = std::max(
                widest, list.fontMetrics().horizontalAdvance(list.topLevelItem(row)->text(column)));
        return list.header()->sectionSize(column) > widest;
    };
    // The second load shows a longer title in the same list.
    for (const QStringList &manuals :
         {QStringList{"Safety"}, QStringList{"Quality Manual and Procedures", "Safety"}}) {
        load(manuals);
        for (int column = 0; column < 3; ++column)
            EXPECT_TRUE(fits(column)) << column << " " << manuals.join(", ").toStdString();
    }
}

TEST(TreeViewAdapter, NodesAreFoundByKeyAtAnyDepth)
{
    TreeViewAdapter tree;
    QTreeWidgetItem *manual = tree.addItem(nullptr, "M7C0001", "Quality Manual", 1);
    tree.addItem(manual, "K12", "QP-1-Procedure", 2);
    tree.addItem(nullptr, "R5", "QP-2-Policy", 2);
    tree.addItem(manual, "K13", "QP-3-Audit", 5, 0);
    EXPECT_EQ(tree.findKey("K13"), manual->child(0));
    EXPECT_EQ(tree.findKey("K12")->parent(), manual);
    EXPECT_EQ(KeyedTreeWidget::imageNumber(tree.findKey("K13")), 5);
    EXPECT_TRUE(tree.isHeaderHidden());
}

TEST(TreeViewAdapter, EnterOnANodeAnswersAsADoubleClick)
{
    TreeViewAdapter tree;
    QTreeWidgetItem *manual = tree.addItem(nullptr, "M1", "Quality Manual", 1);
    QSignalSpy opened(&tree, &QTreeWidget::itemDoubleClicked);
    QTest::keyClick(&tree, Qt::Key_Return); // no current node: nothing
    EXPECT_EQ(opened.count(), 0);
    tree.setCurrentItem(manual);
    QTest::keyClick(&tree, Qt::Key_Return);
    QTest::keyClick(&tree, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(opened.count(), 2);
    EXPECT_EQ(opened.at(0).at(0).value<QTreeWidgetItem *>(), manual);
}

TEST(KeyboardRules, ShiftF10OpensTheFocusedControlsContextMenu)
{
    Beeps beeps;
    KeyboardRules rules(*qApp, beeps);
    QWidget window;
    auto *field = new QLineEdit(&window);
    field->setContextMenuPolicy(Qt::CustomContextMenu);
    QSignalSpy asked(field, &QWidget::customContextMenuRequested);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(asked.count(), 1);
    QTest::keyClick(field, Qt::Key_F10); // F10 alone is no menu key
    EXPECT_EQ(asked.count(), 1);
}

// Tab into a group of radio buttons goes to the one chosen, also once the program chose another,
// and not to the first of the group, which a screen reader read as "not selected".
TEST(KeyboardRules, TabIntoARadioGroupGoesToTheButtonChosen)
{
    Beeps beeps;
    KeyboardRules rules(*qApp, beeps);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *before = new QLineEdit;
    auto *group = new QWidget;
    auto *choices = new QHBoxLayout(group);
    QList<QRadioButton *> buttons;
    for (const char *text : {"Controlled", "Uncontrolled", "Both"}) {
        buttons << new QRadioButton(text);
        choices->addWidget(buttons.last());
    }
    auto *after = new QLineEdit;
    layout->addWidget(before);
    layout->addWidget(group);
    layout->addWidget(after);
    buttons[2]->setChecked(true);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), buttons[2]);
    QTest::keyClick(buttons[2], Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    buttons[0]->setChecked(true);
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), buttons[0]);
}

// A list with an entry chosen opens on it; one with none chosen marks none, and Down takes
// the first entry.
TEST(KeyboardRules, ADropDownListOpensOnItsEntryOrOnNone)
{
    Beeps beeps;
    KeyboardRules rules(*qApp, beeps);
    QWidget window;
    auto *list = new QComboBox(&window);
    list->addItems({"=", "Contains", ">"});
    window.show();
    QApplication::setActiveWindow(&window);
    list->setFocus();
    const auto openAndPressDown = [&] {
        list->showPopup();
        QAbstractItemView *popup = list->view();
        // The popup gets the focus as a window of its own does when the desktop activates it.
        QFocusEvent focus(QEvent::FocusIn, Qt::PopupFocusReason);
        QCoreApplication::sendEvent(popup, &focus);
        const QModelIndexList marked = popup->selectionModel()->selectedIndexes();
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        return marked;
    };

    list->setCurrentIndex(1);
    EXPECT_EQ(openAndPressDown().value(0).row(), 1);
    EXPECT_EQ(list->currentIndex(), 2);

    list->setCurrentIndex(-1);
    EXPECT_TRUE(openAndPressDown().isEmpty());
    EXPECT_EQ(list->currentIndex(), 0);
}

// A list or tree that takes the focus makes its first row current: the row is selected too,
// so that the row that looks chosen is the one chosen and Down goes on to the second row.
// A click chooses its own row; a grid draws its current row itself and keeps its selection.
TEST(KeyboardRules, AListShowsTheRowItsFocusMakesCurrent)
{
    Beeps beeps;
    KeyboardRules rules(*qApp, beeps);
    QWidget window;
    auto *field = new QLineEdit;
    auto *list = new QListWidget;
    list->addItems({"Approvers of a Document", "Document List", "Manual List"});
    auto *tree = new QTreeWidget;
    for (const char *text : {"C", "A", "B"})
        new QTreeWidgetItem(tree, {text});
    auto *grid = new QTableWidget(3, 2);
    auto *layout = new QVBoxLayout(&window);
    for (QWidget *control : {static_cast<QWidget *>(field), static_cast<QWidget *>(list),
                             static_cast<QWidget *>(tree), static_cast<QWidget *>(grid)})
        layout->addWidget(control);
    activate(window);

    const auto selectedRows = [](const QAbstractItemView *view) {
        QList<int> rows;
        for (const QModelIndex &index : view->selectionModel()->selectedIndexes())
            rows << index.row();
        return rows;
    };
    const auto tabInto = [&](QAbstractItemView *view) {
        field->setFocus(Qt::TabFocusReason);
        view->setFocus(Qt::TabFocusReason);
    };
    for (QAbstractItemView *view :
         {static_cast<QAbstractItemView *>(list), static_cast<QAbstractItemView *>(tree)}) {
        SCOPED_TRACE(view->metaObject()->className());
        tabInto(view);
        EXPECT_EQ(selectedRows(view), QList<int>({0}));
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(selectedRows(view), QList<int>({1}));
        // Whatever left its row current and unmarked, the keys find it marked.
        view->clearSelection();
        tabInto(view);
        EXPECT_EQ(selectedRows(view), QList<int>({1}));
        view->clearSelection();
        field->setFocus(Qt::TabFocusReason);
        view->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(selectedRows(view), QList<int>());
    }
    tabInto(grid);
    EXPECT_EQ(selectedRows(grid), QList<int>());
}

TEST(KeyboardRules, AnAltLetterThatNothingTakesChangesNoText)
{
    Beeps beeps;
    KeyboardRules rules(*qApp, beeps);
    QWidget window;
    auto *layout = new FormRows(&window);
    auto *menuBar = new QMenuBar(&window);
    QMenu *file = menuBar->addMenu("&File");
    QSignalSpy fileOpened(file, &QMenu::aboutToShow);
    layout->setMenuBar(menuBar);
    auto *name = new QLineEdit("Anna");
    auto *title = new QLineEdit;
    auto *group = new QComboBox;
    group->addItems({"Engineers", "Readers"});
    layout->addRow("Label1", "Name", name);
    layout->addRow("Label2", "&Title", title);
    layout->addRow("Label3", "Group", group);
    layout->finish();
    activate(window);
    QWindow *keys = window.windowHandle();

    name->setFocus();
    for (Qt::Key letter : {Qt::Key_R, Qt::Key_Q, Qt::Key_2})
        QTest::keyClick(keys, letter, Qt::AltModifier);
    QTest::keyClick(keys, Qt::Key_R, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(name->text(), "Anna");
    EXPECT_EQ(beeps.count, 4);
    group->setFocus(); // a list box would take the letter as the start of an item
    QTest::keyClick(keys, Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(group->currentText(), "Engineers");

    // What an access key or a menu takes still works, and so does typing.
    QTest::keyClick(keys, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), title);
    QTest::keyClicks(title, "Dr");
    EXPECT_EQ(title->text(), "Dr");
    QTest::keyClick(keys, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(fileOpened.count(), 1);
    EXPECT_EQ(beeps.count, 5);
    file->close();
}

TEST(KeyboardRules, CtrlTabShowsTheNextEnabledTabFromAnyField)
{
    Beeps beeps;
    KeyboardRules rules(*qApp, beeps);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *outside = new QLineEdit;
    auto *tabs = new QTabWidget;
    QList<QLineEdit *> fields;
    for (const char *caption : {"General", "Revisions", "Manuals"}) {
        fields << new QLineEdit;
        tabs->addTab(fields.last(), caption);
    }
    tabs->setTabEnabled(1, false);
    layout->addWidget(outside);
    layout->addWidget(tabs);
    activate(window);
    QWindow *keys = window.windowHandle();

    outside->setFocus();
    QTest::keyClick(keys, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 2); // the disabled tab is passed over
    EXPECT_EQ(QApplication::focusWidget(), outside);
    QTest::keyClick(keys, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 0);
    QTest::keyClick(keys, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs->currentIndex(), 2);

    // From a field of a page that goes out of sight, to the tabs.
    fields[2]->setFocus();
    QTest::keyClick(keys, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), tabs->tabBar());
    EXPECT_EQ(beeps.count, 0);
}

TEST(TreeViewAdapter, ItemsOfTheWidgetAndPlainItemsTakeChangesAlike)
{
    TreeViewAdapter tree;
    tree.setImages({square(Qt::red), square(Qt::blue)});
    QTreeWidgetItem *made = tree.addItem(nullptr, "R1", "QP-1-Procedure", 1);
    auto *plain = new QTreeWidgetItem(QStringList{"QP-2-Policy"});
    tree.addTopLevelItem(plain);
    QSignalSpy changes(tree.model(), &QAbstractItemModel::dataChanged);

    for (QTreeWidgetItem *item : {made, plain}) {
        SCOPED_TRACE(item->text(0).toStdString());
        changes.clear();
        KeyedTreeWidget::setKey(item, "K9");
        KeyedTreeWidget::setTag(item, 42);
        tree.setImageNumber(item, 2);
        EXPECT_EQ(KeyedTreeWidget::key(item), "K9");
        EXPECT_EQ(KeyedTreeWidget::tag(item), QVariant(42));
        EXPECT_EQ(KeyedTreeWidget::imageNumber(item), 2);
        EXPECT_EQ(item->icon(0).cacheKey(), tree.image(2).cacheKey());
        // The view hears of each change, so it paints the new picture.
        EXPECT_GE(changes.count(), 3);
    }
    EXPECT_EQ(made->text(0), "QP-1-Procedure");
    tree.setImages({square(Qt::green)});
    EXPECT_TRUE(made->icon(0).isNull()); // picture 2 is gone from the new list
}

TEST(NullableDateEdit, IsEmptyOrADateInTheShortForm)
{
    NullableDateEdit edit;
    EXPECT_EQ(edit.date(), std::nullopt);
    edit.setDate(QDate(2026, 1, 5));
    EXPECT_EQ(edit.text(), "01/05/2026");
    EXPECT_EQ(edit.date(), QDate(2026, 1, 5));
    edit.setDate(std::nullopt);
    EXPECT_EQ(edit.text(), "");

    // Typed texts: a date is rewritten in the short form, anything else stays as typed.
    edit.show();
    edit.setFocus();
    QTest::keyClicks(&edit, "03/09/26");
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), "03/09/2026");
    edit.clear();
    QTest::keyClicks(&edit, "13/40/2026");
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), "13/40/2026");
    EXPECT_EQ(edit.date(), std::nullopt);

    edit.setDateRange(QDate(1950, 1, 1), QDate(9999, 12, 31));
    edit.setText("12/31/1949");
    EXPECT_EQ(edit.date(), std::nullopt);
}

TEST(NullableDateEdit, ShowsTheFormAndTheDateReadInWordsBesideTheText)
{
    NullableDateEdit edit;
    edit.resize(300, edit.sizeHint().height());
    edit.show();
    auto *words = edit.findChild<QLabel *>("dateWords");
    ASSERT_TRUE(words);
    EXPECT_TRUE(edit.toolTip().startsWith("Type the date as month/day/year, such as 12/31/"));
    EXPECT_EQ(words->text(), "month/day/year");
    EXPECT_EQ(edit.value(), "");

    edit.setText("3/2/2027");
    EXPECT_EQ(words->text(), "March 2, 2027");
    EXPECT_EQ(edit.accessibleDescription(), "March 2, 2027");
    EXPECT_EQ(edit.value(), "03/02/2027");
    // The words stand clear of the typed text, before the calendar's button.
    EXPECT_GE(edit.textMargins().right(), words->width());
    EXPECT_LE(words->geometry().right(), edit.width());
    EXPECT_GT(words->x(), edit.fontMetrics().horizontalAdvance(edit.text()));

    edit.setText("15/01/2027");
    EXPECT_EQ(words->text(), "type month/day/year");
    EXPECT_EQ(edit.value(), "15/01/2027");
}

TEST(NullableDateEdit, ShowsSlashesOnADayFirstDesktopAndHandsOnTheShortDateText)
{
    const QLocale shared;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    NullableDateEdit edit;
    QLocale::setDefault(shared);
    auto *words = edit.findChild<QLabel *>("dateWords");
    EXPECT_EQ(words->text(), "month/day/year");
    edit.setDate(QDate(2027, 3, 2));
    EXPECT_EQ(edit.text(), "03/02/2027");
    EXPECT_EQ(words->text(), QString::fromUtf8("2. März 2027"));
    EXPECT_EQ(edit.value(), "03/02/2027");
    edit.setValue("2024-12-31 00:00:00");
    EXPECT_EQ(edit.text(), "12/31/2024");
    edit.setText("01.02.2027");
    EXPECT_TRUE(edit.unreadable());
    EXPECT_EQ(edit.value(), "01.02.2027");
    edit.setText("2027-02-01");
    EXPECT_EQ(edit.value(), "02/01/2027");
}

// Where the desktop writes the day first, the words of a date that reads either way stand
// out from the first key until the box is left.
TEST(NullableDateEdit, WordsOfADateThatReadsEitherWayStandOutWhileItIsTyped)
{
    const QLocale shared;
    const struct
    {
        QLocale locale;
        const char *typed;
        bool standsOut, once; // while typed, and once rewritten in the form by Return
    } cases[] = {
        {QLocale(QLocale::French, QLocale::France), "03/02/2027", true, true},
        {QLocale(QLocale::German, QLocale::Germany), "1/2/27", true, true},
        {QLocale(QLocale::German, QLocale::Germany), "02/13/2027", false, false},
        {QLocale(QLocale::German, QLocale::Germany), "2027-02-01", false, true},
        {QLocale(QLocale::German, QLocale::Germany), "01.02.2027", false, false},
        {QLocale(QLocale::English, QLocale::UnitedStates), "03/02/2027", false, false},
        {QLocale(QLocale::Swedish, QLocale::Sweden), "03/02/2027", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.typed);
        QLocale::setDefault(c.locale);
        QWidget window;
        auto *edit = new NullableDateEdit(&window);
        auto *next = new QLineEdit(&window);
        QLocale::setDefault(shared);
        new QVBoxLayout(&window);
        window.layout()->addWidget(edit);
        window.layout()->addWidget(next);
        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        auto *words = edit->findChild<QLabel *>("dateWords");
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(edit->wordsStandOut(), c.standsOut);
        EXPECT_EQ(words->foregroundRole(),
                  c.standsOut ? QPalette::HighlightedText : QPalette::Text);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(edit->wordsStandOut(), c.once); // still in the box
        next->setFocus();
        EXPECT_FALSE(edit->wordsStandOut());
        edit->setFocus();
        EXPECT_EQ(edit->wordsStandOut(), c.once);
    }
}

TEST(NullableDateEdit, CalendarPicksADay)
{
    NullableDateEdit edit;
    edit.show();
    QSignalSpy changed(&edit, &QLineEdit::textChanged);
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_F4);
    QCalendarWidget *calendar = edit.calendar();
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->selectedDate(), QDate::currentDate()); // no date shown yet
    emit calendar->clicked(QDate(2025, 12, 24));
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(edit.text(), "12/24/2025");
    EXPECT_EQ(changed.count(), 1);

    QTest::keyClick(&edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(calendar->selectedDate(), QDate(2025, 12, 24));
}

TEST(FormRows, LabelsAndFieldsInTwoColumnsAndSpareHeightBelow)
{
    QWidget page;
    auto *rows = new FormRows(&page);
    auto *title = new QLineEdit;
    auto *number = new QLineEdit;
    QLabel *titleLabel = rows->addRow("Label1", "&Title:", title);
    rows->addRow("Label2", "&Number:", number);
    auto *wide = new QLabel("Notes");
    rows->addWide(wide);
    rows->finish();
    page.resize(400, 300);
    page.show();

    EXPECT_EQ(titleLabel->objectName(), "Label1");
    EXPECT_EQ(titleLabel->buddy(), title);
    EXPECT_EQ(title->geometry().left(), number->geometry().left());
    EXPECT_GT(title->geometry().left(), titleLabel->geometry().right());
    EXPECT_EQ(title->geometry().right(), number->geometry().right());
    EXPECT_LT(number->geometry().bottom(), wide->geometry().top());
    EXPECT_LT(wide->geometry().bottom(), 150); // the rows stay at the top

    page.resize(600, 300);
    QApplication::processEvents();
    EXPECT_GT(title->width(), 400); // the fields grow with the window
}

TEST(StatusPanels, AClickOnAPanelNamesIt)
{
    StatusPanels bar(3);
    bar.setText(1, "Ready");
    bar.setText(2, "Pat Sample");
    bar.setPicture(3, QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation));
    bar.resize(400, 24);
    bar.show();
    QSignalSpy clicked(&bar, &StatusPanels::panelClicked);

    QTest::mouseClick(bar.findChild<QWidget *>("Panel3"), Qt::LeftButton);
    QTest::mouseClick(bar.findChild<QWidget *>("Panel2"), Qt::RightButton);
    QTest::mouseClick(bar.findChild<QWidget *>("Panel1"), Qt::LeftButton);
    QTest::mouseClick(bar.findChild<QWidget *>("Panel2")->findChild<QLabel *>(), Qt::LeftButton);

    ASSERT_EQ(clicked.count(), 3);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 3);
    EXPECT_EQ(clicked.at(1).at(0).toInt(), 1);
    EXPECT_EQ(clicked.at(2).at(0).toInt(), 2);
}

TEST(StatusPanels, APanelTakesTheWidthOfItsNewTextWhereTheBarHasRoom)
{
    StatusPanels bar(3);
    bar.setText(1, "Ready");
    bar.setText(2, "Pat Sample");
    bar.setPicture(3, QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation));
    bar.resize(620, 24);
    bar.show();
    QCoreApplication::processEvents();
    // Another user logs in, without notices.
    bar.setText(2, "Tom Okafor-Whitfield");
    bar.setPicture(3, {});
    QCoreApplication::processEvents();
    auto *name = bar.findChild<QWidget *>("Panel2")->findChild<FittingLabel *>();
    EXPECT_FALSE(name->isElided()) << name->width();
}

TEST(FittingLabel, ATextGivenTheWidthItAsksForIsShownWhole)
{
    // Glyphs have widths in fractions of a pixel: the label asks for whole pixels enough.
    for (const QString text : {"Tom Okafor", "Pat Sample", "Dana Whitfield", "Marcus Lee",
                               "Priya Raman", "Rita Jansen", "Sam Castillo", "Ben Abbott"}) {
        for (const bool wrap : {false, true}) {
            FittingLabel label(text);
            label.setWordWrap(wrap);
            label.resize(label.sizeHint());
            const QRect room = label.contentsRect();
            EXPECT_EQ(
                label.fontMetrics().elidedText(text, Qt::ElideRight, room.width()).toStdString(),
                text.toStdString());
            if (wrap) { // on one line
                EXPECT_EQ(label.heightForWidth(label.width()), label.sizeHint().height())
                    << text.toStdString();
            }
        }
    }
}

TEST(FittingLabel, ATextWithoutSpacesNeitherWidensItsWindowNorHides)
{
    const QString code = QString(255, 'W');
    FittingLabel wrapped(code);
    wrapped.setWordWrap(true);
    FittingLabel line(code);
    const int room = wrapped.fontMetrics().horizontalAdvance(code);
    for (const FittingLabel *label : {&wrapped, &line})
        EXPECT_LT(label->minimumSizeHint().width(), room / 10);
    // Wrapped, every letter stays in sight: the label grows in height.
    EXPECT_GT(wrapped.heightForWidth(room / 4), 3 * wrapped.fontMetrics().height());
    EXPECT_EQ(wrapped.heightForWidth(2 * room), wrapped.heightForWidth(room + 10));
    wrapped.resize(room / 4, wrapped.heightForWidth(room / 4));
    EXPECT_FALSE(wrapped.isElided());
    // Given fewer lines than it needs (a window that cannot grow), it says that more follows.
    wrapped.resize(room / 4, 2 * wrapped.fontMetrics().height());
    EXPECT_TRUE(wrapped.isElided());
    // On one line the end gives way to "…", and the tip shows the whole text.
    line.resize(room / 4, line.sizeHint().height());
    line.show();
    EXPECT_TRUE(line.isElided());
    QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), line.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&line, &tip);
    EXPECT_EQ(QToolTip::text().remove('\n'), code);
    EXPECT_GT(QToolTip::text().count('\n'), 2); // a tip does not break a text itself
    line.resize(2 * room, line.height());
    EXPECT_FALSE(line.isElided());
}

// A window's frame is kept within the screen's available area (here below a panel 30 high).
TEST(SingleLineFields, ALineBreakPastedIntoAFieldIsStoredAsTheBlankShown)
{
    SingleLineFields rules(*qApp);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *reference = new QLineEdit;
    auto *password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    auto *editable = new QComboBox;
    editable->setEditable(true);
    for (QWidget *field : std::initializer_list<QWidget *>{reference, password, editable})
        layout->addWidget(field);
    window.show();

    QApplication::clipboard()->setText("QA-7\r\nrev 2\u2028x");
    reference->paste();
    EXPECT_EQ(reference->text(), "QA-7  rev 2 x");
    editable->lineEdit()->paste();
    EXPECT_EQ(editable->currentText(), "QA-7  rev 2 x");
    reference->setText("00\t09\nc"); // a tab, as a copy number pasted from a sheet holds
    EXPECT_EQ(reference->text(), "00 09 c");
    password->paste(); // a password is taken as typed
    EXPECT_EQ(password->text(), "QA-7\r\nrev 2\u2028x");
}

// A long item breaks into lines at the width of its column and gives them back as the list
// widens; a short one keeps one line, and nothing is cut short.
TEST(wrapItemTexts, ALongItemTakesTheLinesItsColumnsWidthNeeds)
{
    ListViewAdapter list;
    list.setHeaderLabels({"Title"});
    list.setRootIsDecorated(false);
    wrapItemTexts(list);
    auto *longItem = new QTreeWidgetItem(
        &list, {"Approve / Reject new revisions in place of the users in the approval routing "
                "list of the document"});
    longItem->setCheckState(0, Qt::Unchecked);
    auto *shortItem = new QTreeWidgetItem(&list, {"Read"});
    shortItem->setCheckState(0, Qt::Unchecked);
    list.resize(220, 300);
    list.show();
    QCoreApplication::processEvents();
    const int line = list.visualItemRect(shortItem).height();
    const int narrow = list.visualItemRect(longItem).height();
    EXPECT_GE(narrow, 3 * line);
    EXPECT_EQ(list.header()->sectionSize(0), list.viewport()->width());

    list.resize(2000, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.visualItemRect(longItem).height(), line);
    EXPECT_EQ(list.visualItemRect(shortItem).height(), line);
}

TEST(WindowsWithinScreen, AFrameIsShrunkAndMovedIntoTheArea)
{
    const QRect area(0, 30, 1024, 738);
    const struct
    {
        const char *name;
        QRect frame;
        QSize least;
        QRect within;
    } cases[] = {
        {"inside stays", {100, 100, 600, 400}, {200, 100}, {100, 100, 600, 400}},
        {"too large shrinks", {50, 0, 900, 1000}, {200, 100}, {50, 30, 900, 738}},
        {"off the right and below moves in", {800, 600, 400, 300}, {}, {624, 468, 400, 300}},
        {"off the left and above moves in", {-50, 10, 400, 300}, {}, {0, 30, 400, 300}},
        {"what cannot shrink keeps its title bar in",
         {300, 200, 600, 900},
         {600, 800},
         {300, 30, 600, 800}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frameWithin(c.frame, c.least, area), c.within);
    }
}

// A dialog the program does not place is centred over its window as Qt does, also with the
// windows kept within the screen.
TEST(WindowsWithinScreen, ADialogIsStillCentredOverItsWindow)
{
    WindowsWithinScreen rule(*qApp);
    QWidget window;
    window.setGeometry(100, 100, 600, 400);
    window.show();
    QDialog dialog(&window);
    dialog.resize(200, 100);
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_LE((dialog.geometry().center() - window.geometry().center()).manhattanLength(), 4);
}

// The inner rectangle that puts the frame within the area: before the desktop has told a
// window its frame (a window the program moved before it first showed), the place it was
// moved to is that of its frame, title bar included.
TEST(WindowsWithinScreen, TheFrameOfAPlacedWindowComesWithinTheArea)
{
    const QRect area(0, 0, 819, 614); // 1024 by 768 at 125%
    const QMargins frame(1, 20, 1, 1);
    const struct
    {
        const char *name;
        QRect placed;
        bool told;
        QRect inner;
    } cases[] = {
        {"stored on a larger screen, first shown", {300, 20, 1000, 700}, false, {1, 20, 817, 593}},
        {"at the top left, first shown", {0, 0, 400, 300}, false, {1, 20, 400, 300}},
        {"inside, first shown", {100, 100, 400, 300}, false, {101, 120, 400, 300}},
        {"shown before, too large", {300, 40, 1000, 700}, true, {1, 20, 817, 593}},
        {"shown before, inside", {100, 100, 400, 300}, true, {100, 100, 400, 300}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(innerWithin(c.placed, c.told, frame, {200, 100}, area), c.inner);
    }
}

// A window made as large as the screen's area is placed in it: the desktop, left to place it,
// may put it lower (below the last window it placed), and its bottom below the screen.
TEST(WindowsWithinScreen, AWindowShrunkToTheAreaLiesInIt)
{
    WindowsWithinScreen rule(*qApp);
    QWidget window;
    window.resize(900, 1000);
    window.move(40, 40); // where a desktop would put it
    window.setAttribute(Qt::WA_Moved, false);
    window.show();
    const QRect area = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(area.contains(frame))
        << frame.y() << "+" << frame.height() << " in " << area.y() << "+" << area.height();
}

// A dialog built elsewhere (Qt's own) whose content is taller than the screen keeps its
// buttons on the screen once its content scrolls: it opens within the screen, and when it
// shows more of itself it grows no further than the screen.
TEST(WindowsWithinScreen, ADialogWhoseContentScrollsKeepsItsButtonsOnTheScreen)
{
    WindowsWithinScreen rule(*qApp);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Taller than the two thirds of the screen that Qt opens a window at, by its own rule.
    const int tall = area.height() * 3 / 4;
    QDialog dialog;
    auto *column = new QVBoxLayout(&dialog);
    auto *content = new QWidget(&dialog);
    content->setMinimumSize(300, tall);
    auto *more = new QWidget(&dialog);
    more->setMinimumSize(300, 3000);
    more->hide();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    column->addWidget(content);
    column->addWidget(more);
    column->addWidget(buttons);
    ScrollAboveButtons(dialog);
    EXPECT_EQ(buttons->parentWidget(), &dialog);
    EXPECT_TRUE(
        qobject_cast<ScrollingPanel *>(content->parentWidget()->parentWidget()->parentWidget()));

    dialog.show();
    QCoreApplication::processEvents();
    // Where the screen has room, the dialog shows what it shows without scrolling.
    EXPECT_GE(dialog.height(), tall);
    more->show();
    GrowWithinScreen(dialog);
    EXPECT_TRUE(area.contains(dialog.frameGeometry()));
    EXPECT_GT(dialog.height(), tall);
    for (QAbstractButton *button : buttons->buttons()) {
        const QRect shown(button->mapTo(&dialog, QPoint()), button->size());
        EXPECT_TRUE(dialog.rect().contains(shown)) << button->text().toStdString();
    }
}

// A dialog wider than the screen scrolls its content sideways; the scroll bar that takes then
// does not make it scroll up and down as well where the screen has the height.
TEST(WindowsWithinScreen, ADialogWiderThanTheScreenStillShowsItsWholeHeight)
{
    WindowsWithinScreen rule(*qApp);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog dialog;
    auto *column = new QVBoxLayout(&dialog);
    auto *content = new QWidget(&dialog);
    content->setMinimumSize(area.width() * 2, area.height() / 3);
    column->addWidget(content);
    column->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok, &dialog));
    ScrollAboveButtons(dialog);
    dialog.show();
    QCoreApplication::processEvents();
    GrowWithinScreen(dialog);
    QCoreApplication::processEvents();
    const auto *panel = dialog.findChild<ScrollingPanel *>();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(area.contains(dialog.frameGeometry()));
    EXPECT_GT(panel->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(panel->verticalScrollBar()->maximum(), 0);
}

// With most of a list in view the handle fills nearly the whole track; it must still be the
// handle that stands out, not the short piece of track it leaves uncovered.
TEST(ScrollBars, TheHandleStandsOutDarkerThanTheTrackItLeaves)
{
    QScrollBar bar(Qt::Vertical);
    bar.resize(16, 300);
    bar.setRange(0, 2);
    bar.setPageStep(20);
    for (const int value : {0, 2}) {
        bar.setValue(value);
        const QImage image = bar.grab().toImage();
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = option.sliderValue = value;
        option.pageStep = bar.pageStep();
        option.singleStep = bar.singleStep();
        const QRect handle = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                         QStyle::SC_ScrollBarSlider, &bar);
        const QRect track = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                        QStyle::SC_ScrollBarGroove, &bar);
        const int uncoveredY =
            value == 0 ? (handle.bottom() + track.bottom()) / 2 : (track.top() + handle.top()) / 2;
        const int x = track.center().x();
        SCOPED_TRACE(value);
        ASSERT_LT(handle.height(), track.height());
        EXPECT_LT(QColor(image.pixel(x, handle.center().y())).lightness() + 30,
                  QColor(image.pixel(x, uncoveredY)).lightness());
    }
}
