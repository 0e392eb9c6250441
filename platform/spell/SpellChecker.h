#pragma once

#include "platform/spell/UserWordList.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class HunspellDictionary;
class MisspelledWordPrompt;
struct TextWord;

/// Checks the spelling of texts word by word against a standard dictionary (an installed
/// Hunspell dictionary) and the user's custom dictionary (a word list in the user's data
/// folder), and stops at every word that needs the user. It needs no widgets: it asks the
/// user through a MisspelledWordPrompt.
///
/// The check speaks in result codes (ResultCode()):
/// - CheckText(text) starts checking a copy of `text`;
/// - Misspelled (-1): the check stopped at MisspelledWord(), which stands at WordOffset() of
///   Text(); PopupWordMisspelled() then asks the user and sets the code to the user's answer
///   (Ignored ... Added, or Cancelled -3 when the user ends the check);
/// - ResumeCheck() goes on after the word (after or, with ReplaceRecheck, at a replacement)
///   and gives the next code;
/// - Finished (0): the text is checked to its end;
/// - a positive code: the check failed; ErrorText() says why. Text() keeps the changes the
///   user made before, and is the text given when the standard dictionary is not open.
/// Replacements change Text(); ReplaceOccurred() tells when it differs from the text given.
/// Words in the change-all list are replaced as the check passes them, without stopping.
class SpellChecker
{
public:
    enum ResultCodes {
        Finished = 0,
        Misspelled = -1,
        Cancelled = -3,
        Ignored = -4,
        IgnoredAll = -5,
        Changed = -6,
        ChangedAll = -7,
        Added = -8,
        DictionaryFailed = 1, ///< the standard dictionary is not open
    };

    /// Flags of SpellOptions().
    enum SpellOptionFlags {
        IgnorePureNumbers = 64, ///< numbers without letters are not checked
        ExactMatch = 256,       ///< letter case counts ("paris" is wrong); otherwise it does not
    };

    /// A checker whose custom dictionary names files in `userFolder`; by default the user's
    /// data folder (QStandardPaths::AppDataLocation), never the program's folder. It starts
    /// without dictionaries and with the options' starting values.
    explicit SpellChecker(const QString &userFolder = QString());
    ~SpellChecker();

    /// Where PopupWordMisspelled() asks the user; not owned.
    void setWordPrompt(MisspelledWordPrompt *prompt) { m_prompt = prompt; }

    // The check.
    void CheckText(const QString &text);
    int ResumeCheck();
    /// Asks the user about MisspelledWord() and acts on the answer: Ignore goes on, Ignore All
    /// adds the word to the ignore list, Change replaces it, Change All replaces it and adds
    /// the pair to the change-all list, Add appends it to the custom dictionary; when that
    /// fails, the word is asked about again with the reason as the question's notice and
    /// without Add, and the other answer is acted on. Throws
    /// std::logic_error when the check is not stopped at a misspelled word or no prompt is set.
    void PopupWordMisspelled();
    int ResultCode() const { return m_result; }
    const QString &Text() const { return m_text; }
    const QString &MisspelledWord() const { return m_word; }
    qsizetype WordOffset() const { return m_wordStart; }
    bool ReplaceOccurred() const { return m_replaceOccurred; }
    const QString &ErrorText() const { return m_errorText; }
    /// The dictionary's suggestions for `word`, at most SuggestionsLimit().
    QStringList Suggestions(const QString &word);

    // Options.
    /// Suggestions are offered as soon as the word dialog opens (else on request).
    bool AutoSuggest() const { return m_autoSuggest; }
    void setAutoSuggest(bool on) { m_autoSuggest = on; }
    /// Words in capitals ("NASA") are not checked.
    bool IgnoreFullCaps() const { return m_ignoreFullCaps; }
    void setIgnoreFullCaps(bool on) { m_ignoreFullCaps = on; }
    /// Words of letters and digits ("A4", "abc123") are not checked.
    bool IgnorePartialNumbers() const { return m_ignorePartialNumbers; }
    void setIgnorePartialNumbers(bool on) { m_ignorePartialNumbers = on; }
    /// A word made of two known words of three or more letters ("notebookcase") is right.
    bool AllowJoinedWords() const { return m_allowJoinedWords; }
    void setAllowJoinedWords(bool on) { m_allowJoinedWords = on; }
    /// A replacement made in the word dialog is checked in its turn.
    bool ReplaceRecheck() const { return m_replaceRecheck; }
    void setReplaceRecheck(bool on) { m_replaceRecheck = on; }
    /// The most suggestions offered, 0 to 32767 (values beyond are taken as the nearest).
    int SuggestionsLimit() const { return m_suggestionsLimit; }
    void setSuggestionsLimit(int limit);
    /// Kept for the options store; Hunspell has no speed against size setting to tune.
    int DictionaryPerformance() const { return m_dictionaryPerformance; }
    void setDictionaryPerformance(int performance) { m_dictionaryPerformance = performance; }
    /// SpellOptionFlags; flags other than those are not kept.
    int SpellOptions() const { return m_spellOptions; }
    void EnableSpellOptions(int flags);
    void DisableSpellOptions(int flags);
    /// Enables `flags` when `on`, disables them otherwise.
    void setSpellOptions(int flags, bool on)
    {
        on ? EnableSpellOptions(flags) : DisableSpellOptions(flags);
    }

    // Dictionaries.
    /// The standard dictionary's name (see HunspellDictionary): setting it opens the
    /// dictionary; when that fails, every check fails with the reason as ErrorText().
    const QString &StandardDictionary() const { return m_standardName; }
    void setStandardDictionary(const QString &name);
    /// The custom dictionary's file name, in the user's folder unless it is an absolute
    /// path; empty for none. Setting it reads the file; see CustomDictionaryStatus().
    const QString &CustomDictionary() const { return m_customName; }
    void setCustomDictionary(const QString &name);
    /// UserWordList::Status: 0 open (or none chosen), 5 the file does not exist yet (adding
    /// a word creates it), 6 the file could not be read (ErrorText()).
    int CustomDictionaryStatus() const { return m_userWords.status(); }
    /// Creates the custom dictionary's file when it does not exist and opens it; false,
    /// with ErrorText(), when it cannot be created.
    bool CreateCustomDictionary();
    /// The folder in which the custom dictionary's file name is taken.
    const QString &userFolder() const { return m_userFolder; }
    /// The full path of the custom dictionary's file; empty for none.
    const QString &customDictionaryPath() const { return m_userWords.path(); }

    // Lists and counts.
    /// Empties the ignore-all and the change-all list.
    void ClearCommonIRList();
    /// The words passed (also those the options leave unchecked) and the words found
    /// misspelled, since the last ClearCounts().
    int WordCount() const { return m_wordCount; }
    int ErrorCount() const { return m_errorCount; }
    void ClearCounts();

private:
    /// Checks from m_position to the next word that needs the user; returns its code.
    int scan();
    /// True when the word needs no check under the options (capitals, numbers).
    bool skipped(const TextWord &word) const;
    /// True when the dictionaries, the ignore-all list or the joined-word rule accept
    /// `word`, whose text is `text`.
    bool accepted(const TextWord &word, QStringView text);
    /// True when a dictionary knows `word` under the letter-case rule of ExactMatch.
    bool known(QStringView word);
    bool joined(QStringView word);
    /// Puts `replacement` in place of `length` characters at `start`.
    void replace(qsizetype start, qsizetype length, const QString &replacement);
    /// Replaces the misspelled word after the user chose a replacement in the word dialog.
    void changeWord(const QString &replacement);

    MisspelledWordPrompt *m_prompt = nullptr;
    QString m_userFolder;

    QString m_text;
    qsizetype m_position = 0;
    int m_result = Finished;
    QString m_word;
    qsizetype m_wordStart = 0;
    bool m_replaceOccurred = false;
    /// The end of a replacement being rechecked.
    qsizetype m_recheckEnd = 0;
    QString m_errorText;

    bool m_autoSuggest = true;
    bool m_ignoreFullCaps = true;
    bool m_ignorePartialNumbers = true;
    bool m_allowJoinedWords = false;
    bool m_replaceRecheck = false;
    int m_suggestionsLimit = 1500;
    int m_dictionaryPerformance = 0;
    int m_spellOptions = IgnorePureNumbers;

    QString m_standardName;
    std::unique_ptr<HunspellDictionary> m_standard;
    QString m_standardError;
    QString m_customName;
    UserWordList m_userWords;

    QSet<QString> m_ignoreAll;
    QHash<QString, QString> m_changeAll;
    int m_wordCount = 0;
    int m_errorCount = 0;
};
