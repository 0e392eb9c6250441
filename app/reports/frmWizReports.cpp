/*
 * Builds and runs the three-page report wizard. Page 0 lists the report definitions read from the
 * reporting data server. Page 1 shows up to three rows of lists or date boxes, as the chosen
 * definition's Filters code asks. Page 2 chooses between printing and previewing. The recordset
 * rsReports stays positioned on the chosen definition: List1Click moves it, chosen() checks that
 * its ReportID still matches the selected entry, and Testing, Validation and Finished all depend
 * on that. m_rows, set by Testing for page 1, tells Command2Click, SetUserQuery and Finished what
 * each row holds, and Finished turns the choices into the arguments of PrintReport.
 */
#include "app/reports/frmWizReports.h"

#include "app/common/ListControls.h"
#include "app/common/Program.h"
#include "app/common/ProgramPicture.h"
#include "app/common/WizardPanels.h"
#include "app/queries/frmDocumentQuery.h"
#include "app/queries/frmManualQuery.h"
#include "app/queries/frmUserQuery.h"
#include "app/reports/PrintReport.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/ReportList.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Criterion.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/runtime/GeneralOrder.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FittingLabel.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NullableDateEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

/// The topic of the wizard: each page has its part.
constexpr int helpContext = 29;
// The number of rows on page 1. Label4, Combo1 and Command2 each get this many widgets, and m_rows
// is read at 0 to rowCount - 1.
constexpr int rowCount = 3;

/// Every revision with its document's title and its level, for the list of revisions: by the
/// title, and a document's revisions in the order they took effect.
QString revisionsSql()
{
    // IFNULL turns a missing title or level into an empty part, so the joined DocRev is never
    // null. The title is sorted as GeneralOrder::ordered gives it. DocumentID keeps apart two
    // documents that share a title, and RevisionID breaks ties between revisions of one date.
    return QStringLiteral(
               "SELECT IFNULL(Documents.DocumentTitle, '') || IFNULL(Revisions.RevisionLevel, '') "
               "AS DocRev, Revisions.RevisionID FROM Documents INNER JOIN Revisions "
               "ON Documents.DocumentID = Revisions.DocumentID ORDER BY %1, Documents.DocumentID, "
               "Revisions.EffectiveDate, Revisions.RevisionID")
        .arg(GeneralOrder::ordered("Documents.DocumentTitle"));
}

/// The query writer of class `Writer` loaded under `name`: the one loaded, else a new one.
template <class Writer> Writer &loadedWriter(Program &program, const QString &name)
{
    // qobject_cast gives null for a window of that name that is not a Writer, and then a new
    // writer is made and registered. Either way the caller gets a writer registered in
    // program.windows(), which it can unload there.
    if (auto *writer = qobject_cast<Writer *>(program.windows().find(name)))
        return *writer;
    auto *writer = new Writer(program);
    program.windows().add(writer);
    return *writer;
}

} // namespace

frmWizReports::frmWizReports(Program &program, QWidget *parent) : WizardDialog(program, parent)
{
    buildControls();
}

frmWizReports::~frmWizReports() = default;

void frmWizReports::buildControls()
{
    setObjectName(QStringLiteral("frmWizReports"));
    setHelpContext(helpContext);
    setWindowTitle(tr("Reports & Graphs"));
    // The navigation buttons come from the base wizard, indexed by wbBack, wbNext and wbFinish.
    Command1[wbBack]->setText(tr("< &Previous"));
    Image1->setPixmap(ProgramPicture(64));

    auto *reportPage = new QWidget;
    auto *reportRows = new QVBoxLayout(reportPage);
    reportRows->setContentsMargins({});
    Label1 = WizardText(QStringLiteral("Label1"),
                        tr("Please select the report you would like to use from the list below."));
    List1 = new QListWidget;
    List1->setObjectName(QStringLiteral("List1"));
    Label1->setBuddy(List1);
    // A definition's description may be a long code without a space: it breaks anywhere.
    Label3 = new FittingLabel;
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for a description of two lines, so that the list does not jump when one is chosen.
    Label3->setMinimumHeight(2 * fontMetrics().lineSpacing());
    // The entry chosen is the one selected, which the list shows (KeyboardRules).
    connect(List1, &QListWidget::itemSelectionChanged, this,
            [this] { command([this] { List1Click(); }); });
    reportRows->addWidget(Label1);
    reportRows->addWidget(List1, 1);
    reportRows->addWidget(Label3);
    // Panels are added in order and become pages 0, 1 and 2, the numbers that Validation and
    // Testing switch on.
    addPanel(reportPage, QStringLiteral("report"));

    addPanel(buildDataPage(), QStringLiteral("data"));

    auto *runPage = new QWidget;
    auto *runRows = new QVBoxLayout(runPage);
    runRows->setContentsMargins({});
    Label7 = WizardText(QStringLiteral("Label7"),
                        tr("That is all the information required to create your report.  "
                           "Please select Finish to view your report."));
    optPrint = new QRadioButton(tr("Print Report"));
    optPrint->setObjectName(QStringLiteral("optPrint"));
    optPreview = new QRadioButton(tr("Preview Report"));
    optPreview->setObjectName(QStringLiteral("optPreview"));
    // Preview is the default; Finished prints only when optPrint is checked.
    optPreview->setChecked(true);
    runRows->addWidget(Label7);
    runRows->addSpacing(fontMetrics().lineSpacing());
    runRows->addWidget(optPrint);
    runRows->addWidget(optPreview);
    runRows->addStretch();
    addPanel(runPage, QStringLiteral("print"));

    // Page 0 as the wizard first shows it.
    Command1[wbFinish]->hide();
    Command1[wbBack]->setEnabled(false);
}

QWidget *frmWizReports::buildDataPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins({});
    Label2 = WizardText(QStringLiteral("Label2"),
                        tr("Please select the data you would like to print this report for."));
    grid->addWidget(Label2, 0, 0, 1, 2);
    // A half-line gap in grid row 1 separates the prompt from the first row.
    grid->setRowMinimumHeight(1, fontMetrics().lineSpacing() / 2);
    for (int i = 0; i < rowCount; ++i) {
        // Each row i takes two grid rows: its caption at 2 + 2i, and its list and button at 3 +
        // 2i. For i = 0, 1 and 2 that gives rows 2/3, 4/5 and 6/7.
        const int row = 2 + 2 * i;
        auto *caption = WizardText(QStringLiteral("Label4_%1").arg(i), {});
        auto *list = new QComboBox;
        list->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        // Long titles must not widen the wizard.
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(16);
        caption->setBuddy(list);
        auto *make = BrowseButton(QStringLiteral("Command2_%1").arg(i), tr("Make a new query"));
        // i is captured by value, so each button reports its own row to Command2Click.
        connect(make, &QPushButton::clicked, this,
                [this, i] { command([this, i] { Command2Click(i); }); });
        grid->addWidget(caption, row, 0, 1, 2);
        grid->addWidget(list, row + 1, 0);
        grid->addWidget(make, row + 1, 1);
        Label4.append(caption);
        Combo1.append(list);
        Command2.append(make);
    }
    // The date boxes take the places of the lists of the second and third rows.
    for (int i = 0; i < 2; ++i) {
        auto *date = new NullableDateEdit;
        date->setObjectName(QStringLiteral("SSDateCombo1_%1").arg(i));
        // Box 0 lands in grid row 5 and box 1 in row 7, which are the list rows of i = 1 and 2.
        // Testing shows either the box or the combo there, never both.
        grid->addWidget(date, 5 + 2 * i, 0);
        SSDateCombo1.append(date);
    }
    // Row 8, below the last list row 7, takes the spare height, so the rows stay at the top of the
    // page.
    grid->setRowStretch(2 + 2 * rowCount, 1);
    grid->setColumnStretch(0, 1);
    return page;
}

void frmWizReports::Start()
{
    // Each of the three query writers still registered from an earlier use is closed before the
    // base class runs the wizard.
    for (const char *writer : {"frmDocumentQuery", "frmManualQuery", "frmUserQuery"}) {
        if (auto *window = qobject_cast<QWidget *>(program().windows().find(writer)))
            window->close();
    }
    WizardDialog::Start();
}

void frmWizReports::LoadNecessaryData()
{
    // rsReports is kept for the wizard's lifetime. LoadCombo fills List1 with each ReportName and
    // gives the entry its ReportID as data, which is read back through Qt::UserRole.
    rsReports = program().oZAD->DataServer()->Reporting()->Recordset();
    LoadCombo(*List1, rsReports.get(), QStringLiteral("ReportName"), QStringLiteral("ReportID"));
    // A screen reader reads each report with the description the page shows below the list.
    QHash<int, QString> descriptions;
    // The walk leaves the recordset at Eof, so no definition counts as chosen until List1Click
    // finds one.
    if (rsReports->RecordCount() > 0) {
        for (rsReports->MoveFirst(); !rsReports->Eof(); rsReports->MoveNext())
            descriptions.insert(rsReports->value(QStringLiteral("ReportID")).toInt(),
                                fieldText(rsReports->value(QStringLiteral("ReportDescription"))));
    }
    // Descriptions are matched by ReportID, so two definitions with the same name each get their
    // own. An ID missing from the hash gives an empty description.
    for (int row = 0; row < List1->count(); ++row) {
        QListWidgetItem *entry = List1->item(row);
        entry->setData(Qt::AccessibleDescriptionRole,
                       descriptions.value(entry->data(Qt::UserRole).toInt()));
    }
}

const QListWidgetItem *frmWizReports::chosenEntry() const
{
    // With several items selected, only the first counts.
    const QList<QListWidgetItem *> selected = List1->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

bool frmWizReports::chosen() const
{
    const QListWidgetItem *entry = chosenEntry();
    // Each clause guards the next: the recordset must exist, hold records and sit on a record
    // before its ReportID is read. That ID must then equal the entry's data, so a recordset left
    // on another definition, or at Eof, counts as no choice.
    return entry && rsReports && rsReports->RecordCount() > 0 && !rsReports->Eof() &&
           !rsReports->Bof() &&
           rsReports->value(QStringLiteral("ReportID")) == entry->data(Qt::UserRole);
}

void frmWizReports::List1Click()
{
    const QListWidgetItem *entry = chosenEntry();
    if (entry && rsReports && rsReports->RecordCount() > 0) {
        // The entry's own definition, by its ReportID: names need not be unique.
        rsReports->MoveFirst();
        rsReports->Find(Criterion::equals(QStringLiteral("ReportID"), entry->data(Qt::UserRole)));
    }
    // With no entry selected the recordset is not moved, but chosen() is false and the description
    // is cleared.
    Label3->setText(chosen() ? fieldText(rsReports->value(QStringLiteral("ReportDescription")))
                             : QString());
}

bool frmWizReports::Validation(int panel)
{
    // Page 0 refuses to go on until chosen() holds.
    if (panel == 0 && !chosen()) {
        program().messages().inform(tr("Please select a report, or press Cancel"),
                                    MsgIcon::Exclamation, this);
        return false;
    }
    if (panel != 1)
        return true;
    // Only the date boxes that Testing showed are checked. acceptsDate gets the name that
    // reportDateName gives each end.
    for (const ReportDataList end : {ReportDataList::FirstDate, ReportDataList::LastDate}) {
        NullableDateEdit *date = SSDateCombo1[end == ReportDataList::FirstDate ? 0 : 1];
        if (!date->isHidden() && !acceptsDate(*date, reportDateName(end)))
            return false;
    }
    return true;
}

bool frmWizReports::Testing(int panel)
{
    // Pages 0 and 2 only set the buttons: Back is off on page 0, Next is on only on page 0, and
    // Finish is shown only on page 2.
    if (panel != 1) {
        Command1[wbBack]->setEnabled(panel != 0);
        Command1[wbNext]->setEnabled(panel == 0);
        Command1[wbFinish]->setVisible(panel == 2);
        return true;
    }
    // Every row is hidden and m_rows cleared first. That way nothing from a previously chosen
    // report remains when the new code asks for fewer rows.
    Command1[wbBack]->setEnabled(true);
    Command1[wbNext]->setEnabled(true);
    Command1[wbFinish]->hide();
    for (int i = 0; i < rowCount; ++i) {
        Label4[i]->hide();
        Combo1[i]->hide();
        Command2[i]->hide();
    }
    for (NullableDateEdit *date : std::as_const(SSDateCombo1))
        date->hide();
    m_rows = {};

    // When no definition is chosen, or reportDataRows gives nothing for its Filters code, false is
    // returned with every row hidden and m_rows left empty.
    const std::optional<ReportDataRows> rows =
        chosen() ? reportDataRows(rsReports->value(QStringLiteral("Filters"))) : std::nullopt;
    if (!rows)
        return false;
    m_rows = *rows;
    for (int i = 0; i < rowCount; ++i) {
        const ReportDataList list = m_rows[i];
        // A None row stays hidden, and its list keeps whatever entries it had before.
        if (list == ReportDataList::None)
            continue;
        Label4[i]->setText(reportDataCaption(list));
        Label4[i]->show();
        // A date row shows the box for its end and points its caption at that box; the row's combo
        // and button stay hidden. FirstDate uses box 0 and LastDate box 1, whichever row names
        // them.
        if (list == ReportDataList::FirstDate || list == ReportDataList::LastDate) {
            NullableDateEdit *date = SSDateCombo1[list == ReportDataList::FirstDate ? 0 : 1];
            Label4[i]->setBuddy(date);
            date->show();
            continue;
        }
        Label4[i]->setBuddy(Combo1[i]);
        fillList(i, list);
        Combo1[i]->show();
        // The "..." button is shown only for lists of stored queries.
        Command2[i]->setVisible(isQueryList(list));
    }
    return true;
}

void frmWizReports::fillList(int index, ReportDataList list)
{
    // Documents, manuals and users are listed by name with their ID field as data. Query lists
    // come from the matching data server, and revisions come from revisionsSql with RevisionID as
    // data. Dates, None and any other kind leave the combo untouched.
    vuvIVU &session = *program().oZAD;
    QComboBox &combo = *Combo1[index];
    switch (list) {
    case ReportDataList::Documents:
        LoadCombo(combo, session.Document()->Records(-1).get(), QStringLiteral("DocumentTitle"),
                  QStringLiteral("ID"));
        break;
    case ReportDataList::DocumentQueries:
        LoadQueryList(*session.Document()->DataServer(), combo, 0);
        break;
    case ReportDataList::Manuals:
        LoadCombo(combo, session.Manual()->Records(-1).get(), QStringLiteral("ManualName"),
                  QStringLiteral("ID"));
        break;
    case ReportDataList::ManualQueries:
        LoadQueryList(*session.Manual()->DataServer(), combo, 0);
        break;
    case ReportDataList::Users:
        LoadCombo(combo, session.User()->Records(-1).get(), QStringLiteral("UserName"),
                  QStringLiteral("ID"));
        break;
    case ReportDataList::UserQueries:
        // User queries come from MainUser's data server, not from User's.
        LoadQueryList(*session.MainUser()->DataServer(), combo, 0);
        break;
    case ReportDataList::Revisions:
        LoadCombo(combo, session.DataServer()->Connection()->OpenRecordset(revisionsSql()).get(),
                  QStringLiteral("DocRev"), QStringLiteral("RevisionID"));
        break;
    default:
        break;
    }
}

void frmWizReports::SelectComboItem(int index, qint32 number)
{
    // findData compares each entry's data with `number`. It gives -1 when none matches, and the
    // current choice then stays.
    const int found = Combo1[index]->findData(number);
    if (found >= 0)
        Combo1[index]->setCurrentIndex(found);
}

void frmWizReports::Command2Click(int index)
{
    // User queries go through their own writer, which hands its query back later through
    // SetUserQuery instead of returning it here.
    const ReportDataList list = m_rows[index];
    if (list == ReportDataList::UserQueries) {
        OpenUserQueryWriter();
        return;
    }
    QueryWriter *writer = nullptr;
    if (list == ReportDataList::DocumentQueries)
        writer = &loadedWriter<frmDocumentQuery>(program(), QStringLiteral("frmDocumentQuery"));
    else if (list == ReportDataList::ManualQueries)
        writer = &loadedWriter<frmManualQuery>(program(), QStringLiteral("frmManualQuery"));
    if (!writer)
        return;
    // GetQuery puts the query made or chosen into `picked`. The writer is then unloaded, so the
    // next click gets a fresh one through loadedWriter. The list is refilled before the choice is
    // made, so a newly made query is in it.
    qint32 picked = 0;
    writer->GetQuery(picked);
    program().windows().unload(writer);
    fillList(index, list);
    SelectComboItem(index, picked);
}

void frmWizReports::OpenUserQueryWriter()
{
    // A writer that is already loaded is raised and pointed back at this wizard. A new one is also
    // given the main user, the super-user flag and the right to assign queries before it is shown.
    auto *writer = qobject_cast<frmUserQuery *>(program().windows().find("frmUserQuery"));
    if (writer) {
        writer->raise();
        writer->UserListForm(this);
    } else {
        vuvIVU &session = *program().oZAD;
        writer = new frmUserQuery(program());
        program().windows().add(writer);
        writer->UserListForm(this);
        writer->User(*session.MainUser());
        writer->SuperUser(session.DataServer()->Profile()->SuperUser());
        writer->MayAssignQueries(session.UserAccess(urassignUserQuery));
    }
    program().services().dialogs.exec(*writer);
}

void frmWizReports::SetUserQuery(qint32 &QueryID)
{
    if (QueryID <= 0)
        return;
    int index = -1;
    // The loop keeps going after a match, so when several rows hold user queries, the last one
    // receives the query.
    for (int i = 0; i < rowCount; ++i) {
        if (m_rows[i] == ReportDataList::UserQueries)
            index = i;
    }
    if (index < 0)
        return;
    fillList(index, ReportDataList::UserQueries);
    SelectComboItem(index, QueryID);
}

void frmWizReports::Finished()
{
    // Finishing needs rsReports to be still positioned on the chosen definition; otherwise nothing
    // is run.
    if (!chosen())
        return;
    vuvIVU &session = *program().oZAD;
    ReportDataChoices choices;
    for (int i = 0; i < rowCount; ++i) {
        // Rows that are None, or whose list has no current entry, leave their slot in choices
        // unset.
        if (m_rows[i] != ReportDataList::None && Combo1[i]->currentIndex() >= 0)
            choices.entries[i] = Combo1[i]->currentData().toInt();
    }
    // Both dates are read even when their boxes are hidden.
    choices.firstDate = SSDateCombo1[0]->value();
    choices.lastDate = SSDateCombo1[1]->value();
    // Each lambda turns a chosen record ID into the identifier the report uses: the record's
    // DocumentID or ManualID field, or the user's UserID.
    const RecordIdentifiers ids{
        .document =
            [&session](qint32 id) {
                return fieldText(session.Document()->IDValue(id, QStringLiteral("DocumentID")));
            },
        .manual =
            [&session](qint32 id) {
                return fieldText(session.Manual()->IDValue(id, QStringLiteral("ManualID")));
            },
        .user = [&session](qint32 id) { return session.User()->UserIDFromID(id); },
    };
    const ReportArguments a =
        reportArguments(rsReports->value(QStringLiteral("Filters")), choices, ids);
    QString firstDate = a.FirstDate;
    QString lastDate = a.LastDate;
    // The report runs by the ReportID of the row rsReports sits on. The last argument prints when
    // optPrint is checked and previews otherwise.
    PrintReport(program(), rsReports->value(QStringLiteral("ReportID")).toInt(), {}, a.UserID,
                a.UserQueryID, a.DocumentID, a.DocQueryID, a.ManualID, a.ManQueryID, a.RevisionID,
                firstDate, lastDate, false, optPrint->isChecked());
}
