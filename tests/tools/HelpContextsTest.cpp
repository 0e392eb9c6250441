// Every help topic a window asks for has its page: F1 in each window of the gallery and each of
// its How Do I entries, and the Tips of each settings page, name a page of the program's help
// folder.

#include "app/settings/AdministratorPages.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/Keyboard.h"
#include "tests/tools/GalleryProgram.h"

#include <QAction>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

bool hasPage(int context)
{
    return QFileInfo::exists(galleryProgramFolder() + QStringLiteral("/help/%1.html").arg(context));
}

/// The context numbers in the help calls recorded as "context N".
QList<int> contextsAskedFor(const QStringList &calls)
{
    static const QRegularExpression context(QStringLiteral("^context (\\d+)$"));
    QList<int> contexts;
    for (const QString &call : calls) {
        const QRegularExpressionMatch match = context.match(call);
        if (match.hasMatch())
            contexts << match.captured(1).toInt();
    }
    return contexts;
}

TEST(HelpContexts, EveryWindowsF1AndHowDoIEntriesShowAPageThatExists)
{
    GalleryProgram gallery("Pat Sample");
    int asked = 0;
    gallery.forEachWindow([&](QWidget &window) {
        gallery.t.help.calls.clear();
        if (activateForKeys(window))
            pressKey(window, Qt::Key_F1);
        for (QAction *entry : window.findChildren<QAction *>(QStringLiteral("HowDoI"))) {
            if (entry->isEnabled())
                entry->trigger();
        }
        const QList<int> contexts = contextsAskedFor(gallery.t.help.calls);
        asked += contexts.size();
        for (int context : contexts)
            EXPECT_TRUE(hasPage(context)) << "no page for help context " << context;
    });
    EXPECT_GT(asked, 0) << "no window asked for help";
}

TEST(HelpContexts, EverySettingsPagesTipsShowAPageThatExists)
{
    EXPECT_TRUE(hasPage(AdministratorHelpContext));
    for (const AdministratorPage &page : administratorPages()) {
        SCOPED_TRACE(page.text.toStdString());
        EXPECT_TRUE(hasPage(page.helpContext)) << page.helpContext;
    }
}

} // namespace
