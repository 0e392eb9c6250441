/*
 * Keeps the custom dictionary as a text file of one word per line, mirrored in two in-memory sets,
 * the words as written and their case-folded forms, which insert fills together. open reads the
 * file and sets the status, create makes a missing file and then opens it again, add appends a
 * line and only then inserts the word, and contains picks a set by the case rule.
 */
#include "platform/spell/UserWordList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString capitalised(const QString &word)
{
    // Example: "paris" and "PARIS" both give "Paris"; an empty word gives an empty string.
    return word.left(1).toUpper() + word.mid(1).toLower();
}

/// Opens `file` with `mode`, making its folder first; the reason when that fails.
QString openForWriting(QFile &file, QIODevice::OpenMode mode)
{
    const QString folder = QFileInfo(file.fileName()).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(folder));
    return file.open(mode) ? QString() : file.errorString();
}

} // namespace

void UserWordList::open(const QString &path)
{
    // Everything is reset first, so each early return leaves an empty list; an empty path is Ready
    // with no words.
    m_path = path;
    m_words.clear();
    m_foldedWords.clear();
    m_errorText.clear();
    m_status = Ready;
    if (path.isEmpty())
        return;

    QFile file(path);
    if (!file.exists()) {
        m_status = Missing;
        return;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_status = Unreadable;
        m_errorText = QStringLiteral("The custom dictionary \"%1\" cannot be read: %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString());
        return;
    }
    const QString text = QString::fromUtf8(file.readAll());
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Trimming drops a trailing "\r" and spaces; blank lines are skipped, and repeated words
        // collapse in the sets.
        line = line.trimmed();
        if (!line.isEmpty())
            insert(line.toString());
    }
}

bool UserWordList::create()
{
    if (m_status == Missing) {
        QFile file(m_path);
        // NewOnly makes creation fail when the file has appeared since open; any status other than
        // Missing goes straight to the reopen below.
        const QString reason = openForWriting(file, QIODevice::WriteOnly | QIODevice::NewOnly);
        if (!reason.isEmpty()) {
            m_errorText = QStringLiteral("The custom dictionary \"%1\" cannot be created: %2")
                              .arg(QDir::toNativeSeparators(m_path), reason);
            return false;
        }
    }
    open(m_path);
    return m_status == Ready;
}

bool UserWordList::add(const QString &word)
{
    QString reason;
    if (m_path.isEmpty()) {
        reason = QStringLiteral("no custom dictionary is chosen");
    } else {
        QFile file(m_path);
        reason = openForWriting(file, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
        // The word enters the sets only after the write and flush succeed, so memory never holds a
        // word that the file lacks.
        if (reason.isEmpty() && (file.write((word + u'\n').toUtf8()) < 0 || !file.flush()))
            reason = file.errorString();
    }
    if (!reason.isEmpty()) {
        m_errorText = QStringLiteral("\"%1\" could not be added to the custom dictionary "
                                     "\"%2\": %3")
                          .arg(word, QDir::toNativeSeparators(m_path), reason);
        return false;
    }
    // Appending created the file if it was missing, so the status becomes Ready.
    m_status = Ready;
    insert(word);
    return true;
}

bool UserWordList::contains(const QString &word, bool exactCase) const
{
    if (!exactCase)
        return m_foldedWords.contains(word.toCaseFolded());
    if (m_words.contains(word))
        return true;
    const QString lower = word.toLower();
    // An all-lowercase word must match exactly: a stored "Paris" does not accept "paris".
    if (word == lower)
        return false;
    const bool inCapitals = word == word.toUpper();
    // Example: "PARIS" and "Paris" are accepted by a stored "paris"; "PARIS" is also accepted by a
    // stored "Paris"; "pARis" is accepted only when stored as it is.
    if ((inCapitals || word == capitalised(word)) && m_words.contains(lower))
        return true;
    return inCapitals && m_words.contains(capitalised(word));
}

void UserWordList::insert(const QString &word)
{
    m_words.insert(word);
    m_foldedWords.insert(word.toCaseFolded());
}
