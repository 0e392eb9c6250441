#pragma once

#include "app/common/WizardDialog.h"

#include <memory>

class ListViewAdapter;
class QComboBox;
class QLabel;
class QLineEdit;
class Recordset;

/// The new-manual wizard: the manual's name and an optional template manual (panel 0), its
/// keyword fields (1), the documents of its contents (2: those not secured that have a current
/// revision), the users who receive a numbered hard copy (3, passed over while no document is
/// checked) and a closing text (4). Leaving panel 0 with a template chosen takes the
/// template's keyword fields and adds its documents and copy holders to what is checked.
///
/// Finish (or Next on the last panel) creates the manual with its contents and copies in one
/// piece of work (vuvIVUManual::AddWithContents), tells what was refused, and leaves its
/// ManualID in `id`; when the creation fails the wizard says why and stays open. Cancel writes
/// nothing. Run by NewManual, which sets `rs` (the manual list's rows, to which the new manual
/// is added) and calls Start.
class frmWizNewMan : public RecordWizard
{
    Q_OBJECT
public:
    explicit frmWizNewMan(Program &program, QWidget *parent = nullptr);
    ~frmWizNewMan() override;

    /// Panel 0 needs a name; with a template chosen it applies the template, also when the
    /// name is refused.
    bool Validation(int panel) override;
    /// Panel 3 only while a document is checked.
    bool Testing(int panel) override;
    /// Fills the keyword lists, the template list and the two check lists.
    void LoadNecessaryData() override;
    void Finished() override;

private:
    /// Creates the manual with its contents and copies and ends the wizard with it.
    void CreateManual();
    void buildControls();
    void setTexts();
    void applyTemplate();

    QLabel *Label1 = nullptr;
    QLabel *lblManualName = nullptr;
    QLineEdit *txtDocTitle = nullptr;
    QLabel *Label7 = nullptr;
    QComboBox *cmbManualTemplate = nullptr;
    QLabel *lblManUser1 = nullptr, *lblManUser2 = nullptr, *lblManUser3 = nullptr,
           *lblManUser4 = nullptr;
    QComboBox *cmbManUser1 = nullptr;
    QComboBox *cmbManUser2 = nullptr;
    QLineEdit *txtManUser3 = nullptr;
    QLineEdit *txtManUser4 = nullptr;
    QLabel *Label9 = nullptr;
    ListViewAdapter *ListView1 = nullptr;
    QLabel *Label8 = nullptr;
    ListViewAdapter *ListView2 = nullptr;
    QLabel *Label10 = nullptr, *Label11 = nullptr;
};
