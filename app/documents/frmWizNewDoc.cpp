/*
 * Builds and runs the new-document wizard. buildControls lays out eleven panels in the order of
 * the Panel enum, and setTexts then fills their captions with the database's own words for
 * document, revision and manual. LoadNecessaryData fills the template combo, the five check lists
 * and the two keyword combos. Combo1_Click copies a chosen template's fields, flags and lists into
 * the panels without unchecking anything. Testing skips panels according to the controlled flag
 * and the ready/work-in-progress choice, and Validation checks the revision panel. Finished passes
 * everything the panels hold to CreateDocument in one call.
 */
#include "app/documents/frmWizNewDoc.h"

#include "app/common/FileChoosers.h"
#include "app/common/KeywordCombo.h"
#include "app/common/ListControls.h"
#include "app/common/ListRows.h"
#include "app/common/Program.h"
#include "app/common/ProgramPicture.h"
#include "app/common/WizardPanels.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/KeywordList.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/utilities/Utilities.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/runtime/GeneralOrder.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/FormRows.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NullableDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Each value is a panel's index, so the order must match the order of the addPanel calls in
// buildControls; Testing and Validation receive these indexes.
enum Panel {
    pnlWelcome,
    pnlTemplate,
    pnlControlled,
    pnlFields,
    pnlRevision,
    pnlManuals,
    pnlCopies,
    pnlOwners,
    pnlApprovers,
    pnlPersonal,
    pnlClosing,
};

/// The topic of the wizard: each panel has its part.
constexpr int helpContext = 130;

// The title field's starting text, also handed to SelectPlaceholderOnFocus together with that
// field.
const QString newTitle = QStringLiteral("<A New Document>");
// The starting revision level, which Validation also writes back when the level is left blank.
const QString firstLevel = QStringLiteral("Rev A");

/// The fields that the captions `label`(0) .. `label`(5) name.
const char *const labelFields[] = {"DocumentTitle", "DocumentNumber", "DocUser1",
                                   "DocUser2",      "DocUser3",       "DocUser4"};

/// A panel whose rows stand at the top.
QVBoxLayout *panelRows(QWidget *panel)
{
    auto *rows = new QVBoxLayout(panel);
    // Zero margins keep the panel's rows flush with the wizard's page.
    rows->setContentsMargins({});
    return rows;
}

// Shared by the four user check lists. Keys are "U" followed by the UserID, the same form
// Combo1_Click builds when it checks a template's users.
const ListViewFields userFields{.text = QStringLiteral("UserName"),
                                .tag = QStringLiteral("UserID"),
                                .key = QStringLiteral("UserID"),
                                .keyPrefix = QStringLiteral("U"),
                                .textFromField = true};

} // namespace

frmWizNewDoc::frmWizNewDoc(Program &program, QWidget *parent) : RecordWizard(program, parent)
{
    // setTexts writes into labels and lists that buildControls creates, so it must run second.
    buildControls();
    setTexts();
}

frmWizNewDoc::~frmWizNewDoc() = default;

void frmWizNewDoc::buildControls()
{
    setObjectName(QStringLiteral("frmWizNewDoc"));
    setHelpContext(helpContext);
    Image1->setPixmap(ProgramPicture(64));

    // 0: title, number and file.
    auto *welcome = new QWidget;
    auto *rows = new FormRows(welcome);
    Label1 = WizardText(QStringLiteral("Label1"), {});
    rows->addWide(Label1);
    txtDocTitle = WizardLineEdit(QStringLiteral("txtDocTitle"), 255, newTitle);
    txtDocNum = WizardLineEdit(QStringLiteral("txtDocNum"), 50);
    // The label list is indexed by position in setTexts and the keyword callbacks, so these two
    // appends (indexes 0 and 1) and the four on panel 3 (indexes 2 to 5) must follow the order of
    // labelFields.
    label.append(rows->addRow(QStringLiteral("label_0"), {}, txtDocTitle));
    label.append(rows->addRow(QStringLiteral("label_1"), {}, txtDocNum));
    txtLocation = WizardLineEdit(QStringLiteral("txtLocation"), 255);
    auto *browse = BrowseButton(QStringLiteral("cmdBrowse"), tr("Choose the document's file"));
    connect(browse, &QPushButton::clicked, this,
            [this] { command([this] { cmdBrowse_Click(); }); });
    auto *file = new QWidget;
    auto *fileRow = new QHBoxLayout(file);
    fileRow->setContentsMargins({});
    fileRow->addWidget(txtLocation, 1);
    fileRow->addWidget(browse);
    // The buddy lets the caption's access key move focus to the location field.
    rows->addRow(QStringLiteral("Label2"), tr("File &Location"), file)->setBuddy(txtLocation);
    rows->finish();
    // Each addPanel call takes the next panel index, so this is panel 0 (pnlWelcome).
    addPanel(welcome, QStringLiteral("file"));

    // 1: template.
    auto *templ = new QWidget;
    auto *templRows = panelRows(templ);
    Label5 = WizardText(QStringLiteral("Label5"), {});
    Label7 = WizardText(QStringLiteral("Label7"), {});
    Combo1 = new QComboBox;
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // The combo is sized for at least 16 characters rather than for the longest document title.
    Combo1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Combo1->setMinimumContentsLength(16);
    Label7->setBuddy(Combo1);
    // activated is emitted only when the user picks an item, so the setCurrentIndex(-1) in
    // LoadNecessaryData does not apply a template.
    connect(Combo1, &QComboBox::activated, this, [this] { command([this] { Combo1_Click(); }); });
    Label8 = WizardText(QStringLiteral("Label8"), {});
    for (QWidget *w : {static_cast<QWidget *>(Label5), static_cast<QWidget *>(Label7),
                       static_cast<QWidget *>(Combo1), static_cast<QWidget *>(Label8)})
        templRows->addWidget(w);
    templRows->addStretch();
    addPanel(templ, QStringLiteral("template"));

    // 2: controlled and secured.
    auto *flags = new QWidget;
    auto *flagRows = panelRows(flags);
    Label9 = WizardText(QStringLiteral("Label9"), {});
    Check1 = new QCheckBox;
    Check1->setObjectName(QStringLiteral("Check1"));
    // Documents start as controlled; Testing may also lock this box on when uncontrolled documents
    // are not allowed.
    Check1->setChecked(true);
    Label10 = WizardText(QStringLiteral("Label10"), {});
    chkSecured = new QCheckBox;
    chkSecured->setObjectName(QStringLiteral("chkSecured"));
    Label11 = WizardText(QStringLiteral("Label11"), {});
    for (QWidget *w :
         std::initializer_list<QWidget *>{Label9, Check1, Label10, chkSecured, Label11})
        flagRows->addWidget(w);
    // Inserting at index 3 puts a line of space before chkSecured, separating the secured box and
    // its text from the controlled explanation above.
    flagRows->insertSpacing(3, fontMetrics().lineSpacing());
    flagRows->addStretch();
    addPanel(flags, QStringLiteral("controlled"));

    // 3: user fields.
    auto *fields = new QWidget;
    auto *fieldRows = new FormRows(fields);
    Label12 = WizardText(QStringLiteral("Label12"), {});
    fieldRows->addWide(Label12);
    cmbDepartment = NewKeywordCombo(program(), QStringLiteral("cmbDepartment"), [this] {
        command([this] {
            OfferNewKeyword(program(), *cmbDepartment, "DocUser1", captionOf(label[2]->text()));
        });
    });
    cmbCategory = NewKeywordCombo(program(), QStringLiteral("cmbCategory"), [this] {
        command([this] {
            OfferNewKeyword(program(), *cmbCategory, "DocUser2", captionOf(label[3]->text()));
        });
    });
    txtReference = WizardLineEdit(QStringLiteral("txtReference"), 50);
    txtKeyword = WizardLineEdit(QStringLiteral("txtKeyword"), 50);
    label.append(fieldRows->addRow(QStringLiteral("label_2"), {}, cmbDepartment));
    label.append(fieldRows->addRow(QStringLiteral("label_3"), {}, cmbCategory));
    label.append(fieldRows->addRow(QStringLiteral("label_4"), {}, txtReference));
    label.append(fieldRows->addRow(QStringLiteral("label_5"), {}, txtKeyword));
    fieldRows->finish();
    addPanel(fields, QStringLiteral("fields"));

    // 4: the first revision.
    auto *revision = new QWidget;
    auto *revisionRows = new FormRows(revision);
    Label22 = WizardText(QStringLiteral("Label22"), {});
    revisionRows->addWide(Label22);
    txtRevisionLevel = WizardLineEdit(QStringLiteral("txtRevisionLevel"), 50, firstLevel);
    Label23 = revisionRows->addRow(QStringLiteral("Label23"), {}, txtRevisionLevel);
    dateEffective = new NullableDateEdit;
    dateEffective->setObjectName(QStringLiteral("dateEffective"));
    // The effective date starts at today; choosing work in progress clears it.
    dateEffective->setDate(rt::now().date());
    Label25 = revisionRows->addRow(QStringLiteral("Label25"), {}, dateEffective);
    Option1 = new QRadioButton;
    Option1->setObjectName(QStringLiteral("Option1"));
    // Ready to be distributed is the default, so the manuals, copies and personal-list panels
    // apply unless the user picks work in progress.
    Option1->setChecked(true);
    Option2 = new QRadioButton;
    Option2->setObjectName(QStringLiteral("Option2"));
    revisionRows->addWide(Option1);
    revisionRows->addWide(Option2);
    revisionRows->finish();
    // A work in progress has no effective date yet.
    connect(Option2, &QRadioButton::toggled, this, [this](bool workInProgress) {
        // toggled fires on both check and uncheck. Going back to ready enables the date again but
        // leaves it empty, so the user must re-enter it.
        dateEffective->setEnabled(!workInProgress);
        if (workInProgress)
            dateEffective->clear();
    });
    addPanel(revision, QStringLiteral("first-revision"));

    // 5 .. 9: the check lists.
    addPanel(listPanel(Label17, QStringLiteral("Label17"), listviewManuals,
                       QStringLiteral("listviewManuals")),
             QStringLiteral("manuals"));
    // The reference parameters of listPanel set the heading and list members themselves, here
    // Label18 and listviewUsers.
    addPanel(listPanel(Label18, QStringLiteral("Label18"), listviewUsers,
                       QStringLiteral("listviewUsers")),
             QStringLiteral("copies"));
    addPanel(listPanel(Label19, QStringLiteral("Label19"), listviewRevisors,
                       QStringLiteral("listviewRevisors")),
             QStringLiteral("owners"));
    addPanel(listPanel(Label20, QStringLiteral("Label20"), listViewApprovers,
                       QStringLiteral("listViewApprovers")),
             QStringLiteral("approvers"));
    addPanel(listPanel(Label6, QStringLiteral("Label6"), ListViewVirtual,
                       QStringLiteral("ListViewVirtual")),
             QStringLiteral("personal-lists"));

    // 10: closing.
    Label24 = WizardText(QStringLiteral("Label24"), {});
    Label21 = WizardText(QStringLiteral("Label21"), {});
    addPanel(WizardClosingPanel(Label24, Label21), QStringLiteral("finish"));

    // Called last, once txtDocTitle exists.
    SelectPlaceholderOnFocus(txtDocTitle, newTitle);
}

QWidget *frmWizNewDoc::listPanel(QLabel *&heading, const QString &headingName,
                                 ListViewAdapter *&list, const QString &listName)
{
    // heading and list are references to members, so the created widgets are stored in the
    // wizard's fields.
    heading = WizardText(headingName, {});
    list = NewCheckList(listName, {});
    return WizardListPanel(heading, list);
}

void frmWizNewDoc::setTexts()
{
    // D, R and M below are the configured labels for document, revision and manual, and every
    // sentence on the panels is built from them.
    vuvIVU &zad = *program().oZAD;
    DataConfig &docs = *zad.Document()->DataServer()->Config();
    DataConfig &revs = *zad.Revision()->DataServer()->Config();
    const QString D = docs.Label(QStringLiteral("Document"));
    const QString R = revs.Label(QStringLiteral("Revision"));
    const QString M = zad.Manual()->DataServer()->Config()->Label(QStringLiteral("Manual"));
    // label holds six captions, one per labelFields entry in the same order; for example label[2]
    // gets the configured caption of DocUser1.
    for (int i = 0; i < label.size(); ++i)
        setFieldCaption(*label[i], docs.Label(QString::fromLatin1(labelFields[i])));

    setWindowTitle("New " + D);
    Label1->setText("This wizard will assist you in adding a new " + D + " to the Tessivo.");
    Label5->setText("If you would like to use one of the " + D +
                    "s as template please choose it from the list below.");
    Label8->setText("Selecting a " + D +
                    " as a template will copy all the settings of the template " + D +
                    " to this new one.");
    Label9->setText("If this " + D + " is an important company " + D +
                    " that needs to have released copies and " + R +
                    "s tracked, it should be a controlled " + D + ".");
    Label10->setText("If this is a simple " + D +
                     " being used to share data, it should be "
                     "uncontrolled.");
    Check1->setText("This is a controlled " + D);
    chkSecured->setText("This is a secured " + D);
    Label11->setText("By making a " + D + " secure you can remove the " + D +
                     " from general use and limit it to only those users that have been "
                     "assigned it.");
    // The explanations beside the check boxes are read with them.
    Check1->setAccessibleDescription(Label9->text() + QLatin1Char(' ') + Label10->text());
    chkSecured->setAccessibleDescription(Label11->text());
    Label12->setText("Please fill in the data fields for this " + D + ".");
    Label22->setText("Please enter the information about this " + D + "'s initial " + R + ".");
    // Label23 and Label25 are captioned from the revision configuration, while the label list uses
    // the document configuration.
    setFieldCaption(*Label23, revs.Label(QStringLiteral("RevisionLevel")));
    Option1->setText("This " + R + " is ready to be distributed.");
    Option2->setText("This " + R + " is a work in progress");
    setFieldCaption(*Label25, revs.Label(QStringLiteral("EffectiveDate")));
    Label17->setText("Please select any " + M + " that you would like to have this " + D +
                     " included in.");
    Label18->setText("Please select any users that will be recieving copies of this " + D + ".");
    Label19->setText("Please select the users who will be acting as owners for this " + D + ".");
    Label20->setText("Please select the users who will be on the approval routing list for this " +
                     D + ".");
    Label6->setText("Please select the users that should have access to this " + D +
                    " through their personal list.");
    Label24->setText("Thats all the information we need for your new " + D + ".");
    Label7->setText("Select a " + D + " to use as a template");
    Label21->setText("Please select Next to complete the new " + D + " wizard.");

    listviewManuals->setHeaderLabels(
        {zad.Manual()->DataServer()->Config()->Label(QStringLiteral("ManualName"))});
    // All four user lists share one heading, the configured caption of UserName.
    const QString userName =
        zad.MainUser()->DataServer()->Config()->Label(QStringLiteral("UserName"));
    for (ListViewAdapter *list :
         {listViewApprovers, listviewUsers, listviewRevisors, ListViewVirtual})
        list->setHeaderLabels({userName});
}

void frmWizNewDoc::LoadNecessaryData()
{
    vuvIVU &zad = *program().oZAD;
    // Manuals come from the main data server, while users come from MainUser's server.
    const auto manuals = zad.GetRecordset(QStringLiteral("SELECT ManualName, ManualID FROM Manuals "
                                                         "ORDER BY %1")
                                              .arg(GeneralOrder::ordered("ManualName")));
    const auto users = zad.MainUser()->GetRecordset(
        QStringLiteral("SELECT UserName, UserID FROM Users ORDER BY %1")
            .arg(GeneralOrder::ordered("UserName")));
    // Only the documents the user may see serve as templates: secured ones only for super
    // users.
    const LoginProfile &profile = *zad.DataServer()->Profile();
    // For a user who is not a super user, this reads "SELECT DocumentTitle, DocumentID FROM
    // Documents WHERE SecurityLevel = 0 ORDER BY …". A super user gets no WHERE clause.
    rsDocuments = zad.GetRecordset(
        QStringLiteral("SELECT DocumentTitle, DocumentID FROM Documents") +
        (profile.SuperUser() ? QString() : QStringLiteral(" WHERE SecurityLevel = 0")) +
        QStringLiteral(" ORDER BY ") + GeneralOrder::ordered("DocumentTitle"));
    // Each item's data holds its DocumentID, which Combo1_Click reads back as the template's id.
    LoadCombo(*Combo1, rsDocuments.get(), QStringLiteral("DocumentTitle"),
              QStringLiteral("DocumentID"));
    // No template is chosen until the user picks one.
    Combo1->setCurrentIndex(-1);

    // One users recordset fills the copies, approvers and owners lists; ListViewVirtual is filled
    // from it again below.
    for (ListViewAdapter *list : {listviewUsers, listViewApprovers, listviewRevisors})
        FillCheckList(program(), *list, 1, users.get(), userFields);
    FillCheckList(program(), *listviewManuals, 2, manuals.get(),
                  {.text = QStringLiteral("ManualName"),
                   .tag = QStringLiteral("ManualID"),
                   .key = QStringLiteral("ManualID"),
                   .keyPrefix = QStringLiteral("M"),
                   .textFromField = true});
    FillCheckList(program(), *ListViewVirtual, 1, users.get(), userFields);

    KeywordList &keywords = *zad.DataServer()->Keyword();
    LoadCombo(*cmbDepartment, keywords.Recordset(QStringLiteral("DocUser1")).get(),
              QStringLiteral("Keyword"), {});
    LoadCombo(*cmbCategory, keywords.Recordset(QStringLiteral("DocUser2")).get(),
              QStringLiteral("Keyword"), {});
    // Clearing the edit text leaves both keyword combos blank instead of showing their first
    // keyword.
    cmbDepartment->setEditText({});
    cmbCategory->setEditText({});
}

bool frmWizNewDoc::Testing(int panel)
{
    // The flags are read each time a panel is tested, so going back and changing them changes
    // which later panels appear.
    const bool controlled = Check1->isChecked();
    const bool ready = Option1->isChecked();
    switch (panel) {
    case pnlControlled:
        // When the database allows no uncontrolled documents, the box is forced on and locked.
        // Otherwise it is unlocked again, so a template or earlier visit cannot leave it disabled.
        if (!program().oZAD->AppOption(aoAllowUncontolledDocuments)) {
            Check1->setChecked(true);
            Check1->setEnabled(false);
        } else {
            Check1->setEnabled(true);
        }
        return true;
    case pnlManuals:
    case pnlCopies:
        // For example, a controlled work-in-progress document skips manuals, copies and personal
        // lists but still asks for approvers.
        return controlled && ready;
    case pnlApprovers:
        return controlled;
    case pnlPersonal:
        return ready;
    default:
        // This covers welcome, template, fields, revision, owners and closing, which always apply;
        // an index outside the enum is refused.
        return panel >= pnlWelcome && panel <= pnlClosing;
    }
}

bool frmWizNewDoc::Validation(int panel)
{
    if (panel != pnlRevision)
        return true;
    // A level of only spaces counts as blank. The field is reset to firstLevel before the message,
    // and the wizard stays on the panel.
    if (txtRevisionLevel->text().trimmed().isEmpty()) {
        txtRevisionLevel->setText(firstLevel);
        program().messages().inform(
            QStringLiteral("You need to enter an Initial revision level for this document"),
            MsgIcon::None, this);
        return false;
    }
    // After the level passes, the date decides; its caption is taken from Label25 for the message.
    return acceptsDate(*dateEffective, captionOf(Label25->text()));
}

void frmWizNewDoc::Combo1_Click()
{
    const QString title = Combo1->currentText();
    // findText returns the first row with exactly this title and case, so among documents sharing
    // a title the first one is used.
    const int row = Combo1->findText(title, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row < 0)
        return;
    // The DocumentID stored by LoadNecessaryData, passed to LoadData and the relation queries as
    // text.
    const QString docid = Combo1->itemData(row).toString();
    vuvIvuDocument &document = *program().oZAD->Document();
    QString ignoredTitle, number, level, date, user1, user2, user3, user4, notes, location;
    bool secured = false, controlled = false;
    qint32 currentRevID = 0;
    // The template's title is read into ignoredTitle and discarded, so the new document keeps its
    // own title; notes, date and location are not copied either.
    document.LoadData(docid, ignoredTitle, number, level, date, user1, user2, user3, user4, notes,
                      secured, location, controlled, currentRevID);
    cmbDepartment->setEditText(user1);
    cmbCategory->setEditText(user2);
    txtReference->setText(user3);
    txtKeyword->setText(user4);
    // Flags are only ever turned on. An uncontrolled or unsecured template does not clear a box
    // the user checked.
    if (secured)
        chkSecured->setChecked(true);
    if (controlled)
        Check1->setChecked(true);
    if (!level.isEmpty()) // Null
        txtRevisionLevel->setText(level);

    // The template's lists are only added to what is checked.
    const auto each = [](const std::shared_ptr<Recordset> &rs, const auto &visit) {
        if (rs)
            ForEachRow(*rs, visit);
    };
    // Builds the same "U" + UserID key that userFields gave the user lists.
    const auto user = [](Recordset &rs) { return "U" + fieldText(rs.value("UserID")); };
    each(document.Copies(docid), [&](Recordset &rs) {
        // Only copy rows whose ManualID reads "0" check a user. Rows with any other ManualID are
        // left out of the copies list.
        if (fieldText(rs.value("ManualID")) == "0")
            CheckKey(*listviewUsers, user(rs));
    });
    each(document.Manuals(docid),
         [&](Recordset &rs) { CheckKey(*listviewManuals, "M" + fieldText(rs.value("ManualID"))); });
    each(document.Owners(docid), [&](Recordset &rs) { CheckKey(*listviewRevisors, user(rs)); });
    each(document.Approvers(docid), [&](Recordset &rs) { CheckKey(*listViewApprovers, user(rs)); });
    // As with copies, only rows whose ManualID reads "0" mark a personal-list user.
    each(document.Users(docid), [&](Recordset &rs) {
        if (fieldText(rs.value("ManualID")) == "0")
            CheckKey(*ListViewVirtual, user(rs));
    });
}

void frmWizNewDoc::cmdBrowse_Click()
{
    // A cancelled chooser gives the name chosen last, as the shared file dialog always did.
    const QString chosen = BrowseOpenFile(program(), QStringLiteral("All Files (*)"));
    // m_lastBrowsed keeps the last non-empty choice across clicks, and that choice is written back
    // after a cancel.
    if (!chosen.isEmpty())
        m_lastBrowsed = chosen;
    txtLocation->setText(m_lastBrowsed);
}

void frmWizNewDoc::Finished()
{
    CreateDocument();
}

void frmWizNewDoc::CreateDocument()
{
    vuvIVU &zad = *program().oZAD;
    NewDocumentData data;
    // The new document is recorded as added by the logged-in user.
    data.UserID = zad.DataServer()->Profile()->UserID();
    data.title = txtDocTitle->text();
    data.number = txtDocNum->text();
    data.user1 = cmbDepartment->currentText();
    data.user2 = cmbCategory->currentText();
    data.user3 = txtReference->text();
    data.user4 = txtKeyword->text();
    data.location = txtLocation->text();
    data.RevisionLevel = txtRevisionLevel->text();
    // Empty when work in progress was chosen, since that choice clears the date.
    data.EffectiveDate = dateEffective->value();
    data.RevReady = Option1->isChecked();
    data.Controlled = Check1->isChecked();
    data.Secured = chkSecured->isChecked();
    // What was checked counts even on a panel that the flags now skip; copies and manuals
    // only for a revision ready to be distributed.
    if (data.RevReady) {
        data.copies = CheckedTags(*listviewUsers);
        data.manuals = CheckedTags(*listviewManuals);
    }
    // Owners, approvers and personal-list users are always taken. For example, approvers checked
    // before the document was switched to uncontrolled are still sent.
    data.owners = CheckedTags(*listviewRevisors);
    data.approvers = CheckedTags(*listViewApprovers);
    data.listUsers = CheckedTags(*ListViewVirtual);
    // All fields and relations are handed over in one AddWithRelations call, and finishWith
    // receives its result.
    finishWith(zad.Document()->AddWithRelations(data, rs));
}
