/*
 * Checks how DataError carries an error number, its source and its description, and how these read
 * together in what(). appError sets the high bits and the sign bit above a given number.
 * fileSystemError turns an OS error from a write to a file into an engine number and a message
 * that names the step, the file, the cause and what to do.
 */
#include "platform/data/DataError.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <utility>

TEST(DataError, AppErrorIsNegativeThirtyTwoBitNumber)
{
    // Both checks give the same value: 2501 is 0x9C5, and 0x800409C5 read as a signed 32-bit
    // number is 2147748293 − 2^32 = −2147219003.
    EXPECT_EQ(DataError::appError(2501), -2147219003);
    EXPECT_EQ(DataError::appError(0x9C5), qint32(0x800409C5u));
}

TEST(DataError, CarriesNumberSourceAndDescription)
{
    const DataError e(EngineError::DuplicateKey, "Update", "duplicate");
    EXPECT_EQ(e.number(), 3022);
    EXPECT_EQ(e.source(), "Update");
    EXPECT_EQ(e.description(), "duplicate");
    // what() joins the three parts as "number (source): description".
    EXPECT_STREQ(e.what(), "3022 (Update): duplicate");
}

TEST(DataError, FileSystemErrorsNameTheirCauseAndTheFile)
{
    struct Case
    {
        int osError;
        qint32 number;
        const char *description;
    };
    // ENOSPC and EDQUOT both read as a full disk. An error with no advice of its own, such as
    // ENOENT, ends with the system's text for it.
    const Case cases[] = {
        {ENOSPC, EngineError::DiskFull,
         "Cannot write \"/d/a.tdb\": the disk is full. Make room on the disk, then try again."},
        {EDQUOT, EngineError::DiskFull,
         "Cannot write \"/d/a.tdb\": the disk is full. Make room on the disk, then try again."},
        {EACCES, EngineError::PermissionDenied,
         "Cannot write \"/d/a.tdb\": permission denied. Ask the administrator to give your "
         "account access to the file and its folder."},
        {EROFS, EngineError::ReadOnlyDatabase,
         "Cannot write \"/d/a.tdb\": the file system is read-only. Ask the administrator to "
         "make the disk or share writable."},
        {ENOENT, EngineError::PathFileAccess,
         "Cannot write \"/d/a.tdb\": No such file or directory."},
    };
    for (const Case &c : cases) {
        const DataError e = fileSystemError(c.osError, "Compact", "Cannot write", "/d/a.tdb");
        EXPECT_EQ(e.number(), c.number) << c.osError;
        EXPECT_EQ(e.description(), c.description);
        EXPECT_EQ(e.source(), "Compact");
    }
    // Extra engine text goes in parentheses right after the cause, before the advice.
    EXPECT_EQ(fileSystemError(ENOSPC, "s", "Cannot write", "/d/a.tdb", "engine text").description(),
              "Cannot write \"/d/a.tdb\": the disk is full (engine text). Make room on the disk, "
              "then try again.");
}

// A share that dropped or went stale, and a failing disk: "cannot be reached", with the reason.
TEST(DataError, AFileOnAShareThatDroppedCannotBeReached)
{
    // Each of these errors maps to Unreachable. Its system text is quoted in parentheses as the
    // reason.
    const std::pair<int, const char *> causes[] = {
        {ENOTCONN, "Transport endpoint is not connected"},
        {ECONNABORTED, "Software caused connection abort"},
        {ESTALE, "Stale file handle"},
        {EIO, "Input/output error"},
    };
    for (const auto &[osError, reason] : causes) {
        const DataError e = fileSystemError(osError, "Compact", "Cannot write", "/d/a.tdb");
        EXPECT_EQ(e.number(), EngineError::Unreachable) << reason;
        EXPECT_EQ(e.description(),
                  QStringLiteral("Cannot write \"/d/a.tdb\": it cannot be reached: "
                                 "the network share or disk that holds it "
                                 "dropped (%1). Try again once the share or disk is back.")
                      .arg(QLatin1String(reason)));
    }
}
