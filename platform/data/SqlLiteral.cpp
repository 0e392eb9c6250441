/*
 * Builds SQL literal text from values, for SQL that is passed on as text rather than run with
 * bound values. quote() picks the path by kind. Text and Contains use the value's text directly.
 * Date goes through dateValue() and asDate(), and Number goes through numberValue() and
 * numberLiteral(). Every path ends in one quoted or numeric literal, and the date and number paths
 * refuse Null before trying conversion.
 */
#include "platform/data/SqlLiteral.h"

#include "platform/data/DataError.h"
#include "platform/data/Value.h"
#include "platform/runtime/Runtime.h"

#include <QLocale>
#include <cmath>
#include <stdexcept>

namespace SqlLiteral {
namespace {

const QString source = QStringLiteral("SqlLiteral");

[[noreturn]] void typeMismatch(const QVariant &value, const char *what)
{
    throw DataError(EngineError::TypeMismatch, source,
                    QStringLiteral("Type mismatch: \"%1\" is not a %2")
                        .arg(value.toString(), QLatin1String(what)));
}

void refuseNull(const QVariant &value)
{
    if (isNull(value))
        throw DataError(EngineError::InvalidUseOfNull, source,
                        QStringLiteral("Invalid use of Null"));
}

QString quoted(QString text)
{
    // Doubling each apostrophe keeps the literal closed only at its ends: It's becomes 'It''s'.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}

QString containsPattern(QString text)
{
    // Backslashes are escaped first; done later, the backslashes added before % and _ would be
    // doubled too. Example: 50%_x gives '%50\%\_x%' ESCAPE '\'.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('%'), QLatin1String("\\%"));
    text.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return quoted(QLatin1Char('%') + text + QLatin1Char('%')) + QLatin1String(" ESCAPE '\\'");
}

double numberValue(const QVariant &value)
{
    refuseNull(value);
    // Empty counts as a number for rt::IsNumeric but stands for no value here.
    if (!value.isValid() || !rt::IsNumeric(value))
        typeMismatch(value, "number");
    double number = 0;
    if (value.typeId() == QMetaType::Bool) {
        // True becomes -1, the same number Statement::bind stores for a bool.
        number = value.toBool() ? -1 : 0;
    } else if (value.typeId() != QMetaType::QString) {
        number = value.toDouble();
    } else {
        try {
            // An overflow thrown while reading the text is reported as a type mismatch, not passed
            // on.
            number = rt::Val(value.toString());
        } catch (const std::overflow_error &) {
            typeMismatch(value, "number");
        }
    }
    // Infinite or NaN results are refused, so numberLiteral only ever sees finite numbers.
    if (!std::isfinite(number))
        typeMismatch(value, "number");
    return number;
}

QString numberLiteral(double number)
{
    // Whole numbers are written without a fraction so that they read as the user typed them.
    if (number == std::trunc(number) && std::abs(number) < 1e15)
        return QString::number(qint64(number));
    // Fractions and large numbers take the shortest exact form: 2.5 gives 2.5, 1e20 gives 1e+20.
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

} // namespace

std::optional<QDateTime> asDate(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        if (value.toDateTime().isValid())
            return value.toDateTime();
        break;
    case QMetaType::QDate:
        // A date alone becomes that day at midnight.
        if (value.toDate().isValid())
            return value.toDate().startOfDay();
        break;
    case QMetaType::QString:
        // A text that rt::parseDateText cannot read yields its empty result unchanged.
        return rt::parseDateText(value.toString());
    default:
        break;
    }
    return std::nullopt;
}

QDateTime dateValue(const QVariant &value)
{
    refuseNull(value);
    if (const auto date = asDate(value))
        return *date;
    // typeMismatch always throws, so no return follows.
    typeMismatch(value, "date");
}

QString quote(const QVariant &value, Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return quoted(value.toString());
    case Kind::Contains:
        return containsPattern(value.toString());
    case Kind::Date:
        return quoted(rt::toStoredDate(dateValue(value)));
    case Kind::Number:
        return numberLiteral(numberValue(value));
    }
    Q_UNREACHABLE();
}

} // namespace SqlLiteral
