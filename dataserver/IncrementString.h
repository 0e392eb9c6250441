#pragma once

#include <QString>

/// The code that follows `s`, as used for manual copy numbers.
///
/// A numeric tail counts up by one and keeps its width ("0009" → "0010", "A09" → "A10",
/// "9999" → "10000"). The tail is the longest run of last characters whose every suffix reads
/// as a number in the lenient sense of rt::IsNumeric (blanks, sign, decimal point, exponent).
/// Without such a tail the rightmost ASCII letter counts up, z and Z carrying to the left
/// ("Az" → "Ba", "x-" → "y-"); other characters are passed over. When no letter can count up,
/// the letters turned to a and A are followed by "1" and that counts up ("z" → "a2",
/// "" → "2").
///
/// A tail of plain digits counts up exactly, however long.
QString IncrementString(const QString &s);
