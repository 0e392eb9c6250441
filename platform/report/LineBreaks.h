#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

/// `text` with its line ends as "\n" and its tabs and form feeds as blanks.
QString plainText(const QString &text);

/// The places of `paragraph`, a text without line ends, where a line may break, as every output
/// breaks its texts: after blanks, and where Unicode's line breaking rules allow a break inside a
/// run of other characters (after hyphens and slashes). The last place is the paragraph's end;
/// an empty paragraph has none.
QList<qsizetype> lineBreaks(QStringView paragraph);

/// The words of `text`: the pieces between the places where a line may break, without their
/// blanks.
QStringList textWords(const QString &text);
