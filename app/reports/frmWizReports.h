#pragma once

#include "app/common/PickCallbacks.h"
#include "app/common/WizardDialog.h"
#include "app/reports/ReportWizardRules.h"

#include <QList>
#include <memory>

class NullableDateEdit;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class Recordset;

/// The report wizard ("Reports & Graphs"): on page 0 the user picks one of the database's
/// report definitions, on page 1 the data its filter code asks for (a document, manual, user or
/// revision, a stored query, a range of effective dates; a code that asks for none passes the
/// page over), on page 2 whether to print or preview. Finish runs the report through
/// PrintReport and leaves the wizard open on page 2, so that the user can change the report or
/// its data and finish again; Cancel closes it.
///
/// The "..." buttons beside the lists of stored queries open the query writers as pickers; the
/// query made or chosen there is chosen in the list. The user query writer hands its query back
/// through SetUserQuery.
///
/// Opened by ShowReportWizard, which calls Start.
class frmWizReports : public WizardDialog, public UserQueryTarget
{
    Q_OBJECT
public:
    explicit frmWizReports(Program &program, QWidget *parent = nullptr);
    ~frmWizReports() override;

    /// Chooses the stored user query `QueryID` in the list of user queries, read anew; 0 or
    /// less changes nothing.
    void SetUserQuery(qint32 &QueryID) override;

    /// Unloads the query writers that are loaded and runs the wizard; returns when it ends.
    void Start() override;

    /// Page 0 needs a report chosen; page 1 dates that are empty or read as dates.
    bool Validation(int panel) override;
    /// Reads the report definitions into the list of page 0.
    void LoadNecessaryData() override;
    /// Sets the buttons for `panel`, and fills the rows of page 1 for the chosen report's filter
    /// code; false for page 1 when the code asks for no data.
    bool Testing(int panel) override;
    /// Prints or previews the chosen report with the data chosen.
    void Finished() override;

private:
    void buildControls();
    QWidget *buildDataPage();

    /// Makes the definition of the entry selected in List1 the chosen one and shows its
    /// description; with none selected none is chosen and no description shown.
    void List1Click();
    /// The "..." button of row `index`.
    void Command2Click(int index);
    void OpenUserQueryWriter();
    /// Fills the list of row `index` with the entries of `list`.
    void fillList(int index, ReportDataList list);
    /// Chooses in the list of row `index` the entry whose number is `number`; none matching
    /// leaves the choice as it is.
    void SelectComboItem(int index, qint32 number);
    /// The entry selected in List1; null when none is.
    const QListWidgetItem *chosenEntry() const;
    /// Whether a definition is chosen: the one of the entry selected.
    bool chosen() const;

    /// The report definitions, on the chosen one.
    std::shared_ptr<Recordset> rsReports;
    /// What the rows of page 1 show.
    ReportDataRows m_rows{};

    QLabel *Label1 = nullptr;
    QListWidget *List1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label2 = nullptr;
    QList<QLabel *> Label4;
    QList<QComboBox *> Combo1;
    QList<QPushButton *> Command2;
    QList<NullableDateEdit *> SSDateCombo1;
    QLabel *Label7 = nullptr;
    QRadioButton *optPrint = nullptr;
    QRadioButton *optPreview = nullptr;
};
