#pragma once

#include "platform/data/DataError.h"

#include <QtGlobal>

/// The number of the DataError that `call` throws; 0 when it throws none.
template <typename Call> qint32 errorNumber(Call call)
{
    try {
        call();
    } catch (const DataError &e) {
        return e.number();
    }
    return 0;
}
