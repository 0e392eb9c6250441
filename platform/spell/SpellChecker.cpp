/*
 * Drives a check that can stop and resume over its own copy of the text. CheckText resets the
 * state of the check and scans. scan walks the words from m_position and stops at the first one
 * that the options do not skip, the dictionaries and lists do not accept, and the change-all list
 * does not replace. PopupWordMisspelled asks the prompt, records the answer as the result code and
 * may edit the text and move m_position; ResumeCheck then scans on from there. known asks the
 * Hunspell dictionary first and the user word list second, and joined tries each split of a word
 * into two known parts.
 */
#include "platform/spell/SpellChecker.h"

#include "platform/spell/HunspellDictionary.h"
#include "platform/spell/MisspelledWordPrompt.h"
#include "platform/spell/WordSplitter.h"

#include <QDir>
#include <QStandardPaths>
#include <stdexcept>

namespace {

/// Joined words are made of parts at least this long, so that a stray letter or two does
/// not turn a misspelling into two words (Hunspell's own least compound part).
constexpr qsizetype joinedPartLength = 3;

// Only these bits survive EnableSpellOptions: enabling 64|1 keeps 64 alone.
constexpr int knownSpellOptions = SpellChecker::IgnorePureNumbers | SpellChecker::ExactMatch;

} // namespace

// An empty folder means the platform's writable application data folder; setCustomDictionary later
// joins the chosen file name to it.
SpellChecker::SpellChecker(const QString &userFolder)
    : m_userFolder(userFolder.isEmpty()
                       ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                       : userFolder)
{
}

SpellChecker::~SpellChecker() = default;

void SpellChecker::CheckText(const QString &text)
{
    // Every field of the check is reset before the dictionary test, so a failed check still leaves
    // Text() equal to the given text. The word and error counts are not reset here: they add up
    // over checks until ClearCounts().
    m_text = text;
    m_position = 0;
    m_word.clear();
    m_wordStart = 0;
    m_replaceOccurred = false;
    m_recheckEnd = 0;
    m_errorText.clear();
    // Without a standard dictionary nothing is scanned, and the reason kept by
    // setStandardDictionary ends the error text.
    if (!m_standard) {
        m_errorText = QStringLiteral("The spelling could not be checked. ") + m_standardError;
        m_result = DictionaryFailed;
        return;
    }
    m_result = scan();
}

int SpellChecker::ResumeCheck()
{
    // Only negative codes scan again; Finished and the positive failure codes are returned as they
    // are, each time ResumeCheck is called.
    if (m_result < Finished)
        m_result = scan();
    return m_result;
}

int SpellChecker::scan()
{
    // Cleared so that a check that ends reports no misspelled word.
    m_word.clear();
    while (const std::optional<TextWord> word = WordSplitter::next(m_text, m_position)) {
        // m_position moves past each word before it is judged, so each continue below goes on to
        // the next word.
        m_position = word->start + word->length;
        // Every word passed counts, including those that are skipped or accepted.
        ++m_wordCount;
        const QStringView text = QStringView(m_text).mid(word->start, word->length);
        if (skipped(*word) || accepted(*word, text))
            continue;
        // A replacement being rechecked is not changed again: one that holds its own word
        // would grow at each pass.
        const auto change = word->start < m_recheckEnd ? m_changeAll.cend()
                                                       : m_changeAll.constFind(text.toString());
        if (change != m_changeAll.cend()) {
            // Passed, never rechecked, for the same reason.
            const QString replacement = *change;
            // Example: with the pair "teh" to "thee" and "teh" at 0, the text becomes "thee…" and
            // m_position is 0 + 4 = 4, just past the replacement.
            replace(word->start, word->length, replacement);
            m_position = word->start + replacement.size();
            continue;
        }
        // m_position already points past the word, so a plain ResumeCheck goes on after it;
        // changeWord moves it when the text changes.
        ++m_errorCount;
        m_word = text.toString();
        m_wordStart = word->start;
        return Misspelled;
    }
    return Finished;
}

bool SpellChecker::skipped(const TextWord &word) const
{
    // Without letters or digits (a stray combining mark) there is nothing to check.
    if (!word.hasLetter)
        return !word.hasDigit || (m_spellOptions & IgnorePureNumbers);
    // Example with the default options: "A4" has a letter and a digit, and IgnorePartialNumbers is
    // on, so it is skipped.
    return (word.hasDigit && m_ignorePartialNumbers) || (word.fullCaps() && m_ignoreFullCaps);
}

bool SpellChecker::accepted(const TextWord &word, QStringView text)
{
    // Numbers are not words: "abc123" is not joined of "abc" and "123".
    return known(text) || m_ignoreAll.contains(text.toString()) ||
           (m_allowJoinedWords && !word.hasDigit && joined(text));
}

bool SpellChecker::known(QStringView word)
{
    // The same case rule applies to the Hunspell test and to the user word list, so the two never
    // disagree on case.
    const bool exactCase = m_spellOptions & ExactMatch;
    if (exactCase ? m_standard->check(word) : m_standard->checkAnyCase(word))
        return true;
    return m_userWords.contains(word.toString(), exactCase);
}

bool SpellChecker::joined(QStringView word)
{
    // Each part is at least 3 characters: "notebook" (8) tries splits at 3, 4 and 5, and
    // "note"+"book" passes. A word shorter than 6 has no split and is never joined.
    for (qsizetype split = joinedPartLength; split + joinedPartLength <= word.size(); ++split) {
        if (known(word.left(split)) && known(word.mid(split)))
            return true;
    }
    return false;
}

void SpellChecker::PopupWordMisspelled()
{
    if (m_result != Misspelled)
        throw std::logic_error("The spelling check is not stopped at a misspelled word.");
    if (!m_prompt)
        throw std::logic_error("The spelling checker has no word dialog.");

    MisspelledWordQuestion question;
    question.word = m_word;
    question.text = m_text;
    question.offset = m_wordStart;
    // Suggestions are computed only with AutoSuggest; otherwise the prompt calls `suggest`.
    if (m_autoSuggest)
        question.suggestions = Suggestions(m_word);
    question.suggested = m_autoSuggest;
    // The lambda captures this, so the prompt must not keep `suggest` beyond the checker's life.
    question.suggest = [this](const QString &word) { return Suggestions(word); };
    // Only the name matters: a chosen file that does not exist yet still allows Add, since add
    // creates it.
    question.canAdd = !m_customName.isEmpty();
    WordAnswer answer = m_prompt->ask(question);
    // A word that cannot be added is asked about again, with the reason and without Add, so
    // that the check goes on with the user's other answer.
    while (answer.action == WordAction::Add && !m_userWords.add(m_word)) {
        question.notice = m_userWords.errorText();
        question.canAdd = false;
        answer = m_prompt->ask(question);
    }

    switch (answer.action) {
    case WordAction::Ignore:
        m_result = Ignored;
        break;
    case WordAction::IgnoreAll:
        m_ignoreAll.insert(m_word);
        m_result = IgnoredAll;
        break;
    case WordAction::Change:
        // Change edits the text through changeWord, which also sets up the recheck when
        // ReplaceRecheck is on.
        changeWord(answer.replacement);
        m_result = Changed;
        break;
    case WordAction::ChangeAll:
        // The pair is recorded before this word is changed, so the words after it are replaced by
        // scan without stopping.
        m_changeAll.insert(m_word, answer.replacement);
        changeWord(answer.replacement);
        m_result = ChangedAll;
        break;
    // The word was already written to the custom dictionary by add in the loop condition above.
    case WordAction::Add:
        m_result = Added;
        break;
    case WordAction::Cancel:
        m_result = Cancelled;
        break;
    }
}

void SpellChecker::changeWord(const QString &replacement)
{
    // Choosing the word itself leaves the text, ReplaceOccurred() and m_position untouched.
    if (replacement == m_word)
        return;
    replace(m_wordStart, m_word.size(), replacement);
    // Example: "teh" at 10 changed to "the cat" gives m_position 17; with ReplaceRecheck,
    // m_recheckEnd becomes 17 and the scan restarts at 10, reading the new words but skipping
    // change-all lookups for those starting before 17.
    m_position = m_wordStart + replacement.size();
    if (m_replaceRecheck) {
        m_recheckEnd = m_position;
        m_position = m_wordStart;
    }
}

void SpellChecker::replace(qsizetype start, qsizetype length, const QString &replacement)
{
    m_text.replace(start, length, replacement);
    m_replaceOccurred = true;
}

QStringList SpellChecker::Suggestions(const QString &word)
{
    // A limit of 0 skips the dictionary call altogether.
    if (!m_standard || m_suggestionsLimit == 0)
        return {};
    QStringList suggestions = m_standard->suggest(word);
    // Truncating keeps the dictionary's best-first order.
    if (suggestions.size() > m_suggestionsLimit)
        suggestions.resize(m_suggestionsLimit);
    return suggestions;
}

void SpellChecker::setSuggestionsLimit(int limit)
{
    // Example: 40000 becomes 32767 and -5 becomes 0.
    m_suggestionsLimit = qBound(0, limit, 32767);
}

void SpellChecker::EnableSpellOptions(int flags)
{
    m_spellOptions |= flags & knownSpellOptions;
}

void SpellChecker::DisableSpellOptions(int flags)
{
    m_spellOptions &= ~flags;
}

void SpellChecker::setStandardDictionary(const QString &name)
{
    const QString trimmed = name.trimmed();
    // A failed dictionary is tried again on each call, because m_standard stays null after a
    // failure.
    if (m_standard && trimmed == m_standardName)
        return;
    m_standardName = trimmed;
    // Reset before opening, so a failed open leaves no dictionary rather than the previous one.
    m_standard.reset();
    try {
        m_standard = std::make_unique<HunspellDictionary>(trimmed);
        m_standardError.clear();
    } catch (const std::runtime_error &error) {
        // The name is kept on failure, so StandardDictionary() still shows what was asked for;
        // exceptions other than std::runtime_error pass through.
        m_standardError = QString::fromStdString(error.what());
    }
}

void SpellChecker::setCustomDictionary(const QString &name)
{
    m_customName = name.trimmed();
    // QDir::filePath returns an absolute name unchanged, so absolute paths ignore the user folder.
    m_userWords.open(m_customName.isEmpty() ? QString()
                                            : QDir(m_userFolder).filePath(m_customName));
    // Overwrites the check's error text with the list's, which is empty when the file was read.
    m_errorText = m_userWords.errorText();
}

bool SpellChecker::CreateCustomDictionary()
{
    const bool created = m_userWords.create();
    m_errorText = m_userWords.errorText();
    return created;
}

void SpellChecker::ClearCommonIRList()
{
    m_ignoreAll.clear();
    m_changeAll.clear();
}

void SpellChecker::ClearCounts()
{
    m_wordCount = 0;
    m_errorCount = 0;
}
