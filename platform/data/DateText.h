#pragma once

#include <QDateTime>
#include <optional>

// Date conversions the data layer needs: the stored form "YYYY-MM-DD HH:MM:SS"
// (local time) and the short date text M/d/yyyy with an optional time.
namespace DateText {
QString toStored(const QDateTime &value);
/// The stored form back as a date; invalid when the text is not in that form.
QDateTime fromStored(const QString &text);
/// Short date text (with optional time) or the stored form; nothing when neither.
std::optional<QDateTime> parse(const QString &text);
} // namespace DateText
