#include "app/documents/SetCurrentRevision.h"

#include "app/common/ChooserFolder.h"
#include "app/common/ErrorText.h"
#include "app/common/Program.h"
#include "app/documents/DocumentForm.h"
#include "app/documents/RevisionRecord.h"
#include "app/documents/RevisionRules.h"
#include "dataserver/Module1.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Connection.h"
#include "platform/data/Criterion.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/files/FileError.h"
#include "platform/files/FileOps.h"
#include "platform/files/JournaledReplacement.h"
#include "platform/files/ShareWait.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageService.h"

#include <QFileInfo>
#include <cerrno>

namespace {

const QString crlf = QStringLiteral("\r\n");
/// What a Set as Current that failed before its change was stored left as it was.
const QString nothingChanged = QStringLiteral(
    "The revision was not made current: the document keeps its file and its current revision.");
/// The source of the refusals the command makes itself, as the data server's own.
const QString SetCurrentSource = QStringLiteral("SetAsCurrentRevision");
/// The source of the file errors the reports name.
const QString fileErrorSource = QStringLiteral("Tessivo");

/// Puts a recordset back on a remembered row (none: leaves it) on every way out.
class ReturnTo
{
public:
    ReturnTo(Recordset &rs, QVariant bookmark) : m_rs(rs), m_bookmark(std::move(bookmark)) {}
    ~ReturnTo()
    {
        if (!m_bookmark.isValid())
            return;
        try {
            m_rs.setBookmark(m_bookmark);
        } catch (const DataError &) {
            // The row is gone: the recordset stays where the command left it.
        }
    }
    ReturnTo(const ReturnTo &) = delete;
    ReturnTo &operator=(const ReturnTo &) = delete;

private:
    Recordset &m_rs;
    QVariant m_bookmark;
};

/// The path of the database file of `session`, beside which the file steps are journaled: the
/// file itself, whatever link the session opened it by, so that every program on it finds them.
QString databasePath(vuvIVU &session)
{
    return files::followLinks(session.DataServer()->Connection()->database()->path());
}

qint64 errorNumber(const std::exception &error)
{
    if (const auto *fileError = dynamic_cast<const FileError *>(&error))
        return fileError->osError();
    if (const auto *dataError = dynamic_cast<const DataError *>(&error))
        return dataError->number();
    return 0;
}

/// True for a refusal by the data server: its own errors, numbered from appError(0), and a
/// change refused because another user changed or deleted what the command read.
bool refusedByDataServer(const std::exception &error)
{
    const auto *dataError = dynamic_cast<const DataError *>(&error);
    if (!dataError)
        return false;
    const qint32 number = dataError->number();
    return number == EngineError::WriteConflict || number == EngineError::RecordDeleted ||
           quint32(number) - quint32(DataError::appError(0)) < 0x10000u;
}

QString errorSource(const std::exception &error)
{
    const auto *dataError = dynamic_cast<const DataError *>(&error);
    return dataError ? dataError->source() : fileErrorSource;
}

/// The journal of the copy kept of a replaced revision's file is keyed with this word, the
/// revision and the copy's path; that of the document's file step with the document and the
/// revision that becomes its current one.
const QString keptCopyKey = QStringLiteral("KeptCopy");

bool isKeptCopy(const QStringList &key)
{
    return key.size() == 3 && key.value(0) == keptCopyKey;
}

/// True when the replaced revision of a kept copy's journal names the copy as its file.
bool keptCopyNamed(vuvIVU &session, const QStringList &key)
{
    const auto replaced = session.Revision()->GetRevRS(key.value(1).toInt());
    const bool named = replaced->RecordCount() > 0 &&
                       fieldText(replaced->value(QStringLiteral("Location"))) == key.value(2);
    replaced->Close();
    return named;
}

/// True when the revision of a file step's journal is its document's current one.
bool madeCurrent(vuvIVU &session, const QStringList &key)
{
    const QVariant current =
        session.Document()->Value(key.value(0), QStringLiteral("CurrentRevID"));
    return !isEmpty(current) && !isNull(current) && current.toString() == key.value(1);
}

} // namespace

SetCurrentRevision::SetCurrentRevision(Program &program, QWidget *window, RevisionRecord &revision,
                                       DocumentForm *document)
    : m_program(program), m_window(window), m_revision(revision), m_document(document)
{
}

SetCurrentRevision::~SetCurrentRevision() = default;

vuvIVU &SetCurrentRevision::session() const
{
    return *m_program.oZAD;
}

void SetCurrentRevision::reached(int point) const
{
    if (stepReached)
        stepReached(point);
}

void SetCurrentRevision::prepareReplacement(const QString &src, const QString &dst, bool writable)
{
    // The journal names the change the step belongs to: the document and the revision that
    // becomes its current one.
    m_placement = std::make_unique<files::JournaledReplacement>(
        databasePath(session()),
        QStringList{m_revision.DocumentID(), QString::number(m_revision.RevisionID())}, src, dst,
        writable ? files::FileReplacement::Permissions::ReplacedWritable
                 : files::FileReplacement::Permissions::Replaced,
        src);
    reached(0);
}

void SetCurrentRevision::settleInterrupted(vuvIVU &session)
{
    files::JournaledReplacement::settleInterrupted(
        databasePath(session), [&session](const QStringList &key) {
            return isKeptCopy(key) ? keptCopyNamed(session, key) : madeCurrent(session, key);
        });
}

void SetCurrentRevision::report(const QString &text) const
{
    m_program.messages().inform(text, MsgIcon::Critical, m_window);
}

void SetCurrentRevision::reportFileError(const QString &title, const QString &from,
                                         const QString &to, const std::exception &error,
                                         const QString &outcome) const
{
    const QString text = FileErrorReport(title, from, to, errorSource(error),
                                         ErrorDescription(error), errorNumber(error));
    report(outcome.isEmpty() ? text : text + crlf + crlf + outcome);
}

QString SetCurrentRevision::browseSaveFile(const QString &start) const
{
    // The chooser asks before it replaces a file.
    return m_program.services().files.saveFileName(m_window, QString(), start,
                                                   QStringLiteral("All Files (*)"));
}

SetCurrentRevision::Outcome SetCurrentRevision::run()
{
    if (!m_revision.exists())
        return Outcome::Stopped;
    const ShareWait::Step step(
        QStringLiteral("setting revision %1 current")
            .arg(fieldText(m_revision.rs()->value(QStringLiteral("RevisionLevel")))));
    // Whoever may set the revision current completes every step of it: one who may not is
    // told so before any file is written.
    try {
        session().Revision()->requireSetCurrentRight(m_revision.DocumentID());
    } catch (const DataError &error) {
        return refused(error);
    }
    Recordset &rs = *m_revision.rs();
    const QString revisionLocation = fieldText(rs.value(QStringLiteral("Location")));
    // No is the default: a revision made current cannot be taken back.
    if (revisionLocation.isEmpty() &&
        m_program.messages().askDefaultNo(
            QStringLiteral("There is no file location specified for this new revision.  Would you "
                           "like to continue?"),
            MsgButtons::YesNo, MsgIcon::None, m_window) != MsgAnswer::Yes)
        return Outcome::Stopped;

    m_docs = m_document ? m_document->DocumentRows() : nullptr;
    const QVariant bookmark =
        m_docs && !m_docs->Eof() && !m_docs->Bof() ? m_docs->Bookmark() : QVariant();
    if (!m_docs || !findDocument(*m_docs, bookmark)) {
        report(QStringLiteral("ZAD Error: Error Setting Current Revision") + crlf + crlf +
               QStringLiteral("Unable to load Document data from document form.  Try closing") +
               crlf +
               QStringLiteral("this revision form and the document detail window.  Then reopen") +
               crlf + QStringLiteral("both and try the operation again.") + crlf + crlf +
               nothingChanged);
        return Outcome::Stopped;
    }
    const ReturnTo returnTo(*m_docs, bookmark);
    // The document's file and current revision as stored now: the document window's rows may
    // have been read before another user changed them.
    const auto document = session().Document()->Record(m_revision.DocumentID());
    if (document->RecordCount() == 0)
        return refused(recordGone(QStringLiteral("document"), SetCurrentSource));
    m_documentLocation = fieldText(document->value(QStringLiteral("Location")));
    const QVariant currentRevId = document->value(QStringLiteral("CurrentRevID"));
    document->Close();
    // The copy of the revision's file is prepared before the old file is kept: a copy that
    // cannot be made ends the command with nothing done.
    bool copied = false;
    try {
        copied = !revisionLocation.isEmpty() && !m_documentLocation.isEmpty() &&
                 !files::isSameFile(m_documentLocation, revisionLocation);
    } catch (const std::exception &error) {
        reportFileError(
            QStringLiteral("ZAD Error Occured : Copying New Revision to Document Location"),
            revisionLocation, m_documentLocation, error, nothingChanged);
        return Outcome::Stopped;
    }
    if (copied && !prepareCopy(revisionLocation, m_documentLocation))
        return Outcome::Stopped;
    // A revision that is current already replaces nothing. When the copy the user asked for
    // of the replaced revision's file fails, the document's file is that revision's only
    // copy: the command ends without replacing it.
    if (!isNull(currentRevId) && currentRevId.toInt() != m_revision.RevisionID() &&
        !keepReplacedFile(currentRevId.toInt(), m_documentLocation))
        return Outcome::Stopped;
    if (!revisionLocation.isEmpty() && m_documentLocation.isEmpty())
        chooseDocumentLocation(revisionLocation);

    const vuvIVU &zad = session();
    const NotificationChoice choice =
        setCurrentNotification({zad.AppOption(aoSendActions), zad.AppOption(aoNotifyApprovalReq),
                                zad.AppOption(aoUserDecision)});
    const bool send =
        choice.ask ? m_program.messages().ask(
                         QStringLiteral("Would you like to send actions to notify the users of "
                                        "this document that a new revision exists?"),
                         MsgButtons::YesNo, MsgIcon::Question, m_window) == MsgAnswer::Yes
                   : choice.send;
    return recordChange(send);
}

bool SetCurrentRevision::findDocument(Recordset &docs, const QVariant &bookmark)
{
    if (docs.RecordCount() > 0) {
        docs.MoveFirst();
        docs.Find(Criterion::equals(QStringLiteral("DocumentID"), m_revision.DocumentID()));
        if (!docs.Eof())
            return true;
    }
    const ReturnTo back(docs, bookmark);
    return false;
}

bool SetCurrentRevision::keepReplacedFile(qint32 replacedId, const QString &documentLocation)
{
    const auto replaced = session().Revision()->GetRevRS(replacedId);
    if (replaced->RecordCount() == 0 || documentLocation.isEmpty())
        return true;
    const QString replacedLocation = fieldText(replaced->value(QStringLiteral("Location")));
    // A replaced revision with a file of its own keeps it.
    if (!replacedLocation.isEmpty() && replacedLocation != documentLocation)
        return true;
    if (m_program.messages().ask(
            QStringLiteral("Would you like to save a copy of the old revision"), MsgButtons::YesNo,
            MsgIcon::Question, m_window) != MsgAnswer::Yes)
        return true;
    // The copy is journaled like the file step: a process killed before the row names it
    // leaves no part of it behind. The row names it in the change's transaction.
    QString path;
    try {
        // Named as the revision window names a revision's own file: after the document's
        // file and the old revision's level, beside the document's file.
        const ProposedFile proposed = ProposedRevisionFile(
            documentLocation, fieldText(replaced->value(QStringLiteral("RevisionLevel"))));
        path = chooseKeptCopy(proposed.folder + proposed.name);
        if (path.isEmpty())
            return true;
        files::refuseReadOnly(path);
        m_keptCopy = std::make_unique<files::JournaledReplacement>(
            databasePath(session()), QStringList{keptCopyKey, QString::number(replacedId), path},
            documentLocation, path, files::FileReplacement::Permissions::Folder);
        m_keptCopy->putInPlace();
    } catch (const std::exception &error) {
        reportFileError(
            QStringLiteral("ZAD Error Occured : Copying Current File to Old Revision Copy"),
            documentLocation, path, error, nothingChanged);
        m_keptCopy.reset();
        return false;
    }
    m_keptCopyPath = path;
    return true;
}

QString SetCurrentRevision::chooseKeptCopy(const QString &proposed) const
{
    for (;;) {
        const QString path = browseSaveFile(proposed);
        if (path.isEmpty())
            return {};
        // The copy of the revision's file waits beside the document's file under a name of
        // its own until it takes the document's place.
        const QString waiting = m_placement ? m_placement->temporary() : QString();
        const QString owner = !waiting.isEmpty() && files::isSameFile(path, waiting)
                                  ? QStringLiteral("the new revision until it takes the "
                                                   "document's place")
                                  : session().Revision()->FileOwner(path);
        if (owner.isEmpty())
            return path;
        m_program.messages().inform(
            QStringLiteral("\"%1\" is the file of %2.  The copy of the old revision may not "
                           "replace it: choose another file.")
                .arg(path, owner),
            MsgIcon::Exclamation, m_window);
    }
}

void SetCurrentRevision::chooseDocumentLocation(const QString &revisionLocation)
{
    if (m_program.messages().ask(QStringLiteral("No location for the document has been specified.  "
                                                "Would you like to specify one now?"),
                                 MsgButtons::YesNo, MsgIcon::None, m_window) != MsgAnswer::Yes)
        return;
    const QString path = browseSaveFile(DocumentsFolder());
    if (path.isEmpty())
        return;
    try {
        prepareReplacement(revisionLocation, path, false);
        m_newDocumentLocation = path;
    } catch (const std::exception &error) {
        reportFileError(QStringLiteral("ZAD Error Occured : Specifying Current File Location"),
                        revisionLocation, path, error,
                        QStringLiteral("The document was given no location, and the revision's "
                                       "file was not copied: it stays at \"%1\".  Setting the "
                                       "revision current goes on.")
                            .arg(revisionLocation));
    }
}

bool SetCurrentRevision::prepareCopy(const QString &revisionLocation,
                                     const QString &documentLocation)
{
    const QString title =
        QStringLiteral("ZAD Error Occured : Copying New Revision to Document Location");
    try {
        const std::optional<bool> there = ShareWait::run<bool>(
            documentLocation, [documentLocation] { return QFileInfo::exists(documentLocation); });
        if (!there)
            throw FileError::failed(QStringLiteral("Cannot reach"), documentLocation, ECANCELED);
        if (!*there) {
            // The document's file cannot be opened: the failure is reported before anything is
            // copied, and the revision is not made current. The user is told the ways on.
            reportFileError(
                title, revisionLocation, documentLocation,
                FileError::failed(QStringLiteral("Cannot open"), documentLocation, ENOENT),
                QStringLiteral("The revision was not made current: the document's file must be "
                               "there to be replaced.  Put it back at \"%1\" (from your backup, "
                               "for instance), or give the document the path where its file is, "
                               "or empty the document's Location to choose a new place for it; "
                               "then set the revision current again.  The revision window's "
                               "help (F1) tells more under \"When the document's file is "
                               "missing\".")
                    .arg(documentLocation));
            return false;
        }
        // The new file is written with the read-only attribute cleared.
        prepareReplacement(revisionLocation, documentLocation, true);
        return true;
    } catch (const std::exception &error) {
        reportFileError(title, revisionLocation, documentLocation, error, nothingChanged);
        return false;
    }
}

void SetCurrentRevision::requireLocationAsRead() const
{
    // The file step was prepared for the location read: another one stored since would leave
    // the document's file and its current revision apart.
    const QString stored =
        fieldText(session().Document()->Value(m_revision.DocumentID(), QStringLiteral("Location")));
    if (stored != m_documentLocation)
        throw DataError(EngineError::WriteConflict, SetCurrentSource,
                        QStringLiteral("Another user changed the location of this document's "
                                       "file since it was read: nothing was done."));
}

SetCurrentRevision::Outcome SetCurrentRevision::refused(const std::exception &error,
                                                        bool committed) const
{
    // A database lost under the step is told once, with what becomes of its windows.
    if (!committed && m_program.messages().tellsLoss(error, m_window))
        return Outcome::Stopped;
    report(DatabaseErrorReport(QStringLiteral("ZAD Error Occured : Database Changes while "
                                              "setting a current revision failed"),
                               errorSource(error), ErrorDescription(error), errorNumber(error)) +
           crlf + crlf +
           (committed ? QStringLiteral("The revision was made current all the same: the "
                                       "document has its file and its new current revision.")
                      : nothingChanged));
    return refusedByDataServer(error) ? Outcome::Refused : Outcome::Stopped;
}

SetCurrentRevision::Outcome SetCurrentRevision::recordChange(bool send)
{
    Recordset &rs = *m_revision.rs();
    const QString documentId = m_revision.DocumentID();
    const qint32 revisionId = m_revision.RevisionID();
    const QString revisionLocation = fieldText(rs.value(QStringLiteral("Location")));
    const QString target = m_placement ? m_placement->target() : QString();
    bool committing = false;
    try {
        session().Revision()->SetAsCurrentRevision(
            rs, m_docs, send,
            [&] {
                requireLocationAsRead();
                if (!m_newDocumentLocation.isEmpty())
                    session().Document()->SetValue(documentId, QStringLiteral("Location"),
                                                   m_newDocumentLocation);
                if (m_placement) {
                    reached(1);
                    m_placement->putInPlace();
                    reached(2);
                }
                committing = true;
            },
            m_keptCopyPath);
    } catch (const std::exception &error) {
        // A notice that could not be sent fails after the change was committed: it stands.
        // A revision another user made current meanwhile is not this command's change.
        const bool committed =
            committing &&
            session().Document()->Value(documentId, QStringLiteral("CurrentRevID")).toInt() ==
                revisionId;
        if (committed)
            finishFileSteps();
        // Not committed: the old file goes back, and the kept copy goes.
        m_placement.reset();
        m_keptCopy.reset();
        if (!committed && dynamic_cast<const FileError *>(&error)) {
            reportFileError(
                QStringLiteral("ZAD Error Occured : Copying New Revision to Document Location"),
                revisionLocation, target, error,
                notMadeCurrent(dynamic_cast<const FileError &>(error)));
            return Outcome::Stopped;
        }
        const Outcome outcome = refused(error, committed);
        return committed ? Outcome::Made : outcome;
    }
    finishFileSteps();
    return Outcome::Made;
}

QString SetCurrentRevision::notMadeCurrent(const FileError &error) const
{
    QString text = nothingChanged;
    if (!m_keptCopyPath.isEmpty()) {
        text.chop(1);
        text += QStringLiteral(", and no copy of the old revision was kept at \"%1\".")
                    .arg(m_keptCopyPath);
    }
    // A share that refuses to replace a file some program has open says the file is busy.
    if (error.osError() == EBUSY)
        text += QStringLiteral("  A network share refuses to replace a file that a program has "
                               "open: close the document's file wherever it is open, then set "
                               "the revision current again.");
    return text;
}

void SetCurrentRevision::finishFileSteps()
{
    if (m_keptCopy)
        m_keptCopy->finish();
    if (m_placement) {
        reached(3);
        m_placement->finish();
        reached(4);
    }
}
