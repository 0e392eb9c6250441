/*
 * A window for one revision of a document: one tab edits its level, effective date, two user
 * fields, change description and file location, and the other lists its approvers with their
 * decisions and notes. m_record loads, saves and routes the revision, and SetupRevForm is the one
 * path that saves pending edits, stores notes, loads a revision and refreshes fields, status,
 * approvals and enabled controls. Buttons, menu opens and the load run inside command() under
 * bCommandBusy, and route, approve and reject go through roadCommand, which reloads the form
 * afterwards. m_changed marks unsaved field edits, m_notesChanged and m_notesApprover tie typed
 * notes to one approver, and m_fillingApprovals mutes the list's selection handling while it is
 * refilled.
 */
#include "app/documents/frmRevision.h"

#include "app/common/ColumnSizes.h"
#include "app/common/DesktopCommands.h"
#include "app/common/EditCommands.h"
#include "app/common/ErrorText.h"
#include "app/common/ListWindows.h"
#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "app/common/ProgramEnd.h"
#include "app/common/StoredChanges.h"
#include "app/common/WindowHelpers.h"
#include "app/documents/DocumentForm.h"
#include "app/documents/SetCurrentRevision.h"
#include "app/reports/PrintReport.h"
#include "app/reports/ReportTools.h"
#include "dataserver/Enumerations.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/utilities/Utilities.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/files/PathParts.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/CommandScope.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/FormRows.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NullableDateEdit.h"
#include "platform/ui/ScreenReader.h"
#include "platform/ui/StandardPictures.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace ToolTable;

namespace {

// The help context handed to RunListTool with each tool click, for the tools the window shares
// with the lists.
constexpr int helpContextId = 102;

/// The configuration key of each element of `label`, with its designed caption.
const std::pair<const char *, const char *> labelKeys[] = {
    {"EffectiveDate", "Effective Date"},
    {"RevisionLevel", "Revision Level"},
    {"RevUser1", "Rev User 1"},
    {"RevUser2", "Rev User 2"},
    {"ChangeDescription", "Change Description"},
};

// The opener entries open the popup band named last; bndReports starts with no tools, and the
// constructor's LoadReportBand hands the bar to LoadReportTools.
QList<BandSpec> bands()
{
    return {
        {"MnuBand1",
         BandKind::MenuBar,
         {tool("Open Document", "&Open Document"), tool("Cut", "Cu&t"), tool("Copy", "&Copy"),
          tool("Paste", "&Paste"), opener("Revision", "&Revision", "bndRevision"),
          opener("Approval", "&Approval", "bndApproval"),
          opener("Reports", "R&eports", "bndReports"), tool("Help", "&Help")}},
        {"bndRevision",
         BandKind::Popup,
         {tool("Set as Current Revision"), tool("Route Revision for Approval")}},
        {"bndApproval", BandKind::Popup, {tool("Approve", "&Approve"), tool("Reject", "&Reject")}},
        {"bndReports", BandKind::Popup, {}},
    };
}

/// An approval status that is a decision: approved or rejected.
bool decided(const QVariant &status)
{
    // The status is compared as an integer, so a null or non-numeric status reads as 0 and is
    // never a decision.
    const int value = status.toInt();
    return value == asApproved || value == asRejected;
}

/// The list row's picture for an approval status: 1 approved, 2 rejected, none for pending.
int approvalImage(const QVariant &status)
{
    // A decided status is returned unchanged as the picture number, and any other status gives 0.
    return decided(status) ? status.toInt() : 0;
}

} // namespace

// The window deletes itself once a close is accepted.
frmRevision::frmRevision(Program &program, QWidget *parent)
    : QMainWindow(parent), m_program(program), m_record(program, this)
{
    setObjectName(QStringLiteral("frmRevision"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    // Form_Load
    command([this] {
        // Inside command() so that an error while reading the configuration or the report tools is
        // reported by CommandScope instead of escaping the constructor.
        SetupLabels();
        LoadReportBand();
    });
    // The notes box stays disabled until lstViewApprovals_ItemClick picks an approver whose notes
    // the user may write.
    EnableControl(Text1, false);
    resize(560, 440);
    // The form is centred first and LoadFormPosition runs afterwards, so any position it sets
    // wins.
    Utilities::CenterForm(this, 0, 0, 0, 0);
    LoadFormPosition(m_program, this);
}

frmRevision::~frmRevision() = default;

void frmRevision::buildControls()
{
    barMain = new CommandBar(*this, bands());
    connect(barMain, &CommandBar::toolClicked, this, &frmRevision::barMain_ToolClick);
    connect(barMain, &CommandBar::bandOpened, this, &frmRevision::barMain_BandOpen);

    auto *centre = new QWidget(this);
    auto *layout = new QVBoxLayout(centre);
    SSTab1 = new QTabWidget(centre);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    layout->addWidget(SSTab1);

    auto *record = new QWidget;
    auto *rows = new FormRows(record);
    // A box of a text column stops at its size; the location is a memo.
    const auto lineEdit = [&](const char *name, const char *column = nullptr) {
        auto *box = new QLineEdit;
        box->setObjectName(QLatin1String(name));
        if (column)
            box->setMaxLength(ColumnSize(QStringLiteral("Revisions"), QLatin1String(column)));
        connect(box, &QLineEdit::textChanged, this, [this] { m_changed = true; });
        return box;
    };
    txtRevisionLevel = lineEdit("txtRevisionLevel", "RevisionLevel");
    dateEffective = new NullableDateEdit;
    dateEffective->setObjectName(QStringLiteral("dateEffective"));
    // The effective date can only be picked inside the range given by firstEffectiveDate and
    // lastEffectiveDate.
    dateEffective->setDateRange(firstEffectiveDate(), lastEffectiveDate());
    txtUser1 = lineEdit("txtUser1", "RevUser1");
    txtuser2 = lineEdit("txtuser2", "RevUser2");
    txtChangeDescription = new QPlainTextEdit;
    txtChangeDescription->setObjectName(QStringLiteral("txtChangeDescription"));
    txtChangeDescription->setTabChangesFocus(true);
    txtChangeDescription->setMinimumHeight(txtChangeDescription->fontMetrics().lineSpacing() * 5);
    connect(txtChangeDescription, &QPlainTextEdit::textChanged, this, [this] { m_changed = true; });
    txtLocation = lineEdit("txtLocation");
    Command3 = new QPushButton(QStringLiteral("..."));
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setToolTip(QStringLiteral("Choose the revision's file"));
    Command3->setAccessibleName(QStringLiteral("Choose the revision's file\u2026"));
    // The button is as wide as four dots of its font plus 16 pixels for its frame.
    Command3->setFixedWidth(Command3->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    connect(Command3, &QPushButton::clicked, this,
            [this] { command([this] { Command3_Click(); }); });
    auto *location = new QWidget;
    auto *locationRow = new QHBoxLayout(location);
    locationRow->setContentsMargins(0, 0, 0, 0);
    locationRow->addWidget(txtLocation);
    locationRow->addWidget(Command3);

    // In the order of `labelKeys`, rows in the order of the window.
    QWidget *fields[] = {dateEffective, txtRevisionLevel, txtUser1, txtuser2, txtChangeDescription};
    // Indexes into labelKeys and fields in window order: Revision Level (1) comes above Effective
    // Date (0), then 2, 3, 4. label[] stays indexed as labelKeys, so label[0] is still the date's
    // caption.
    const int rowOrder[] = {1, 0, 2, 3, 4};
    label.resize(std::size(labelKeys));
    for (const int index : rowOrder) {
        label[index] = rows->addRow(QStringLiteral("label_%1").arg(index),
                                    QLatin1String(labelKeys[index].second), fields[index]);
        // The Tag holds the configuration key that SetupLabels looks up for this caption.
        label[index]->setProperty("Tag", QLatin1String(labelKeys[index].first));
    }
    LabelLocation =
        rows->addRow(QStringLiteral("LabelLocation"), QStringLiteral("Location"), location);
    LabelLocation->setBuddy(txtLocation);
    auto *Frame1 = new QGroupBox;
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *status = new QHBoxLayout(Frame1);
    auto *Label4 = new QLabel(QStringLiteral("Status"));
    Label4->setObjectName(QStringLiteral("Label4"));
    lblStatus = new QLabel;
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    status->addWidget(Label4);
    status->addWidget(lblStatus, 1);
    rows->addWide(Frame1);
    // The change description takes the spare height.
    int descriptionRow = 0, column = 0, rowSpan = 0, columnSpan = 0;
    // FormRows is asked for the grid row of the description box so that the stretch lands on that
    // row and not on a fixed index.
    rows->getItemPosition(rows->indexOf(txtChangeDescription), &descriptionRow, &column, &rowSpan,
                          &columnSpan);
    rows->setRowStretch(descriptionRow, 1);
    SSTab1->addTab(record, QStringLiteral("Revision"));

    auto *approval = new QWidget;
    auto *approvalLayout = new QVBoxLayout(approval);
    lstViewApprovals = new ListViewAdapter;
    lstViewApprovals->setObjectName(QStringLiteral("lstViewApprovals"));
    lstViewApprovals->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Date Approved"), QStringLiteral("Notes")});
    lstViewApprovals->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstViewApprovals->setImages({standardPicture(QStyle::SP_DialogApplyButton),
                                 standardPicture(QStyle::SP_DialogCancelButton)});
    // While showApprovals clears and refills the list, the current item changes several times.
    // Without the m_fillingApprovals guard, each change would store notes and reload Text1 for a
    // row that is about to disappear.
    connect(lstViewApprovals, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_fillingApprovals)
            command([this] { lstViewApprovals_ItemClick(); });
    });
    approvalLayout->addWidget(lstViewApprovals, 1);
    auto *Label1 = new QLabel(QStringLiteral("Approval &Notes"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QPlainTextEdit;
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setTabChangesFocus(true);
    Text1->setFixedHeight(Text1->fontMetrics().lineSpacing() * 4);
    Label1->setBuddy(Text1);
    connect(Text1, &QPlainTextEdit::textChanged, this, [this] { m_notesChanged = true; });
    approvalLayout->addWidget(Label1);
    approvalLayout->addWidget(Text1);
    SSTab1->addTab(approval, QStringLiteral("Approval"));

    Command1 = new QPushButton(QStringLiteral("OK"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(Command1, &QPushButton::clicked, this, [this] {
        bool saved = false;
        // saved is captured by reference, so the window closes only when SaveData reported
        // success.
        command([&] { saved = SaveData(); });
        if (saved)
            close();
    });
    // Cancel does not discard: it goes through closeEvent, which still runs saveBeforeClosing when
    // fields were changed.
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    // As in a dialog: Enter on a button presses that button, Enter elsewhere presses OK.
    for (QPushButton *button : {Command1, cmdCancel, Command3})
        button->setAutoDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    setCentralWidget(centre);
}

DocumentForm *frmRevision::documentForm() const
{
    // Null when DocForm is unset, gone, or not a DocumentForm; every caller checks for that.
    return dynamic_cast<DocumentForm *>(DocForm.data());
}

void frmRevision::SetupLabels()
{
    // Each caption is looked up by its Tag key, so the labels show the names configured on the
    // data server.
    const DataConfig &config = *m_program.oZAD->Revision()->DataServer()->Config();
    for (QLabel *each : label)
        each->setText(controlText(config.Label(each->property("Tag").toString())));
    LabelLocation->setText(controlText(config.Label(QStringLiteral("Location"))));
    // The caption as configured, ampersands and all, in the controls' texts.
    const QString revision = controlText(config.Label(QStringLiteral("Revision")));
    SSTab1->setTabText(0, revision);
    barMain->setToolCaption(QStringLiteral("MnuBand1"), QStringLiteral("Revision"), revision);
    barMain->setToolCaption(QStringLiteral("bndRevision"),
                            QStringLiteral("Route Revision for Approval"),
                            QStringLiteral("Route ") + revision + QStringLiteral(" for Approval"));
    barMain->setToolCaption(QStringLiteral("bndRevision"),
                            QStringLiteral("Set as Current Revision"),
                            QStringLiteral("Set as Current ") + revision);
}

void frmRevision::LoadReportBand()
{
    LoadReportTools(*barMain, *m_program.oZAD, ReportWindow::Revision);
}

// The order matters. Pending field edits are saved, notes go to their approver, and only then is
// the new revision loaded over the controls. A refusal for good is shown, then the stored revision
// replaces the user's edits. A cancel or a write conflict returns early and keeps them.
void frmRevision::SetupRevForm(qint32 RevisionID)
{
    if (m_changed) {
        QString refusal;
        const bool saved = saveEdits(refusal);
        if (!refusal.isEmpty())
            m_program.messages().inform(refusal, MsgIcon::Critical, this);
        // A save the user cancelled, or one that another user's change refused, keeps the
        // revision shown with the user's changes; one refused for good (a right the user
        // lacks) gives way to the revision as stored.
        if (!saved && (refusal.isEmpty() || m_refusedByOthers))
            return;
    }
    // Notes belong to the approver they were typed for, whatever is shown next.
    storeNotes();
    m_record.load(RevisionID);
    // For a missing revision the fields keep their previous text; only the approvals list is
    // refilled from m_record.
    if (!m_record.exists()) {
        showApprovals();
        return;
    }
    const RevisionFields &fields = m_record.fields();
    // The caption is built from the document title, the configured RevisionLevel label and the
    // level. For example "Pump Spec", "Rev" and "C" give "Pump Spec - Rev C".
    if (DocumentForm *document = documentForm())
        setWindowTitle(document->DocumentTitle() + QStringLiteral(" - ") +
                       m_program.oZAD->Revision()->DataServer()->Config()->Label(
                           QStringLiteral("RevisionLevel")) +
                       QLatin1Char(' ') + fields.RevisionLevel);
    showFields();
    showStatus();
    showApprovals();
    // Runs last, so the enabled state matches the revision just shown.
    HandleSecurity();
}

void frmRevision::showStatus()
{
    // A status that a step changes is told to a screen reader, whose keys stay where the step
    // was taken.
    const QString status = m_record.statusText();
    // A status is announced only on a later change: the first fill finds the label empty, and a
    // hidden window announces nothing.
    if (isVisible() && !lblStatus->text().isEmpty() && status != lblStatus->text())
        Announce(*this, status);
    lblStatus->setText(status);
}

void frmRevision::showApprovals()
{
    // The row the keys were on stays theirs after a decision loads the list again. Otherwise
    // the row of a user whose decision is awaited is his, ready for Approve and Reject.
    QString current = selectedApprover();
    // The profile's user ID, compared without regard to case against each row's UserID.
    const QString me = m_program.oZAD->DataServer()->Profile()->UserID();
    m_fillingApprovals = true;
    lstViewApprovals->clear();
    Recordset &list = *m_record.approvals();
    vuvIVURevision &revisions = *m_program.oZAD->Revision();
    if (list.RecordCount() > 0) {
        for (list.MoveFirst(); !list.Eof(); list.MoveNext()) {
            const QString userId = fieldText(list.value(QStringLiteral("UserID")));
            // A deleted approver is still named: the list kept the name.
            QTreeWidgetItem *row = lstViewApprovals->addRow(
                userId, revisions.ApproverName(list),
                approvalImage(list.value(QStringLiteral("ApprovalStatus"))));
            // The row's tag is its UserID, which selectedApprover and findKey rely on.
            ListViewAdapter::setTag(row, userId);
            // A row that waits for a decision keeps the date of an earlier round of routing:
            // it is not this round's.
            if (decided(list.value(QStringLiteral("ApprovalStatus"))))
                row->setText(1, fieldText(list.value(QStringLiteral("DateApproved"))));
            else if (current.isEmpty() && userId.compare(me, Qt::CaseInsensitive) == 0 &&
                     m_record.canApproveFor(userId))
                current = userId;
            row->setText(2, fieldText(list.value(QStringLiteral("Notes"))));
        }
        // The recordset is left on its first row after the loop.
        list.MoveFirst();
    }
    m_fillingApprovals = false;
    // Selecting after m_fillingApprovals is cleared lets currentItemChanged run
    // lstViewApprovals_ItemClick, which loads that approver's notes. If the approver is no longer
    // listed, no row is selected and Text1 keeps its state.
    if (QTreeWidgetItem *row = current.isEmpty() ? nullptr : lstViewApprovals->findKey(current))
        lstViewApprovals->setCurrentItem(row);
}

void frmRevision::HandleSecurity()
{
    vuvIVU &zad = *m_program.oZAD;
    const auto profile = zad.DataServer()->Profile();
    // A super user, the document's owner, or a holder of urActAsDocumentOwner may edit. Approval
    // notes follow their own rule in lstViewApprovals_ItemClick.
    const bool editable = profile->SuperUser() ||
                          zad.User()->UserIsOwner(profile->UserID(), m_record.DocumentID()) ||
                          zad.UserAccess(urActAsDocumentOwner);
    for (QWidget *control :
         std::initializer_list<QWidget *>{txtChangeDescription, txtLocation, txtRevisionLevel,
                                          txtUser1, txtuser2, Command3, dateEffective})
        EnableControl(control, editable);
}

RevisionFields frmRevision::shownFields() const
{
    // The date goes both as a value and as the box's text, in the member order of RevisionFields.
    return {txtRevisionLevel->text(), txtUser1->text(),
            txtuser2->text(),         txtChangeDescription->toPlainText(),
            txtLocation->text(),      dateEffective->date(),
            dateEffective->text()};
}

void frmRevision::showFields()
{
    const RevisionFields &fields = m_record.fields();
    ShowFieldText(txtRevisionLevel, fields.RevisionLevel);
    ShowFieldText(txtUser1, fields.RevUser1);
    ShowFieldText(txtuser2, fields.RevUser2);
    ShowFieldText(txtChangeDescription, fields.ChangeDescription);
    ShowFieldText(txtLocation, fields.Location);
    // setDate is called only when the stored date differs from the one shown.
    if (dateEffective->date() != fields.EffectiveDate)
        dateEffective->setDate(fields.EffectiveDate);
}

bool frmRevision::SaveData()
{
    // saveAndTell shows a refusal from saveEdits with the critical icon and returns whether the
    // save succeeded.
    return saveAndTell(m_program.messages(), this, MsgIcon::Critical,
                       [this](QString &refusal) { return saveEdits(refusal); });
}

bool frmRevision::saveEdits(QString &refusal)
{
    // Reset on every call, so SetupRevForm reads the outcome of this save and not of an earlier
    // one.
    m_refusedByOthers = false;
    try {
        return m_record.save(shownFields());
    } catch (const std::exception &error) {
        m_refusedByOthers = IsWriteConflict(error);
        if (m_refusedByOthers) {
            showFields(); // the user's changes, and the others' where the user made none
            showStatus(); // what the others' steps made of it
        }
        // refusal is filled only here, so a false return with an empty refusal comes from
        // m_record.save itself. SetupRevForm treats that as a cancel.
        refusal = saveRefusal(m_program.messages(), this, error);
        return false;
    }
}

QString frmRevision::selectedApprover() const
{
    const QTreeWidgetItem *item = lstViewApprovals->currentItem();
    return item ? ListViewAdapter::tag(item).toString() : QString();
}

bool frmRevision::CanApproveSelected() const
{
    return m_record.canApproveFor(selectedApprover());
}

void frmRevision::storeNotes()
{
    // Nothing is stored unless notes were typed since the last load and an approver was chosen.
    if (!m_notesChanged || m_notesApprover.isEmpty())
        return;
    const QString notes = Text1->toPlainText();
    // Cleared before the save, so a failed save is reported once and is not retried by later calls
    // until the user types again. The row's text changes only when the save succeeds.
    m_notesChanged = false;
    try {
        m_record.saveNotes(m_notesApprover, notes);
        if (QTreeWidgetItem *row = lstViewApprovals->findKey(m_notesApprover))
            row->setText(2, notes);
    } catch (const std::exception &error) {
        m_program.messages().tellError(error, ErrorDescription(error), MsgIcon::Critical, this);
    }
}

void frmRevision::lstViewApprovals_ItemClick()
{
    // The previous approver's typed notes are stored before m_notesApprover moves to the new row.
    storeNotes();
    const QString approver = selectedApprover();
    if (approver.isEmpty())
        return;
    m_notesApprover = approver;
    // setPlainText fires textChanged, which sets m_notesChanged; the next line clears it so notes
    // that were only loaded are never stored back.
    Text1->setPlainText(m_record.notesOf(approver));
    m_notesChanged = false;
    const QString me = m_program.oZAD->DataServer()->Profile()->UserID();
    // Notes can be written for any approver the user may approve for, or on the user's own row.
    EnableControl(Text1, CanApproveSelected() || approver.compare(me, Qt::CaseInsensitive) == 0);
}

void frmRevision::Command3_Click()
{
    QString proposed;
    const QString location = txtLocation->text();
    // With no location yet, the proposal comes from the document's location and the typed revision
    // level through ProposedRevisionFile. Otherwise the current path is proposed again.
    if (location.isEmpty()) {
        const DocumentForm *document = documentForm();
        if (document && !document->DocumentLocation().isEmpty()) {
            const ProposedFile file =
                ProposedRevisionFile(document->DocumentLocation(), txtRevisionLevel->text());
            proposed = file.folder + file.name;
        }
    } else {
        proposed = GetPathPart(location) + GetFileNamePart(location);
    }
    // The dialog leaves any question about replacing a file to the caller. An empty result means
    // nothing was chosen.
    const QString chosen = m_program.services().files.saveFileName(
        this, QString(), proposed, QStringLiteral("All Files (*)"), nullptr,
        FileDialogs::Replacing::CallerAsks);
    // The chosen path only fills the box, which sets m_changed; it is stored with the next save.
    if (!chosen.isEmpty())
        txtLocation->setText(chosen);
}

void frmRevision::keyPressEvent(QKeyEvent *event)
{
    // Keypad Enter carries Qt::KeypadModifier, so that bit is masked out and keypad Enter counts
    // as plain, just like Return.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keys reach here only when the focused widget did not take them. Escape with any modifier is
    // passed on.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        cmdCancel->click();
    else if (enter && plain && Command1->isEnabled())
        Command1->click(); // a field that leaves Enter alone hands it to the default button
    else
        QMainWindow::keyPressEvent(event);
}

void frmRevision::closeEvent(QCloseEvent *event)
{
    bool saved = true;
    // If another command holds bCommandBusy the scope is not entered, and the close is ignored so
    // the window stays open.
    CommandScope scope(*this, bCommandBusy, m_program.messages());
    if (!scope.entered()) {
        event->ignore();
        return;
    }
    scope.run([&] {
        if (m_changed)
            saved = saveBeforeClosing(m_program.messages(), this,
                                      [this](QString &refusal) { return saveEdits(refusal); });
        // Notes are stored only after the fields were saved or needed no save. A refused or
        // cancelled save keeps the window open with both.
        if (saved)
            storeNotes();
    });
    if (!saved) {
        event->ignore();
        return;
    }
    if (DocumentForm *document = documentForm())
        scope.run([&] { document->LoadRevisionsList(); });
    event->accept();
    hide();
    // The window is hidden before CheckExit, so it no longer counts as a visible window.
    CheckExit(m_program);
}

const QHash<QString, frmRevision::Handler> &frmRevision::commands()
{
    // Built once and shared by every window, keyed by tool name; each handler gets the window and
    // the clicked action.
    static const QHash<QString, Handler> table = {
        {"Open Document",
         [](frmRevision &w, QAction *) {
             // The last argument is true only for a loaded revision whose status is rsCurrent.
             ShellOpenFile(w.m_program, &w, w.txtLocation->text(),
                           w.m_record.exists() && w.m_record.status() == rsCurrent);
         }},
        {"AutoReport",
         [](frmRevision &w, QAction *action) {
             QString firstDate;
             QString lastDate;
             // The report gets the clicked tool's help context and this revision's ID.
             PrintReport(w.m_program, CommandBar::helpContext(action), {}, {}, 0, {}, 0, {}, 0,
                         w.m_record.RevisionID(), firstDate, lastDate, {}, false);
         }},
        {"Approve", [](frmRevision &w, QAction *) { w.DoApproveRevision(); }},
        {"Reject", [](frmRevision &w, QAction *) { w.DoRejectRevision(); }},
        {"Route Revision for Approval", [](frmRevision &w, QAction *) { w.DoRouteRevision(); }},
        {"Set as Current Revision", [](frmRevision &w, QAction *) { w.DoSetCurrentRevision(); }},
        {"Cut", [](frmRevision &, QAction *) { EditCut(); }},
        {"Copy", [](frmRevision &, QAction *) { EditCopy(); }},
        {"Paste", [](frmRevision &, QAction *) { EditPaste(); }},
        {"Delete", [](frmRevision &, QAction *) { EditDelete(); }},
    };
    return table;
}

void frmRevision::barMain_ToolClick(const QString &, const QString &tool, QAction *action)
{
    // The window's own commands first, then those it shares with the lists (the report
    // wizard, the help).
    RunListTool(m_program, *this, bCommandBusy, nullptr, tool, action, helpContextId, commands());
}

void frmRevision::barMain_BandOpen(const QString &band)
{
    // With no revision loaded, the bands' tools keep whatever enabled state they had.
    if (!m_record.exists())
        return;
    command([&] {
        if (band == QLatin1String("bndApproval")) {
            // Approve and Reject are enabled together, for the approver selected in the list.
            const bool allowed = CanApproveSelected();
            barMain->tool(band, QStringLiteral("Approve"))->setEnabled(allowed);
            barMain->tool(band, QStringLiteral("Reject"))->setEnabled(allowed);
        } else if (band == QLatin1String("bndRevision")) {
            // An empty status counts as out of date from now on (stored with the next save).
            if (isNull(m_record.rs()->value(QStringLiteral("RevisionStatus"))))
                m_record.rs()->setValue(QStringLiteral("RevisionStatus"), rsOutOfDate);
            // The road state is read after the status default is set, so a null status is judged
            // as out of date.
            const RevisionRoadState state = m_record.roadState();
            barMain->tool(band, QStringLiteral("Set as Current Revision"))
                ->setEnabled(CanSetCurrent(state));
            barMain->tool(band, QStringLiteral("Route Revision for Approval"))
                ->setEnabled(CanRoute(state));
        }
    });
}

void frmRevision::command(const std::function<void()> &command)
{
    // Buttons, menu opens and the load run their work through here, under the same bCommandBusy as
    // the command bar.
    CommandScope::runOrJoin(*this, bCommandBusy, m_program.messages(), nullptr, command);
}

void frmRevision::roadCommand(const std::function<void()> &change)
{
    if (!m_record.exists())
        return;
    // The ID is read before the change runs, and the form is reloaded for it whether the change
    // succeeded or failed.
    const qint32 revisionId = m_record.RevisionID();
    try {
        change();
    } catch (const std::exception &error) {
        m_program.messages().tellError(error, ErrorDescription(error), MsgIcon::Critical, this);
    }
    // The reload also saves any pending field edits and notes, through SetupRevForm.
    SetupRevForm(revisionId);
}

void frmRevision::DoRouteRevision()
{
    roadCommand([this] { m_record.route(); });
}

void frmRevision::DoApproveRevision()
{
    // Approves for the row the list currently has selected.
    roadCommand([this] { m_record.approve(selectedApprover()); });
}

void frmRevision::DoRejectRevision()
{
    // For the approver whose row was chosen last, as the notes are.
    roadCommand([this] { m_record.reject(m_notesApprover); });
}

void frmRevision::DoSetCurrentRevision()
{
    if (!m_record.exists())
        return;
    if (!CanSetCurrent(m_record.roadState())) {
        // A revision that may not be made current goes to m_record.refuse under this command's
        // name, inside roadCommand, so the form is reloaded after the refusal.
        roadCommand([this] { m_record.refuse(QStringLiteral("SetAsCurrentRevision")); });
        return;
    }
    // The command works with what the windows show: a file location typed and not yet stored,
    // here or in the document's window, is stored first (with its own questions), so that the
    // revision's file takes the place the document's window shows.
    if (m_changed && !SaveData())
        return;
    // The document window's own edits are stored after this window's; if either step fails or is
    // cancelled, the command stops.
    if (DocumentForm *document = documentForm(); document && !document->StoreEdits())
        return;
    // Read before the command runs, for the reloads of both windows afterwards.
    const QString documentId = m_record.DocumentID();
    const qint32 revisionId = m_record.RevisionID();
    SetCurrentRevision setCurrent(m_program, this, m_record, documentForm());
    const SetCurrentRevision::Outcome outcome = setCurrent.run();
    // A command that did not make the revision current leaves the fields as they were: a date
    // it showed would be stored by the next save.
    if (outcome == SetCurrentRevision::Outcome::Stopped)
        return;
    // The data server stamped the revision's date: the reload's save keeps it rather than a
    // date typed before. After a refusal both windows show what the database holds.
    if (outcome == SetCurrentRevision::Outcome::Made)
        dateEffective->setDate(m_record.stored().EffectiveDate);
    // Runs for any outcome except Stopped, so both windows show the result whether the revision
    // was made current or refused.
    if (DocumentForm *document = documentForm())
        document->LoadDocInfo(documentId);
    SetupRevForm(revisionId);
}
