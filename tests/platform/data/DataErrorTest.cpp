#include "platform/data/DataError.h"

#include <gtest/gtest.h>

TEST(DataError, AppErrorIsNegativeThirtyTwoBitNumber)
{
    EXPECT_EQ(DataError::appError(2501), -2147219003);
    EXPECT_EQ(DataError::appError(0x9C5), qint32(0x800409C5u));
}

TEST(DataError, CarriesNumberSourceAndDescription)
{
    const DataError e(EngineError::DuplicateKey, "Update", "duplicate");
    EXPECT_EQ(e.number(), 3022);
    EXPECT_EQ(e.source(), "Update");
    EXPECT_EQ(e.description(), "duplicate");
    EXPECT_STREQ(e.what(), "3022 (Update): duplicate");
}
