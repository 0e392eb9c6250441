/*
 * Builds the panels of the new-user wizard and supplies its hooks for validation, loading and
 * completion. buildControls adds seven panels in this order: names, password, template, workgroup,
 * hard copies, electronic list and finish. Each panel is made by panel, which stacks a heading, a
 * body and an optional footing. LoadNecessaryData fills the two copy lists, the template combo and
 * the workgroup combo. Choosing a template runs ApplyTemplateUser, which sets the workgroup and
 * title and checks copies. Finished collects every control through entries and hands the result to
 * CreateUser.
 */
#include "app/users/frmWizNewUser.h"

#include "app/common/ColumnSizes.h"
#include "app/common/ListControls.h"
#include "app/common/Program.h"
#include "app/common/ProgramPicture.h"
#include "app/common/WizardPanels.h"
#include "app/users/PasswordEntry.h"
#include "app/users/UserCreation.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/WorkgroupList.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/runtime/GeneralOrder.h"
#include "platform/ui/FormRows.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/StandardPictures.h"
#include "platform/ui/WrappingItems.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace {

/// The topic of the wizard: each panel has its part.
constexpr int helpContext = 133;

// The preset text of the name box, which is selected whole when the box gets the focus.
const QString newUserName = QStringLiteral("<<A New User>>");
// Panel indexes follow the order of addPanel in buildControls: the names panel first, then the
// password panel.
constexpr int namePanel = 0;
constexpr int passwordPanel = 1;
// The image numbers given to addRow for manual rows and for document rows.
constexpr int manualImage = 1;
constexpr int documentImage = 2;

/// Checks the rows of `keys`; a key without a row is passed over.
void checkKeys(ListViewAdapter &list, const QStringList &keys)
{
    for (const QString &key : keys)
        CheckKey(list, key);
}

/// A box named `name` for the user's column `column`, which stops at the column's size.
QLineEdit *userBox(const char *name, const char *column, const QString &text = {})
{
    // The length limit comes from the size of the Users column, so no typed value is longer than
    // the column holds.
    auto *box = new QLineEdit(text);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(ColumnSize(QStringLiteral("Users"), QLatin1String(column)));
    return box;
}

} // namespace

frmWizNewUser::frmWizNewUser(Program &program, QWidget *parent) : RecordWizard(program, parent)
{
    buildControls();
}

frmWizNewUser::~frmWizNewUser() = default;

QWidget *frmWizNewUser::panel(const QString &heading, QWidget *body, const QString &footing)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    // Zero margins line the page up with the wizard's frame. The body gets stretch 1 and takes any
    // spare height.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WizardText({}, heading));
    layout->addSpacing(layout->spacing());
    layout->addWidget(body, 1);
    // An empty footing adds nothing, so most panels end with their body.
    if (!footing.isEmpty())
        layout->addWidget(WizardText({}, footing));
    return page;
}

void frmWizNewUser::buildControls()
{
    setObjectName(QStringLiteral("frmWizNewUser"));
    setHelpContext(helpContext);
    setWindowTitle(tr("New User"));
    // The program picture is drawn 16 pixels narrower than the label's maximum width.
    Image1->setPixmap(ProgramPicture(Image1->maximumWidth() - 16));

    auto *names = new QWidget;
    auto *nameRows = new FormRows(names);
    nameRows->setContentsMargins(0, 0, 0, 0);
    txtUserName = userBox("txtUserName", "UserName", newUserName);
    // The preset name is selected whole, so that typing replaces it (also after a click).
    SelectPlaceholderOnFocus(txtUserName, newUserName);
    txtAlias = userBox("txtAlias", "Alias");
    txtEmail = userBox("txtEmail", "Email");
    nameRows->addRow(QStringLiteral("Label1"), tr("&User Name"), txtUserName);
    nameRows->addRow(QStringLiteral("Label2"), tr("&Alias"), txtAlias);
    nameRows->addRow(QStringLiteral("Label3"), tr("&E-mail"), txtEmail);
    nameRows->finish();
    // The second argument names the panel's section of the wizard's help topic.
    addPanel(panel(tr("This wizard will assist you in adding a new User to the Tessivo.  "), names),
             QStringLiteral("names"));

    passwords = new PasswordEntry({QStringLiteral("Label4"), QStringLiteral("Label5")},
                                  {tr("&Password"), tr("&Confirm Password")});
    addPanel(panel(tr("Please enter a password for this user."), passwords),
             QStringLiteral("password"));

    auto *templates = new QWidget;
    auto *templateRows = new QVBoxLayout(templates);
    templateRows->setContentsMargins(0, 0, 0, 0);
    cmbTemplateUser = new QComboBox;
    cmbTemplateUser->setObjectName(QStringLiteral("cmbTemplateUser"));
    // The combo is editable so a name can be typed. NoInsert keeps typed names out of the list.
    cmbTemplateUser->setEditable(true);
    // A name is taken over only when typed or chosen whole, never completed from a part.
    cmbTemplateUser->setCompleter(nullptr);
    cmbTemplateUser->setInsertPolicy(QComboBox::NoInsert);
    // editTextChanged applies the template as each character is typed, and activated applies it
    // when a name is chosen. A text that names no user finds no template and changes nothing.
    connect(cmbTemplateUser, &QComboBox::editTextChanged, this, [this] { ApplyTemplateUser(); });
    connect(cmbTemplateUser, &QComboBox::activated, this, [this] { ApplyTemplateUser(); });
    auto *templateLabel = WizardText({}, tr("&Select a user to use as a template"));
    // The buddy makes the label's mnemonic move the focus to the combo.
    templateLabel->setBuddy(cmbTemplateUser);
    templateRows->addWidget(templateLabel);
    templateRows->addWidget(cmbTemplateUser);
    templateRows->addStretch();
    addPanel(panel(tr("If you would like to use one of the other users as template please choose "
                      "him/her from the list below."),
                   templates,
                   tr("Selecting a user as a template will copy all the settings of the template "
                      "user to this new one.")),
             QStringLiteral("template"));

    auto *workgroup = new QWidget;
    auto *workgroupRows = new FormRows(workgroup);
    workgroupRows->setContentsMargins(0, 0, 0, 0);
    cmbWorkGroups = new QComboBox;
    cmbWorkGroups->setObjectName(QStringLiteral("cmbWorkGroups"));
    txtTitle = userBox("txtTitle", "Title");
    workgroupRows->addRow(QStringLiteral("Label6"), tr("&Workgroup"), cmbWorkGroups);
    workgroupRows->addWide(WizardText(
        {}, tr("Not selecting a workgroup will make give this user read-only rights within "
               "Tessivo.")));
    workgroupRows->addRow(QStringLiteral("Label7"), tr("&Title"), txtTitle);
    workgroupRows->finish();
    addPanel(panel(tr("By assigning this user to a workgroup you can restrict the users rights "
                      "within Tessivo."),
                   workgroup),
             QStringLiteral("workgroup"));

    const QList<QIcon> images{standardPicture(QStyle::SP_DirIcon),
                              standardPicture(QStyle::SP_FileIcon)};
    // list is a reference to the member pointer, so the loop sets ListViewHardCopies and
    // ListViewVirtual themselves.
    const struct
    {
        ListViewAdapter *&list;
        const char *name;
        QString heading;
        const char *helpSection;
    } copyLists[] = {
        {ListViewHardCopies, "ListViewHardCopies",
         tr("Please select the hard copies of Manuals & Documents this user will recieve."),
         "hard-copies"},
        {ListViewVirtual, "ListViewVirtual",
         tr("Please select the Manuals & Documents this user needs in their electronic list."),
         "electronic-list"},
    };
    for (const auto &copies : copyLists) {
        copies.list = new ListViewAdapter;
        copies.list->setObjectName(QLatin1String(copies.name));
        // The heading doubles as the list's accessible name, so a screen reader announces what to
        // select.
        copies.list->setAccessibleName(copies.heading);
        copies.list->setHeaderLabels({tr("Title")});
        // The copies are a flat list, so no root decoration is drawn.
        copies.list->setRootIsDecorated(false);
        wrapItemTexts(*copies.list);
        copies.list->setImages(images);
        addPanel(panel(copies.heading, copies.list), QLatin1String(copies.helpSection));
    }

    auto *last = new QWidget;
    auto *lastRows = new QVBoxLayout(last);
    lastRows->setContentsMargins(0, 0, 0, 0);
    lastRows->addWidget(WizardText({}, tr("Please select Next to complete the new user wizard.")));
    lastRows->addStretch();
    addPanel(panel(tr("Thats all the information we need for your new User."), last),
             QStringLiteral("finish"));
    // The wizard opens on the name box.
    txtUserName->setFocus();
}

bool frmWizNewUser::Validation(int panel)
{
    if (panel == namePanel) {
        // Told here rather than after every other panel; the creation checks it again.
        const QString refusal = program().oZAD->MainUser()->userNameRefusal(txtUserName->text());
        // An empty refusal means the name was accepted.
        if (refusal.isEmpty())
            return true;
        program().messages().inform(refusal, MsgIcon::Exclamation, this);
        txtUserName->setFocus();
        // The whole name is selected so the next typing replaces it.
        txtUserName->selectAll();
        return false;
    }
    // Panels other than names and password always pass. The password panel passes only when both
    // entries are confirmed.
    if (panel != passwordPanel || passwords->confirmed(program().messages()))
        return true;
    passwords->password()->setFocus();
    return false;
}

void frmWizNewUser::LoadNecessaryData()
{
    vuvIVU &session = *program().oZAD;
    // Filling the copy lists first makes their keys exist before any template can check them.
    FillCopyLists();

    // m_users stays open for ApplyTemplateUser, which does nothing while it is null.
    m_users = session.MainUser()->GetRecordset(
        QStringLiteral("SELECT ID, UserID, UserName, Title FROM Users ORDER BY %1")
            .arg(GeneralOrder::ordered("UserName")));
    {
        // The blocker keeps the fill from emitting editTextChanged, so no template is applied
        // while the combo loads.
        const QSignalBlocker blocker(cmbTemplateUser);
        LoadCombo(*cmbTemplateUser, m_users.get(), QStringLiteral("UserName"),
                  QStringLiteral("ID"));
    }

    // Only a super user puts anyone into the super users' workgroup, and only the right to
    // change workgroups lets a new user's workgroup be chosen at all.
    const std::shared_ptr<LoginProfile> profile = session.DataServer()->Profile();
    // An administrator counts as a super user here.
    const bool superUser = profile->SuperUser() || profile->Administrator();
    cmbWorkGroups->clear();
    for (const KeyValueItem &item : session.DataServer()->Groups()->Items()) {
        // Each combo item keeps its workgroup number as data; -1 is listed only for super users
        // and administrators.
        const qint32 group = item.cKey.toInt();
        if (group != -1 || superUser)
            cmbWorkGroups->addItem(fieldText(item.vValue), group);
    }
    // No workgroup starts selected, so entries leaves the workgroup empty unless one is chosen.
    cmbWorkGroups->setCurrentIndex(-1);
    cmbWorkGroups->setEnabled(session.UserAccess(urChangeUsersWorkGroup));
}

void frmWizNewUser::FillCopyLists()
{
    vuvIVU &session = *program().oZAD;
    // DISTINCT over the join lists each manual that has at least one content row once.
    const auto dataManuals = session.GetRecordset(
        QStringLiteral("SELECT DISTINCT Manuals.ManualID, Manuals.ManualName FROM Manuals "
                       "INNER JOIN ManualContents ON Manuals.ManualID = ManualContents.ManualID "
                       "ORDER BY %1")
            .arg(GeneralOrder::ordered("Manuals.ManualName")));
    // Only documents with a current revision above zero and a nonzero Controlled field are
    // offered.
    const auto dataDocuments = session.GetRecordset(
        QStringLiteral("SELECT DISTINCT DocumentID, DocumentTitle FROM Documents "
                       "WHERE CurrentRevID > 0 AND Controlled <> 0 ORDER BY %1")
            .arg(GeneralOrder::ordered("DocumentTitle")));
    // Both lists get the same rows. Each is cleared first so a second load does not double them.
    for (ListViewAdapter *list : {ListViewHardCopies, ListViewVirtual}) {
        list->clear();
        const struct
        {
            Recordset &rs;
            QString prefix;
            const char *id;
            const char *text;
            int image;
        } sources[] = {
            {*dataManuals, QStringLiteral("M"), "ManualID", "ManualName", manualImage},
            {*dataDocuments, QStringLiteral("D"), "DocumentID", "DocumentTitle", documentImage}};
        // The M and D prefixes keep keys apart: manual 7 and document 7 get "M7" and "D7", while
        // the tag keeps the bare 7.
        for (const auto &source : sources) {
            // Empty recordsets are skipped before MoveFirst.
            if (source.rs.RecordCount() == 0)
                continue;
            // MoveFirst rewinds each recordset, so the second list reads the same rows from the
            // start.
            for (source.rs.MoveFirst(); !source.rs.Eof(); source.rs.MoveNext()) {
                const QString id = fieldText(source.rs.value(source.id));
                QTreeWidgetItem *item = list->addRow(
                    source.prefix + id, fieldText(source.rs.value(source.text)), source.image);
                KeyedTreeWidget::setTag(item, id);
                // Setting an unchecked state is what gives the row a check box.
                item->setCheckState(0, Qt::Unchecked);
            }
        }
    }
    // The recordsets are closed only after both lists are filled.
    dataManuals->Close();
    dataDocuments->Close();
}

void frmWizNewUser::ApplyTemplateUser()
{
    const QString name = cmbTemplateUser->currentText();
    // An empty name or no users loaded leaves every control as it is.
    if (name.isEmpty() || !m_users)
        return;
    command([&] {
        const std::optional<TemplateUser> found = ReadTemplateUser(*program().oZAD, *m_users, name);
        if (!found)
            return;
        // m_templateWorkgroup changes only for a template that has a workgroup, so a template
        // without one keeps the previous template's workgroup, or 0.
        if (found->workgroup)
            m_templateWorkgroup = *found->workgroup;
        if (cmbWorkGroups->isEnabled()) {
            // The selection moves only when the combo is enabled and lists that workgroup. For
            // example, -1 is missing for users who are not super users, and then the choice stays.
            const int index = cmbWorkGroups->findData(m_templateWorkgroup);
            if (index >= 0)
                cmbWorkGroups->setCurrentIndex(index);
        }
        // The title is replaced even when the template's title is empty.
        txtTitle->setText(found->Title);
        // Copies add up: a second template adds its copies to those of the first.
        checkKeys(*ListViewHardCopies, found->hardCopies);
        checkKeys(*ListViewVirtual, found->electronicCopies);
    });
}

NewUserEntries frmWizNewUser::entries() const
{
    NewUserEntries entries{txtUserName->text(),
                           txtAlias->text(),
                           txtEmail->text(),
                           passwords->password()->text(),
                           txtTitle->text(),
                           std::nullopt,
                           CheckedKeys(*ListViewHardCopies),
                           CheckedKeys(*ListViewVirtual)};
    // Index -1, the state left by LoadNecessaryData, keeps the workgroup as nullopt.
    if (cmbWorkGroups->currentIndex() >= 0)
        entries.workgroup = cmbWorkGroups->currentData().toInt();
    return entries;
}

void frmWizNewUser::Finished()
{
    // A refusal reaches the wizard's command, which shows it; the wizard stays.
    id = CreateUser(*program().oZAD, *rs, entries());
    // accept is reached only when CreateUser returns, so the id is set before the wizard closes.
    accept();
}
