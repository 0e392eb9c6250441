#pragma once

#include <QString>
#include <optional>

/// The parts of a SELECT that reads one table and nothing else (used inside
/// the data layer to make such a selection updatable by rowid).
struct SelectParts
{
    /// The text between SELECT and FROM.
    QString selectList;
    /// "FROM <table> [AS alias] ..." to the end of the statement.
    QString fromOnwards;
    /// "<table> [AS alias]" as written.
    QString fromItem;
    /// The table's name, unquoted.
    QString table;
    /// The name the statement uses for the table (its alias, else the name as written).
    QString qualifier;
    /// True when ORDER BY names a result column by its number ("ORDER BY 2").
    bool ordersByNumber = false;

    /// The parts of `sql` when it is a SELECT without DISTINCT, joins, grouping
    /// or compound parts over a single table; nothing otherwise.
    static std::optional<SelectParts> ofSingleTable(const QString &sql);
};
