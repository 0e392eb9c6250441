#pragma once

#include "app/common/WizardDialog.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

/// The new-revision wizard of one document: the level and user fields (panel 0), the change
/// description (1), how the revision's file is made (2: a working copy of the document's file,
/// a file already completed, or the document's file itself), where that file is (3, passed over
/// when the document's file is edited) and a closing text (4).
///
/// Finish (or Next on the last panel) makes the working copy where asked (a complete copy put
/// in place at once; never a copy of the file onto itself) and creates the revision, being
/// revised, with the logged-in user responsible; its RevisionID goes to `id`. A failed copy or
/// a refused revision is told and the wizard stays open; a document that another user deleted
/// meanwhile is told and ends the wizard as Cancel does. The working copy stands only once the
/// revision is stored: a revision that is not made leaves none, and a file the copy was to
/// replace is put back. Cancel, Escape and the close box set
/// `Cancel`. Run by ShowNewRevisionWizard, which calls Start.
class frmWizNewRev : public WizardDialog
{
    Q_OBJECT
public:
    explicit frmWizNewRev(Program &program, QWidget *parent = nullptr);

    /// The document the revision is made for; set before Start.
    QString docid;
    /// The new revision's RevisionID; 0 until one is made.
    qint32 id = 0;
    /// True once the user cancelled.
    bool Cancel = false;

    /// Panel 0 needs a level; panel 3 a working copy's folder that holds a file, or the
    /// completed file itself.
    bool Validation(int panel) override;
    /// Panel 3 is passed over when the document's file is edited.
    bool Testing(int panel) override;
    /// Chooses the working copy and captions the fields.
    void LoadNecessaryData() override;
    /// Showing panel 3 proposes the working copy's path (proposePath).
    void setPanelVisible(int panel, bool visible) override;
    void Finished() override;
    void Canceled() override;

private:
    /// Makes the revision's file where asked and adds the revision, then ends the wizard; a
    /// copy that fails is told and the wizard stays.
    void CreateRevision();
    void buildControls();
    /// The path chooser of panel 3.
    void Command2_Click();
    /// The document's file; empty when it has none.
    QString documentLocation() const;
    /// Puts into the path box, for a working copy, the path proposed for it beside the
    /// document's file (ProposedRevisionFile, with the level given), unless the user typed or
    /// chose another; for a completed revision it empties the box of a proposal.
    void proposePath();
    /// The working copy proposed beside the document's file, named after it and the level;
    /// empty for a document without a file.
    QString proposedWorkingCopy() const;

    QLabel *Label1 = nullptr;
    QLabel *lblRevisionLevel = nullptr, *lblRevUser1 = nullptr, *lblRevUser2 = nullptr;
    QLineEdit *txtRevisionLabel = nullptr;
    QLineEdit *txtRevUser1 = nullptr;
    QLineEdit *txtRevUser2 = nullptr;
    QLabel *lblChangeDescription = nullptr;
    QPlainTextEdit *txtChangeDescription = nullptr;
    QLabel *Label5 = nullptr;
    QRadioButton *Option3 = nullptr;
    QRadioButton *Option4 = nullptr;
    QRadioButton *Option5 = nullptr;
    QLabel *Label6 = nullptr, *Label7 = nullptr;
    QLineEdit *Text1 = nullptr;
    /// The path last proposed in Text1.
    QString m_proposedPath;
    QLabel *Label24 = nullptr, *Label21 = nullptr;
};
