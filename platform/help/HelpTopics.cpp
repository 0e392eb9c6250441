/*
 * Reads every numbered topic file of a help folder once, in the constructor, into a list sorted by
 * title, then answers lookups by context number and word searches over it. Each topic keeps the
 * number from its file name, its HTML title, its path and a plain copy of title and body that the
 * search matches against. find and search return pointers into m_topics, which nothing after the
 * constructor changes.
 */
#include "platform/help/HelpTopics.h"
#include "platform/runtime/GeneralOrder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>
#include <algorithm>

namespace {

const QString topicPattern = QStringLiteral("*.html");

} // namespace

HelpTopics::HelpTopics(const QString &folder)
{
    // Only names of digits then ".html" count: "12.html" gives context 12, "intro.html" is
    // skipped.
    static const QRegularExpression topicName(QStringLiteral("^(\\d+)\\.html$"));
    const QDir dir(folder);
    for (const QString &name : dir.entryList({topicPattern}, QDir::Files)) {
        const QRegularExpressionMatch match = topicName.match(name);
        if (!match.hasMatch())
            continue;
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue; // an unreadable topic is left out of the contents; opening it says why
        QTextDocument document;
        // The file's bytes are decoded as UTF-8.
        document.setHtml(QString::fromUtf8(file.readAll()));
        Topic topic{match.captured(1).toInt(),
                    document.metaInformation(QTextDocument::DocumentTitle).simplified(),
                    file.fileName(),
                    {}};
        // A topic without a title is listed under its file name, such as "12.html".
        if (topic.title.isEmpty())
            topic.title = name;
        // The title leads the text so that words of the title are found too.
        topic.text = topic.title + u'\n' + document.toPlainText();
        m_topics.append(topic);
    }
    // Title order here is the order both the contents and every search result show.
    std::sort(m_topics.begin(), m_topics.end(), [](const Topic &a, const Topic &b) {
        return GeneralOrder::compare(a.title, b.title) < 0;
    });
}

bool HelpTopics::anyIn(const QString &folder)
{
    // Only file names matching *.html are listed; no file is opened and the numbered form is not
    // checked.
    return !QDir(folder).entryList({topicPattern}, QDir::Files).isEmpty();
}

const HelpTopics::Topic *HelpTopics::find(int context) const
{
    const auto it = std::find_if(m_topics.begin(), m_topics.end(),
                                 [context](const Topic &t) { return t.context == context; });
    // Returns the first match in title order, so with "1.html" and "01.html" both context 1, the
    // earlier title wins.
    return it == m_topics.end() ? nullptr : &*it;
}

QList<const HelpTopics::Topic *> HelpTopics::search(const QString &words) const
{
    QList<QRegularExpression> wanted;
    for (const QString &word : words.simplified().split(u' ', Qt::SkipEmptyParts)) {
        // Not preceded by a letter or digit: the word starts where a word of the text starts.
        wanted.append(
            QRegularExpression(QStringLiteral("(?<!\\w)") + QRegularExpression::escape(word),
                               QRegularExpression::CaseInsensitiveOption |
                                   QRegularExpression::UseUnicodePropertiesOption));
    }
    QList<const Topic *> found;
    // Blank input returns nothing; without this all_of over no words would accept every topic.
    if (wanted.isEmpty())
        return found;
    for (const Topic &topic : m_topics) {
        // Every word must match somewhere in the text, in any order.
        if (std::all_of(wanted.begin(), wanted.end(), [&](const QRegularExpression &word) {
                return word.match(topic.text).hasMatch();
            }))
            found.append(&topic);
    }
    return found;
}
