#pragma once

#include "dataserver/clsQuery.h"
#include "dataserver/clsQueryCriteria.h"
#include "dataserver/clsQueryTerms.h"

#include <QStringList>
#include <functional>
#include <optional>

/// What the stored query classes share: the criteria, kept under their names, and the WHERE
/// clause and formula made from the terms each class builds of them.
class CriteriaQuery : public clsQuery
{
public:
    /// The clause prefix followed by the terms; "" when none applies.
    QString JetSQL() const override;
    /// The terms as a record-selection formula; "" when none applies.
    QString CrystalSQL() const override;

    void SetQueryValue(const QString &FieldName, const QVariant &Value) override;
    QVariant GetQueryValue(const QString &FieldName) const override;

protected:
    /// `clausePrefix` stands before the terms in JetSQL ("Where ").
    explicit CriteriaQuery(QString clausePrefix);

    /// The terms of the criteria, written in `syntax`.
    virtual clsQueryTerms terms(clsQueryTerms::Syntax syntax) const = 0;

    /// Adds the text criteria `Field1` .. `FieldN`, each with its operator `Field<n>Key`,
    /// comparing the columns of `table` in order.
    void addNumberedFields(clsQueryTerms &terms, const QString &table,
                           const QStringList &columns) const;

    /// Writes each column of the current row of `rs` but `QueryID` from the criterion of its
    /// name, as `stored` turns the criterion and the column's stored value into the value to
    /// write (nullopt leaves the column as it is), and stores the row once when anything
    /// changed. The query is saved whole or not at all: a failure (DataError 5 for a column
    /// without a criterion, or the database's refusal) drops the edit and is rethrown.
    void saveColumns(Recordset &rs,
                     const std::function<std::optional<QVariant>(
                         const QVariant &criterion, const QVariant &storedValue)> &stored) const;

    clsQueryCriteria m_criteria;

private:
    QString m_clausePrefix;
};
