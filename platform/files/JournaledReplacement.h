#pragma once

#include "platform/files/FileReplacement.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace files {

/// A FileReplacement whose outcome a transaction of the caller decides, with a journal that
/// lets a later process end it when this one is killed part way: the target is brought to the
/// side the transaction took, and every file the replacement made is removed.
///
///     JournaledReplacement step(database, {key...}, src, dst);
///     ... in the transaction: step.putInPlace(); commit ...
///     step.finish();
///
/// The journal is a file beside `journalBeside` (the database the transaction writes), named
/// after it with ".replacing" and a random tag that also names the replacement's files. It
/// records the target (the file that a link at `dst` leads to: that file is replaced), the
/// tag, whether the target existed, and `key`: what the caller needs to tell later whether its
/// transaction committed. It is written and synced before any other file is made, locked while
/// this object lives, and removed once the replacement is finished or undone. It has the access
/// of `journalBeside` (keepAccess(), without execute permissions), so that everybody who may
/// write that file may settle it. Failures throw FileError.
class JournaledReplacement
{
public:
    /// Tells whether the transaction of the replacement journaled with `key` committed.
    using Committed = std::function<bool(const QStringList &key)>;

    JournaledReplacement(
        const QString &journalBeside, const QStringList &key, const QString &src,
        const QString &dst,
        FileReplacement::Permissions permissions = FileReplacement::Permissions::Replaced,
        const QString &newLike = {});
    /// Undoes the replacement unless it was finished; the journal stays when that fails.
    ~JournaledReplacement();
    JournaledReplacement(const JournaledReplacement &) = delete;
    JournaledReplacement &operator=(const JournaledReplacement &) = delete;

    /// See FileReplacement.
    void putInPlace();
    /// The replacement stands; the journal is removed. Where the file it replaced cannot be
    /// removed yet, the journal stays for settleInterrupted() to end it.
    void finish();
    /// Puts the replaced file back; the journal is removed.
    void undo();

    /// The target as the caller named it.
    const QString &target() const { return m_target; }
    /// See FileReplacement; empty once the replacement has ended.
    QString temporary() const;

    /// Ends the replacements journaled beside `journalBeside` whose processes ended before
    /// they did, as `committed` tells for each, and removes their journals. Journals that a
    /// running process holds are left alone, and so are those of other users that this user
    /// may not open or settle (a permission refused): they wait for somebody who may, and
    /// concern this user no more than files he may not change. The first other failure, or
    /// one on the user's own journal, throws; the journal of that replacement stays for the
    /// next call.
    static void settleInterrupted(const QString &journalBeside, const Committed &committed);

private:
    /// The journal and the replacement. Each step is made away from the window's thread
    /// (ShareWait), as the files may lie on a share that does not answer; a step the person
    /// stopped waiting for throws FileError (ECANCELED) and goes on by itself, and the
    /// replacement is undone once the last step given up has ended, unless it was finished.
    class Step
    {
    public:
        Step(const QString &journalBeside, const QStringList &key, const QString &src,
             const QString &dst, FileReplacement::Permissions permissions, const QString &newLike);
        ~Step();
        Step(const Step &) = delete;
        Step &operator=(const Step &) = delete;

        void putInPlace();
        void finish();
        void undo();
        QString temporary() const { return m_replacement ? m_replacement->temporary() : QString(); }

    private:
        /// Gives the journal the access of `file`, without execute permissions.
        void giveAccessOf(const QString &file) const;
        void removeJournal();

        QByteArray m_journal;
        int m_fd = -1;
        std::unique_ptr<FileReplacement> m_replacement;
    };

    QString m_target;
    std::shared_ptr<Step> m_step;
};

} // namespace files
