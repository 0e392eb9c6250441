#include "platform/spell/HunspellDictionary.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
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

QStringList HunspellDictionary::suggest(QStringView word)
{
    QStringList suggestions;
    for (const std::string &suggestion : m_hunspell->suggest(encode(word)))
        suggestions.append(QString(m_decoder.decode(QByteArrayView(suggestion))));
    return suggestions;
}
