/*
 * Normalises a text's line ends and blanks, then cuts it into words at the places where a line may
 * break. textWords runs plainText first, splits the result at "\n" into paragraphs, and slices
 * each paragraph at the places lineBreaks gives, trimming each slice.
 */
#include "platform/report/LineBreaks.h"

#include <QTextBoundaryFinder>

QString plainText(const QString &text)
{
    QString plain = text;
    // "\r\n" is replaced before the lone '\r', so a Windows line end becomes one "\n" rather than
    // two, which would make an empty paragraph between them.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'))
        .replace(QLatin1Char('\t'), QLatin1Char(' '))
        .replace(QLatin1Char('\f'), QLatin1Char(' '));
    return plain;
}

QList<qsizetype> lineBreaks(QStringView paragraph)
{
    QList<qsizetype> breaks;
    QTextBoundaryFinder rules(QTextBoundaryFinder::Line, paragraph.data(), paragraph.size());
    qsizetype rule = rules.toNextBoundary();
    // A break at `at` falls after character at - 1, so `at` runs from 1 to the paragraph's size,
    // whose last value is its end.
    for (qsizetype at = 1; at <= paragraph.size(); ++at) {
        // Qt's rules keep some runs of numbers and blanks together, which the pages break.
        const bool afterBlanks = at < paragraph.size() && paragraph[at - 1] == QLatin1Char(' ') &&
                                 paragraph[at] != QLatin1Char(' ');
        // A break Qt gives moves `rule` on to Qt's next one. A break only after blanks leaves
        // `rule` where it is: in "12 34" a break is added at 3 even where Qt has none there.
        if (at == rule)
            rule = rules.toNextBoundary();
        else if (!afterBlanks)
            continue;
        breaks << at;
    }
    return breaks;
}

QStringList textWords(const QString &text)
{
    const QString plain = plainText(text);
    QStringList words;
    for (const QStringView paragraph : QStringView(plain).tokenize(u'\n')) {
        qsizetype start = 0;
        for (const qsizetype at : lineBreaks(paragraph)) {
            // Trimming drops the blanks a piece ends with, and a piece of blanks alone is skipped:
            // in "a  b" the pieces "a  " and "b" give the words "a" and "b".
            const QStringView word = paragraph.sliced(start, at - start).trimmed();
            if (!word.isEmpty())
                words << word.toString();
            start = at;
        }
    }
    return words;
}
