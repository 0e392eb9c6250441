/*
 * Runs the new-revision wizard for the document docid. It collects a level and two user fields, a
 * change description, and one of three ways to get the revision's file. The path panel is skipped
 * when the current file is edited in place. setPanelVisible fills that panel with a proposed
 * working-copy path that follows the level until the user types their own. Validation checks the
 * path with workingCopyRefusal, or checks that a completed file exists. CreateRevision makes the
 * working copy as a FileReplacement, adds the revision, and keeps the copy only once the add
 * succeeded.
 */
#include "app/documents/frmWizNewRev.h"

#include "app/common/ErrorText.h"
#include "app/common/Program.h"
#include "app/common/ProgramPicture.h"
#include "app/common/WizardPanels.h"
#include "app/documents/RevisionRules.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/DataError.h"
#include "platform/data/Value.h"
#include "platform/files/FileError.h"
#include "platform/files/FileOps.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/PathParts.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/FormRows.h"
#include "platform/ui/MessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace {

// Panel indexes in the order of the addPanel calls in buildControls.
enum Panel { pnlLevel, pnlDescription, pnlWay, pnlPath, pnlClosing };

/// The topic of the wizard: each panel has its part.
constexpr int helpContext = 131;

// The level field's starting text, handed to SelectPlaceholderOnFocus.
const QString newLevel = QStringLiteral("<New Revision>");
// Doubled in the copy failure message to leave a blank line between the heading and the error
// text.
const QString crlf = QStringLiteral("\r\n");

/// True when the folder of `path` holds at least one ordinary file.
bool folderHoldsAFile(const QString &path)
{
    const QString folder = GetPathPart(path);
    // Hidden files count too. An empty folder part gives false, as does a folder with only
    // subfolders.
    return !folder.isEmpty() && !QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty();
}

/// Why a working copy of the document's file `document` cannot be made at `copy`, before
/// anything is made; empty when it can be tried. A company moved to another place leaves the
/// document's file and the proposed folder at paths that are no more: those are named.
QString workingCopyRefusal(const QString &document, const QString &copy)
{
    struct stat status = {};
    // An empty document location skips this check. stat sets errno on failure, and FileError uses
    // it to describe the cause.
    if (!document.isEmpty() && ::stat(QFile::encodeName(document).constData(), &status) != 0) {
        return FileError::failed(QStringLiteral("Cannot open"), document, errno).description() +
               QStringLiteral(".\n\nThe working copy is made from the document's file. Put the "
                              "file back there (from your backup, for instance), or give the "
                              "document the path where its file is in its Location, then make "
                              "the revision again.");
    }
    const QString folder = GetPathPart(copy);
    // An empty folder part is not checked here; a folder part that names no directory is refused
    // with its cleaned, native form.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        return QStringLiteral("The folder \"%1\" of the working copy does not exist. Choose "
                              "another place with \"...\", or ask the administrator where the "
                              "documents' folder is now.")
            .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)));
    // Reached only after both checks above pass. For example, a copy aimed at an existing but
    // empty folder is refused here.
    if (!folderHoldsAFile(copy))
        return QStringLiteral("Please enter a valid filename for copying");
    return {};
}

} // namespace

frmWizNewRev::frmWizNewRev(Program &program, QWidget *parent) : WizardDialog(program, parent)
{
    buildControls();
}

void frmWizNewRev::buildControls()
{
    setObjectName(QStringLiteral("frmWizNewRev"));
    setHelpContext(helpContext);
    setWindowTitle(tr("New Revision Wizard"));
    Image1->setPixmap(ProgramPicture(64));

    auto *level = new QWidget;
    auto *levelRows = new FormRows(level);
    Label1 = WizardText(QStringLiteral("Label1"),
                        tr("This wizard will assist you in adding a new revision to the "
                           "Tessivo.  "));
    levelRows->addWide(Label1);
    txtRevisionLabel = WizardLineEdit(QStringLiteral("txtRevisionLabel"), 50, newLevel);
    // SelectPlaceholderOnFocus is given the field together with newLevel, the text the field
    // starts with.
    SelectPlaceholderOnFocus(txtRevisionLabel, newLevel);
    txtRevUser1 = WizardLineEdit(QStringLiteral("txtRevUser1"), 50);
    txtRevUser2 = WizardLineEdit(QStringLiteral("txtRevUser2"), 50);
    // These captions are placeholders; LoadNecessaryData replaces them with the configured labels.
    lblRevisionLevel = levelRows->addRow(QStringLiteral("lblRevisionLevel"), tr("Revision Level"),
                                         txtRevisionLabel);
    lblRevUser1 = levelRows->addRow(QStringLiteral("lblRevUser1"), tr("RevUser1"), txtRevUser1);
    lblRevUser2 = levelRows->addRow(QStringLiteral("lblRevUser2"), tr("RevUser2"), txtRevUser2);
    levelRows->finish();
    addPanel(level, QStringLiteral("level"));

    txtChangeDescription = new QPlainTextEdit;
    txtChangeDescription->setObjectName(QStringLiteral("txtChangeDescription"));
    // Tab moves to the next control instead of being typed into the description.
    txtChangeDescription->setTabChangesFocus(true);
    lblChangeDescription =
        WizardText(QStringLiteral("lblChangeDescription"), tr("changedescription"));
    addPanel(WizardListPanel(lblChangeDescription, txtChangeDescription), QStringLiteral("change"));

    auto *way = new QWidget;
    auto *wayRows = new QVBoxLayout(way);
    wayRows->setContentsMargins({});
    Label5 =
        WizardText(QStringLiteral("Label5"), tr("How would you like to create the new revision?"));
    auto *Frame1 = new QGroupBox;
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *options = new QVBoxLayout(Frame1);
    Option3 = new QRadioButton(tr("Make a working copy of the current file for the new revision"));
    Option3->setObjectName(QStringLiteral("Option3"));
    Option4 = new QRadioButton(tr("The new revision has already been completed"));
    Option4->setObjectName(QStringLiteral("Option4"));
    Option5 = new QRadioButton(tr("Edit the current file to create the new revision"));
    Option5->setObjectName(QStringLiteral("Option5"));
    // The three buttons share one group box, so Qt's auto-exclusivity allows only one way at a
    // time.
    for (QRadioButton *option : {Option3, Option4, Option5})
        options->addWidget(option);
    // The question names the choices for a screen reader, which reads it entering them.
    Frame1->setAccessibleName(Label5->text());
    wayRows->addWidget(Label5);
    wayRows->addWidget(Frame1);
    wayRows->addStretch();
    addPanel(way, QStringLiteral("way"));

    auto *path = new QWidget;
    auto *pathRows = new QVBoxLayout(path);
    pathRows->setContentsMargins({});
    // The question about the working copy stands in front of the other whatever the way.
    Label6 = WizardText(QStringLiteral("Label6"),
                        tr("Where would you like to create the working copy?"));
    Label7 = WizardText(QStringLiteral("Label7"), tr("Where is the new revision being stored?"));
    Label7->hide();
    Text1 = new QLineEdit;
    Text1->setObjectName(QStringLiteral("Text1"));
    // The buddy gives Label6's access key to the path field; Label7 has no buddy.
    Label6->setBuddy(Text1);
    auto *browse = BrowseButton(QStringLiteral("Command2"), tr("Choose the file"));
    connect(browse, &QPushButton::clicked, this, [this] { command([this] { Command2_Click(); }); });
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(Text1, 1);
    pathRow->addWidget(browse);
    pathRows->addWidget(Label6);
    pathRows->addWidget(Label7);
    pathRows->addLayout(pathRow);
    pathRows->addStretch();
    addPanel(path, QStringLiteral("file"));

    Label24 = WizardText(QStringLiteral("Label24"),
                         tr("Thats all the information we need for your new revision."));
    Label21 = WizardText(QStringLiteral("Label21"),
                         tr("Please select Next to complete the new revision wizard."));
    addPanel(WizardClosingPanel(Label24, Label21), QStringLiteral("finish"));
}

void frmWizNewRev::LoadNecessaryData()
{
    // Making a working copy is the default way, so the path panel is offered and proposePath fills
    // it on the first pass.
    Option3->setChecked(true);
    DataConfig &config = *program().oZAD->Revision()->DataServer()->Config();
    setFieldCaption(*lblRevisionLevel, config.Label(QStringLiteral("RevisionLevel")));
    setFieldCaption(*lblRevUser1, config.Label(QStringLiteral("RevUser1")));
    setFieldCaption(*lblRevUser2, config.Label(QStringLiteral("RevUser2")));
    setFieldCaption(*lblChangeDescription, config.Label(QStringLiteral("ChangeDescription")));
}

bool frmWizNewRev::Validation(int panel)
{
    QString refusal;
    // A level of only spaces counts as blank.
    if (panel == pnlLevel && txtRevisionLabel->text().trimmed().isEmpty())
        refusal = QStringLiteral("You must enter a value for the revision level.");
    else if (panel == pnlPath && Option3->isChecked())
        refusal = workingCopyRefusal(documentLocation(), Text1->text());
    else if (panel == pnlPath && Option4->isChecked() && !QFileInfo(Text1->text()).isFile())
        refusal = QStringLiteral("That file can not be found");
    if (refusal.isEmpty())
        return true;
    program().messages().inform(refusal, MsgIcon::Exclamation, this);
    return false;
}

bool frmWizNewRev::Testing(int panel)
{
    // Every panel applies except the path panel when the current file is edited in place
    // (Option5).
    return panel != pnlPath || !Option5->isChecked();
}

QString frmWizNewRev::documentLocation() const
{
    // Read each time it is needed, so it reflects the document row as it stands now.
    return fieldText(program().oZAD->Document()->Value(docid, QStringLiteral("Location")));
}

void frmWizNewRev::setPanelVisible(int panel, bool visible)
{
    // The proposal is made just before the path panel shows, so it uses the level and way chosen
    // on earlier panels.
    if (panel == pnlPath && visible)
        proposePath();
    WizardDialog::setPanelVisible(panel, visible);
}

void frmWizNewRev::proposePath()
{
    // A path the user typed or chose stays; only the wizard's own proposal follows the level.
    if (!Text1->text().isEmpty() && Text1->text() != m_proposedPath)
        return;
    const QString proposed = Option3->isChecked() ? proposedWorkingCopy() : QString();
    Text1->setText(proposed);
    // Remembered so the next showing can tell the wizard's own text from the user's.
    m_proposedPath = proposed;
}

QString frmWizNewRev::proposedWorkingCopy() const
{
    const QString document = documentLocation();
    // A document with no file location gets no proposal.
    if (document.isEmpty())
        return {};
    // ProposedRevisionFile derives the folder and name from the document's file and the trimmed
    // level.
    const ProposedFile file = ProposedRevisionFile(document, txtRevisionLabel->text().trimmed());
    return file.folder + file.name;
}

void frmWizNewRev::Command2_Click()
{
    QString proposed;
    const QString path = Text1->text();
    if (path.isEmpty()) {
        // With an empty field the dialog opens at the proposed working copy; otherwise it opens at
        // the folder and name of the typed path.
        proposed = proposedWorkingCopy();
    } else {
        proposed = GetPathPart(path) + GetFileNamePart(path);
    }
    // A working copy is a file still to be made; a completed revision one that exists.
    FileDialogs &files = program().services().files;
    const QString filter = QStringLiteral("All Files (*)");
    const QString chosen = Option3->isChecked() ? files.saveFileName(this, {}, proposed, filter)
                                                : files.openFileName(this, {}, proposed, filter);
    // A cancelled dialog returns an empty name and leaves the field as it was.
    if (!chosen.isEmpty())
        Text1->setText(chosen);
}

void frmWizNewRev::Finished()
{
    CreateRevision();
}

void frmWizNewRev::CreateRevision()
{
    QString location;
    // The working copy stands only once the revision is stored: a revision that is not made
    // leaves no copy, and a file the copy replaced is put back.
    std::optional<files::FileReplacement> workingCopy;
    // Each way sets location differently: the working copy's path, the completed file's path, or
    // the document's own file.
    if (Option3->isChecked()) {
        const QString document = documentLocation();
        // With no document file or no target path, no copy is made and the revision is added with
        // an empty location.
        if (!document.isEmpty() && !Text1->text().isEmpty()) {
            try {
                // A complete copy replaces a file there; a copy onto itself is refused. A new
                // copy is the revision's to edit: it gets its folder's access, not the
                // read-only mark the document's file has while people read it.
                files::refuseReadOnly(Text1->text());
                workingCopy.emplace(document, Text1->text(),
                                    files::FileReplacement::Permissions::Folder);
                // Any failure in these three steps is caught below, and the wizard returns before
                // a revision is added.
                workingCopy->putInPlace();
            } catch (const std::exception &error) {
                program().messages().inform(QStringLiteral("Unable to copy file:") + crlf + crlf +
                                                ErrorDescription(error),
                                            MsgIcon::Critical, this);
                return;
            }
            location = Text1->text();
        }
    } else if (Option4->isChecked()) {
        // The completed file's path is taken as it stands; Validation already made sure it is a
        // file.
        location = Text1->text();
    } else {
        // Editing in place points the revision at the document's own file.
        location = documentLocation();
    }
    vuvIVU &zad = *program().oZAD;
    try {
        id = zad.Revision()->Add(docid, txtRevisionLabel->text(), txtRevUser1->text(),
                                 txtRevUser2->text(), txtChangeDescription->toPlainText(), location,
                                 false, zad.DataServer()->Profile()->UserID(), {});
    } catch (const DataError &error) {
        // Any other data error leaves this method, and the working copy is dropped as workingCopy
        // goes out of scope.
        if (error.number() != EngineError::RecordDeleted)
            throw;
        // Another user deleted the document: there is nothing left to make a revision of.
        program().messages().tellError(error, error.description(), MsgIcon::Exclamation, this);
        // Canceled also marks the wizard cancelled.
        Canceled();
        return;
    }
    // Reached only after Add returned an id, so the copy is made final only for a stored revision.
    if (workingCopy)
        workingCopy->finish();
    accept();
}

void frmWizNewRev::Canceled()
{
    // Set before the base class handles the cancel, so Cancel already reads true by then.
    Cancel = true;
    WizardDialog::Canceled();
}
