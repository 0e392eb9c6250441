#pragma once

#include "platform/data/DataError.h"

#include <gtest/gtest.h>

/// The DataError `call` throws; fails the test when it throws none.
template <typename Call> DataError dataErrorOf(Call &&call)
{
    try {
        call();
    } catch (const DataError &e) {
        return e;
    }
    ADD_FAILURE() << "no DataError";
    return DataError(0, {}, {});
}
