#pragma once

#include <QSet>
#include <QString>

/// The user's own words (the custom dictionary): a UTF-8 text file with one word a line.
/// The file is read whole when it is opened, and each added word is appended to it at once,
/// so that nothing added is lost when the program ends.
class UserWordList
{
public:
    /// What opening the file found; the numbers are those the checker reports.
    enum Status {
        Ready = 0,      ///< opened, or no file named
        Missing = 5,    ///< the file does not exist (yet); adding a word creates it
        Unreadable = 6, ///< the file exists but could not be read
    };

    /// Reads the words of the file at `path`; an empty path names no file.
    void open(const QString &path);

    /// Creates the file (and its folder) when it does not exist yet, then reads it. False,
    /// with errorText(), when it cannot be created.
    bool create();

    /// Appends `word` to the file, creating the file and its folder when needed. False, with
    /// errorText(), when the file cannot be written.
    bool add(const QString &word);

    /// True when the list holds `word`. With `exactCase`, a word in small letters may also
    /// stand capitalised or in capitals, and a capitalised one in capitals (the letter-case
    /// rule of the standard dictionary); otherwise letter case is ignored.
    bool contains(const QString &word, bool exactCase) const;

    const QString &path() const { return m_path; }
    Status status() const { return m_status; }
    const QString &errorText() const { return m_errorText; }

private:
    void insert(const QString &word);

    QString m_path;
    Status m_status = Ready;
    QString m_errorText;
    QSet<QString> m_words;
    QSet<QString> m_foldedWords;
};
