/*
 * Reads report JSON strictly through JsonPlace, which pairs one object with its file name and
 * dotted path. Each reader returns a value of the expected type, returns the fallback when the key
 * is absent, or throws through fail, which names the place with placeOf. child and element build
 * nested places whose paths extend this one, so a refusal deep in the file still reads like
 * "bands.detail.items[2].kind". parseReportJson turns raw text into the top-level object and
 * reports syntax faults by line and column.
 */
#include "platform/report/ReportJson.h"

#include "platform/report/ReportError.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>

JsonPlace::JsonPlace(QString fileName, QJsonObject object, QString path)
    : m_fileName(std::move(fileName)), m_object(std::move(object)), m_path(std::move(path))
{
}

void JsonPlace::allowOnly(std::initializer_list<const char *> keys) const
{
    // The first key not in the list throws, so a typo in a key is refused rather than ignored.
    for (auto it = m_object.begin(); it != m_object.end(); ++it) {
        bool known = false;
        for (const char *key : keys)
            known = known || it.key() == QLatin1String(key);
        if (!known)
            fail(it.key(), QStringLiteral("unknown key"));
    }
}

QJsonValue JsonPlace::required(const char *key) const
{
    // An empty key makes fail name this object itself, since the missing key has no place of its
    // own.
    if (!has(key))
        fail({}, QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
    return m_object.value(QLatin1String(key));
}

QString JsonPlace::text(const char *key, const QString &fallback) const
{
    if (!has(key))
        return fallback;
    const QJsonValue value = m_object.value(QLatin1String(key));
    // The fallback applies only when the key is absent; a present null or number is refused.
    if (!value.isString())
        fail(QLatin1String(key), QStringLiteral("a text is expected"));
    return value.toString();
}

QString JsonPlace::requiredText(const char *key) const
{
    // Checked first so an absent key reads "is missing" rather than "must not be empty".
    required(key);
    const QString value = text(key);
    if (value.isEmpty())
        fail(QLatin1String(key), QStringLiteral("must not be empty"));
    return value;
}

double JsonPlace::number(const char *key, double fallback, double minimum) const
{
    if (!has(key))
        return fallback;
    const QJsonValue value = m_object.value(QLatin1String(key));
    if (!value.isDouble())
        fail(QLatin1String(key), QStringLiteral("a number is expected"));
    const double n = value.toDouble();
    // NaN and infinity are refused as well; with minimum 0, a value of -1 gives "must not be less
    // than 0".
    if (!std::isfinite(n) || n < minimum)
        fail(QLatin1String(key), QStringLiteral("must not be less than %1").arg(minimum));
    return n;
}

double JsonPlace::requiredNumber(const char *key, double minimum) const
{
    required(key);
    // The fallback 0 is never returned, because required has already thrown for an absent key.
    return number(key, 0, minimum);
}

int JsonPlace::integer(const char *key, int fallback, int minimum) const
{
    const double n = number(key, fallback, minimum);
    // 2.5 is refused and 3.0 gives 3; the upper bound keeps int(n) in range, and the minimum
    // bounds it below.
    if (n != std::floor(n) || n > 1e9)
        fail(QLatin1String(key), QStringLiteral("a whole number is expected"));
    return int(n);
}

bool JsonPlace::boolean(const char *key, bool fallback) const
{
    if (!has(key))
        return fallback;
    const QJsonValue value = m_object.value(QLatin1String(key));
    if (!value.isBool())
        fail(QLatin1String(key), QStringLiteral("true or false is expected"));
    return value.toBool();
}

JsonPlace JsonPlace::child(const char *key) const
{
    // An absent key throws here; optionalChild tests has first, so only a present non-object is
    // refused there.
    const QJsonValue value = required(key);
    if (!value.isObject())
        fail(QLatin1String(key), QStringLiteral("an object is expected"));
    return JsonPlace(m_fileName, value.toObject(), placeOf(QLatin1String(key)));
}

std::optional<JsonPlace> JsonPlace::optionalChild(const char *key) const
{
    if (!has(key))
        return std::nullopt;
    return child(key);
}

QJsonArray JsonPlace::array(const char *key) const
{
    if (!has(key))
        return {};
    const QJsonValue value = m_object.value(QLatin1String(key));
    if (!value.isArray())
        fail(QLatin1String(key), QStringLiteral("a list is expected"));
    return value.toArray();
}

JsonPlace JsonPlace::element(const char *key, const QJsonArray &array, int index) const
{
    // The index goes into the place, so a fault names the element, e.g. "items[2]".
    const QString place = QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(index);
    if (!array.at(index).isObject())
        fail(place, QStringLiteral("an object is expected"));
    return JsonPlace(m_fileName, array.at(index).toObject(), placeOf(place));
}

QString JsonPlace::textElement(const char *key, const QJsonArray &array, int index) const
{
    const QString place = QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(index);
    // An empty string counts as no text.
    if (!array.at(index).isString() || array.at(index).toString().isEmpty())
        fail(place, QStringLiteral("a text is expected"));
    return array.at(index).toString();
}

QString JsonPlace::placeOf(const QString &key) const
{
    // With path "bands.detail" and key "height" the result is "bands.detail.height"; an empty path
    // adds no leading dot.
    if (key.isEmpty())
        return m_path;
    return m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key;
}

void JsonPlace::fail(const QString &key, const QString &message) const
{
    throw ReportError::badFile(m_fileName, placeOf(key), message);
}

QJsonObject parseReportJson(const QByteArray &text, const QString &fileName)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        const QByteArray before = text.left(error.offset);
        const int line = int(before.count('\n')) + 1;
        const int column = int(error.offset - (before.lastIndexOf('\n') + 1)) + 1;
        throw ReportError::badFile(fileName,
                                   QStringLiteral("line %1, column %2").arg(line).arg(column),
                                   error.errorString());
    }
    // Valid JSON whose top level is an array or a single value is refused.
    if (!document.isObject())
        throw ReportError::badFile(fileName, {}, QStringLiteral("a report file is one object"));
    return document.object();
}
