/*
 * Runs each path in the table through the four PathParts splitters and compares every part, so
 * that slash and backslash count alike as separators, even when mixed in one path.
 */
#include "platform/files/PathParts.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(PathParts, SplitAtEitherSeparator)
{
    const struct
    {
        // Empty strings stand for parts the path lacks, as the extension of /data/README or the
        // file name of /data/.
        const char *path, *pathPart, *fileName, *extension, *title;
    } cases[] = {
        {"/data/docs/report.final.pdf", "/data/docs/", "report.final.pdf", "pdf", "report.final"},
        {"C:\\Docs\\Manual.doc", "C:\\Docs\\", "Manual.doc", "doc", "Manual"},
        {"\\\\server\\share/mixed\\x.txt", "\\\\server\\share/mixed\\", "x.txt", "txt", "x"},
        {"report.pdf", "", "", "pdf", ""}, // a bare file name has no name part
        {"/data/README", "/data/", "README", "", "README"},
        {"/data.old/README", "/data.old/", "README", "old/README", "README"},
        {"/data/", "/data/", "", "", ""},
        {"/data/.profile", "/data/", ".profile", "profile", ""},
        {"", "", "", "", ""},
    };
    for (const auto &c : cases) {
        // One loop covers every case, so the path is attached to any failure to show which row
        // broke.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetPathPart(c.path), c.pathPart);
        EXPECT_EQ(GetFileNamePart(c.path), c.fileName);
        EXPECT_EQ(GetExtension(c.path), c.extension);
        EXPECT_EQ(GetFileTitle(c.path), c.title);
    }
}
