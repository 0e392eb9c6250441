// The help topics: one page per context number of contexts.txt, each well formed, with one
// title and one heading that match its entry, linking only to topics and anchors that exist,
// loading nothing from outside, and staged unchanged beside the program.

#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// Both paths come from macros the build defines: pages and contexts.txt are read under the first,
// and byte copies of them are compared under the second.
const QString sourceDir = QStringLiteral(TESSIVO_HELP_SOURCE_DIR);
const QString stagedDir = QStringLiteral(TESSIVO_HELP_STAGED_DIR);

/// What a topic page holds, as far as these tests look at it.
struct Topic
{
    QString error; ///< the parse error, empty for a well-formed page
    QStringList titles;
    QStringList headings;
    QStringList links;
    // Every id attribute of any element, so that links from other pages can be checked against it.
    QSet<QString> ids;
    QStringList outsideResources; ///< elements and attributes that would load something
};

// Looks only at start elements. A file that cannot be opened gets the open error and empty lists,
// so the well-formed test fails with that message and the others see a page with nothing in it.
Topic readTopic(const QString &path)
{
    Topic topic;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        topic.error = file.errorString();
        return topic;
    }
    // An element counts as loading from outside when its name is one of these or when it has any
    // src attribute at all, whatever the value.
    static const QSet<QString> loaders{"script", "link", "img", "iframe", "object", "embed"};
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        const QXmlStreamAttributes attributes = xml.attributes();
        if (attributes.hasAttribute("id"))
            topic.ids.insert(attributes.value("id").toString());
        if (loaders.contains(name) || attributes.hasAttribute("src"))
            topic.outsideResources << name;
        // An anchor without href adds an empty string, which the link test takes as a link to the
        // page itself.
        if (name == u"a")
            topic.links << attributes.value("href").toString();
        else if (name == u"title")
            topic.titles << xml.readElementText().simplified();
        else if (name == u"h1")
            topic.headings
                << xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
    }
    if (xml.hasError())
        topic.error = QStringLiteral("%1 at line %2").arg(xml.errorString()).arg(xml.lineNumber());
    return topic;
}

// Context 24 gives "24.html".
QString topicFile(int context)
{
    return QString::number(context) + QStringLiteral(".html");
}

class HelpTopics : public ::testing::Test
{
protected:
    // Reads contexts.txt once for all tests. Each non-empty line must be a positive number, one
    // tab and a non-empty title, such as "12<TAB>Some title"; a line with a second tab has three
    // parts and fails.
    static void SetUpTestSuite()
    {
        QFile list(sourceDir + QStringLiteral("/contexts.txt"));
        ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text))
            << list.errorString().toStdString();
        const QStringList lines =
            QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            const QStringList parts = line.split(u'\t');
            bool isNumber = false;
            const int context = parts.value(0).toInt(&isNumber);
            ASSERT_TRUE(parts.size() == 2 && isNumber && context > 0 && !parts[1].isEmpty())
                << "not \"number<TAB>title\": " << line.toStdString();
            ASSERT_FALSE(titles.contains(context)) << "listed twice: " << context;
            titles.insert(context, parts[1]);
        }
        // Each listed context gets a parsed page, even when its file is missing; that page then
        // carries the open error.
        for (auto it = titles.cbegin(); it != titles.cend(); ++it)
            topics.insert(it.key(), readTopic(sourceDir + u'/' + topicFile(it.key())));
    }

    // Static, so every test of the suite shares what SetUpTestSuite filled in.
    static inline QMap<int, QString> titles;
    static inline QMap<int, Topic> topics;
};

TEST_F(HelpTopics, EveryListedContextHasItsPageAndEveryPageIsListed)
{
    QSet<QString> listed;
    for (int context : titles.keys())
        listed.insert(topicFile(context));
    const QStringList pages = QDir(sourceDir).entryList({"*.html"}, QDir::Files);
    EXPECT_EQ(QSet<QString>(pages.cbegin(), pages.cend()), listed);
    EXPECT_TRUE(titles.contains(24)) << "the general topic";
}

TEST_F(HelpTopics, EveryPageIsWellFormedWithTheTitleAndHeadingOfItsEntry)
{
    for (auto it = topics.cbegin(); it != topics.cend(); ++it) {
        SCOPED_TRACE(topicFile(it.key()).toStdString());
        const Topic &topic = it.value();
        // Comparing against a one-element list requires exactly one title and exactly one h1, both
        // equal to the entry.
        EXPECT_EQ(topic.error, QString());
        EXPECT_EQ(topic.titles, QStringList{titles[it.key()]});
        EXPECT_EQ(topic.headings, QStringList{titles[it.key()]});
        EXPECT_EQ(topic.outsideResources, QStringList());
    }
}

TEST_F(HelpTopics, LinksNameExistingTopicsAndAnchors)
{
    for (auto it = topics.cbegin(); it != topics.cend(); ++it) {
        for (const QString &link : it.value().links) {
            SCOPED_TRACE(topicFile(it.key()).toStdString() + " -> " + link.toStdString());
            // "7.html#a" splits into file "7.html" and anchor "a"; "#a" leaves the file empty, so
            // the target stays the linking page itself.
            const QString file = link.section(u'#', 0, 0);
            const QString anchor = link.section(u'#', 1);
            int target = it.key();
            if (!file.isEmpty()) {
                bool isNumber = false;
                // A link that does not end in .html, or whose stem is not a number, leaves
                // isNumber false. "05.html" passes as context 5.
                target = file.endsWith(u".html") ? file.chopped(5).toInt(&isNumber) : 0;
                ASSERT_TRUE(isNumber) << "links only to other topics";
            }
            // ASSERT returns from the whole test, so the links after the first failing one go
            // unchecked.
            ASSERT_TRUE(topics.contains(target));
            if (!anchor.isEmpty()) {
                EXPECT_TRUE(topics[target].ids.contains(anchor));
            }
        }
    }
}

TEST_F(HelpTopics, OverviewLinksToEveryOtherTopic)
{
    QSet<QString> linked;
    // The fragment is dropped, so a link to "7.html#x" counts as a link to topic 7.
    for (const QString &link : topics[24].links)
        linked.insert(link.section(u'#', 0, 0));
    for (int context : titles.keys()) {
        if (context != 24) {
            EXPECT_TRUE(linked.contains(topicFile(context))) << context;
        }
    }
}

TEST_F(HelpTopics, BuildStagesEveryFileBesideTheProgram)
{
    // A staged copy that is missing fails the open; one that is present must match its source byte
    // for byte.
    const QStringList files = QDir(sourceDir).entryList({"*.html", "contexts.txt"}, QDir::Files);
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile source(sourceDir + u'/' + name);
        QFile staged(stagedDir + u'/' + name);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        ASSERT_TRUE(staged.open(QIODevice::ReadOnly)) << staged.errorString().toStdString();
        EXPECT_EQ(staged.readAll(), source.readAll());
    }
}

} // namespace
