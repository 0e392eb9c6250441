#pragma once

#include <QList>
#include <QString>

/// The help topics of a folder: one HTML file per context number, named "<context>.html",
/// each titled by its <title>. Read once, when made.
class HelpTopics
{
public:
    struct Topic
    {
        int context;
        QString title;
        QString path;
        /// The topic's title and text without markup, for the search.
        QString text;
    };

    explicit HelpTopics(const QString &folder);

    /// True when `folder` holds at least one topic (cheaper than reading them).
    static bool anyIn(const QString &folder);

    /// Every topic, in the order of their titles.
    const QList<Topic> &topics() const { return m_topics; }
    /// The topic of `context`; null when there is none.
    const Topic *find(int context) const;
    /// The topics whose title or text holds every word of `words`, without regard to case, in
    /// the order of their titles; none for blank words. A word is found as a whole word or as
    /// the beginning of one ("rev" finds "Revision"), never inside one ("view" does not find
    /// "Preview").
    QList<const Topic *> search(const QString &words) const;

private:
    QList<Topic> m_topics;
};
