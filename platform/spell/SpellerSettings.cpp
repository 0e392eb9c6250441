/*
 * Maps each stored key to a getter and setter of the checker through four tables of member
 * pointers, so loading, saving and resetting walk the same keys. Values are stored as text: truth
 * values as "True" or "False", numbers in decimal, names trimmed. readTruth and readNumber turn
 * text they cannot read into the table's default, and readNumber also holds numbers to the table's
 * range. Loading gives the truth options first, then the dictionaries (the custom one before the
 * standard one), then the numbers, then the option flags.
 */
#include "platform/spell/SpellerSettings.h"

#include "platform/spell/SpellChecker.h"

#include <QSettings>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

const QString section = QStringLiteral("Spelling");

struct TruthSetting
{
    QString key;
    bool (SpellChecker::*get)() const;
    void (SpellChecker::*set)(bool);
    bool byDefault;
};

// Each default here is also what loadSpellerDefaults sets.
const TruthSetting truthSettings[] = {
    {QStringLiteral("AutoSuggest"), &SpellChecker::AutoSuggest, &SpellChecker::setAutoSuggest,
     true},
    {QStringLiteral("IgnoreFullCaps"), &SpellChecker::IgnoreFullCaps,
     &SpellChecker::setIgnoreFullCaps, true},
    {QStringLiteral("IgnorePartialNumbers"), &SpellChecker::IgnorePartialNumbers,
     &SpellChecker::setIgnorePartialNumbers, true},
    {QStringLiteral("AllowJoinedWords"), &SpellChecker::AllowJoinedWords,
     &SpellChecker::setAllowJoinedWords, false},
    {QStringLiteral("ReplaceRecheck"), &SpellChecker::ReplaceRecheck,
     &SpellChecker::setReplaceRecheck, false},
};

struct NameSetting
{
    QString key;
    const QString &(SpellChecker::*get)() const;
    void (SpellChecker::*set)(const QString &);
    QString byDefault;
};

const QString standardDictionaryByDefault = QStringLiteral("american.vtd");
const QString customDictionaryByDefault = QStringLiteral("Tessivo.dic");

// A user who never chose a custom dictionary has the program's own, so that Add works.
const NameSetting nameSettings[] = {
    {QStringLiteral("CustomDictionary"), &SpellChecker::CustomDictionary,
     &SpellChecker::setCustomDictionary, customDictionaryByDefault},
    {QStringLiteral("StandardDictionary"), &SpellChecker::StandardDictionary,
     &SpellChecker::setStandardDictionary, standardDictionaryByDefault},
};

struct NumberSetting
{
    QString key;
    int (SpellChecker::*get)() const;
    void (SpellChecker::*set)(int);
    int byDefault;
    int least;
    int most;
};

// setSuggestionsLimit enforces the same 0 .. 32767 bounds on its own, but DictionaryPerformance is
// kept in -7 .. 7 only by readNumber.
const NumberSetting numberSettings[] = {
    {QStringLiteral("SuggestionsLimit"), &SpellChecker::SuggestionsLimit,
     &SpellChecker::setSuggestionsLimit, 1500, 0, 32767},
    {QStringLiteral("DictionaryPerformance"), &SpellChecker::DictionaryPerformance,
     &SpellChecker::setDictionaryPerformance, 0, -7, 7},
};

struct FlagSetting
{
    QString key;
    int flag;
    bool byDefault;
};

// Each flag is set or cleared alone through setSpellOptions, leaving the other bits as they are.
const FlagSetting flagSettings[] = {
    {QStringLiteral("IgnorePureNumbers"), SpellChecker::IgnorePureNumbers, true},
    {QStringLiteral("ExactMatch"), SpellChecker::ExactMatch, false},
};

QString truthText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool readTruth(const QSettings &settings, const QString &key, bool byDefault)
{
    // Matching ignores case and surrounding spaces: " true " reads as true.
    const QString text = settings.value(key).toString().trimmed();
    if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    // Example: "0" reads false, "2.5" true, and "yes" or an absent key gives byDefault, since
    // empty text is no number.
    const double number = text.toDouble(&isNumber);
    return isNumber ? number != 0 : byDefault;
}

int readNumber(const QSettings &settings, const NumberSetting &setting)
{
    bool isNumber = false;
    // Example: "40000" for SuggestionsLimit becomes 32767, and "-3.6" for DictionaryPerformance
    // rounds to -4.
    const double number = settings.value(setting.key).toString().trimmed().toDouble(&isNumber);
    if (!isNumber || std::isnan(number))
        return setting.byDefault;
    return int(std::lround(std::clamp(number, double(setting.least), double(setting.most))));
}

} // namespace

void LoadSpellerSettings(SpellChecker &spell, QSettings &settings)
{
    // Lists and counts are emptied first, so they do not outlast the options they were built
    // under.
    spell.ClearCommonIRList();
    spell.ClearCounts();
    settings.beginGroup(section);
    for (const TruthSetting &setting : truthSettings)
        (spell.*setting.set)(readTruth(settings, setting.key, setting.byDefault));
    for (const NameSetting &setting : nameSettings)
        (spell.*setting.set)(settings.value(setting.key, setting.byDefault).toString());
    for (const NumberSetting &setting : numberSettings)
        (spell.*setting.set)(readNumber(settings, setting));
    for (const FlagSetting &setting : flagSettings)
        spell.setSpellOptions(setting.flag, readTruth(settings, setting.key, setting.byDefault));
    settings.endGroup();
}

void SaveSpellerSettings(const SpellChecker &spell, QSettings &settings)
{
    settings.beginGroup(section);
    for (const TruthSetting &setting : truthSettings)
        settings.setValue(setting.key, truthText((spell.*setting.get)()));
    for (const NameSetting &setting : nameSettings)
        settings.setValue(setting.key, (spell.*setting.get)().trimmed());
    for (const NumberSetting &setting : numberSettings)
        settings.setValue(setting.key, QString::number((spell.*setting.get)()));
    for (const FlagSetting &setting : flagSettings)
        settings.setValue(setting.key, truthText(spell.SpellOptions() & setting.flag));
    settings.endGroup();
    // sync writes the store now, so its status reflects this save before the check below.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw std::runtime_error(QStringLiteral("The spelling options could not be saved to %1.")
                                     .arg(settings.fileName())
                                     .toStdString());
}

void loadSpellerDefaults(SpellChecker &spell, QSettings &settings)
{
    // The lists, the counts and the custom dictionary's words are left as they are; only the
    // options are reset.
    for (const FlagSetting &setting : flagSettings)
        spell.setSpellOptions(setting.flag, setting.byDefault);
    for (const TruthSetting &setting : truthSettings)
        (spell.*setting.set)(setting.byDefault);
    for (const NumberSetting &setting : numberSettings)
        (spell.*setting.set)(setting.byDefault);
    spell.setStandardDictionary(standardDictionaryByDefault);
    // A custom dictionary that cannot be created leaves status 5 and the reason in
    // ErrorText(); adding a word tries again and reports it.
    spell.setCustomDictionary(customDictionaryByDefault);
    // Only a file that does not exist is created; a file that cannot be read is left alone.
    if (spell.CustomDictionaryStatus() == UserWordList::Missing)
        spell.CreateCustomDictionary();
    // Storing the defaults makes the next LoadSpellerSettings give the same values.
    SaveSpellerSettings(spell, settings);
}
