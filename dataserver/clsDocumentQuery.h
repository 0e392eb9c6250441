#pragma once

#include "dataserver/CriteriaQuery.h"

/// A stored document query: a row of `DocumentQuerys`, selecting documents by their kind
/// (`DocType`), six document fields (`Field1` .. `Field6` with their operators
/// `Field1Key` .. `Field6Key`), the revision level (`Rev1`, `Rev1Key`) and the effective
/// date (`Rev4`, `Rev4Key`, upper date `Rev5`). Its clause begins "Where ".
class clsDocumentQuery : public CriteriaQuery
{
public:
    clsDocumentQuery() : CriteriaQuery(QStringLiteral("Where ")) {}

    /// Adds the row's columns to the criteria, without emptying them first; every column is
    /// Null when `rs` has no rows. Throws DataError 457 for a name already held.
    void LoadQuery(Recordset &rs) override;

    /// Writes every column but `QueryID` from the criterion of its name (the empty text as
    /// Null, blanks as they are) and stores the row once. Throws DataError 5 for a column
    /// without a criterion; a failure stores nothing.
    void SaveQuery(Recordset &rs) override;

    /// `QueryID`, 0 when it is Null.
    qint32 id() const override;

private:
    clsQueryTerms terms(clsQueryTerms::Syntax syntax) const override;
};
