#pragma once

#include <QString>
#include <QVariant>

/// How a field or a sum is shown. Everything not set keeps the plain text of the value:
/// dates as the short date text ("MM/dd/yyyy", with the time when it is not midnight),
/// Booleans as "Yes"/"No", numbers as they are.
struct DisplayFormat
{
    /// A date pattern of QLocale::c() ("dd MMM yyyy"); empty for the short date text.
    QString date;
    /// Digits after the decimal point; -1 for the number as it is.
    int decimals = -1;
    /// Groups of thousands separated by ",".
    bool thousands = false;
    QString trueText = QStringLiteral("Yes");
    QString falseText = QStringLiteral("No");

    /// The value as text: Null and Empty as "", never evaluated.
    QString apply(const QVariant &value) const;
    /// A number as text with these digits and separators.
    QString number(double value) const;
};
