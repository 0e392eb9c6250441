/*
 * Lists the report definitions kept by the data server and acts on them at once. The list shows
 * each definition by name and keeps its ReportID as item data, and choosing a row shows that
 * record's file, form number and description. findChosenReport ties the list to the recordset by
 * moving the cursor to the chosen ReportID. Add, Edit and Delete run through command(), then
 * refill the list from the recordset. Edit and Delete first read the definitions again through
 * chosenReportRead, so they act on what is stored now.
 */
#include "app/settings/ReportsPage.h"

#include "app/common/FileChoosers.h"
#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "app/common/SystemUtilities.h"
#include "app/reports/ReportDefinitions.h"
#include "app/reports/ReportFiles.h"
#include "app/reports/frmReporting.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/ReportList.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/files/PathParts.h"
#include "platform/ui/FittingLabel.h"
#include "platform/ui/FormRows.h"
#include "platform/ui/MessageService.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

/// The text the list shows for the definition `rs` is on: its name, or "(No name)" for one
/// stored without a name, which so stays to be named or deleted.
QString listedName(Recordset &rs)
{
    // fieldText gives the stored value as text. A name of only blanks counts as none, so "   "
    // lists as "(No name)", while " Sales " keeps its spaces.
    const QString name = fieldText(rs.value(QStringLiteral("ReportName")));
    return name.trimmed().isEmpty() ? QObject::tr("(No name)") : name;
}

} // namespace

ReportsPage::ReportsPage(Program &program, DatabaseSettings &settings, QWidget *parent)
    : SettingsPage(program, settings, parent)
{
    buildControls();
}

void ReportsPage::buildControls()
{
    listReports = new QListWidget;
    listReports->setObjectName(QStringLiteral("listReports"));
    listReports->setAccessibleName(tr("Reports"));
    // Fill and load choose rows with signals blocked, so this runs only on the user's own choice.
    // Row -1 means nothing is chosen and shows nothing new. command() turns anything the lookup
    // throws into a message instead of letting it leave the signal.
    connect(listReports, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            command([this] { listReports_Click(); });
    });

    // The four arrays are read side by side by index: caption, object name, action, and the member
    // that receives the new button.
    const QString captions[] = {tr("&Add"), tr("&Edit"), tr("&Delete")};
    const QString names[] = {QStringLiteral("cmdAddReport"), QStringLiteral("cmdEditReport"),
                             QStringLiteral("cmdDeleteReport")};
    const std::function<void()> actions[] = {[this] { addReport(); }, [this] { editReport(); },
                                             [this] { deleteReport(); }};
    QPushButton **buttons[] = {&cmdAddReport, &cmdEditReport, &cmdDeleteReport};
    auto *buttonColumn = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto *button = *buttons[i] = new QPushButton(captions[i]);
        button->setObjectName(names[i]);
        // Each click goes through command(), which refuses to start while another command of the
        // page runs.
        connect(button, &QPushButton::clicked, this,
                [this, action = actions[i]] { command(action); });
        buttonColumn->addWidget(button);
    }
    // The stretch keeps the buttons together at the top of their column.
    buttonColumn->addStretch();

    // A definition's texts may be long codes or paths without a space: they break anywhere
    // rather than widen the window.
    const auto detail = [](const QString &name) {
        auto *label = new FittingLabel;
        label->setObjectName(name);
        label->setWordWrap(true);
        return label;
    };
    lblReportFileName = detail(QStringLiteral("lblReportFileName"));
    lblReportFormNumber = detail(QStringLiteral("lblReportFormNumber"));
    lblReportDescription = detail(QStringLiteral("lblReportDescription"));
    auto *details = new QWidget;
    auto *rows = new FormRows(details);
    rows->setContentsMargins({});
    rows->addRow(QStringLiteral("lblReportFilePath"), tr("Filename:"), lblReportFileName);
    rows->addRow(QStringLiteral("Label17"), tr("Form Number:"), lblReportFormNumber);
    rows->addRow(QStringLiteral("Label18"), tr("Description:"), lblReportDescription);
    rows->finish();

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(heading(QStringLiteral("lblReportTitle"),
                              tr("Use these options to manage the reports used by Tessivo")),
                      0, 0, 1, 2);
    layout->addWidget(listReports, 1, 0);
    layout->addLayout(buttonColumn, 1, 1);
    layout->addWidget(details, 2, 0, 1, 2);
    // Row 0 holds the heading across both columns, row 1 the list and the buttons, and row 2 the
    // details. Only row 1 takes extra height.
    layout->setRowStretch(1, 1);
}

void ReportsPage::loadPage()
{
    readReports();
    // The fill leaves no row chosen, so the first row is chosen here with signals blocked.
    // listReports_Click is then called directly, which shows the details once.
    listReports_Fill();
    if (listReports->count() > 0) {
        const QSignalBlocker blocker(listReports);
        listReports->setCurrentRow(0);
        listReports_Click();
    } else {
        // With no definitions, the three detail labels are emptied, so they show nothing left over
        // from an earlier load.
        showDetails({}, {}, {});
    }
}

void ReportsPage::readReports()
{
    // Each call replaces the recordset, and the shared pointer releases the old one once nothing
    // else holds it.
    rsReports = m_settings.session().DataServer()->Reporting()->Recordset();
}

void ReportsPage::listReports_Fill()
{
    const QSignalBlocker blocker(listReports);
    listReports->clear();
    // A missing or empty recordset leaves the list empty.
    if (rsReports && rsReports->RecordCount() > 0) {
        // The walk leaves the cursor past the last record, so any code that needs a record must
        // place the cursor again through findChosenReport.
        for (rsReports->MoveFirst(); !rsReports->Eof(); rsReports->MoveNext()) {
            auto *item = new QListWidgetItem(listedName(*rsReports), listReports);
            // The row keeps the ReportID, so it maps back to its record even when two definitions
            // share a name.
            item->setData(Qt::UserRole, rsReports->value(QStringLiteral("ReportID")));
        }
    }
    listReports->setCurrentRow(-1);
}

bool ReportsPage::findChosenReport()
{
    const QListWidgetItem *chosen = listReports->currentItem();
    // These checks come before the cursor is moved: with no chosen row, or no records, there is
    // nothing to find.
    if (!chosen || rsReports->RecordCount() == 0)
        return false;
    // The definition is found by its ReportID: two definitions may share a name.
    rsReports->MoveFirst();
    // The search starts from the first record. Eof afterwards means no record has the ID, for
    // example because another session deleted it.
    rsReports->Find(Criterion::equals(QStringLiteral("ReportID"), chosen->data(Qt::UserRole)));
    return !rsReports->Eof();
}

void ReportsPage::listReports_Click()
{
    if (!findChosenReport())
        return;
    showDetails(fieldText(rsReports->value(QStringLiteral("ReportLocation"))),
                fieldText(rsReports->value(QStringLiteral("FormNumber"))),
                fieldText(rsReports->value(QStringLiteral("ReportDescription"))));
}

void ReportsPage::showDetails(const QString &file, const QString &formNumber,
                              const QString &description)
{
    lblReportFileName->setText(file);
    lblReportFormNumber->setText(formNumber);
    lblReportDescription->setText(description);
}

void ReportsPage::addReport()
{
    const QString path = BrowseOpenFile(m_program, tr("Report Files (*.rpt)"));
    // A blank path ends the add with nothing changed.
    if (path.trimmed().isEmpty())
        return;
    const QString folder = m_program.cDatabaseFolder;
    // The place is judged against the database folder. For NameTaken, the old file is sent to the
    // trash before the copy, so the copy does not meet a file of that name.
    const ReportFilePlace place = placeOfReportFile(path, folder);
    if (place == ReportFilePlace::NameTaken) {
        // No is the default: Enter leaves the other report's file where it is.
        if (m_program.messages().askDefaultNo(
                tr("Warning : A file of the same name may already be in use for another report "
                   "in Tessivo.  Would you like to overwrite the file?"),
                MsgButtons::YesNo, MsgIcon::Critical, this) != MsgAnswer::Yes)
            return;
        // The old file goes to the trash, whence it can be restored; never overwritten.
        if (SendToRecycleBin(m_program, {folder + GetFileNamePart(path)}) != 0)
            return;
    }
    // Only a file from outside the folder is copied; one already in the folder is recorded where
    // it is.
    if (place != ReportFilePlace::InFolder)
        copyReportFile(path, m_program.cDatabasePath);
    // The definitions are read again before ReadReportInfo records the file from the folder where
    // it now lives. They are read once more afterwards, so the list includes the new definition.
    readReports();
    ReadReportInfo(rsReports.get(), folder, GetFileNamePart(path));
    readReports();
    listReports_Fill();
}

bool ReportsPage::chosenReportRead()
{
    readReports();
    if (findChosenReport())
        return true;
    m_program.messages().beep();
    return false;
}

void ReportsPage::editReport()
{
    if (!chosenReportRead())
        return;
    // The ID is taken before the editor runs, because refilling moves the cursor, and the ID is
    // the only way to find the row again.
    const qint32 id = rsReports->value(QStringLiteral("ReportID")).toInt();
    frmReporting editor(m_program, this);
    editor.ShowReport(id, rsReports);
    listReports_Fill();
    // The definition edited stays chosen, with the details as stored now.
    for (int row = 0; row < listReports->count(); ++row) {
        // If the edit removed the definition, no row matches and none stays chosen.
        if (listReports->item(row)->data(Qt::UserRole).toInt() == id) {
            const QSignalBlocker blocker(listReports);
            listReports->setCurrentRow(row);
            listReports_Click();
        }
    }
}

void ReportsPage::deleteReport()
{
    if (!chosenReportRead())
        return;
    // The name is taken from the record at the cursor before Delete removes that record.
    const QString name = listedName(*rsReports);
    if (!ConfirmDelete(m_program, tr("Are you sure you want to delete ") + name + tr("?")))
        return;
    // Only the definition record is removed; the report file is not touched.
    rsReports->Delete();
    listReports_Fill();
}
