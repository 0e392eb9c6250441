#include "platform/ui/QtMessageService.h"

#include "platform/ui/MessageButtons.h"
#include "platform/ui/WindowsWithinScreen.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

/// Shows `message` and, once the box is up, acts on it with `act`; returns the answer and
/// what the box looked like.
struct Shown
{
    MsgAnswer answer;
    QString title;
    QMessageBox::Icon icon;
    QString defaultButton;
};

Shown showAndAct(const Message &message, const std::function<void(QMessageBox &)> &act)
{
    QtMessageService service("Tessivo");
    Shown shown{};
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown.title = box->windowTitle();
        shown.icon = box->icon();
        shown.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        act(*box);
    });
    shown.answer = service.show(message);
    return shown;
}

void clickButton(QMessageBox &box, QMessageBox::StandardButton button)
{
    box.button(button)->click();
}

} // namespace

TEST(QtMessageService, AnswersTheButtonClicked)
{
    const struct
    {
        MsgButtons buttons;
        QMessageBox::StandardButton click;
        MsgAnswer answer;
    } cases[] = {
        {MsgButtons::OK, QMessageBox::Ok, MsgAnswer::OK},
        {MsgButtons::YesNo, QMessageBox::No, MsgAnswer::No},
        {MsgButtons::YesNoCancel, QMessageBox::Cancel, MsgAnswer::Cancel},
        {MsgButtons::AbortRetryIgnore, QMessageBox::Retry, MsgAnswer::Retry},
        {MsgButtons::RetryCancel, QMessageBox::Retry, MsgAnswer::Retry},
        {MsgButtons::OKCancel, QMessageBox::Ok, MsgAnswer::OK},
    };
    for (const auto &c : cases) {
        const Shown shown = showAndAct({"Text", MsgIcon::None, c.buttons, 0, {}},
                                       [&](QMessageBox &box) { clickButton(box, c.click); });
        EXPECT_EQ(shown.answer, c.answer) << int(c.buttons);
    }
}

TEST(QtMessageService, ClosingTheBoxAnswersCancelOrTheLastButton)
{
    const struct
    {
        MsgButtons buttons;
        MsgAnswer answer;
    } cases[] = {
        {MsgButtons::OK, MsgAnswer::OK},
        {MsgButtons::YesNo, MsgAnswer::No},
        {MsgButtons::YesNoCancel, MsgAnswer::Cancel},
        {MsgButtons::OKCancel, MsgAnswer::Cancel},
    };
    for (const auto &c : cases) {
        const Shown shown = showAndAct({"Text", MsgIcon::None, c.buttons, 0, {}},
                                       [](QMessageBox &box) { box.reject(); });
        EXPECT_EQ(shown.answer, c.answer) << int(c.buttons);
    }
}

TEST(QtMessageService, TitleIconAndDefaultButton)
{
    Shown shown = showAndAct({"Text", MsgIcon::Exclamation, MsgButtons::YesNo, 1, {}},
                             [](QMessageBox &box) { clickButton(box, QMessageBox::Yes); });
    EXPECT_EQ(shown.title, "Tessivo");
    EXPECT_EQ(shown.icon, QMessageBox::Warning);
    EXPECT_EQ(shown.defaultButton, "&No");

    shown = showAndAct({"Text", MsgIcon::Critical, MsgButtons::OK, 0, "Own title"},
                       [](QMessageBox &box) { clickButton(box, QMessageBox::Ok); });
    EXPECT_EQ(shown.title, "Own title");
    EXPECT_EQ(shown.icon, QMessageBox::Critical);
}

// A long list's whole goes below the text, shown on request; the box's own button that shows
// it answers nothing, and a box without details has no such button.
TEST(QtMessageService, DetailsAreShownOnRequestBelowTheText)
{
    for (const QString &details : {QString("Ann\nBob\nCleo"), QString()}) {
        const Shown shown =
            showAndAct({"Three users", MsgIcon::Information, MsgButtons::OK, 0, {}, details},
                       [&](QMessageBox &box) {
                           EXPECT_EQ(box.detailedText(), details);
                           EXPECT_EQ(box.buttons().size(), details.isEmpty() ? 1 : 2);
                           for (QAbstractButton *button : box.buttons()) {
                               if (box.buttonRole(button) == QMessageBox::ActionRole)
                                   button->click();
                           }
                           EXPECT_TRUE(box.isVisible());
                           clickButton(box, QMessageBox::Ok);
                       });
        EXPECT_EQ(shown.answer, MsgAnswer::OK);
    }
}

// A text of hundreds of lines (a report of the engine) would make a box taller than the screen,
// its buttons out of reach: the box shows what fits and keeps the whole text in its details.
TEST(QtMessageService, ATextTallerThanTheScreenGoesWholeIntoTheDetails)
{
    QStringList lines;
    for (int i = 1; i <= 400; ++i)
        lines << QString("Page %1: the entry is out of order").arg(i);
    const QString text = lines.join('\n');
    const Shown shown =
        showAndAct({text, MsgIcon::Critical, MsgButtons::OK, 0, {}, "More"}, [&](QMessageBox &box) {
            const QRect screen = box.screen()->availableGeometry();
            EXPECT_LE(box.frameGeometry().height(), screen.height());
            EXPECT_TRUE(box.text().startsWith("Page 1: "));
            EXPECT_FALSE(box.text().contains("Page 400: "));
            EXPECT_TRUE(box.text().endsWith("(The whole text is in the details.)"));
            EXPECT_EQ(box.detailedText(), text + "\n\nMore");
            clickButton(box, QMessageBox::Ok);
        });
    EXPECT_EQ(shown.answer, MsgAnswer::OK);
}

// Enter goes to the widget with the focus as the box opens: the default button, whichever it
// is, and never the first button only because it comes first.
TEST(QtMessageService, EnterAsTheBoxOpensChoosesTheDefaultButton)
{
    const struct
    {
        MsgButtons buttons;
        int defaultButton;
        MsgAnswer answer;
    } cases[] = {
        {MsgButtons::YesNo, 1, MsgAnswer::No},
        {MsgButtons::YesNo, 0, MsgAnswer::Yes},
        {MsgButtons::YesNoCancel, 1, MsgAnswer::No},
        {MsgButtons::YesNoCancel, 2, MsgAnswer::Cancel},
        {MsgButtons::OKCancel, 1, MsgAnswer::Cancel},
        {MsgButtons::AbortRetryIgnore, 1, MsgAnswer::Retry},
        {MsgButtons::YesNo, 5, MsgAnswer::No}, // out of range: the nearest button
    };
    for (const auto &c : cases) {
        const Message message{"Text", MsgIcon::Question, c.buttons, c.defaultButton, {}};
        const Shown shown = showAndAct(message, [](QMessageBox &box) {
            ASSERT_NE(box.focusWidget(), nullptr);
            QTest::keyClick(box.focusWidget(), Qt::Key_Return);
        });
        EXPECT_EQ(shown.answer, c.answer) << int(c.buttons) << " " << c.defaultButton;
        EXPECT_EQ(defaultAnswer(message), c.answer);
    }
}

TEST(QtMessageService, ALineBreaksOnlyWhereTheMessageBreaksIt)
{
    const QString first = "The document location has changed.  Would you like to copy the "
                          "document from it's";
    const QString second = "previous location to the new location?";
    for (const QString &breakText : {QString("\r\n"), QString("\n")}) {
        showAndAct({first + breakText + second, MsgIcon::Question, MsgButtons::YesNoCancel, 0, {}},
                   [&](QMessageBox &box) {
                       const auto *label = box.findChild<QLabel *>("qt_msgbox_label");
                       ASSERT_NE(label, nullptr);
                       EXPECT_EQ(label->text(), first + "\n" + second);
                       // Two lines: each fits the label's width, so none wraps.
                       const QFontMetrics metrics = label->fontMetrics();
                       EXPECT_GE(label->contentsRect().width(), metrics.horizontalAdvance(first));
                       EXPECT_LT(label->height(), 3 * metrics.lineSpacing());
                       box.reject();
                   });
    }
}

// On a screen scaled by a fraction (1.25 times 1.5, say) the window system may give a box one
// pixel less than it asked for; the text that wraps must not be the part that loses it, or the
// lower part of its last line is cut off.
TEST(QtMessageService, ABoxAPixelShorterThanItAskedForKeepsItsWrappedTextWhole)
{
    const QString text =
        "Couldn't read the database \"/srv/plant.tdb\": another user is saving changes to it just "
        "now. Try again in a moment. " +
        QString("Every word of a long message wraps onto more lines. ").repeated(8);
    showAndAct({text, MsgIcon::Critical, MsgButtons::OK, 0, {}}, [](QMessageBox &box) {
        auto *label = box.findChild<QLabel *>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        const int needed = label->heightForWidth(label->width());
        ASSERT_GT(needed, 3 * label->fontMetrics().lineSpacing()) << "the text does not wrap";
        box.setFixedHeight(box.height() - 1);
        box.layout()->activate();
        EXPECT_GE(label->height(), needed);
        box.reject();
    });
}

// A message opens over the window it is about, also where its text takes the box to the width
// of a small screen (a file's path on a large font), and where that window is not shown yet
// (a list that could not read its rows as it opened): over the window the user is in.
TEST(QtMessageService, ABoxOpensOverItsWindow)
{
    WindowsWithinScreen placement(*qApp);
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.resize(area.width() * 3 / 4, area.height() * 3 / 4);
    window.move(area.center() - window.rect().center());
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget opening; // made, not shown yet
    const QString path = "/srv/quality/" + QString(120, QLatin1Char('w')) + "/list.htm";
    const struct
    {
        QString text;
        QWidget *parent;
    } cases[] = {
        {"The report was exported.", &window},
        {"Cannot write \"" + path + "\": No space left on device.\nNothing was written.", &window},
        {"Cannot read the list.", &opening},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QApplication::setActiveWindow(&window); // back from the box before
        QtMessageService service("Tessivo");
        QRect box;
        QTimer::singleShot(0, [&] {
            QWidget *shown = QApplication::activeModalWidget();
            ASSERT_NE(shown, nullptr);
            box = shown->frameGeometry();
            shown->close();
        });
        service.show({c.text, MsgIcon::Exclamation, MsgButtons::OK, 0, {}}, c.parent);
        EXPECT_LE(std::abs(box.center().x() - window.geometry().center().x()), 2)
            << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
        EXPECT_LE(std::abs(box.center().y() - window.geometry().center().y()), 40)
            << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    }
}
