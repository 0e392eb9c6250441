#pragma once

#include "app/settings/SettingsPage.h"

#include <memory>

class QListWidget;
class QPushButton;
class Recordset;

/// The Reports page (page 4) of the settings window: the report definitions by name, with the
/// chosen one's file, form number and description; Add records a report file (copied into the
/// database's folder), Edit opens the definition editor (frmReporting) and then shows the
/// definition as stored, Delete removes a definition (its file stays). Each acts at once;
/// Apply plays no part.
class ReportsPage : public SettingsPage
{
    Q_OBJECT
public:
    ReportsPage(Program &program, DatabaseSettings &settings, QWidget *parent = nullptr);

    void loadPage() override;

private:
    void buildControls();
    /// Reads the definitions anew into `rsReports`, open for update.
    void readReports();
    /// Lists the definitions of `rsReports` by name, those without one as "(No name)"; none
    /// is chosen.
    void listReports_Fill();
    /// Shows the details of the chosen definition.
    void listReports_Click();
    /// Places `rsReports` on the chosen definition; false when none is chosen or it is gone.
    bool findChosenReport();
    /// Reads the definitions anew and places `rsReports` on the chosen one; beeps and gives
    /// false when none is chosen or it is gone.
    bool chosenReportRead();
    void showDetails(const QString &file, const QString &formNumber, const QString &description);
    void addReport();
    void editReport();
    void deleteReport();

    std::shared_ptr<Recordset> rsReports;

    QListWidget *listReports = nullptr;
    QPushButton *cmdAddReport = nullptr;
    QPushButton *cmdEditReport = nullptr;
    QPushButton *cmdDeleteReport = nullptr;
    QLabel *lblReportFileName = nullptr;
    QLabel *lblReportFormNumber = nullptr;
    QLabel *lblReportDescription = nullptr;
};
