/*
 * Turns a report value into its display text: apply chooses a rendering by the variant's type and
 * passes numbers to number only when digits or separators are set, so an unformatted number keeps
 * QVariant's own text.
 */
#include "platform/report/DisplayFormat.h"

#include "platform/data/Value.h"
#include "platform/runtime/Runtime.h"

#include <QDateTime>
#include <QLocale>

QString DisplayFormat::number(double value) const
{
    // The C locale keeps "." as the decimal point and "," as the group separator whatever the
    // user's locale is.
    QLocale locale = QLocale::c();
    locale.setNumberOptions(thousands ? QLocale::NumberOptions()
                                      : QLocale::NumberOptions(QLocale::OmitGroupSeparator));
    if (decimals >= 0)
        return locale.toString(value, 'f', decimals);
    // With decimals at -1, 'g' with 15 significant digits shows 0.5 as "0.5" and 1000 as "1000",
    // with no fixed count of digits.
    return locale.toString(value, 'g', 15);
}

QString DisplayFormat::apply(const QVariant &value) const
{
    // Null and Empty give an empty cell before the type is looked at.
    if (isNull(value) || isEmpty(value))
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? trueText : falseText;
    case QMetaType::QDateTime:
        return date.isEmpty() ? rt::shortDateText(value.toDateTime())
                              : QLocale::c().toString(value.toDateTime(), date);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        if (decimals >= 0 || thousands)
            return number(value.toDouble());
        return value.toString();
    default:
        return value.toString();
    }
}
