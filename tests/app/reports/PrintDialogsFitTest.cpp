// Print Setup and the print dialog open within a small screen with large fonts, 1024 by 768 at
// 125% with fonts of 144 dots an inch (the screen its registration sets), with their buttons in
// reach, also with a printer's options shown.
#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "app/reports/PrintReport.h"

#include "platform/ui/ScrollingPanel.h"
#include "tests/support/TestPrintServer.h"
#include "tests/support/ui/DemoProgram.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QScreen>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

/// Shows `dialog` (as the dialog runner would) and checks it lies within the screen with the
/// buttons of its button box inside it.
void expectWithinScreen(QDialog &dialog)
{
    if (!dialog.isVisible())
        dialog.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QRect area = dialog.screen()->availableGeometry();
    const QRect frame = dialog.frameGeometry();
    EXPECT_TRUE(area.contains(frame))
        << dialog.metaObject()->className() << " " << frame.width() << "x" << frame.height()
        << " on " << area.width() << "x" << area.height();
    // It shows as much as the screen holds: what it leaves to scroll, it could not show.
    for (const ScrollingPanel *scrolling : dialog.findChildren<ScrollingPanel *>()) {
        if (scrolling->window() == &dialog && scrolling->verticalScrollBar()->maximum() > 0) {
            EXPECT_GE(frame.height(), area.height() * 9 / 10)
                << dialog.metaObject()->className() << " scrolls at " << frame.height();
        }
    }
    for (const QDialogButtonBox *box : dialog.findChildren<QDialogButtonBox *>()) {
        if (box->window() != &dialog)
            continue;
        for (const QAbstractButton *button : box->buttons()) {
            const QRect shown(button->mapTo(&dialog, QPoint()), button->size());
            EXPECT_TRUE(!button->isVisible() || dialog.rect().contains(shown))
                << dialog.metaObject()->className() << " " << button->text().toStdString();
        }
    }
}

TEST(PrintDialogsFit, OnASmallScreenWithLargeFonts)
{
    // The registration sets a small screen: 614 pixels high at 125%, and large fonts.
    const QScreen &screen = *QGuiApplication::primaryScreen();
    ASSERT_EQ(screen.availableGeometry().height(), 614);
    ASSERT_EQ(screen.logicalDotsPerInch(), 144);
    // A printer, where the machine can run a print server, for the printer's options.
    TestPrintServer server;
    DemoProgram demo;
    demo.t.dialogs.expect("PrinterSetup", [](QDialog &dialog) {
        expectWithinScreen(dialog);
        return int(QDialog::Rejected);
    });
    PrinterSetup(demo.program());

    const qint32 id = demo.addShippedReport(1);
    QString first, last;
    PrintReport(demo.program(), id, "DocumentNumber", {}, 0, {}, 1, {}, 0, 0, first, last, {},
                false);
    demo.t.dialogs.expect("PrintDialog", [&](QDialog &dialog) {
        expectWithinScreen(dialog);
        if (server.ok()) {
            auto &printers = *dialog.findChild<QComboBox *>("printers");
            printers.setCurrentIndex(printers.findText(server.printer()));
            expectWithinScreen(dialog);
        }
        return int(QDialog::Rejected);
    });
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "ReportPreview" && w->isVisible())
            w->findChild<QAction *>("Print")->trigger();
    }
    EXPECT_TRUE(demo.t.dialogs.done());
    if (!server.ok())
        GTEST_SKIP() << "a printer's options: " << server.skipReason().toStdString();
}

} // namespace
