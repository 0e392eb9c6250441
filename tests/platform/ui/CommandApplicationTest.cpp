#include "platform/ui/CommandApplication.h"

#include "platform/data/DataError.h"
#include "tests/support/ui/ScriptedMessages.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

// Qt's widget and gui libraries are built without exception tables: an error that passes
// through them skips their clean-up, and what they had allocated on the way (a guarded pointer,
// an event's points) stays. That is the price of the last resort tested here, not a leak of
// the program's.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt6Core.so\nleak:libQt6Gui.so\nleak:libQt6Widgets.so\n";
}

namespace {

/// A control whose double clicks and drops run a command, as the lists' do.
class Target : public QWidget
{
public:
    Target(QWidget *parent, std::function<void()> command)
        : QWidget(parent), m_command(std::move(command))
    {
        setAcceptDrops(true);
        setMinimumSize(40, 20);
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent *) override { m_command(); }
    void dragEnterEvent(QDragEnterEvent *event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent *) override { m_command(); }

private:
    std::function<void()> m_command;
};

using Command = std::function<void()>;
/// Puts on `window` a control whose handler runs `command`, and returns how the user sets it
/// off.
using Arrange = std::function<Command(QWidget &window, const Command &command)>;

Command toolButton(QWidget &window, const Command &command)
{
    auto *button = new QToolButton(&window);
    window.layout()->addWidget(button);
    QObject::connect(button, &QToolButton::clicked, command);
    return [button] { QTest::mouseClick(button, Qt::LeftButton); };
}

Command menuCommand(QWidget &window, const Command &command)
{
    auto *menu = new QMenu(&window);
    QObject::connect(menu->addAction(QStringLiteral("&Document List")), &QAction::triggered,
                     command);
    return [menu] {
        menu->popup(QPoint(10, 10));
        QTest::keyClick(menu, Qt::Key_D);
    };
}

Command key(QWidget &window, const Command &command)
{
    auto *action = new QAction(&window);
    action->setShortcut(Qt::Key_F5);
    window.addAction(action);
    QObject::connect(action, &QAction::triggered, command);
    return [&window] { QTest::keyClick(&window, Qt::Key_F5); };
}

Command doubleClick(QWidget &window, const Command &command)
{
    auto *target = new Target(&window, command);
    window.layout()->addWidget(target);
    return [target] { QTest::mouseDClick(target, Qt::LeftButton); };
}

Command drop(QWidget &window, const Command &command)
{
    auto *target = new Target(&window, command);
    window.layout()->addWidget(target);
    return [target] {
        QMimeData data;
        data.setText(QStringLiteral("DOC-1"));
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QDropEvent event(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &event);
    };
}

Command timer(QWidget &window, const Command &command)
{
    return [&window, command] {
        QTimer::singleShot(0, &window, command);
        QTest::qWait(20);
    };
}

Command dialogButton(QWidget &window, const Command &command)
{
    auto *dialog = new QDialog(&window);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, command);
    return [dialog, buttons] {
        // The click comes while the dialog runs its own event loop.
        QTimer::singleShot(0, buttons, [buttons] {
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QTimer::singleShot(50, dialog, &QDialog::reject);
        dialog->exec();
    };
}

} // namespace

struct Kind
{
    const char *name;
    Arrange arrange;
};

class CommandKinds : public ::testing::TestWithParam<Kind>
{
};

// Whatever kind of command meets an error of the data layer, the program goes on and says what
// failed and what to do.
TEST_P(CommandKinds, AnErrorIsToldAndTheProgramGoesOn)
{
    ScriptedMessages messages;
    const CommandApplication::ErrorMessages errorMessages(messages);
    QWidget window;
    new QVBoxLayout(&window);
    const Command act = GetParam().arrange(window, [] {
        throw DataError(EngineError::ReadOnlyDatabase, QStringLiteral("Documents"),
                        QStringLiteral("The database cannot be changed."));
    });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    messages.expect(QStringLiteral("An unexpected error occurred.\n\nThe database cannot be "
                                   "changed.\n\nThe command was ended where it failed"));
    act();
    EXPECT_TRUE(messages.done());
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown().constFirst().icon, MsgIcon::Critical);
    // The program goes on: its next command runs.
    bool ran = false;
    QTimer::singleShot(0, &window, [&ran] { ran = true; });
    QTest::qWait(20);
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandKinds,
    ::testing::Values(Kind{"MenuCommand", menuCommand}, Kind{"ToolButton", toolButton},
                      Kind{"Key", key}, Kind{"DoubleClick", doubleClick}, Kind{"Drop", drop},
                      Kind{"Timer", timer}, Kind{"DialogButton", dialogButton}),
    [](const ::testing::TestParamInfo<Kind> &info) { return std::string(info.param.name); });

// An error while the message about another one is up (a timer that fails again) goes to the
// log instead of piling up boxes.
TEST(CommandApplication, AnErrorWhileOneIsToldGoesToTheLog)
{
    ScriptedMessages messages;
    const CommandApplication::ErrorMessages errorMessages(messages);
    QObject receiver;
    const auto fail = [] { throw std::runtime_error("The disk is full."); };
    messages.expect("The disk is full.", MsgAnswer::OK, [&] {
        QTimer::singleShot(0, &receiver, fail);
        QTest::qWait(20);
    });
    QTimer::singleShot(0, &receiver, fail);
    QTest::qWait(20);
    EXPECT_TRUE(messages.done());
    EXPECT_EQ(messages.shown().size(), 1);
}
