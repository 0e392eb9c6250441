// Files that one person's program writes into a folder that a company's group shares, checked
// from another person's account: each account in a child process of its own, with its umask.

#include "platform/files/AtomicFile.h"
#include "platform/files/FileError.h"
#include "platform/files/FileOps.h"
#include "platform/files/JournaledReplacement.h"
#include "tests/support/OtherAccount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr gid_t company = 61000;
constexpr uid_t ann = 61001;
constexpr uid_t ben = 61002;
const QStringList key = {"DOC1", "12"};

/// A member of the company's group, whose own group is another.
OtherAccount member(uid_t uid, mode_t umask = 022)
{
    return OtherAccount(uid, uid, {company}, umask);
}

void write(const QString &path, const QByteArray &content, uid_t owner, gid_t group, mode_t mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
    file.close();
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::chown(name.constData(), owner, group), 0);
    ASSERT_EQ(::chmod(name.constData(), mode), 0);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

/// Replaces `target` by a copy of `source` in a step journaled beside `database`, as Set as
/// Current replaces a document's file.
void replaceInJournaledStep(const QString &database, const QString &source, const QString &target)
{
    files::JournaledReplacement step(database, key, source, target,
                                     files::FileReplacement::Permissions::ReplacedWritable, source);
    step.putInPlace();
    step.finish();
}

/// A company's shared folder with its database, Ben's document and Ann's revision of it,
/// and a file from outside the folder (the program's own, readable by all).
class SharedFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_UNLESS_OTHER_ACCOUNTS();
        ASSERT_TRUE(QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                           QFile::ExeOwner | QFile::ReadOther |
                                                           QFile::ExeOther));
        QDir(root.path()).mkdir("shared");
        share(02770);
        write(database, "database", 0, company, 0660);
        write(document, "old", ben, company, 0660);
        write(revision, "new", ann, company, 0660);
        write(outside, "report", 0, 0, 0644);
    }

    void share(mode_t mode) const { OtherAccount::shareFolder(folder, company, mode); }

    /// The steps of Ben's program that must work on `file` that Ann's program wrote: read it,
    /// replace it, and replace it in a journaled step.
    void expectBenCanUse(const QString &file) const
    {
        const auto outcome = member(ben, 077).run([&] {
            if (contentOf(file) == "<missing>")
                return QStringLiteral("cannot read");
            files::copyFile(outside, file, true, file);
            files::JournaledReplacement step(database, key, revision, file);
            step.putInPlace();
            step.finish();
            return QString::fromLatin1(contentOf(file));
        });
        EXPECT_TRUE(outcome.succeeded()) << outcome.text.toStdString();
        EXPECT_EQ(outcome.text, "new");
    }

    static struct stat statusOf(const QString &path)
    {
        struct stat status = {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
        return status;
    }

    QStringList leftovers() const
    {
        return QDir(folder).entryList({"*.replacing*", "*.tmp*", "*.old*"},
                                      QDir::Files | QDir::Hidden);
    }

    QTemporaryDir root;
    const QString folder = root.filePath("shared");
    const QString database = folder + "/Plant.tdb";
    const QString document = folder + "/doc.txt";
    const QString revision = folder + "/rev.txt";
    const QString outside = root.filePath("List.rpt");
};

// Every file step of Ann's program, at either umask, in a folder that gives new files the
// group or one that does not, leaves a file that her group shares as the file it copies,
// replaces, or belongs beside: 0660 and the company's group, never narrower, never wider.
TEST_F(SharedFiles, WhatOneAccountWritesTheGroupMayReadAndReplace)
{
    const struct
    {
        const char *name;
        QString target;
        std::function<void()> step;
    } steps[] = {
        {"a copy of a document", folder + "/copy.txt",
         [&] { files::copyFile(document, folder + "/copy.txt", false, document); }},
        {"a document replaced", document,
         [&] { files::copyFile(revision, document, true, document); }},
        {"a file from outside beside the database", folder + "/List.rpt",
         [&] { files::copyFile(outside, folder + "/List.rpt", false, database); }},
        {"a journaled replacement", document,
         [&] { replaceInJournaledStep(database, revision, document); }},
        {"a journaled new file", folder + "/kept.txt",
         [&] {
             files::JournaledReplacement step(database, key, document, folder + "/kept.txt",
                                              files::FileReplacement::Permissions::Replaced,
                                              document);
             step.putInPlace();
             step.finish();
         }},
    };
    for (const mode_t folderMode : {02770, 0770}) {
        share(folderMode);
        for (const mode_t umask : {022, 077}) {
            for (const auto &step : steps) {
                SCOPED_TRACE(QString("%1, umask %2, folder %3")
                                 .arg(step.name)
                                 .arg(umask, 3, 8, QChar('0'))
                                 .arg(folderMode, 0, 8)
                                 .toStdString());
                write(document, "old", ben, company, 0660);
                QFile::remove(folder + "/copy.txt");
                QFile::remove(folder + "/List.rpt");
                QFile::remove(folder + "/kept.txt");
                const auto outcome = member(ann, umask).run([&] {
                    step.step();
                    return QString();
                });
                ASSERT_TRUE(outcome.succeeded()) << outcome.text.toStdString();
                const struct stat written = statusOf(step.target);
                EXPECT_EQ(written.st_mode & 07777, 0660u);
                EXPECT_EQ(written.st_gid, company);
                expectBenCanUse(step.target);
                EXPECT_EQ(leftovers(), QStringList());
            }
        }
    }
}

// A report Ann exports into the company's folder is a new file with no file to take its access
// from: in the set-group-ID folder her group reads and replaces it, whatever her umask.
TEST_F(SharedFiles, AReportExportedIntoTheSharedFolderIsTheGroups)
{
    const QString exported = folder + "/Revision Detail.htm";
    for (const mode_t umask : {022, 077}) {
        SCOPED_TRACE(QString("umask %1").arg(umask, 3, 8, QChar('0')).toStdString());
        QFile::remove(exported);
        const auto outcome = member(ann, umask).run([&] {
            files::AtomicFile file(exported);
            file.write("exported");
            file.commit();
            return QString();
        });
        ASSERT_TRUE(outcome.succeeded()) << outcome.text.toStdString();
        const struct stat written = statusOf(exported);
        EXPECT_EQ(written.st_mode & 07777, 0660u);
        EXPECT_EQ(written.st_gid, company);
        expectBenCanUse(exported);
    }
}

// Ann's program replaces Ben's document that only he may write (his umask 022): the new file is
// hers, and the group gets what Ben had, so that Ben still writes his document. A file of a
// group Ann is not in gives no group anything.
TEST_F(SharedFiles, AFileReplacedByAnotherAccountStaysWritableByItsOwner)
{
    const std::function<void(const QString &)> steps[] = {
        [&](const QString &target) { files::copyFile(revision, target, true, target); },
        [&](const QString &target) { replaceInJournaledStep(database, revision, target); },
    };
    for (const mode_t folderMode : {02770, 0770}) {
        share(folderMode);
        for (const auto &step : steps) {
            for (const gid_t group : {company, gid_t(ben)}) {
                SCOPED_TRACE(
                    QString("folder %1, group %2").arg(folderMode, 0, 8).arg(group).toStdString());
                write(document, "old", ben, group, 0644);
                const auto outcome = member(ann, 077).run([&] {
                    step(document);
                    return QString();
                });
                ASSERT_TRUE(outcome.succeeded()) << outcome.text.toStdString();
                const struct stat written = statusOf(document);
                EXPECT_EQ(written.st_uid, ann);
                EXPECT_EQ(written.st_mode & 07777, group == company ? 0664u : 0644u);
                if (group != company)
                    continue;
                EXPECT_EQ(written.st_gid, company);
                const auto benWrites = member(ben).run([&] {
                    QFile file(document);
                    return file.open(QIODevice::Append) ? QString() : file.errorString();
                });
                EXPECT_EQ(benWrites.text, QString());
            }
        }
    }
}

// Ann's program replaces Ben's document, which the administrator let an outsider read by an
// entry of its access-control list: every way of replacing it keeps the entry, so the outsider
// reads the new document, and the group, which Ben is in, gets what Ben had.
TEST_F(SharedFiles, AReplacedFileKeepsItsAccessList)
{
    SKIP_UNLESS_ACCESS_LISTS();
    constexpr uid_t outsider = 61003;
    const std::function<void()> steps[] = {
        [&] { files::copyFile(revision, document, true, document); },
        [&] { replaceInJournaledStep(database, revision, document); },
        [&] {
            files::AtomicFile file(document);
            file.write("new");
            file.commit();
        },
    };
    OtherAccount::grant(root.path(), QStringLiteral("u:%1:x").arg(outsider));
    for (const mode_t folderMode : {02770, 0770}) {
        share(folderMode);
        OtherAccount::grant(folder, QStringLiteral("u:%1:rx").arg(outsider));
        for (const auto &step : steps) {
            SCOPED_TRACE(QString("folder %1").arg(folderMode, 0, 8).toStdString());
            write(document, "old", ben, company, 0640);
            OtherAccount::grant(document, QStringLiteral("u:%1:r").arg(outsider));
            const auto outcome = member(ann, 077).run([&] {
                step();
                return QString();
            });
            ASSERT_TRUE(outcome.succeeded()) << outcome.text.toStdString();
            EXPECT_EQ(statusOf(document).st_uid, ann);
            EXPECT_EQ(OtherAccount(outsider, outsider)
                          .run([&] { return QString::fromLatin1(contentOf(document)); })
                          .text,
                      "new");
            EXPECT_EQ(member(ben)
                          .run([&] {
                              QFile file(document);
                              return file.open(QIODevice::Append) ? QString() : file.errorString();
                          })
                          .text,
                      QString());
            EXPECT_EQ(leftovers(), QStringList());
        }
    }
}

/// Ann's program makes the journaled replacement of the document and dies once it is in place.
void dieWithTheDocumentReplaced(const QString &database, const QString &revision,
                                const QString &document)
{
    const auto outcome = member(ann, 077).run([&]() -> QString {
        auto *step = new files::JournaledReplacement(
            database, key, revision, document,
            files::FileReplacement::Permissions::ReplacedWritable, revision);
        step->putInPlace();
        ::_exit(0);
    });
    ASSERT_TRUE(outcome.succeeded()) << outcome.text.toStdString();
}

/// Settles the journals beside `database` as `uid` would at a login; "settled" or the error.
QString settleAs(uid_t uid, const QString &database)
{
    const auto outcome = member(uid).run([&] {
        files::JournaledReplacement::settleInterrupted(database,
                                                       [](const QStringList &) { return false; });
        return QStringLiteral("settled");
    });
    return outcome.text;
}

// What Ann's program left part way never stops Ben's login: while it waits he goes on, once it
// is dead he settles it, and where he may not put the document right he leaves it to her.
TEST_F(SharedFiles, AnotherAccountsInterruptedStepNeverStopsALogin)
{
    dieWithTheDocumentReplaced(database, revision, document);
    const QStringList journals = QDir(folder).entryList({"Plant.tdb.replacing*"}, QDir::Files);
    ASSERT_EQ(journals.size(), 1);
    EXPECT_EQ(statusOf(folder + "/" + journals.first()).st_mode & 07777, 0660u);
    EXPECT_EQ(contentOf(document), "new");

    {
        // Her program still waiting holds the journal.
        const int held = ::open(QFile::encodeName(folder + "/" + journals.first()).constData(),
                                O_RDWR | O_CLOEXEC);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &lock), 0);
        EXPECT_EQ(settleAs(ben, database), "settled");
        EXPECT_EQ(contentOf(document), "new");
        ::close(held);
    }
    EXPECT_EQ(settleAs(ben, database), "settled");
    EXPECT_EQ(contentOf(document), "old");
    EXPECT_EQ(leftovers(), QStringList());

    // A document in a folder that Ben may read but not change.
    const QString ownFolder = root.filePath("ann");
    QDir(root.path()).mkdir("ann");
    ASSERT_EQ(::chown(QFile::encodeName(ownFolder).constData(), ann, company), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(ownFolder).constData(), 02750), 0);
    const QString annsDocument = ownFolder + "/doc.txt";
    write(annsDocument, "old", ann, company, 0640);
    dieWithTheDocumentReplaced(database, revision, annsDocument);
    EXPECT_EQ(settleAs(ben, database), "settled");
    EXPECT_EQ(contentOf(annsDocument), "new");
    EXPECT_EQ(settleAs(ann, database), "settled");
    EXPECT_EQ(contentOf(annsDocument), "old");
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(QDir(ownFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.txt"});
}

} // namespace
