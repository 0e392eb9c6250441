#pragma once

#include <QString>

/// The numbers of rows of a generated file.
struct ScaleSizes
{
    int documents = 50000;
    /// Revisions of each document, 2 to 26 (levels "A" onwards): out of date ones, the current
    /// one, and one in a later status.
    int revisions = 3;
    int users = 2000; ///< including the first user
    int manuals = 500;
    int documentsPerManual = 20;
    int releases = 100000;
};

/// Makes a database file the size of a large company, for the benchmarks.
///
/// The file is made by Vantry (layout, default rows and the first user "Admin" without a
/// password, a super user) and then filled with bound INSERTs in one transaction. The rows
/// follow the shapes the data server writes: every document has its revisions (out of date
/// ones, the current one, and one in a later status, a day apart) and carries its current
/// revision's level, effective date and id, as setting a revision current leaves it; two
/// owners and three approvers; each manual holds its own documents; releases are document hard
/// copies, manual copies (one row per document of the manual, with the copy number) and
/// personal-list entries. The same sizes give the same file.
class ScaleDatabase
{
public:
    using Sizes = ScaleSizes;

    /// Creates the file `path` (which must not exist) with the given sizes. Sizes the file
    /// cannot have (no document, fewer than two users or revisions, more than 26 revisions, manuals
    /// holding more documents than there are) throw DataError before anything is written.
    static void generate(const QString &path, const Sizes &sizes);
    /// The same with the default sizes.
    static void generate(const QString &path) { generate(path, Sizes()); }

    /// The sizes of the benchmarks of list windows: `documents` documents with a few users,
    /// manuals and releases.
    static Sizes listSizes(int documents)
    {
        Sizes sizes;
        sizes.documents = documents;
        sizes.users = 50;
        sizes.manuals = 10;
        sizes.releases = 1000;
        return sizes;
    }

    /// The name the first user logs in with (no password).
    static QString adminName() { return QStringLiteral("Admin"); }
    /// The `DocumentID` of document number `n` (0-based) of a file of these sizes.
    static QString documentId(int n, const Sizes &sizes = Sizes());
    /// The `RevisionID` of the current revision of document number `n`; the one before it is
    /// out of date.
    static qint64 currentRevisionId(int n, const Sizes &sizes = Sizes());
    /// The `UserID` of the user who holds the copies of the benchmarks (one of many alike).
    static QString sampleUserId() { return QStringLiteral("User1234"); }
};
