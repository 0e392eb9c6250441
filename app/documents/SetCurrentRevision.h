#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class DocumentForm;
class FileError;
class Program;
class QWidget;
class Recordset;
class RevisionRecord;
class vuvIVU;
namespace files {
class JournaledReplacement;
}

/// "Set as Current Revision" of the revision window, without the window: the revision that
/// `revision` holds becomes the current revision of its document, whose row is found in the
/// recordset of the document window `document`. The document's file location and current
/// revision are read from its stored row, not from that window's rows, which may be older;
/// the location is read again in the data server's transaction, and a location another user
/// changed meanwhile refuses the change. Every refusal is told once, by the database-error
/// report.
///
/// On the way it may keep the document's present file under a new name for the revision being
/// replaced, and it puts the revision's file in the document's place (or, for a document
/// without a file, where the user chooses). The new file never replaces the document's file
/// before the database has the change: it is copied to a temporary file beside the target
/// first, and renamed over the target inside the data server's transaction, just before the
/// commit. Any failure leaves the old file with the old statuses; success leaves the new file
/// with the new statuses. The step is journaled beside the database (files::JournaledReplacement):
/// when the process is killed part way, settleInterrupted(), run when a session opens the
/// database, puts back the old file or keeps the new one as the database has it, and removes
/// what the step left. The copy kept of the replaced revision's file is journaled the same
/// way: it stays when the replaced revision names it, and is removed (or the file it replaced
/// put back) when not; it never replaces a file that a document or revision names. The
/// replaced revision is pointed at the kept copy by the data server in the change's
/// transaction, as part of setting the revision current: whoever may set it current completes
/// it whole, and one who may not is told so before any file is written. The copy
/// of the revision's file is made before the old one is kept, so that a revision's file that
/// cannot be read ends the command with nothing done. A document whose file is missing is
/// told so before anything is copied, and its revision is not made current. A copy of the
/// replaced revision's file that the user asked for and that fails ends the command likewise:
/// the document's file, that revision's only copy, stays as it is.
///
/// The new document file and the kept copy take the access of the file they replace, or, when
/// new, of the file they copy (files::FileReplacement), so that the others of the group who
/// shared the document's file share its new one.
///
/// Questions and reports go through the program's MessageService and its save file chooser.
class SetCurrentRevision
{
public:
    SetCurrentRevision(Program &program, QWidget *window, RevisionRecord &revision,
                       DocumentForm *document);
    ~SetCurrentRevision();

    /// How the command ended.
    enum class Outcome {
        /// Ended on the way (by the user's answer, or by a failure that was told); the
        /// windows have nothing new to show.
        Stopped,
        /// The revision is current.
        Made,
        /// The data server refused the change (told); what the windows show may be stale.
        Refused,
    };

    /// Runs the command.
    Outcome run();

    /// Called with 0, 1, 2, ... at each point of the file step after which a process cut short
    /// leaves another state: the copy made, in the transaction before and after the rename,
    /// committed, the kept file dropped. Tests cut the process short there.
    std::function<void(int point)> stepReached;

    /// Ends the steps on the database of `session` that killed processes left part way, as
    /// the database has them: a document whose revision became current keeps the new file,
    /// any other gets its old file back; a kept copy stays only when its revision names it.
    /// Throws FileError when a file cannot be put right.
    static void settleInterrupted(vuvIVU &session);

private:
    /// Finds the document's row in `docs`; puts it back where it stood when the row is missing.
    bool findDocument(Recordset &docs, const QVariant &bookmark);
    /// Offers to keep the file of the replaced revision `replacedId` under a name the user
    /// chooses, before the new revision's file takes the document's place. False when the
    /// copy the user asked for failed (told): the command ends with nothing changed.
    bool keepReplacedFile(qint32 replacedId, const QString &documentLocation);
    /// A path the user chooses for the copy of the replaced revision's file, the chooser
    /// proposing `proposed`; empty on Cancel. A file that a document or revision names, or the
    /// copy of the new revision's file waiting beside the document's, is refused, and the user
    /// chooses again.
    QString chooseKeptCopy(const QString &proposed) const;
    /// Offers a location for a document without a file and prepares the copy there; a copy
    /// that fails is told, and the document stays without a file.
    void chooseDocumentLocation(const QString &revisionLocation);
    /// Prepares the copy of the revision's file over the document's; false when it failed
    /// (told) and the command ends.
    bool prepareCopy(const QString &revisionLocation, const QString &documentLocation);
    /// Has the data server make the change, with the prepared copy put in place inside its
    /// transaction; a failure is told.
    Outcome recordChange(bool send);
    /// Refuses the change (EngineError::WriteConflict) when the document's location stored
    /// now is not the one the file step was prepared for. Runs in the change's transaction.
    void requireLocationAsRead() const;
    /// Tells the database error `error` (the database-error report) with what it left as it
    /// was (nothing changed, or, `committed`, the change stands), and returns how the command
    /// ended with it: Refused for a refusal of the data server, else Stopped.
    Outcome refused(const std::exception &error, bool committed = false) const;
    /// A path the user chooses in the save file chooser opened at `start` (a folder, or a
    /// file name proposed in its folder); empty on Cancel.
    QString browseSaveFile(const QString &start) const;
    void report(const QString &text) const;
    /// The file-error report of `error`, followed by `outcome` when given.
    void reportFileError(const QString &title, const QString &from, const QString &to,
                         const std::exception &error, const QString &outcome = {}) const;
    vuvIVU &session() const;
    /// Makes the journaled copy of `src` over `dst`.
    void prepareReplacement(const QString &src, const QString &dst, bool writable);
    /// What a failure of the file step (`error`) left as it was, and what to do.
    QString notMadeCurrent(const FileError &error) const;
    /// The change is committed: the new document file and the kept copy stand.
    void finishFileSteps();
    void reached(int point) const;

    Program &m_program;
    QWidget *m_window;
    RevisionRecord &m_revision;
    DocumentForm *m_document;
    std::shared_ptr<Recordset> m_docs;
    std::unique_ptr<files::JournaledReplacement> m_placement;
    /// The copy of the document's file kept for the replaced revision, in place at
    /// m_keptCopyPath until the change commits or fails.
    std::unique_ptr<files::JournaledReplacement> m_keptCopy;
    QString m_keptCopyPath;
    /// The document's location as stored when the command read it.
    QString m_documentLocation;
    QString m_newDocumentLocation;
};
