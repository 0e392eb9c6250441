#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class clsQueryCriteria;

/// The terms of a stored query's selection, written either as a WHERE clause for the
/// database or as a record-selection formula for the report engine. Terms are joined with
/// " and " in the order they are added.
///
/// In the database's syntax every value is a literal made by SqlLiteral::quote; in the
/// formula's syntax text values have their apostrophes doubled and numbers stand as given.
class clsQueryTerms
{
public:
    enum class Syntax { Jet, Crystal };

    enum class Comparison { Equal, Contains, Greater, Less, NotEqual, AtLeast, AtMost };

    /// A compared column.
    struct Column
    {
        QString table; ///< "Documents", "Manuals", "Users"
        QString name;
        /// The WHERE clause names the column with its table in front.
        bool qualified = false;
        /// Numbers and dates are kept as text in this column (the user fields): the clause
        /// reads the value from the text before comparing.
        bool textStorage = false;
    };

    explicit clsQueryTerms(Syntax syntax);

    /// The comparison that a code of the text operators (eQueryOperator) stands for; nullopt
    /// for any other code.
    static std::optional<Comparison> textComparison(std::optional<int> code);

    /// When the criterion `name` is set, adds its text comparison with the column, chosen by
    /// the code in the criterion `operatorName` (textComparison; nothing for other codes).
    /// The operator is read only for a set criterion. Throws DataError 5 for a criterion read
    /// that has no entry and 13 for an operator that is no number.
    void addTextCriterion(const clsQueryCriteria &criteria, const QString &name,
                          const QString &operatorName, const Column &column);

    /// Adds a term given in both syntaxes.
    void addFixed(const QString &jetTerm, const QString &crystalTerm);

    /// Adds a comparison of the column with a text; compared without regard to the case of any
    /// letter (in the database's syntax through CaseFolding).
    void addText(const Column &column, Comparison comparison, const QString &value);

    /// Adds a comparison of the column with a number (not Contains). Throws DataError 13 in
    /// the database's syntax when `value` is no number.
    void addNumber(const Column &column, Comparison comparison, const QVariant &value);

    /// Adds a comparison of the column with a date (not Contains). Throws DataError 13 when
    /// `value` is no date; in the formula's syntax a Null date gives Date(,,).
    void addDate(const Column &column, Comparison comparison, const QVariant &value);

    /// The terms joined by " and "; "" when there are none.
    QString text() const;

    /// `prefix` followed by text(); "" when there are no terms.
    QString clause(const QString &prefix) const;

private:
    QString reference(const Column &column) const;
    void add(const QString &left, Comparison comparison, const QString &right);

    Syntax m_syntax;
    QStringList m_terms;
};
