#pragma once

#include <QString>
#include <QVariant>

class QueryStore;
class Recordset;

/// A stored query: a named set of selection criteria kept in one row of a query table
/// (`DocumentQuerys`, `ManualQuerys`, `UserQueries`), turned into a WHERE clause for the
/// database (JetSQL) and a record-selection formula for the report engine (CrystalSQL).
///
/// The query classes implement this interface; its own members do nothing. A query object
/// keeps no connection and opens nothing: callers fetch the stored row, hand it over
/// positioned on that row, and build their own statements around the clause.
///
/// Calling order: create, LoadQuery once, then any number of GetQueryValue and
/// SetQueryValue, then JetSQL or CrystalSQL, and SaveQuery into the row when the query is
/// stored; id at any time after the load.
class clsQuery
{
public:
    virtual ~clsQuery();

    /// Fills the criteria from the current row of `rs`, one per column, under the column's name.
    virtual void LoadQuery(Recordset &rs);

    /// Writes the criteria into the current row of `rs` and stores it.
    virtual void SaveQuery(Recordset &rs);

    /// The WHERE clause of the criteria, "" when none applies. Every value in it is a SQL
    /// literal, so the text can be placed into a statement as it is.
    virtual QString JetSQL() const;

    /// The record-selection formula of the criteria, "" when none applies.
    virtual QString CrystalSQL() const;

    /// Sets the criterion `FieldName` to `Value`, replacing it or adding a new name.
    virtual void SetQueryValue(const QString &FieldName, const QVariant &Value);

    /// The value of the criterion `FieldName`; Empty for a name that has none.
    virtual QVariant GetQueryValue(const QString &FieldName) const;

    /// The query's identity, its `QueryID`.
    virtual qint32 id() const;

    // The same operations under the names that the query classes' own interfaces give them;
    // a call under either name runs the same operation.
    void clsquery_SetQueryValue(const QString &FieldName, const QVariant &Value)
    {
        SetQueryValue(FieldName, Value);
    }
    QVariant clsquery_GetQueryValue(const QString &FieldName) const
    {
        return GetQueryValue(FieldName);
    }
    QString clsquery_CrystalSQL() const { return CrystalSQL(); }
    QString clsquery_JetSQL() const { return JetSQL(); }
    void clsquery_LoadQuery(Recordset &rs) { LoadQuery(rs); }
    void clsquery_SaveQuery(Recordset &rs) { SaveQuery(rs); }
    qint32 clsquery_ID() const { return id(); }
};

/// Refuses `source` unless the logged-in user may store `query` as it stands into its row of
/// `store`: the store's rules on owning and sharing queries (QueryStore::requireSave) applied
/// to the query's "AvailableTo" and "GroupID".
void requireQuerySave(const QueryStore &store, const clsQuery &query, const QString &source);
