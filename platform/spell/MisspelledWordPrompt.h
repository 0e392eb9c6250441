#pragma once

#include <QString>
#include <QStringList>
#include <functional>

/// What the checker asks the user about a word that it does not know.
struct MisspelledWordQuestion
{
    QString word;
    /// The whole text being checked, and where the word stands in it, to show it in context.
    QString text;
    qsizetype offset = 0;
    /// The checker's suggestions, best first, when it looked for them on its own
    /// (`suggested`); otherwise the user asks for them.
    QStringList suggestions;
    bool suggested = false;
    /// Suggestions for any word, on the user's request.
    std::function<QStringList(const QString &)> suggest;
    /// False when no custom dictionary is chosen, so that the word cannot be added, or when
    /// adding it has just failed; Add is then no answer.
    bool canAdd = false;
    /// Why the user's last answer about the word could not be carried out (the word could not
    /// be added); empty at the first question about a word.
    QString notice;
};

/// What the user decided about the word.
enum class WordAction { Ignore, IgnoreAll, Change, ChangeAll, Add, Cancel };

struct WordAnswer
{
    WordAction action = WordAction::Cancel;
    /// The text that takes the word's place, for Change and ChangeAll.
    QString replacement;
};

/// Asks the user about a misspelled word: the word dialog of the running program, a scripted
/// stand-in in tests.
class MisspelledWordPrompt
{
public:
    virtual ~MisspelledWordPrompt() = default;
    virtual WordAnswer ask(const MisspelledWordQuestion &question) = 0;
};
