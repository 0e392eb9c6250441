/*
 * Recognizes a SELECT over one table and cuts its text into the parts SelectParts holds. tokenize
 * gives each token's offsets and parenthesis depth. ofSingleTable treats only depth-0 words as
 * keywords, so subqueries and function calls hide their clauses. It finds FROM and takes the item
 * up to WHERE, ORDER, LIMIT or a semicolon. It refuses GROUP, HAVING, WINDOW and compound words
 * after the item, and accepts the item only as a name with an optional alias.
 */
#include "platform/data/SelectParts.h"

#include <QList>

namespace {
struct Token
{
    // start and end are offsets into the SQL, end exclusive.
    qsizetype start;
    qsizetype end;
    int depth;
    enum Kind { Word, Identifier, Literal, Symbol } kind;
};

/// Splits SQL into words, quoted identifiers, literals and symbols, with the
/// parenthesis depth of each; comments are skipped.
QList<Token> tokenize(const QString &sql)
{
    QList<Token> tokens;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment runs to the end.
            i = close < 0 ? n : close + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            // A doubled closing quote stays inside, as in 'it''s', while brackets have no escape.
            // An unclosed quote runs to the end, clamped by qMin.
            const QChar closing = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == closing) {
                    if (closing != u']' && j + 1 < n && sql.at(j + 1) == closing) {
                        j += 2; // doubled quote
                        continue;
                    }
                    break;
                }
                ++j;
            }
            tokens.append(
                {i, qMin(j + 1, n), depth, c == u'\'' ? Token::Literal : Token::Identifier});
            i = j + 1;
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'$') {
            qsizetype j = i;
            while (j < n &&
                   (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_' || sql.at(j) == u'$'))
                ++j;
            tokens.append({i, j, depth, Token::Word});
            i = j;
        } else {
            // A parenthesis gets the depth outside it: in "f(x)" both parentheses are at 0 and x
            // at 1.
            if (c == u')')
                --depth;
            tokens.append({i, i + 1, depth, Token::Symbol});
            if (c == u'(')
                ++depth;
            ++i;
        }
    }
    return tokens;
}

QString unquoted(const QString &text)
{
    if (text.size() < 2)
        return text;
    const QChar open = text.front();
    if (open == u'[')
        return text.mid(1, text.size() - 2);
    // "a""b" unquotes to a"b; single-quoted or bare text comes back as it is.
    if (open == u'"' || open == u'`')
        return text.mid(1, text.size() - 2).replace(QString(2, open), QString(open));
    return text;
}
} // namespace

std::optional<SelectParts> SelectParts::ofSingleTable(const QString &sql)
{
    const QList<Token> tokens = tokenize(sql);
    const auto text = [&sql](const Token &t) { return sql.mid(t.start, t.end - t.start); };
    const auto isWord = [&](const Token &t, const char *word) {
        return t.kind == Token::Word && t.depth == 0 &&
               text(t).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    if (tokens.isEmpty() || !isWord(tokens.first(), "SELECT"))
        return std::nullopt;
    qsizetype listStart = tokens.first().end;
    qsizetype i = 1;
    if (i < tokens.size() && isWord(tokens.at(i), "DISTINCT"))
        return std::nullopt;
    // ALL moves the start of the select list past it.
    if (i < tokens.size() && isWord(tokens.at(i), "ALL"))
        listStart = tokens.at(i++).end;
    while (i < tokens.size() && !isWord(tokens.at(i), "FROM"))
        ++i;
    if (i == tokens.size())
        return std::nullopt;
    const qsizetype from = i++;

    // The FROM item: a name with an optional alias, up to the next clause.
    static const char *const clauses[] = {"WHERE", "ORDER", "LIMIT"};
    static const char *const refused[] = {"GROUP", "HAVING",    "WINDOW",
                                          "UNION", "INTERSECT", "EXCEPT"};
    QList<Token> item;
    const qsizetype itemStart = i;
    for (; i < tokens.size(); ++i) {
        const Token &t = tokens.at(i);
        if (t.depth == 0 && t.kind == Token::Symbol && text(t) == QLatin1String(";"))
            break;
        // Words inside parentheses have a depth above 0, so a subquery's WHERE does not end the
        // item.
        if (std::any_of(std::begin(clauses), std::end(clauses),
                        [&](const char *w) { return isWord(t, w); }))
            break;
        item.append(t);
    }
    if (item.isEmpty())
        return std::nullopt;
    const qsizetype itemEnd = tokens.at(i - 1).end;
    bool ordersByNumber = false;
    for (; i < tokens.size(); ++i) {
        const Token &t = tokens.at(i);
        if (std::any_of(std::begin(refused), std::end(refused),
                        [&](const char *w) { return isWord(t, w); }))
            return std::nullopt;
        const QString previous = text(tokens.at(i - 1));
        bool number = false;
        text(t).toUInt(&number);
        // Any depth-0 unsigned number right after a comma or BY sets ordersByNumber, as in "ORDER
        // BY a, 3".
        if (number && t.depth == 0 &&
            (previous == QLatin1String(",") || isWord(tokens.at(i - 1), "BY")))
            ordersByNumber = true;
    }
    // "t AS x" becomes "t x". A name with an alias is at most two tokens, so a join or "main.t"
    // (three tokens) is refused.
    if (item.size() == 3 && isWord(item.at(1), "AS"))
        item.removeAt(1);
    if (item.size() > 2)
        return std::nullopt;
    for (const Token &t : item) {
        if (t.kind != Token::Word && t.kind != Token::Identifier)
            return std::nullopt;
    }

    SelectParts parts;
    parts.selectList = sql.mid(listStart, tokens.at(from).start - listStart).trimmed();
    parts.fromOnwards = sql.mid(tokens.at(from).start).trimmed();
    while (parts.fromOnwards.endsWith(u';'))
        parts.fromOnwards.chop(1);
    parts.fromItem = sql.mid(tokens.at(itemStart).start, itemEnd - tokens.at(itemStart).start);
    // For "[my t] x", table is "my t" and qualifier is "x"; for a lone t, both are t.
    parts.table = unquoted(text(item.first()));
    parts.ordersByNumber = ordersByNumber;
    parts.qualifier = text(item.last());
    return parts;
}
