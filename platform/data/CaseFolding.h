#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>

struct sqlite3;

/// Text comparisons without regard to case for every letter, on the data layer's connections.
///
/// The file's text columns are declared `COLLATE NOCASE`, which folds the ASCII letters only;
/// their indexes are ordered by it, and they must stay so: the standard `sqlite3` tool reads and
/// checks the file with its own NOCASE, so a NOCASE of ours that folded more letters would
/// order indexes in a way that tool judges corrupt. So nothing here replaces NOCASE, and no
/// schema object (table, index, view, trigger) ever names what is added here. Instead every
/// connection of the data layer gets:
/// - the collation `UNICODE_NOCASE`, which compares by the Unicode simple case folding of every
///   character (ASCII text compares as under NOCASE). The statements the system writes name it
///   where users' text is compared (`Title COLLATE UNICODE_NOCASE = 'x'`); such statements run
///   only on the data layer's connections.
/// - the collation `GENERAL_ORDER`, the order in which text is sorted for people
///   (GeneralOrder.h), which the statements' sort orders name.
/// - its own `like()` for the LIKE operator, with and without ESCAPE, folding every letter as
///   `UNICODE_NOCASE` does (`%` any run of characters, `_` any one). LIKE never decides the order
///   of an index, so replacing it leaves the file as the standard tool expects it.
namespace CaseFolding {

/// The name of the collation.
inline constexpr QLatin1StringView collationName{"UNICODE_NOCASE"};

/// `term` (a column or an expression of text) compared or sorted by the collation:
/// "<term> COLLATE UNICODE_NOCASE".
QString collated(const QString &term);

/// Adds the collations and the LIKE function to a connection; returns the engine's result code.
int install(sqlite3 *db);

/// The collation's order of two UTF-8 texts: negative, 0 or positive. A byte that is not part
/// of a UTF-8 character counts as a character of its own.
int compare(const char *a, qsizetype aSize, const char *b, qsizetype bSize);

/// True when the UTF-8 `text` matches the LIKE pattern `pattern` without regard to case;
/// `escape` (0 for none) makes the character after it stand for itself.
bool like(QByteArrayView pattern, QByteArrayView text, char32_t escape = 0);

} // namespace CaseFolding
