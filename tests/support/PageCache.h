#pragma once

#include "platform/data/Connection.h"

#include <sqlite3.h>

/// The bytes of memory that `connection`'s page cache holds now.
inline int pageCacheBytes(const Connection &connection)
{
    int used = 0;
    int highest = 0;
    sqlite3_db_status(connection.handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
    return used;
}
