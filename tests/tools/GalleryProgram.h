#pragma once

#include "app/common/Program.h"
#include "app/program/frmPersonal.h"
#include "platform/data/Connection.h"
#include "tests/support/ui/TestProgram.h"
#include "tools/window_gallery/GalleryWindows.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <exception>
#include <functional>
#include <gtest/gtest.h>

/// A program logged in as `user` to a copy of the window gallery's demonstration database,
/// which `prepare` may change first. A window of the program stays shown, so that closing the
/// gallery's windows does not end it.
class GalleryProgram
{
public:
    explicit GalleryProgram(const QString &user,
                            const std::function<void(Connection &)> &prepare = {})
    {
        const QString database = folder.filePath("Tessivo Demo.tdb");
        EXPECT_TRUE(QFile::copy(galleryProgramFolder() + "/Demo/Tessivo Demo.tdb", database));
        if (prepare)
            prepare(*Connection::open(database));
        t.login(Connection::connectionString(database), user);
        // The program owns its loaded windows.
        auto *keeper = new QWidget;
        keeper->setObjectName("keeper");
        t.program().windows().add(keeper);
        keeper->show();
    }

    /// Shows each window of the gallery that the user may open (a role may not open some) and
    /// hands it to `check`, then closes it.
    void forEachWindow(const std::function<void(QWidget &)> &check)
    {
        forEachWindow([&](const GalleryWindow &, QWidget &window) { check(window); });
    }

    /// forEachWindow, with each window's entry of the gallery.
    void forEachWindow(const std::function<void(const GalleryWindow &, QWidget &)> &check)
    {
        for (const GalleryWindow &entry : galleryWindows()) {
            SCOPED_TRACE(entry.name);
            QPointer<QWidget> window;
            try {
                window = entry.make(t.program());
            } catch (const std::exception &) {
                continue;
            }
            window->show();
            check(entry, *window);
            // Closing the main window ends the program: it is only deleted.
            if (window && !qobject_cast<frmPersonal *>(window.data()))
                window->close();
            delete window;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    QTemporaryDir folder;
    TestProgram t{galleryProgramFolder()};
};
