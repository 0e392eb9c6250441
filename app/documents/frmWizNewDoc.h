#pragma once

#include "app/common/WizardDialog.h"

#include <QList>
#include <memory>

class ListViewAdapter;
class NullableDateEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class Recordset;

/// The new-document wizard: the document's title, number and file (panel 0), a template
/// document whose settings it takes (1), the controlled and secured flags (2), the user fields
/// (3), the first revision (4), then check lists of manuals (5), copy holders (6), owners (7),
/// approvers (8) and personal-list users (9), and a closing text (10). Manuals and copies are
/// asked for a controlled document that is ready to be distributed, approvers for a controlled
/// one, personal-list users for one that is ready. Captions use the database's words for
/// document, revision and manual.
///
/// Finish (or Next on the last panel) creates the document with all it was given in one piece
/// of work (vuvIvuDocument::AddWithRelations), tells the relations that were refused, and
/// leaves its DocumentID in `id`; when the creation fails the wizard says why and stays open.
/// Cancel writes nothing. Run by NewDocument, which calls Start.
class frmWizNewDoc : public RecordWizard
{
    Q_OBJECT
public:
    explicit frmWizNewDoc(Program &program, QWidget *parent = nullptr);
    ~frmWizNewDoc() override;

    /// Panel 4 needs a revision level that is not blank, and an effective date that is empty
    /// or reads as a date.
    bool Validation(int panel) override;
    /// Which panels apply (see the class); panel 2 also fixes the controlled flag when the
    /// database allows no uncontrolled documents.
    bool Testing(int panel) override;
    /// Fills the template list, the check lists and the keyword lists.
    void LoadNecessaryData() override;
    void Finished() override;

private:
    /// Creates the document with what the panels hold and ends the wizard with it.
    void CreateDocument();
    void buildControls();
    void setTexts();
    /// A panel of a check list under its heading.
    QWidget *listPanel(QLabel *&heading, const QString &headingName, ListViewAdapter *&list,
                       const QString &listName);
    /// Takes the settings of the template chosen in Combo1 (only adding to what is checked).
    void Combo1_Click();
    void cmdBrowse_Click();

    std::shared_ptr<Recordset> rsDocuments;
    QString m_lastBrowsed;

    QLabel *Label1 = nullptr;
    QList<QLabel *> label;
    QLineEdit *txtDocTitle = nullptr;
    QLineEdit *txtDocNum = nullptr;
    QLineEdit *txtLocation = nullptr;
    QLabel *Label5 = nullptr, *Label7 = nullptr, *Label8 = nullptr;
    QComboBox *Combo1 = nullptr;
    QLabel *Label9 = nullptr, *Label10 = nullptr, *Label11 = nullptr;
    QCheckBox *Check1 = nullptr;
    QCheckBox *chkSecured = nullptr;
    QLabel *Label12 = nullptr;
    QComboBox *cmbDepartment = nullptr;
    QComboBox *cmbCategory = nullptr;
    QLineEdit *txtReference = nullptr;
    QLineEdit *txtKeyword = nullptr;
    QLabel *Label22 = nullptr, *Label23 = nullptr, *Label25 = nullptr;
    QLineEdit *txtRevisionLevel = nullptr;
    NullableDateEdit *dateEffective = nullptr;
    QRadioButton *Option1 = nullptr;
    QRadioButton *Option2 = nullptr;
    QLabel *Label17 = nullptr, *Label18 = nullptr, *Label19 = nullptr, *Label20 = nullptr,
           *Label6 = nullptr;
    ListViewAdapter *listviewManuals = nullptr;
    ListViewAdapter *listviewUsers = nullptr;
    ListViewAdapter *listviewRevisors = nullptr;
    ListViewAdapter *listViewApprovers = nullptr;
    ListViewAdapter *ListViewVirtual = nullptr;
    QLabel *Label24 = nullptr, *Label21 = nullptr;
};
