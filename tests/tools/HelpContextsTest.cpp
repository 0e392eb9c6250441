// Every help topic a window asks for has its page: F1 in each window of the gallery (in each
// panel of a wizard, at the part of the page that explains the panel) and each of its How Do I
// entries, and the Tips of each settings page, name a page of the program's help folder.
//
// And every name a page gives of the program's screens is there: each <b> of a page names a
// window, a menu entry ("File > Open Database"), a button, a tab, a field, a choice or a column,
// and is looked for in the windows its element or an element around it names in the attribute
// data-in (gallery names, "frmDocument" for each of its views), else in the windows whose F1 or
// How Do I entries show the page. Bold text that names nothing on the screen (a message, a stored
// query's name) is <strong>; data-in="desktop" marks the desktop's own dialogs (printing), not
// checked here.

#include "app/common/WizardDialog.h"
#include "app/settings/AdministratorPages.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/Keyboard.h"
#include "tests/tools/GalleryProgram.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeWidget>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

QString helpFolder()
{
    return galleryProgramFolder() + QStringLiteral("/help");
}

QString pagePath(int context)
{
    return helpFolder() + QStringLiteral("/%1.html").arg(context);
}

/// A name a page gives in bold, with the windows it is to be found in ("" when the page leaves
/// that to the windows that show it).
struct MarkedName
{
    QString text;
    QStringList windows;
};

/// What these tests read of a page: the ids of its elements and the names it marks.
struct Page
{
    QSet<QString> ids;
    QList<MarkedName> names;
};

Page readPage(int context)
{
    Page page;
    QFile file(pagePath(context));
    if (!file.open(QIODevice::ReadOnly))
        return page;
    QXmlStreamReader xml(&file);
    // The data-in of each open element, inherited from the element around it.
    QList<QStringList> windows{{}};
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            windows.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (attributes.hasAttribute("id"))
            page.ids.insert(attributes.value("id").toString());
        windows.append(attributes.hasAttribute("data-in")
                           ? attributes.value("data-in").toString().split(u' ', Qt::SkipEmptyParts)
                           : windows.last());
        if (xml.name() == u"b") {
            page.names.append(
                {xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified(),
                 windows.last()});
            windows.removeLast(); // readElementText consumed the end of the element
        }
    }
    EXPECT_FALSE(xml.hasError()) << context << ": " << xml.errorString().toStdString();
    return page;
}

/// The context and the part of a help call recorded as "context N" or "context N#part".
struct HelpCall
{
    int context = 0;
    QString section;
};

QList<HelpCall> helpCalls(const QStringList &calls)
{
    static const QRegularExpression context(QStringLiteral("^context (\\d+)(?:#(.+))?$"));
    QList<HelpCall> found;
    for (const QString &call : calls) {
        const QRegularExpressionMatch match = context.match(call);
        if (match.hasMatch())
            found.append({match.captured(1).toInt(), match.captured(2)});
    }
    return found;
}

/// The help calls of F1 in `window`.
QList<HelpCall> helpOfF1(GalleryProgram &gallery, QWidget &window)
{
    gallery.t.help.calls.clear();
    if (activateForKeys(window))
        pressKey(window, Qt::Key_F1);
    return helpCalls(gallery.t.help.calls);
}

/// The help calls of the How Do I entries of `window`.
QList<HelpCall> helpOfHowDoI(GalleryProgram &gallery, QWidget &window)
{
    gallery.t.help.calls.clear();
    for (QAction *entry : window.findChildren<QAction *>(QStringLiteral("HowDoI"))) {
        if (entry->isEnabled())
            entry->trigger();
    }
    return helpCalls(gallery.t.help.calls);
}

TEST(HelpContexts, EveryWindowsF1AndHowDoIEntriesShowAPageThatExists)
{
    GalleryProgram gallery("Pat Sample");
    int asked = 0;
    gallery.forEachWindow([&](QWidget &window) {
        QList<HelpCall> calls = helpOfF1(gallery, window);
        // Each panel of a wizard has its own part of the wizard's page.
        if (qobject_cast<WizardDialog *>(&window) && window.objectName().startsWith("frmWiz")) {
            ASSERT_EQ(calls.size(), 1) << "F1 shows no help";
            EXPECT_FALSE(calls.first().section.isEmpty()) << "no part of the page for the panel";
        }
        calls += helpOfHowDoI(gallery, window);
        asked += calls.size();
        for (const HelpCall &call : calls) {
            ASSERT_TRUE(QFileInfo::exists(pagePath(call.context)))
                << "no page for help context " << call.context;
            if (!call.section.isEmpty()) {
                EXPECT_TRUE(readPage(call.context).ids.contains(call.section))
                    << call.context << " has no part \"" << call.section.toStdString() << "\"";
            }
        }
    });
    EXPECT_GT(asked, 0) << "no window asked for help";
}

TEST(HelpContexts, EverySettingsPagesTipsShowAPageThatExists)
{
    EXPECT_TRUE(QFileInfo::exists(pagePath(AdministratorHelpContext)));
    for (const AdministratorPage &page : administratorPages()) {
        SCOPED_TRACE(page.text.toStdString());
        EXPECT_TRUE(QFileInfo::exists(pagePath(page.helpContext))) << page.helpContext;
    }
}

/// A caption as the screen reads it: without its access key's "&", trailing dots or colon, its
/// blanks as one, letter case aside.
QString plain(QString caption)
{
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(u'&');
    caption.replace(u'\x01', u'&');
    caption.replace(u'\u2026', QStringLiteral("..."));
    caption = caption.simplified();
    while (caption.endsWith(u'.') || caption.endsWith(u':') || caption.endsWith(u' '))
        caption.chop(1);
    return caption.toCaseFolded();
}

/// The names a window shows, and the menu paths ("file > open database") it offers.
struct WindowNames
{
    QSet<QString> names;
    QSet<QString> menuPaths;
};

/// Adds to `paths` each path that leads from `path` (which ends with an entry that opens
/// `menu`) through `menu` and the menus its entries open.
void addMenuPaths(QSet<QString> &paths, const QString &path, const QMenu *menu, int depth = 0)
{
    if (!menu || depth > 4)
        return;
    for (QAction *entry : menu->actions()) {
        if (entry->isSeparator())
            continue;
        const QString further = path + QStringLiteral(" > ") + plain(entry->text());
        paths.insert(further);
        addMenuPaths(paths, further, entry->menu(), depth + 1);
    }
}

void addText(QSet<QString> &names, const QString &text)
{
    if (text.isEmpty())
        return;
    if (Qt::mightBeRichText(text)) {
        // A rich label: its text, and each link's words.
        QTextDocument document;
        document.setHtml(text);
        names.insert(plain(document.toPlainText()));
        static const QRegularExpression link(QStringLiteral("<a [^>]*>([^<]*)</a>"));
        for (auto it = link.globalMatch(text); it.hasNext();)
            names.insert(plain(it.next().captured(1)));
        return;
    }
    names.insert(plain(text));
}

void addTreeItem(QSet<QString> &names, const QTreeWidgetItem *item)
{
    for (int column = 0; column < item->columnCount(); ++column)
        addText(names, item->text(column));
    for (int child = 0; child < item->childCount(); ++child)
        addTreeItem(names, item->child(child));
}

WindowNames namesOf(QWidget &window)
{
    WindowNames found;
    QSet<QString> &names = found.names;
    addText(names, window.windowTitle());
    for (const QWidget *child : window.findChildren<QWidget *>()) {
        if (child->isWindow())
            addText(names, child->windowTitle());
    }
    for (QAction *action : window.findChildren<QAction *>()) {
        addText(names, action->text());
        addText(names, action->iconText());
    }
    for (const auto *button : window.findChildren<QAbstractButton *>())
        addText(names, button->text());
    for (const auto *label : window.findChildren<QLabel *>())
        addText(names, label->text());
    for (const auto *box : window.findChildren<QGroupBox *>())
        addText(names, box->title());
    for (const auto *tabs : window.findChildren<QTabWidget *>()) {
        for (int tab = 0; tab < tabs->count(); ++tab)
            addText(names, tabs->tabText(tab));
    }
    for (const auto *combo : window.findChildren<QComboBox *>()) {
        for (int item = 0; item < combo->count(); ++item)
            addText(names, combo->itemText(item));
    }
    for (const auto *list : window.findChildren<QListWidget *>()) {
        for (int item = 0; item < list->count(); ++item)
            addText(names, list->item(item)->text());
    }
    for (const auto *tree : window.findChildren<QTreeWidget *>()) {
        addTreeItem(names, tree->headerItem());
        for (int item = 0; item < tree->topLevelItemCount(); ++item)
            addTreeItem(names, tree->topLevelItem(item));
    }
    for (const auto *header : window.findChildren<QHeaderView *>()) {
        if (header->orientation() != Qt::Horizontal || !header->model())
            continue;
        for (int column = 0; column < header->count(); ++column)
            addText(
                names,
                header->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    }
    for (QAction *action : window.findChildren<QAction *>())
        addMenuPaths(found.menuPaths, plain(action->text()), action->menu());
    return found;
}

bool shows(const WindowNames &window, const QString &name)
{
    QStringList path = name.split(QStringLiteral(" > "));
    for (QString &step : path)
        step = plain(step);
    return path.size() > 1 ? window.menuPaths.contains(path.join(QStringLiteral(" > ")))
                           : window.names.contains(path.first());
}

/// The gallery's views of `window`: itself and "window-<view>".
bool isViewOf(const QString &galleryName, const QString &window)
{
    return galleryName == window || galleryName.startsWith(window + u'-');
}

TEST(HelpContexts, EveryNameAPageGivesIsInTheWindowsItSpeaksOf)
{
    // The names each window of the gallery shows, and the pages its F1 shows.
    GalleryProgram gallery("Pat Sample");
    QMap<QString, WindowNames> windows;
    QMap<int, QStringList> shownBy;
    gallery.forEachWindow([&](const GalleryWindow &entry, QWidget &window) {
        windows.insert(entry.name, namesOf(window));
        for (const HelpCall &call : helpOfF1(gallery, window) + helpOfHowDoI(gallery, window))
            shownBy[call.context].append(entry.name);
    });

    const QStringList pages = QDir(helpFolder()).entryList({"*.html"}, QDir::Files);
    ASSERT_FALSE(pages.isEmpty());
    int checked = 0;
    for (const QString &file : pages) {
        const int context = QFileInfo(file).completeBaseName().toInt();
        for (const MarkedName &marked : readPage(context).names) {
            SCOPED_TRACE(file.toStdString() + ": \"" + marked.text.toStdString() + "\"");
            if (marked.windows == QStringList{QStringLiteral("desktop")})
                continue;
            const QStringList asked =
                marked.windows.isEmpty() ? shownBy.value(context) : marked.windows;
            if (asked.isEmpty()) {
                ADD_FAILURE() << "no window shows this page: say in data-in where the name is";
                continue;
            }
            bool found = false;
            for (auto it = windows.cbegin(); it != windows.cend() && !found; ++it) {
                const bool inAsked = std::any_of(asked.begin(), asked.end(), [&](const QString &w) {
                    return isViewOf(it.key(), w);
                });
                found = inAsked && shows(it.value(), marked.text);
            }
            EXPECT_TRUE(found) << "not in " << asked.join(u' ').toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

} // namespace
