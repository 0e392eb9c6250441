#pragma once

#include "app/documents/RevisionRecord.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class CommandBar;
class DocumentForm;
class ListViewAdapter;
class NullableDateEdit;
class Program;
class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidgetItem;
class Recordset;

/// The revision window: one revision of a document, its fields and file, its status and its
/// approval list with the approvers' notes, and the commands of the revision road (routing,
/// approving, rejecting, "Set as Current Revision"). A document window opens one per revision
/// through ShowRevision, which sets DocForm before SetupRevForm.
///
/// The fields are written when the user leaves the revision (OK, Cancel, closing, and before
/// the window loads a revision again): once the revision was shown with a field that is not
/// empty, or a field was edited, every such leave saves. An approver's notes are kept for that
/// approver when another approver is chosen, before a reload and on closing. The revision
/// record (RevisionRecord) does the work; the data server checks the rights of every write
/// again, and every command checks its own condition again when it runs.
class frmRevision : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmRevision(Program &program, QWidget *parent = nullptr);
    ~frmRevision() override;

    /// The document window that opened this one (it implements DocumentForm); the revision
    /// window asks a document window that has closed nothing.
    QPointer<QWidget> DocForm;

    /// The revision's row (the data server's GetRevRS); null before SetupRevForm.
    std::shared_ptr<Recordset> rs() const { return m_record.rs(); }

    /// Saves what the window shows when it was changed, then shows the revision `RevisionID`;
    /// a save the user cancels or that another user's change refused keeps the revision shown
    /// with the user's changes (a save refused otherwise is told and gives way).
    void SetupRevForm(qint32 RevisionID);
    /// Writes the window's fields that the user changed (RevisionRecord::save); false when the
    /// user cancelled or the save was refused (told); the window keeps the edits, and after
    /// another user's change shows what that user stored in the fields its user left alone.
    bool SaveData();
    /// Enables the record fields for a super user, an owner of the document, or a user who
    /// may act as an owner; disables them for everyone else.
    void HandleSecurity();
    /// Captions from the labels configured for revisions.
    void SetupLabels();

protected:
    /// Saves first (a cancelled save keeps the window open, a refused one asks whether to close
    /// and lose the edits), keeps pending notes, and refreshes the document window's list of
    /// revisions.
    void closeEvent(QCloseEvent *event) override;
    /// Escape closes the window, as Cancel does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    using Handler = std::function<void(frmRevision &, QAction *)>;

    void buildControls();
    void LoadReportBand();
    DocumentForm *documentForm() const;
    RevisionFields shownFields() const;
    /// Puts the record's fields into the controls.
    void showFields();
    /// Shows the revision's state as its row now stands.
    void showStatus();
    /// SaveData without telling a refusal: false with `refusal` empty when the user cancelled,
    /// else with the refusal's text (m_refusedByOthers when another user's change refused it).
    bool saveEdits(QString &refusal);
    void showApprovals();
    /// The approver whose notes the notes box shows; empty when none is chosen.
    QString selectedApprover() const;
    /// Whether the user may approve or reject for the approver selected now.
    bool CanApproveSelected() const;
    void lstViewApprovals_ItemClick();
    /// Keeps the notes typed for their approver; failures are shown.
    void storeNotes();
    void Command3_Click();

    void barMain_ToolClick(const QString &band, const QString &tool, QAction *action);
    void barMain_BandOpen(const QString &band);
    static const QHash<QString, Handler> &commands();
    /// Runs `command` as a command of the window; inside a running command as a part of it.
    void command(const std::function<void()> &command);
    /// Runs a command of the revision road and shows the revision again.
    void roadCommand(const std::function<void()> &change);
    void DoRouteRevision();
    void DoApproveRevision();
    /// Rejects for the approver whose row was chosen last (whose notes the notes box holds).
    void DoRejectRevision();
    void DoSetCurrentRevision();

    Program &m_program;
    RevisionRecord m_record;
    bool bCommandBusy = false;
    bool m_changed = false;
    /// The last save was refused because another user changed the revision since it was read.
    bool m_refusedByOthers = false;
    bool m_notesChanged = false;
    /// The approver of the notes box's text.
    QString m_notesApprover;
    bool m_fillingApprovals = false;

    CommandBar *barMain = nullptr;
    QTabWidget *SSTab1 = nullptr;
    QLineEdit *txtRevisionLevel = nullptr;
    QLineEdit *txtUser1 = nullptr;
    QLineEdit *txtuser2 = nullptr;
    QPlainTextEdit *txtChangeDescription = nullptr;
    QLineEdit *txtLocation = nullptr;
    QPushButton *Command3 = nullptr;
    NullableDateEdit *dateEffective = nullptr;
    QList<QLabel *> label;
    QLabel *LabelLocation = nullptr;
    QLabel *lblStatus = nullptr;
    ListViewAdapter *lstViewApprovals = nullptr;
    QPlainTextEdit *Text1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *cmdCancel = nullptr;
};
