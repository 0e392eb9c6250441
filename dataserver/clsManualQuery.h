#pragma once

#include "dataserver/CriteriaQuery.h"

/// A stored manual query: a row of `ManualQuerys`, selecting manuals by five manual fields
/// (`Field1` .. `Field5` with their operators `Field1Key` .. `Field5Key`). Its clause begins
/// "Where ".
class clsManualQuery : public CriteriaQuery
{
public:
    clsManualQuery() : CriteriaQuery(QStringLiteral("Where ")) {}

    /// Replaces the criteria by the row's columns. Reading a row of an empty `rs` fails as
    /// the recordset does.
    void LoadQuery(Recordset &rs) override;

    /// Writes every column but `QueryID` from the criterion of its name (Null, or a text
    /// that is empty once trimmed, as Null) and stores the row once. Throws DataError 5 for a
    /// column without a criterion; a failure stores nothing.
    void SaveQuery(Recordset &rs) override;

    /// `QueryID`. Throws DataError 94 when it is Null.
    qint32 id() const override;

private:
    clsQueryTerms terms(clsQueryTerms::Syntax syntax) const override;
};
