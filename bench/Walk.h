#pragma once

#include <benchmark/benchmark.h>

namespace Measure {

/// Reads every field of every row of a recordset, from its current row to its end; returns
/// the rows read.
template <typename Rows> int walk(Rows &rs)
{
    int rows = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++rows) {
        for (int field = 0; field < rs.FieldCount(); ++field)
            benchmark::DoNotOptimize(rs.value(field));
    }
    return rows;
}

} // namespace Measure
