#pragma once

class QSettings;
class SpellChecker;

/// The user's spelling options, kept in the settings store's section "Spelling" as texts:
///
/// | Key                     | Checker setting                  | When absent    | Range        |
/// |-------------------------|----------------------------------|----------------|--------------|
/// | "AutoSuggest"           | AutoSuggest                      | True           |              |
/// | "IgnoreFullCaps"        | IgnoreFullCaps                   | True           |              |
/// | "IgnorePartialNumbers"  | IgnorePartialNumbers             | True           |              |
/// | "AllowJoinedWords"      | AllowJoinedWords                 | False          |              |
/// | "ReplaceRecheck"        | ReplaceRecheck                   | False          |              |
/// | "CustomDictionary"      | CustomDictionary                 | "Tessivo.dic"  | trimmed      |
/// | "StandardDictionary"    | StandardDictionary               | "american.vtd" | trimmed      |
/// | "SuggestionsLimit"      | SuggestionsLimit                 | 1500           | 0 .. 32767   |
/// | "DictionaryPerformance" | DictionaryPerformance            | 0              | -7 .. 7      |
/// | "IgnorePureNumbers"     | SpellOptions flag 64             | True           |              |
/// | "ExactMatch"            | SpellOptions flag 256            | False          |              |
///
/// Truth values are stored as "True" and "False"; a stored value that is not a truth value
/// or a number reads as the value for an absent key. A stored empty "CustomDictionary" means
/// none.

/// Empties the checker's ignore-all and change-all lists and its counts, then gives it the
/// stored options; numbers beyond their range read as the nearest end of it.
void LoadSpellerSettings(SpellChecker &spell, QSettings &settings);

/// Stores the checker's options. Throws std::runtime_error when the store cannot be written.
void SaveSpellerSettings(const SpellChecker &spell, QSettings &settings);

/// Gives the checker the starting values of the table, the standard dictionary
/// "american.vtd" and the custom dictionary "Tessivo.dic", created in the user's folder when
/// it does not exist yet, and stores them, so that the next load keeps them. Throws
/// std::runtime_error when the store cannot be written.
void loadSpellerDefaults(SpellChecker &spell, QSettings &settings);
