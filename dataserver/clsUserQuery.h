#pragma once

#include "dataserver/CriteriaQuery.h"

/// A stored user query: a row of `UserQueries`, selecting rows of `Users` by the text fields
/// `UserName`, `Alias`, `Title`, `Email` and the twelve configurable fields `User00` ..
/// `User11`. A field's operator is the criterion of its name followed by "Operator", the
/// upper bound of a range the one followed by "Upper".
///
/// The type of a configurable field, from the user-field configuration (LoadUserConfig),
/// decides how it compares: 1 text, 2 validated text, 3 number, 4 date; any other code (and
/// the four text fields) as text. Operators by form:
///
/// | operator | text       | number                 | date                   |
/// |----------|------------|------------------------|------------------------|
/// | 0        | equal      | equal                  | on                     |
/// | 1        | contains   | greater than           | after                  |
/// | 2        | greater    | less than              | before                 |
/// | 3        | less       | between, ends excluded | between, ends excluded |
/// | 4        | not equal, compared as text, whatever the form                  |
///
/// A set field whose operator is missing or Null takes the operator its type implies: text
/// contains, validated text equal, number and date equal, or the range from the value to
/// the upper bound, ends included, when the upper bound is set. Numbers and dates compare by
/// value, read from the text the user fields hold.
///
/// Its clause begins " Where ". Making the clause or the formula throws DataError 5 when a
/// field needs its type and the configuration is not loaded, 13 for a number or date
/// criterion that is none.
class clsUserQuery : public CriteriaQuery
{
public:
    clsUserQuery() : CriteriaQuery(QStringLiteral(" Where ")) {}

    /// Adds the row's columns to the criteria, without emptying them first. Throws
    /// DataError 457 for a name already held (a second load).
    void LoadQuery(Recordset &rs) override;

    /// Writes each column but `QueryID` whose criterion differs from the stored value (Null,
    /// or a text that is empty once trimmed, as Null) and stores the row once; an unchanged
    /// query writes nothing. Throws DataError 5 for a column without a criterion; a failure
    /// stores nothing.
    void SaveQuery(Recordset &rs) override;

    /// `QueryID`. Throws DataError 94 when it is Null.
    qint32 id() const override;

    /// For the library's own classes: fills the labels from the current row of `rs` (the
    /// `UserConfig` row: captions and the type codes `TypeUser00` .. `TypeUser11`) and adds
    /// the type 0 (text) for `UserName`, `Alias`, `Title` and `Email`. Throws DataError 457
    /// for a name already held.
    void LoadUserConfig(Recordset &rs);

private:
    clsQueryTerms terms(clsQueryTerms::Syntax syntax) const override;
    void addField(clsQueryTerms &terms, const QString &name) const;

    clsQueryCriteria m_labels;
};
