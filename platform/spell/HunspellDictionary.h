#pragma once

#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <memory>
#include <string>
#include <unordered_set>

class Hunspell;

/// An installed Hunspell dictionary, known by the name that the spelling options store:
/// "american.vtd" is the American English dictionary (Hunspell's en_US); any other name is
/// the name of an installed Hunspell dictionary ("en_GB"). Dictionaries are read from the
/// system's dictionary folder only.
class HunspellDictionary
{
public:
    /// The system's folder of Hunspell dictionaries.
    static QString folder();

    /// The names of the installed dictionaries, as the options store them; "american.vtd"
    /// stands for en_US and comes first.
    static QStringList installedNames();

    /// Opens the dictionary `name`. Throws std::runtime_error, with a text that names the
    /// dictionary and the file, when it is not installed, cannot be read or uses a character
    /// encoding that cannot be converted.
    explicit HunspellDictionary(const QString &name);
    ~HunspellDictionary();

    /// True when the dictionary knows `word` as written. Hunspell lets a word that it knows
    /// in small letters also stand capitalised or in capitals ("Hello", "HELLO"), and any
    /// word stand in capitals ("PARIS").
    bool check(QStringView word);

    /// True when the dictionary knows `word` in any letter case ("paris", "hELLO", "nasa").
    bool checkAnyCase(QStringView word);

    /// Hunspell's suggestions for `word`, best first.
    QStringList suggest(QStringView word);

private:
    /// `word` in the dictionary's encoding, in a buffer kept between calls.
    const std::string &encode(QStringView word);
    /// Reads which words the dictionary lists capitalised ("Paris") and which with other
    /// capitals ("NASA").
    void readCapitalisedWords(const QString &dic);
    /// True when `lower`, a word in small letters, or it less a plural or possessive
    /// ending, may be one of `words`. Only a hint: false means no, true perhaps.
    static bool listed(const std::unordered_set<size_t> &words, QStringView lower);

    std::unique_ptr<Hunspell> m_hunspell;
    QStringEncoder m_encoder;
    QStringDecoder m_decoder;
    std::string m_buffer;
    /// Hashes of the words listed capitalised and with other capitals, in small letters.
    std::unordered_set<size_t> m_capitalised;
    std::unordered_set<size_t> m_otherCapitals;
};
