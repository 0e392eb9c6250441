/*
 * Builds and runs a five-panel wizard that creates a manual. The panels are a name and an optional
 * template manual, the four user fields, the documents it contains, the users holding released
 * copies, and a closing page. setTexts captions every control from the data server's labels once
 * buildControls has made them, and LoadNecessaryData fills the combos and the two check lists.
 * Validating the name panel checks the name and, with a template chosen, copies the template's
 * fields, documents and holders into the later panels. Finished hands the typed and checked values
 * to the manual's AddWithContents and passes its result to finishWith.
 */
#include "app/manuals/frmWizNewMan.h"

#include "app/common/KeywordCombo.h"
#include "app/common/ListControls.h"
#include "app/common/ListRows.h"
#include "app/common/Program.h"
#include "app/common/ProgramPicture.h"
#include "app/common/WizardPanels.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/KeywordList.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/runtime/GeneralOrder.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/FormRows.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/MessageService.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Values follow the order in which buildControls adds the panels; Validation and Testing compare
// their panel argument against them.
enum Panel { pnlName, pnlFields, pnlDocuments, pnlHolders, pnlClosing };

/// The topic of the wizard: each panel has its part.
constexpr int helpContext = 132;

// The name box's starting text; SelectPlaceholderOnFocus is given the same string for that box.
const QString newName = QStringLiteral("<<New Manual>>");

} // namespace

frmWizNewMan::frmWizNewMan(Program &program, QWidget *parent) : RecordWizard(program, parent)
{
    // Controls are built before setTexts, which dereferences every label and list it captions.
    buildControls();
    setTexts();
}

frmWizNewMan::~frmWizNewMan() = default;

void frmWizNewMan::buildControls()
{
    setObjectName(QStringLiteral("frmWizNewMan"));
    setHelpContext(helpContext);
    Image1->setPixmap(ProgramPicture(64));

    auto *name = new QWidget;
    auto *nameRows = new FormRows(name);
    Label1 = WizardText(QStringLiteral("Label1"), {});
    nameRows->addWide(Label1);
    txtDocTitle = WizardLineEdit(QStringLiteral("txtDocTitle"), 255, newName);
    SelectPlaceholderOnFocus(txtDocTitle, newName);
    lblManualName = nameRows->addRow(QStringLiteral("lblManualName"), {}, txtDocTitle);
    Label7 = WizardText(QStringLiteral("Label7"), {});
    cmbManualTemplate = new QComboBox;
    cmbManualTemplate->setObjectName(QStringLiteral("cmbManualTemplate"));
    cmbManualTemplate->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbManualTemplate->setMinimumContentsLength(16);
    Label7->setBuddy(cmbManualTemplate);
    nameRows->addWide(Label7);
    nameRows->addWide(cmbManualTemplate);
    nameRows->finish();
    addPanel(name, QStringLiteral("name"));

    auto *fields = new QWidget;
    auto *fieldRows = new FormRows(fields);
    // Each keyword combo's callback runs OfferNewKeyword as a window command, with its field name
    // and the caption read from the label when the callback runs; the label pointer is assigned a
    // few lines below, during construction.
    cmbManUser1 = NewKeywordCombo(program(), QStringLiteral("cmbManUser1"), [this] {
        command(
            [this] { OfferNewKeyword(program(), *cmbManUser1, "ManUser1", lblManUser1->text()); });
    });
    cmbManUser2 = NewKeywordCombo(program(), QStringLiteral("cmbManUser2"), [this] {
        command(
            [this] { OfferNewKeyword(program(), *cmbManUser2, "ManUser2", lblManUser2->text()); });
    });
    txtManUser3 = WizardLineEdit(QStringLiteral("txtManUser3"), 50);
    txtManUser4 = WizardLineEdit(QStringLiteral("txtManUser4"), 50);
    lblManUser1 = fieldRows->addRow(QStringLiteral("lblManUser1"), {}, cmbManUser1);
    lblManUser2 = fieldRows->addRow(QStringLiteral("lblManUser2"), {}, cmbManUser2);
    lblManUser3 = fieldRows->addRow(QStringLiteral("lblManUser3"), {}, txtManUser3);
    lblManUser4 = fieldRows->addRow(QStringLiteral("lblManUser4"), {}, txtManUser4);
    fieldRows->finish();
    addPanel(fields, QStringLiteral("fields"));

    Label9 = WizardText(QStringLiteral("Label9"), {});
    ListView1 = NewCheckList(QStringLiteral("ListView1"), {});
    // The documents panel and the holders panel each pair an instruction text with a check list
    // that LoadNecessaryData fills.
    addPanel(WizardListPanel(Label9, ListView1), QStringLiteral("contents"));
    Label8 = WizardText(QStringLiteral("Label8"), {});
    ListView2 = NewCheckList(QStringLiteral("ListView2"), {});
    addPanel(WizardListPanel(Label8, ListView2), QStringLiteral("copies"));

    Label10 = WizardText(QStringLiteral("Label10"), {});
    Label11 = WizardText(QStringLiteral("Label11"), {});
    addPanel(WizardClosingPanel(Label10, Label11), QStringLiteral("finish"));
}

void frmWizNewMan::setTexts()
{
    vuvIVU &zad = *program().oZAD;
    const QString M = zad.Manual()->DataServer()->Config()->Label(QStringLiteral("Manual"));
    DataConfig &docs = *zad.Document()->DataServer()->Config();
    const QString D = docs.Label(QStringLiteral("Document"));
    setWindowTitle("New " + M);
    Label1->setText("This wizard will assist you in adding a new " + M + " to the Tessivo.");
    Label7->setText("If you would like to use another " + M +
                    " as a template for creating this one, select it below.");
    Label9->setText("Please select the " + D + "s that will be contained in this " + M + ".");
    Label8->setText("Please select the users that have a released copy of this " + M + ".");
    Label10->setText("That's all the information needed to build your new " + M + ".");
    Label11->setText("Select the Next button to generate the new " + M + ".");
    // Both list headers and all field captions come from the data server's configured labels, so
    // renamed fields show their configured names.
    ListView1->setHeaderLabels({docs.Label(QStringLiteral("DocumentTitle"))});
    ListView2->setHeaderLabels(
        {zad.MainUser()->DataServer()->Config()->Label(QStringLiteral("UserName"))});
    DataConfig &config = *zad.Manual()->DataServer()->Config();
    setFieldCaption(*lblManualName, config.Label(QStringLiteral("ManualName")));
    setFieldCaption(*lblManUser1, config.Label(QStringLiteral("ManUser1")));
    setFieldCaption(*lblManUser2, config.Label(QStringLiteral("ManUser2")));
    setFieldCaption(*lblManUser3, config.Label(QStringLiteral("ManUser3")));
    setFieldCaption(*lblManUser4, config.Label(QStringLiteral("ManUser4")));
}

void frmWizNewMan::LoadNecessaryData()
{
    vuvIVU &zad = *program().oZAD;
    KeywordList &keywords = *zad.DataServer()->Keyword();
    // Both keyword combos are filled from their field's keyword list, then their edit text is
    // cleared so the new manual starts with empty user fields.
    LoadCombo(*cmbManUser1, keywords.Recordset(QStringLiteral("ManUser1")).get(),
              QStringLiteral("Keyword"), {});
    LoadCombo(*cmbManUser2, keywords.Recordset(QStringLiteral("ManUser2")).get(),
              QStringLiteral("Keyword"), {});
    cmbManUser1->setEditText({});
    cmbManUser2->setEditText({});
    LoadCombo(*cmbManualTemplate,
              zad.GetRecordset(QStringLiteral("SELECT ManualName, ID FROM Manuals ORDER BY %1")
                                   .arg(GeneralOrder::ordered("ManualName")))
                  .get(),
              QStringLiteral("ManualName"), QStringLiteral("ID"));
    // No template is selected, so currentText stays empty and Validation skips applyTemplate until
    // the user picks one.
    cmbManualTemplate->setCurrentIndex(-1);
    // Only documents with security level 0 and a current revision are offered.
    const auto documents =
        zad.GetRecordset(QStringLiteral("SELECT DocumentTitle, DocumentID FROM Documents "
                                        "WHERE SecurityLevel = 0 AND CurrentRevID IS NOT NULL "
                                        "ORDER BY %1")
                             .arg(GeneralOrder::ordered("DocumentTitle")));
    // Items are keyed "D" + DocumentID (DocumentID 42 gives "D42"), the form applyTemplate checks,
    // and tagged with DocumentID, which CheckedTags hands to CreateManual.
    FillCheckList(program(), *ListView1, 1, documents.get(),
                  {.text = QStringLiteral("DocumentTitle"),
                   .tag = QStringLiteral("DocumentID"),
                   .key = QStringLiteral("DocumentID"),
                   .keyPrefix = QStringLiteral("D"),
                   .textFromField = true});
    const auto users = zad.MainUser()->GetRecordset(
        QStringLiteral("SELECT UserName, UserID FROM Users ORDER BY %1")
            .arg(GeneralOrder::ordered("UserName")));
    // Users are keyed "U" + UserID and tagged with UserID, matching the keys applyTemplate checks
    // for the template's holders.
    FillCheckList(program(), *ListView2, 2, users.get(),
                  {.text = QStringLiteral("UserName"),
                   .tag = QStringLiteral("UserID"),
                   .key = QStringLiteral("UserID"),
                   .keyPrefix = QStringLiteral("U"),
                   .textFromField = true});
}

bool frmWizNewMan::Validation(int panel)
{
    // Only the name panel has checks; every other panel passes.
    if (panel != pnlName)
        return true;
    bool result = true;
    if (txtDocTitle->text().isEmpty()) {
        program().messages().inform(QStringLiteral("You must enter a manual name to continue"),
                                    MsgIcon::Exclamation, this);
        result = false;
    }
    // The template is applied even when the name check fails, and again each time this panel is
    // validated with a template chosen, so its user fields replace what was typed on the fields
    // panel.
    if (!cmbManualTemplate->currentText().isEmpty())
        applyTemplate();
    return result;
}

void frmWizNewMan::applyTemplate()
{
    vuvIVUManual &manual = *program().oZAD->Manual();
    // The combo's item data is the template row's ID column from LoadNecessaryData's query; an
    // item without data leaves the panels as they are.
    const QVariant counter = cmbManualTemplate->currentData();
    if (!counter.isValid())
        return;
    // IDValue maps that ID to the manual's ManualID field, whose text LoadData, Contents and
    // Copies take.
    const QString TemplateID =
        fieldText(manual.IDValue(counter.toInt(), QStringLiteral("ManualID")));
    // Read from the database: a template outside the manual list's query is still found.
    QString name, user1, user2, user3, user4, notes;
    manual.LoadData(TemplateID, name, user1, user2, user3, user4, notes);
    cmbManUser1->setEditText(user1);
    cmbManUser2->setEditText(user2);
    txtManUser3->setText(user3);
    txtManUser4->setText(user4);
    // Documents and holders not offered here are passed over.
    if (const std::shared_ptr<Recordset> contents = manual.Contents(TemplateID, false, false))
        ForEachRow(*contents, [this](Recordset &row) {
            CheckKey(*ListView1, "D" + fieldText(row.value(QStringLiteral("DocumentID"))));
        });
    if (const std::shared_ptr<Recordset> copies = manual.Copies(TemplateID, false)) {
        ForEachRow(*copies, [this](Recordset &row) {
            // Holder IDs are trimmed and blank ones skipped, so a copy row without a user checks
            // nothing.
            const QString user = fieldText(row.value(QStringLiteral("UserID"))).trimmed();
            if (!user.isEmpty())
                CheckKey(*ListView2, "U" + user);
        });
        copies->Close();
    }
}

bool frmWizNewMan::Testing(int panel)
{
    // False only for the holders panel while no document is checked: with every ListView1 item
    // unchecked, Testing(pnlHolders) is false, while every other panel gives true.
    return panel != pnlHolders || !CheckedTags(*ListView1).isEmpty();
}

void frmWizNewMan::Finished()
{
    CreateManual();
}

void frmWizNewMan::CreateManual()
{
    // The notes go in as a single space; the checked tags are the DocumentIDs and UserIDs that
    // LoadNecessaryData stored, and finishWith receives what AddWithContents returns.
    finishWith(program().oZAD->Manual()->AddWithContents(
        txtDocTitle->text(), cmbManUser1->currentText(), cmbManUser2->currentText(),
        txtManUser3->text(), txtManUser4->text(), QStringLiteral(" "), CheckedTags(*ListView1),
        CheckedTags(*ListView2), rs));
}
