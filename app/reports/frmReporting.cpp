/*
 * Edits one row of the report definitions table in a modal dialog. ShowReport calls prepare, which
 * moves the caller's recordset to the row with the given ReportID and fills the controls from it,
 * then places the dialog and runs it through the dialog service. The report-type combo decides
 * which auto-print boxes can be ticked: choosing a type clears every box and enables only those
 * the chosen filter lists. OK checks the name and file name, then store writes every control back
 * to the current row inside a CommandScope, and the dialog closes only when that succeeds. The
 * browse button brings a chosen .rpt file into the database folder unless its name is already
 * taken.
 */
#include "app/reports/frmReporting.h"

#include "app/common/DesktopCommands.h"
#include "app/common/FileChoosers.h"
#include "app/common/Program.h"
#include "app/common/WindowHelpers.h"
#include "app/reports/ReportDefinitions.h"
#include "outside/utilities/Utilities.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/files/PathParts.h"
#include "platform/schema/SchemaDefinition.h"
#include "platform/ui/CommandScope.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FormRows.h"
#include "platform/ui/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Help context opened both by the Tips button and by the help key.
constexpr int helpContext = 300;
// Schema table whose column sizes bound the text boxes.
const QString reportTable = QStringLiteral("ZADReporting");

/// A text box for the column `column` of the report definitions, as long as the column.
QLineEdit *columnBox(const QString &name, const QString &column)
{
    auto *box = new QLineEdit;
    box->setObjectName(name);
    // The box takes no more characters than the column holds, so typed text always fits the stored
    // field.
    box->setMaxLength(SchemaDefinition::table(reportTable)->field(column)->size);
    return box;
}

} // namespace

frmReporting::frmReporting(Program &program, QWidget *parent) : QDialog(parent), m_program(program)
{
    buildControls();
}

void frmReporting::buildControls()
{
    setObjectName(QStringLiteral("frmReporting"));
    setWindowTitle(tr("Report Configuration"));

    txtReportName = columnBox(QStringLiteral("txtReportName"), QStringLiteral("ReportName"));
    auto *nameLabel = new QLabel(tr("Report &Name"));
    nameLabel->setObjectName(QStringLiteral("Label1"));
    nameLabel->setBuddy(txtReportName);

    txtReportLocation =
        columnBox(QStringLiteral("txtReportLocation"), QStringLiteral("ReportLocation"));
    // A location is a file name: folders cannot be typed into it.
    txtReportLocation->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^/\\\\]*")), this));
    Command1 = new QPushButton(tr("..."));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAccessibleName(tr("Choose the report file\u2026"));
    Command1->setAutoDefault(false);
    Command1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The browse runs inside a CommandScope on m_busy, the same guard accept uses for storing.
    connect(Command1, &QPushButton::clicked, this, [this] {
        CommandScope scope(*this, m_busy, m_program.messages());
        scope.run([this] { chooseReportFile(); });
    });
    auto *locationRow = new QWidget;
    auto *locationLayout = new QHBoxLayout(locationRow);
    locationLayout->setContentsMargins({});
    locationLayout->addWidget(txtReportLocation, 1);
    locationLayout->addWidget(Command1);
    txtReportFormNumber =
        columnBox(QStringLiteral("txtReportFormNumber"), QStringLiteral("FormNumber"));
    txtReportDescription =
        columnBox(QStringLiteral("txtReportDescription"), QStringLiteral("ReportDescription"));
    auto *general = new QWidget;
    auto *generalRows = new FormRows(general);
    generalRows->addRow(QStringLiteral("Label2"), tr("&File Name :"), locationRow)
        ->setBuddy(txtReportLocation);
    generalRows->addRow(QStringLiteral("Label3"), tr("F&orm Number :"), txtReportFormNumber);
    generalRows->addRow(QStringLiteral("Label4"), tr("&Description :"), txtReportDescription);
    generalRows->finish();

    Combo3 = new QComboBox;
    Combo3->setObjectName(QStringLiteral("Combo3"));
    for (const ReportFilter &filter : reportFilters())
        Combo3->addItem(filter.caption, filter.code);
    // No type is shown until prepare finds the stored one; while the index is -1, store leaves the
    // stored Filters as they were.
    Combo3->setCurrentIndex(-1);
    // activated fires only on a choice the user makes, not on setCurrentIndex, which is why
    // prepare calls reportTypeChosen itself.
    connect(Combo3, &QComboBox::activated, this, &frmReporting::reportTypeChosen);
    auto *type = new QWidget;
    auto *typeRows = new FormRows(type);
    auto *typeText = new QLabel(tr("What type of data does this report use for querying and "
                                   "when being displayed."));
    typeText->setObjectName(QStringLiteral("Label5"));
    typeText->setWordWrap(true);
    typeText->setBuddy(Combo3);
    typeRows->addWide(typeText);
    typeRows->addWide(Combo3);
    typeRows->finish();

    auto *printing = new QWidget;
    auto *printingRows = new FormRows(printing);
    auto *printingText =
        new QLabel(tr("Select the windows that this report should be automatically available "
                      "on.  The report will attempt to use the data on the current screen when "
                      "printing."));
    printingText->setObjectName(QStringLiteral("Label6"));
    printingText->setWordWrap(true);
    printingRows->addWide(printingText);
    for (const ReportWindowFlag &flag : reportWindowFlags()) {
        auto *box = new QCheckBox(flag.caption);
        // Check1 is filled in reportWindowFlags order, and later code finds a flag's box at
        // Check1[flag.box - 1], so the flags must number their boxes 1, 2, … in this same order.
        box->setObjectName(QStringLiteral("Check1_%1").arg(flag.box));
        printingRows->addWide(box);
        Check1.append(box);
    }
    printingRows->finish();

    SSTab1 = new QTabWidget;
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(general, tr("General"));
    SSTab1->addTab(type, tr("Report Type"));
    SSTab1->addTab(printing, tr("AutoPrinting"));

    Command2 = new QPushButton(tr("OK"));
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3 = new QPushButton(tr("Cancel"));
    Command3->setObjectName(QStringLiteral("Command3"));
    Command4 = new QPushButton(tr("Tips"));
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->setAutoDefault(false);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(Command2, QDialogButtonBox::AcceptRole);
    buttons->addButton(Command3, QDialogButtonBox::RejectRole);
    // Made the default once it is in the dialog, which then keeps it as the button Enter
    // presses when the focus has left another button.
    Command2->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &frmReporting::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &frmReporting::reject);
    // Shared by the Tips button and the help-key shortcut, so both open the same topic.
    const auto tips = [this] { ShowHelpContext(m_program, this, helpContext); };
    connect(Command4, &QPushButton::clicked, this, tips);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, tips);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(txtReportName, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Command4);
    bottom->addWidget(buttons, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(bottom);
    // The dialog keeps its hinted height but is at least 520 pixels wide.
    resize(sizeHint().expandedTo(QSize(520, 0)));
}

void frmReporting::ShowReport(qint32 ReportID, const std::shared_ptr<Recordset> &rs)
{
    // A ReportID with no row throws here, before the dialog is placed or shown.
    prepare(ReportID, rs);
    // Centring comes first, so LoadFormPosition's placement is applied after it.
    Utilities::CenterForm(this, 0, 0, 0, 0);
    LoadFormPosition(m_program, this);
    m_program.services().dialogs.exec(*this);
}

void frmReporting::prepare(qint32 ReportID, const std::shared_ptr<Recordset> &rs)
{
    m_rs = rs;
    // MoveFirst is skipped on an empty recordset; starting from the first row lets Find reach a
    // report that lies before the current one.
    if (rs->RecordCount() > 0)
        rs->MoveFirst();
    rs->Find(Criterion::equals(QStringLiteral("ReportID"), ReportID));
    if (rs->Eof())
        throw DataError(EngineError::NoCurrentRecord, QStringLiteral("frmReporting.ShowReport"),
                        tr("There is no report %1.").arg(ReportID));

    txtReportName->setText(fieldText(rs->value(QStringLiteral("ReportName"))));
    txtReportLocation->setText(fieldText(rs->value(QStringLiteral("ReportLocation"))));
    txtReportFormNumber->setText(fieldText(rs->value(QStringLiteral("FormNumber"))));
    txtReportDescription->setText(fieldText(rs->value(QStringLiteral("ReportDescription"))));
    const QVariant code = rs->value(QStringLiteral("Filters"));
    // A null or unknown Filters code leaves no type chosen, and every box stays as built: enabled
    // and unticked.
    const int entry = isNull(code) ? -1 : Combo3->findData(code.toInt());
    if (entry >= 0) {
        Combo3->setCurrentIndex(entry);
        // Called directly because setCurrentIndex does not emit activated; it must run before the
        // loop below, since it unticks every box.
        reportTypeChosen();
    }
    // AutoAll ticks every box, including those the chosen type leaves disabled.
    const bool all = rs->value(QStringLiteral("AutoAll")).toBool();
    for (const ReportWindowFlag &flag : reportWindowFlags()) {
        if (all || rs->value(flag.column).toBool())
            Check1[flag.box - 1]->setChecked(true);
    }
}

void frmReporting::reportTypeChosen()
{
    // With no entry chosen, or a code reportFilter does not know, the filter is null and every box
    // is disabled.
    const ReportFilter *filter =
        Combo3->currentIndex() < 0 ? nullptr : reportFilter(Combo3->currentData().toInt());
    for (int i = 0; i < Check1.size(); ++i) {
        Check1[i]->setChecked(false);
        // Box numbers start at 1, so box i + 1 stands for Check1[i].
        Check1[i]->setEnabled(filter && filter->windowBoxes.contains(i + 1));
    }
}

void frmReporting::chooseReportFile()
{
    // A cancelled or blank choice leaves the location as it was.
    const QString path = BrowseOpenFile(m_program, tr("Report Files (*.rpt)"));
    if (path.trimmed().isEmpty())
        return;
    switch (placeOfReportFile(path, m_program.cDatabaseFolder)) {
    // A name another report already uses is refused, and the location keeps its old text.
    case ReportFilePlace::NameTaken:
        m_program.messages().inform(
            tr("The report filename is already being used by another report in Tessivo.  "
               "Please rename the report file and try adding it again."),
            MsgIcon::Critical, this);
        return;
    case ReportFilePlace::NameFree:
        // A file from elsewhere is copied beside the database; one already in the folder is used
        // as it is.
        copyReportFile(path, m_program.cDatabasePath);
        break;
    case ReportFilePlace::InFolder:
        break;
    }
    // Only the file name is kept, since the report's file lies in the database folder.
    txtReportLocation->setText(GetFileNamePart(path));
}

void frmReporting::accept()
{
    // Lists and report bands show a definition by its name: one without cannot be found there.
    if (txtReportName->text().trimmed().isEmpty()) {
        m_program.messages().inform(tr("Please enter a name for the report."), MsgIcon::Exclamation,
                                    this);
        txtReportName->setFocus();
        return;
    }
    // Text set in prepare does not pass through the validator, so a loaded location that contains
    // a folder is caught here.
    if (!isReportFileName(txtReportLocation->text())) {
        m_program.messages().inform(
            tr("The file name \"%1\" names a folder.  A report's file lies in the database's "
               "folder: please give its name only.")
                .arg(txtReportLocation->text()),
            MsgIcon::Exclamation, this);
        return;
    }
    // The dialog is accepted only when scope.run reports that store succeeded; a failed store
    // leaves it open with the user's entries.
    CommandScope scope(*this, m_busy, m_program.messages());
    if (scope.run([this] { store(); }))
        QDialog::accept();
}

void frmReporting::store()
{
    try {
        m_rs->setValue(QStringLiteral("ReportName"), textOrNull(txtReportName->text()));
        m_rs->setValue(QStringLiteral("ReportLocation"), textOrNull(txtReportLocation->text()));
        m_rs->setValue(QStringLiteral("FormNumber"), textOrNull(txtReportFormNumber->text()));
        m_rs->setValue(QStringLiteral("ReportDescription"),
                       textOrNull(txtReportDescription->text()));
        // Without a kind chosen the stored one stays.
        if (Combo3->currentIndex() >= 0)
            m_rs->setValue(QStringLiteral("Filters"), Combo3->currentData().toInt());
        // Each box is stored whether it is enabled or not, and AutoAll is never written, so a
        // stored AutoAll keeps its value.
        for (const ReportWindowFlag &flag : reportWindowFlags())
            m_rs->setValue(flag.column, Check1[flag.box - 1]->isChecked());
        m_rs->Update();
    } catch (...) {
        m_rs->CancelUpdate(); // a refused row is not left to be stored by a later move
        // Rethrown so the caller sees the failure after the row is restored.
        throw;
    }
}
