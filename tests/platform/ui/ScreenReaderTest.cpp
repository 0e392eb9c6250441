#include "platform/ui/ScreenReader.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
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
    InstallHiddenTextGuard();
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
        GuardHiddenText(&typed);
        QAccessibleTextRemoveEvent erased(&box, 0, QStringLiteral("se"));
        GuardHiddenText(&erased);
        QAccessibleTextUpdateEvent set(&box, 0, QStringLiteral("secret"), QStringLiteral("other"));
        GuardHiddenText(&set);
        QAccessibleEvent focused(&box, QAccessible::Focus);
        GuardHiddenText(&focused);
        QStringList expected = test.expected;
        // The box shows the style's echo character.
        const QChar echo(
            box.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &box));
        expected.replaceInStrings(QStringLiteral("\u25cf"), QString(echo));
        EXPECT_EQ(passed, expected);
    }
    QAccessible::installUpdateHandler(before);
}

TEST(ScreenReader, AListBoxKeepsItsValueAsItsNameAndNoticesAreToldInTheWindow)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *views = new QComboBox;
    views->setObjectName("SelectView");
    views->addItems({"Released Copies", "Personal List"});
    auto *find = new QLineEdit;
    layout->addWidget(views);
    layout->addWidget(find);

    // A reader that reads a label tied to a list box reads no value: the box keeps its value as
    // its name and tells what it is in its description.
    EXPECT_EQ(ReadName(*views), QString());
    SetReadName(*views, "View", "Select a view");
    SetReadName(*find, "Find");
    const QAccessibleInterface *box = QAccessible::queryAccessibleInterface(views);
    EXPECT_EQ(box->text(QAccessible::Name), "Released Copies");
    EXPECT_EQ(box->text(QAccessible::Description), "View. Select a view");
    EXPECT_EQ(ReadName(*views), "View. Select a view");
    EXPECT_EQ(ReadName(*find), "Find");
    EXPECT_TRUE(window.findChildren<QLabel *>().isEmpty());

    window.show();
    EXPECT_EQ(AnnouncedText(*find), QString());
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

} // namespace
