#include "platform/spell/HunspellDictionary.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <hunspell.hxx>
#include <stdexcept>

namespace {

/// The dictionary names that the options store in place of a Hunspell name.
const QString americanName = QStringLiteral("american.vtd");
const QString americanHunspellName = QStringLiteral("en_US");

QString hunspellName(const QString &name)
{
    return name.compare(americanName, Qt::CaseInsensitive) == 0 ? americanHunspellName : name;
}

[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

/// The path of `file` in the dictionary folder, checked to be readable.
QString readableFile(const QString &name, const QString &file)
{
    const QString path = QDir(HunspellDictionary::folder()).filePath(file);
    const QFileInfo info(path);
    if (!info.exists())
        fail(QStringLiteral("The dictionary \"%1\" is not installed: %2 does not exist.")
                 .arg(name, path));
    if (!info.isReadable())
        fail(QStringLiteral("The dictionary \"%1\" cannot be read: %2 is not readable.")
                 .arg(name, path));
    return path;
}

} // namespace

QString HunspellDictionary::folder()
{
    return QStringLiteral("/usr/share/hunspell");
}

QStringList HunspellDictionary::installedNames()
{
    QStringList names;
    const QDir dir(folder());
    for (const QFileInfo &aff : dir.entryInfoList({QStringLiteral("*.aff")}, QDir::Files)) {
        const QString name = aff.completeBaseName();
        if (!dir.exists(name + QStringLiteral(".dic")))
            continue;
        if (name == americanHunspellName)
            names.prepend(americanName);
        else
            names.append(name);
    }
    return names;
}

HunspellDictionary::HunspellDictionary(const QString &name)
{
    if (name.isEmpty())
        fail(QStringLiteral("No standard dictionary is chosen in the spelling options."));
    // The name becomes a file name: it may not lead out of the dictionary folder.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_-]+$"));
    const QString base = hunspellName(name);
    if (!plainName.match(base).hasMatch())
        fail(QStringLiteral("The dictionary \"%1\" is not installed: it is not the name of a "
                            "dictionary in %2.")
                 .arg(name, folder()));
    const QString aff = readableFile(name, base + QStringLiteral(".aff"));
    const QString dic = readableFile(name, base + QStringLiteral(".dic"));
    m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                            QFile::encodeName(dic).constData());

    const std::string &encoding = m_hunspell->get_dict_encoding();
    m_encoder = QStringEncoder(encoding.c_str(), QStringConverter::Flag::Stateless);
    m_decoder = QStringDecoder(encoding.c_str(), QStringConverter::Flag::Stateless);
    if (!m_encoder.isValid() || !m_decoder.isValid())
        fail(QStringLiteral("The dictionary \"%1\" uses the character encoding %2, which "
                            "cannot be converted.")
                 .arg(name, QString::fromStdString(encoding)));
    readCapitalisedWords(dic);
}

void HunspellDictionary::readCapitalisedWords(const QString &dic)
{
    QFile file(dic);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("The dictionary %1 cannot be read: %2").arg(dic, file.errorString()));
    const QByteArray content = file.readAll();
    // The first line holds the number of words; each other line a word, then after '/'
    // its affix flags and after a blank or tab its other fields.
    qsizetype at = content.indexOf('\n') + 1;
    while (at > 0 && at < content.size()) {
        qsizetype end = content.indexOf('\n', at);
        if (end < 0)
            end = content.size();
        const QByteArrayView line = QByteArrayView(content).sliced(at, end - at);
        at = end + 1;
        const auto wordEnd =
            std::find_if(line.begin(), line.end(), [](char c) { return std::strchr("/\t\r ", c); });
        const QByteArrayView bytes(line.begin(), wordEnd);
        // Most words are in small ASCII letters: they are passed over without decoding.
        if (std::none_of(bytes.begin(), bytes.end(),
                         [](char c) { return (c >= 'A' && c <= 'Z') || (c & 0x80); }))
            continue;
        const QString word = m_decoder.decode(bytes);
        const QString lower = word.toLower();
        if (lower == word)
            continue;
        const bool capitalised = word.front().isUpper() && word.mid(1) == lower.mid(1);
        (capitalised ? m_capitalised : m_otherCapitals).insert(qHash(lower));
    }
}

bool HunspellDictionary::listed(const std::unordered_set<size_t> &words, QStringView lower)
{
    static const QStringView endings[] = {u"", u"s", u"es", u"'s", u"\u2019s"};
    for (const QStringView ending : endings) {
        if (lower.size() > ending.size() && lower.endsWith(ending) &&
            words.contains(qHash(lower.chopped(ending.size()))))
            return true;
    }
    return false;
}

HunspellDictionary::~HunspellDictionary() = default;

const std::string &HunspellDictionary::encode(QStringView word)
{
    m_buffer.resize(m_encoder.requiredSpace(word.size()));
    const char *end = m_encoder.appendToBuffer(m_buffer.data(), word);
    m_buffer.resize(end - m_buffer.data());
    return m_buffer;
}

bool HunspellDictionary::check(QStringView word)
{
    return m_hunspell->spell(encode(word));
}

bool HunspellDictionary::checkAnyCase(QStringView word)
{
    if (check(word))
        return true;
    const QString lower = word.toString().toLower();
    const QString capitalised = lower.left(1).toUpper() + lower.mid(1);
    const QString capitals = word.toString().toUpper();
    // Words that Hunspell knows in small letters it takes capitalised and in capitals:
    // only a word in mixed case ("hELLO") may be one of them.
    const bool mixedCase = word != lower && word != capitalised && word != capitals;
    if (mixedCase && check(capitalised))
        return true;
    // Names and abbreviations ("Paris", "NASA") in another case. Checking a word that
    // Hunspell does not know costs as much as checking eight that it knows, so a word is
    // checked again only in the case of a listed word that it may be.
    if (word == lower && listed(m_capitalised, lower) && check(capitalised))
        return true;
    return word != capitals && listed(m_otherCapitals, lower) && check(capitals);
}

QStringList HunspellDictionary::suggest(QStringView word)
{
    QStringList suggestions;
    for (const std::string &suggestion : m_hunspell->suggest(encode(word)))
        suggestions.append(QString(m_decoder.decode(QByteArrayView(suggestion))));
    return suggestions;
}
