/*
 * Builds the dialog shared by the query writers: a list of stored queries with paired browse and
 * edit buttons, an Options page on who may use a query, and closing buttons. Derived writers
 * supply the data-server calls and the criteria controls through the pure virtual hooks. Each user
 * command runs through command(). Choosing, resetting, creating, copying and deleting all end in
 * showQuery, which loads oQuery and fills the controls while m_showing keeps their signals from
 * setting bChanged. Before the shown query is left, leaveShown offers to store pending edits
 * through SaveCriteria, and SetEditMode then derives every button's state from queryWriterButtons.
 */
#include "app/queries/QueryWriter.h"

#include "app/common/ColumnSizes.h"
#include "app/common/ListControls.h"
#include "app/common/Openers.h"
#include "app/common/PickCallbacks.h"
#include "app/common/Program.h"
#include "app/common/WindowHelpers.h"
#include "app/common/frmGetInfo.h"
#include "app/queries/CriteriaControls.h"
#include "app/queries/QueryWriterRules.h"
#include "app/queries/WriterButtons.h"
#include "dataserver/clsQuery.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/QueryStore.h"
#include "outside/redoda/WorkgroupList.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/utilities/Utilities.h"
#include "platform/data/DataError.h"
#include "platform/data/Value.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/CommandScope.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ScreenReader.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The help context given to the Tips button.
constexpr int helpContext = 71;
const QString saveQuestion = QStringLiteral("Do you want to save changes to this Query?");

// Copies one computed ButtonState onto its button: shown sets visibility, enabled sets enablement.
void apply(QPushButton *button, const ButtonState &state)
{
    button->setVisible(state.shown);
    button->setEnabled(state.enabled);
}

} // namespace

// Only the controls are built here; the query and workgroup lists stay empty until loadLists is
// called.
QueryWriter::QueryWriter(Program &program, Kind kind, QWidget *parent)
    : QDialog(parent), m_program(program), m_kind(std::move(kind))
{
    buildControls();
}

QueryWriter::~QueryWriter() = default;

void QueryWriter::buildControls()
{
    comboFilters = new QComboBox;
    comboFilters->setObjectName(QStringLiteral("comboFilters"));
    comboFilters->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    comboFilters->setMinimumContentsLength(24);
    // Every user choice runs listSelection; chooseEntry and addEntry block this signal so that
    // choices made in code never reach it.
    connect(comboFilters, &QComboBox::currentIndexChanged, this, &QueryWriter::listSelection);

    cmdEdit = commandButton(QStringLiteral("cmdEdit"), tr("&Edit"));
    cmdClearFilter = commandButton(QStringLiteral("cmdClearFilter"), tr("C&lear"));
    cmdSaveAs = commandButton(QStringLiteral("cmdSaveAs"), tr("Save &As"));
    cmdSave = commandButton(QStringLiteral("cmdSave"), tr("&Save"));
    cmdDelete = commandButton(QStringLiteral("cmdDelete"), tr("&Delete"));
    cmdReset = commandButton(QStringLiteral("cmdReset"), tr("&Reset"));
    cmdNew = commandButton(QStringLiteral("cmdNew"), tr("&New"));
    // Focus moves to the first criterion because Clear takes Edit's place in the grid once edit
    // state is on.
    connect(cmdEdit, &QPushButton::clicked, this, [this] {
        command([this] {
            SetEditMode(true);
            showControl(firstCriterion());
        });
    });
    // showAvailability sets option 0 without marking a change, so edited() is called explicitly
    // afterwards to mark the cleared criteria as pending.
    connect(cmdClearFilter, &QPushButton::clicked, this, [this] {
        command([this] {
            clearCriteria();
            showAvailability(0);
            edited();
        });
    });
    // Edit state is left only when the store succeeded; a refusal keeps the user editing with the
    // edits in place.
    connect(cmdSave, &QPushButton::clicked, this, [this] {
        command([this] {
            if (SaveCriteria())
                SetEditMode(false);
        });
    });
    // Re-reads the shown query from the store, dropping edits without asking, because showQuery
    // never asks; with no query shown this shows none.
    connect(cmdReset, &QPushButton::clicked, this,
            [this] { command([this] { showQuery(shownId()); }); });
    connect(cmdNew, &QPushButton::clicked, this, [this] { command([this] { cmdNewClick(); }); });
    connect(cmdSaveAs, &QPushButton::clicked, this,
            [this] { command([this] { cmdSaveAsClick(); }); });
    connect(cmdDelete, &QPushButton::clicked, this,
            [this] { command([this] { cmdDeleteClick(); }); });

    auto *frame = new QGroupBox(tr("Available Queries"));
    frame->setObjectName(QStringLiteral("Frames"));
    auto *frameLayout = new QGridLayout(frame);
    frameLayout->addWidget(comboFilters, 0, 0, 1, 4);
    // Each pair shares one place; SetEditMode shows one of them.
    frameLayout->addWidget(cmdEdit, 1, 0);
    frameLayout->addWidget(cmdClearFilter, 1, 0);
    frameLayout->addWidget(cmdSaveAs, 1, 1);
    frameLayout->addWidget(cmdSave, 1, 1);
    frameLayout->addWidget(cmdDelete, 1, 2);
    frameLayout->addWidget(cmdReset, 1, 2);
    frameLayout->addWidget(cmdNew, 1, 3);

    availableLabel = new QLabel(m_kind.availableLabelCaption);
    availableLabel->setObjectName(m_kind.availableLabelName);
    auto *group = new QButtonGroup(this);
    // The option's position is the "AvailableTo" code: 0 the current user, 1 everyone, 2 the
    // chosen workgroup. The empty first caption is filled in with the user name by loadLists.
    const QString captions[] = {QString(), tr("Everyone"), tr("This workgroup:")};
    for (const QString &caption : captions) {
        auto *option = new QRadioButton(caption);
        option->setObjectName(QStringLiteral("OptionAvailableTo_%1").arg(OptionAvailableTo.size()));
        group->addButton(option, int(OptionAvailableTo.size()));
        OptionAvailableTo.append(option);
    }
    ComboWorkgroups = new QComboBox;
    ComboWorkgroups->setObjectName(QStringLiteral("ComboWorkgroups"));
    // enableCriteria is re-run so that a derived writer can enable or disable the workgroup list
    // to match the new option.
    connect(group, &QButtonGroup::idClicked, this, [this] {
        edited();
        enableCriteria(m_editing);
    });
    connect(ComboWorkgroups, &QComboBox::currentIndexChanged, this, &QueryWriter::edited);

    auto *options = new QWidget;
    m_options = new QGridLayout(options);
    m_options->addWidget(availableLabel, 0, 0, 1, 2);
    m_options->addWidget(OptionAvailableTo[0], 1, 0, 1, 2);
    m_options->addWidget(OptionAvailableTo[1], 2, 0, 1, 2);
    m_options->addWidget(OptionAvailableTo[2], 3, 0);
    m_options->addWidget(ComboWorkgroups, 3, 1);
    m_options->setColumnStretch(1, 1);
    // m_optionRows is the next free row of the Options grid; the stretch on the row after it packs
    // the rows at the top.
    m_optionRows = 4;
    m_options->setRowStretch(m_optionRows + 1, 1);

    SSTab1 = new QTabWidget;
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(options, tr("Options"));

    cmdOK = commandButton(QStringLiteral("cmdOK"), tr("OK"));
    cmdOK->setDefault(true);
    cmdCancel = commandButton(QStringLiteral("cmdCancel"), tr("Cancel"));
    cmdApply = commandButton(QStringLiteral("cmdApply"), tr("A&pply"));
    cmdTips = tipsButton(m_program, this, helpContext);
    connect(cmdOK, &QPushButton::clicked, this, [this] { command([this] { cmdOKClick(); }); });
    // Cancel bypasses command(), so it also runs while another command is busy.
    connect(cmdCancel, &QPushButton::clicked, this, &QueryWriter::reject);
    connect(cmdApply, &QPushButton::clicked, this,
            [this] { command([this] { cmdApplyClick(); }); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(closingRow(cmdTips, cmdOK, cmdCancel, cmdApply));
}

// Moves the stretch down by one row. Example: on the first call the stretch leaves row 5, the
// widget takes row 4, m_optionRows becomes 5 and the stretch goes to row 6.
void QueryWriter::addOptionsRow(QWidget *widget)
{
    m_options->setRowStretch(m_optionRows + 1, 0);
    m_options->addWidget(widget, m_optionRows++, 0, 1, 2);
    m_options->setRowStretch(m_optionRows + 1, 1);
    closingButtonsLast();
}

void QueryWriter::addPage(QWidget *page, const QString &caption)
{
    SSTab1->addTab(page, caption);
    closingButtonsLast();
}

void QueryWriter::closingButtonsLast()
{
    // What the writers add comes after the closing buttons on Tab unless they move back to the
    // end: after the last widget of the window's focus chain that takes the focus.
    QWidget *previous = previousInFocusChain();
    // Widgets that take no focus are skipped, so the buttons follow the last widget that can be
    // tabbed to.
    while (previous->focusPolicy() == Qt::NoFocus)
        previous = previous->previousInFocusChain();
    // Chains Tips, OK, Cancel and Apply in that order after that widget.
    for (QWidget *button : {cmdTips, cmdOK, cmdCancel, cmdApply}) {
        setTabOrder(previous, button);
        previous = button;
    }
}

// Signals are blocked while the lists fill, so that loading neither shows a query nor marks a
// change; the workgroup list is left with no choice.
void QueryWriter::loadLists()
{
    vuvIVU &session = *m_program.oZAD;
    {
        const QSignalBlocker blocker(comboFilters);
        LoadQueryList(queryServer(), *comboFilters, 0);
    }
    const QSignalBlocker blocker(ComboWorkgroups);
    AddComboItem(*ComboWorkgroups, session.DataServer()->Groups()->Items());
    ComboWorkgroups->setCurrentIndex(-1);
    OptionAvailableTo[0]->setText(QStringLiteral("Current User (") +
                                  session.DataServer()->Profile()->UserName() +
                                  QStringLiteral(")"));
    // Sets the buttons for whatever oQuery holds at load.
    SetEditMode(false);
}

// The base adds nothing to a new query.
void QueryWriter::prepareNewQuery(clsQuery &) {}

// Every button handler, listSelection and the close box's leave go through here, so an exception
// thrown by showQuery or by a store reaches the CommandScope.
void QueryWriter::command(const std::function<void()> &work)
{
    CommandScope scope(*this, m_busy, m_program.messages());
    scope.run(work);
}

qint32 QueryWriter::shownId() const
{
    return oQuery ? oQuery->id() : 0;
}

// Index -1, meaning no choice, gives 0. The item data is the query id, as addEntry stores it.
qint32 QueryWriter::entryId(int index) const
{
    return index < 0 ? 0 : comboFilters->itemData(index).toInt();
}

void QueryWriter::chooseEntry(qint32 id)
{
    const QSignalBlocker blocker(comboFilters);
    // findData gives -1 for an id that is not listed, so an unknown id clears the choice, as 0
    // does.
    comboFilters->setCurrentIndex(id > 0 ? comboFilters->findData(id) : -1);
}

void QueryWriter::addEntry(const QString &name, qint32 id)
{
    const QSignalBlocker blocker(comboFilters);
    comboFilters->addItem(name, id);
}

void QueryWriter::edited()
{
    // m_showing is set while showQuery and showAvailability fill the controls, so their change
    // signals do not mark the query changed.
    if (!m_showing)
        bChanged = true;
}

void QueryWriter::showAvailability(int available)
{
    // The rollback restores the previous value, so a call nested inside showQuery leaves m_showing
    // true. Example: code 5 or -1 checks option 0.
    const QScopedValueRollback showing(m_showing, true);
    OptionAvailableTo[available >= 0 && available < OptionAvailableTo.size() ? available : 0]
        ->setChecked(true);
    enableCriteria(m_editing);
}

int QueryWriter::chosenAvailability() const
{
    for (int i = 0; i < OptionAvailableTo.size(); ++i) {
        if (OptionAvailableTo[i]->isChecked())
            return i;
    }
    // When no option is checked, the current user's option, 0, is assumed.
    return 0;
}

std::optional<qint32> QueryWriter::chosenWorkgroup() const
{
    if (ComboWorkgroups->currentIndex() < 0)
        return std::nullopt;
    return ComboWorkgroups->currentData().toInt();
}

// The base's only refusal is option 2 without a workgroup; an empty message means the criteria can
// be stored.
QueryWriter::Refusal QueryWriter::criteriaProblem() const
{
    if (chosenAvailability() == 2 && !chosenWorkgroup())
        return {QStringLiteral("Please choose the workgroup this Query is available to."),
                ComboWorkgroups};
    return {};
}

bool QueryWriter::criteriaRefused()
{
    const Refusal refusal = criteriaProblem();
    if (refusal.message.isEmpty())
        return false;
    m_program.messages().inform(refusal.message, MsgIcon::Exclamation, this);
    // A refusal may name no control, in which case only the message is shown.
    if (refusal.control)
        showControl(refusal.control);
    return true;
}

void QueryWriter::showControl(QWidget *control)
{
    // Walks up from the control until an ancestor is a page of SSTab1; a control outside every
    // page leaves the current tab as it is.
    for (QWidget *page = control; page; page = page->parentWidget()) {
        if (SSTab1->indexOf(page) >= 0) {
            SSTab1->setCurrentWidget(page);
            break;
        }
    }
    SelectAllText(control);
}

QComboBox *QueryWriter::operatorList(const QString &name, const QString &field)
{
    auto *list = new QComboBox;
    list->setObjectName(name);
    // The field recorded here is what showOperators and writeOperators read and write.
    setDataField(list, field);
    connect(list, &QComboBox::currentIndexChanged, this, &QueryWriter::edited);
    return list;
}

void QueryWriter::setOperatorEntries(QComboBox &list, const QStringList &entries)
{
    // Filling an empty list chooses its first entry: no choice is made by the user here.
    const QSignalBlocker quiet(&list);
    list.addItems(entries);
    list.setCurrentIndex(-1);
}

const QStringList &QueryWriter::textOperators()
{
    // An entry's position is the code that writeOperators stores, so the order here fixes the
    // meaning of stored values.
    static const QStringList operators = {QStringLiteral("="), QStringLiteral("Contains"),
                                          QStringLiteral(">"), QStringLiteral("<"),
                                          QStringLiteral("Is Not")};
    return operators;
}

// Example with textOperators: a stored 1 chooses "Contains"; an empty value gives emptyOperator,
// -1 by default; "abc" or 7 is no entry, so the list shows no choice.
void QueryWriter::showOperators(const clsQuery &query, const QList<QComboBox *> &lists) const
{
    for (QComboBox *list : lists) {
        const QVariant value = query.GetQueryValue(dataField(list));
        int index = m_kind.emptyOperator;
        if (!fieldText(value).isEmpty())
            index = rt::IsNumeric(value) ? int(rt::Val(fieldText(value))) : -1;
        list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
    }
}

void QueryWriter::writeOperators(clsQuery &query, const QList<QComboBox *> &lists)
{
    // Stored as a 16-bit value; a list with no choice writes -1.
    for (const QComboBox *list : lists)
        query.SetQueryValue(dataField(list), qint16(list->currentIndex()));
}

void QueryWriter::watchCriterion(QWidget *value, QComboBox *list, int defaultOperator)
{
    // Ignored while a query is being shown. Clearing the text leaves the chosen operator as it is;
    // only typing a value while the list has no choice sets defaultOperator.
    const auto changed = [this, list, defaultOperator](const QString &text) {
        if (m_showing)
            return;
        edited();
        if (!text.isEmpty() && list->currentIndex() < 0)
            list->setCurrentIndex(defaultOperator);
    };
    if (auto *combo = qobject_cast<QComboBox *>(value))
        connect(combo, &QComboBox::currentTextChanged, this, changed);
    else if (auto *edit = qobject_cast<QLineEdit *>(value))
        connect(edit, &QLineEdit::textChanged, this, changed);
}

void QueryWriter::nameOperatorLists()
{
    // A criterion's caption is the label of its value; its operator list edits the value's
    // operator column, named after the value's.
    for (const QLabel *label : findChildren<QLabel *>()) {
        // Labels with no buddy, or whose buddy has no data field, name nothing.
        const QWidget *value = label->buddy();
        const QString field = value ? dataField(value) : QString();
        if (field.isEmpty())
            continue;
        // For every qualifying label, all combo boxes are searched. Example: value field "Title"
        // pairs with the operator list whose field is "TitleKey".
        for (QComboBox *list : findChildren<QComboBox *>()) {
            if (dataField(list) == field + QLatin1String("Key"))
                SetReadName(*list, captionOf(label->text()).trimmed() + tr(" comparison"));
        }
    }
}

void QueryWriter::Setup(qint32 &QueryID)
{
    // Example: with query 12 shown, 0 becomes 12; with none shown and entry 7 chosen in the list,
    // it becomes 7.
    if (QueryID == 0)
        QueryID = shownId() ? shownId() : entryId(comboFilters->currentIndex());
    // When asked for the shown query while edits are pending, the window keeps those edits instead
    // of reloading the query.
    const bool keepEdits = QueryID != 0 && QueryID == shownId() && bChanged;
    // If the user chooses to store the edits and the store is refused, the window stays on the old
    // query, yet QueryID has already been written back.
    if (!keepEdits && leaveShown()) {
        showQuery(QueryID);
        // A query that is not listed is still shown; the list keeps its old choice.
        if (comboFilters->findData(QueryID) >= 0)
            chooseEntry(QueryID);
    }
    ShowInFront(*this);
}

void QueryWriter::GetQuery(qint32 &QueryID)
{
    bPickMode = true;
    // Modal only when hidden; if already visible, the shown query is returned at once.
    if (!isVisible())
        m_program.services().dialogs.exec(*this);
    // Cancel runs reject, which shows no query, so a cancelled pick gives 0.
    QueryID = shownId();
}

void QueryWriter::showQuery(qint32 id)
{
    std::unique_ptr<clsQuery> query;
    if (id != 0) {
        // Fetched before oQuery is replaced, so a failure leaves the old query shown.
        query = fetchQuery(id);
        // A fetched query whose id differs from the one asked for means the row no longer exists.
        if (query->id() != id)
            throw DataError(EngineError::NoCurrentRecord, QStringLiteral("QueryWriter.Setup"),
                            queryGoneMessage());
    }
    oQuery = std::move(query);
    {
        const QScopedValueRollback showing(m_showing, true);
        if (oQuery) {
            // Text that is not a number converts to 0, which checks the current user's option.
            showAvailability(fieldText(oQuery->GetQueryValue("AvailableTo")).toInt());
            const QVariant group = oQuery->GetQueryValue("GroupID");
            // The workgroup is looked up by its id as text; a null or empty id, or one that is not
            // listed, leaves no workgroup chosen.
            ComboWorkgroups->setCurrentIndex(
                isNull(group) || isEmpty(group)
                    ? -1
                    : ComboWorkgroups->findData(QString::number(group.toInt())));
            showCriteria(*oQuery);
        } else {
            clearCriteria();
        }
    }
    bChanged = false;
    SetEditMode(false);
}

bool QueryWriter::askToSave(bool dropOnNo)
{
    // With no query or no pending edits, the window leaves without asking.
    if (!bChanged || !oQuery)
        return true;
    if (m_program.messages().ask(saveQuestion, MsgButtons::YesNo, MsgIcon::Question, this) ==
        MsgAnswer::Yes)
        return SaveCriteria();
    // With dropOnNo false, No keeps bChanged set, so the edits stay pending and the user is asked
    // again later.
    if (dropOnNo)
        bChanged = false;
    return true;
}

bool QueryWriter::leaveShown()
{
    return askToSave(true);
}

bool QueryWriter::SaveCriteria()
{
    // With no query shown there is nothing to store, and this counts as success.
    if (!oQuery)
        return true;
    if (criteriaRefused())
        return false;
    writeCriteria(*oQuery);
    // If the store throws, bChanged stays set and the exception propagates to command().
    storeQuery(*oQuery);
    bChanged = false;
    return true;
}

void QueryWriter::SetEditMode(bool editing)
{
    // Edit state needs a shown query.
    m_editing = editing && oQuery;
    vuvIVU &session = *m_program.oZAD;
    const std::shared_ptr<LoginProfile> profile = session.DataServer()->Profile();
    // A session that may only read changes no stored query (creating one needs a right that
    // such a session never holds).
    const bool mayChange =
        oQuery && !session.ReadOnly() &&
        MayChangeQuery(oQuery->GetQueryValue("OwnerID"), profile->UserID(), profile->SuperUser());
    // The four facts are: a query is shown, edit state is on, the user may change this query, and
    // the user holds the create right.
    const QueryWriterButtons b = queryWriterButtons(
        {oQuery != nullptr, m_editing, mayChange, session.UserAccess(m_kind.createRight)});
    apply(cmdEdit, b.cmdEdit);
    apply(cmdClearFilter, b.cmdClearFilter);
    apply(cmdSaveAs, b.cmdSaveAs);
    apply(cmdSave, b.cmdSave);
    apply(cmdDelete, b.cmdDelete);
    apply(cmdReset, b.cmdReset);
    apply(cmdNew, b.cmdNew);
    cmdApply->setEnabled(b.queryCommands);
    cmdOK->setEnabled(b.queryCommands);

    availableLabel->setEnabled(m_editing);
    OptionAvailableTo[0]->setEnabled(m_editing);
    // Sharing with everyone or with a workgroup needs assignRight; keeping the query to oneself
    // needs only edit state.
    const bool mayAssign = m_editing && session.UserAccess(m_kind.assignRight);
    OptionAvailableTo[1]->setEnabled(mayAssign);
    OptionAvailableTo[2]->setEnabled(mayAssign);
    enableCriteria(m_editing);
}

void QueryWriter::handOver()
{
    if (bPickMode)
        return;
    // A list window that is not open, or that is not a QueryTarget, receives nothing.
    auto *list = dynamic_cast<QueryTarget *>(m_program.windows().find(m_kind.listWindow));
    if (!list)
        return;
    // With no query shown, the list receives an empty name and id 0.
    const QString name = oQuery ? fieldText(oQuery->GetQueryValue("QueryName")) : QString();
    list->SetQuery(name, shownId());
}

void QueryWriter::storeNewQuery(clsQuery &query)
{
    try {
        storeQuery(query);
    } catch (...) {
        // Deletes the row of the new query before rethrowing, so a failed write leaves no
        // half-stored query.
        queryServer().Query()->DeleteQuery(query.id());
        throw;
    }
}

void QueryWriter::listSelection(int index)
{
    command([this, index] {
        bool done = false;
        // A query the window cannot leave stays chosen.
        const auto restore = qScopeGuard([this, &done] {
            if (!done)
                chooseEntry(shownId());
        });
        const qint32 id = entryId(index);
        if (id != shownId() && leaveShown())
            showQuery(id);
        // done is true when the chosen query, or the one already shown, is what the window now
        // shows.
        done = id == shownId();
    });
}

void QueryWriter::cmdNewClick()
{
    QString name;
    // The name's maximum length follows the QueryName column of the writer's table.
    const int maxLength = ColumnSize(m_kind.queryTable, QStringLiteral("QueryName"));
    if (!GetInfo(m_program, name, QStringLiteral("New Query"), m_kind.newPrompt,
                 QStringLiteral("<<New Query>>"), maxLength))
        return;
    // The question about pending edits comes only after a non-blank name has been entered.
    if (name.trimmed().isEmpty() || !leaveShown())
        return;
    std::unique_ptr<clsQuery> query = createQuery();
    query->SetQueryValue(QStringLiteral("QueryName"), name);
    // A new query starts available only to its creator, option 0.
    query->SetQueryValue(QStringLiteral("AvailableTo"), qint16(0));
    prepareNewQuery(*query);
    storeNewQuery(*query);
    const qint32 id = query->id();
    addEntry(name, id);
    chooseEntry(id);
    showQuery(id);
    SetEditMode(true);
}

void QueryWriter::cmdSaveAsClick()
{
    QString name;
    const int maxLength = ColumnSize(m_kind.queryTable, QStringLiteral("QueryName"));
    GetInfo(m_program, name, QStringLiteral("Save Query As ..."),
            QStringLiteral("Please enter the new Query name"), QString(), maxLength);
    if (name.trimmed().isEmpty())
        return;
    // The copy is the user's own until the user shares it; a copy that is not made leaves the
    // window's choice as it was.
    const int available = chosenAvailability();
    bool copied = false;
    const auto restore = qScopeGuard([this, available, &copied] {
        if (!copied)
            showAvailability(available);
    });
    // With option 0 checked, the base's workgroup refusal cannot fire here; only a derived
    // writer's check can refuse. The copy takes the current edits, and the original keeps its
    // stored values, because showQuery drops bChanged afterwards.
    showAvailability(0);
    if (criteriaRefused())
        return;
    std::unique_ptr<clsQuery> query = createQuery();
    query->SetQueryValue(QStringLiteral("QueryName"), name);
    writeCriteria(*query);
    storeNewQuery(*query);
    copied = true;
    const qint32 id = query->id();
    addEntry(name, id);
    chooseEntry(id);
    showQuery(id);
    SetEditMode(m_kind.saveAsEdits);
}

void QueryWriter::cmdDeleteClick()
{
    if (!oQuery) {
        m_program.messages().beep();
        return;
    }
    // No means nothing is deleted.
    if (!ConfirmDelete(m_program, QStringLiteral("Are you sure you want to delete this Query?")))
        return;
    const qint32 id = shownId();
    queryServer().Query()->DeleteQuery(id);
    {
        const QSignalBlocker blocker(comboFilters);
        // Removing the entry with signals blocked keeps listSelection from asking about, or
        // showing, another query.
        comboFilters->removeItem(comboFilters->findData(id));
    }
    // Cleared first, so that a failure in showQuery leaves the window with no query instead of a
    // deleted one.
    oQuery.reset();
    bChanged = false;
    // The next query is the first entry left, or none when the list is empty.
    const qint32 next = entryId(comboFilters->count() > 0 ? 0 : -1);
    chooseEntry(next);
    showQuery(next);
}

void QueryWriter::cmdApplyClick()
{
    // With applyAsks, a No keeps the edits pending and hands over the query as it is stored; a Yes
    // stores them but keeps edit state.
    if (m_kind.applyAsks) {
        if (!askToSave(false))
            return;
    } else if (bChanged) {
        if (!SaveCriteria())
            return;
        SetEditMode(false);
    }
    handOver();
}

void QueryWriter::cmdOKClick()
{
    if (!oQuery) {
        m_program.messages().beep();
        return;
    }
    // Edit state is left only when edits existed and were stored; after a No they stay pending in
    // the hidden window.
    const bool hadEdits = bChanged;
    if (!askToSave(false))
        return;
    if (hadEdits && !bChanged)
        SetEditMode(false);
    handOver();
    hide();
}

void QueryWriter::reject()
{
    // Edits are dropped without a question.
    bChanged = false;
    chooseEntry(0);
    showQuery(0);
    hide();
}

void QueryWriter::closeEvent(QCloseEvent *event)
{
    // The window is hidden by reject and remains loaded.
    if (bPickMode) {
        // The picker's close box is its Cancel; the window that opened it unloads it.
        reject();
        event->accept();
        return;
    }
    bool left = false;
    // An exception inside the leave leaves left false, so the window stays open.
    command([this, &left] { left = leaveShown(); });
    if (!left) {
        event->ignore();
        return;
    }
    // The position is saved only when the window actually unloads.
    SaveFormPosition(m_program, this);
    event->accept();
    m_program.windows().unload(this);
}
