#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <initializer_list>
#include <optional>

/// One JSON object of a report file, read strictly: only the keys it declares, each value of
/// the expected type. Every refusal is a ReportError::BadReportFile naming the file and the
/// path of the value ("bands.detail.items[2].kind").
class JsonPlace
{
public:
    JsonPlace(QString fileName, QJsonObject object, QString path);

    const QString &path() const { return m_path; }
    const QString &fileName() const { return m_fileName; }
    const QJsonObject &object() const { return m_object; }

    /// Refuses any key but these.
    void allowOnly(std::initializer_list<const char *> keys) const;
    bool has(const char *key) const { return m_object.contains(QLatin1String(key)); }

    QString text(const char *key, const QString &fallback = {}) const;
    QString requiredText(const char *key) const;
    /// A number not below `minimum`.
    double number(const char *key, double fallback, double minimum = 0) const;
    double requiredNumber(const char *key, double minimum = 0) const;
    int integer(const char *key, int fallback, int minimum = 0) const;
    bool boolean(const char *key, bool fallback) const;
    JsonPlace child(const char *key) const;
    std::optional<JsonPlace> optionalChild(const char *key) const;
    /// The array at `key` (empty when absent).
    QJsonArray array(const char *key) const;
    /// The object at position `index` of the array at `key`.
    JsonPlace element(const char *key, const QJsonArray &array, int index) const;
    /// The text at position `index` of the array at `key`.
    QString textElement(const char *key, const QJsonArray &array, int index) const;

    /// The path of a key of this object.
    QString placeOf(const QString &key) const;
    /// Throws the refusal of the value at `key` (the object itself when empty).
    [[noreturn]] void fail(const QString &key, const QString &message) const;

private:
    QJsonValue required(const char *key) const;

    QString m_fileName;
    QJsonObject m_object;
    QString m_path;
};

/// Parses the text of a report file into its top-level object; a text that does not parse
/// is refused with the line and column of the fault.
QJsonObject parseReportJson(const QByteArray &text, const QString &fileName);
