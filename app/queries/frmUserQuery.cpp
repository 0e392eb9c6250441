/*
 * Runs the window that writes the stored user queries. The combo lists the queries, and choosing
 * one loads its criteria into the controls: four fixed text rows, the field rows that User adds
 * from the data configuration, and the availability options. User must be called before any query
 * can be loaded or changed. Edits set m_changed, and leaving the shown query (by choosing another,
 * New, Apply or closing) first stores it through storeShown and SaveControls, which refuse bad
 * ranges. The buttons change their captions and meaning with edit mode through userQueryControls.
 * Apply hands the shown query's id to the window given by UserListForm.
 */
#include "app/queries/frmUserQuery.h"

#include "app/common/ColumnSizes.h"
#include "app/common/ListControls.h"
#include "app/common/Openers.h"
#include "app/common/PickCallbacks.h"
#include "app/common/Program.h"
#include "app/common/WindowHelpers.h"
#include "app/queries/QueryWriterRules.h"
#include "app/queries/WriterButtons.h"
#include "app/queries/frmSaveAs.h"
#include "dataserver/Rights.h"
#include "dataserver/clsUserQuery.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/QueryStore.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/utilities/Utilities.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/CommandScope.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NullableDateEdit.h"
#include "platform/ui/StandardPictures.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int helpContext = 71;
// The table whose column sizes set the longest text each box and name may hold.
const QString queryTable = QStringLiteral("UserQueries");
/// The text criteria every user has, with the words after their captions.
const struct
{
    // Names both the data field the box loads and stores and the configured label shown for it.
    // After is appended to that label.
    const char *field;
    const char *after;
} textCriteria[] = {{"UserName", ""}, {"Alias", ""}, {"Title", " is"}, {"Email", " is"}};

// The data field attached here is what the control arrays use to load and store the box.
QLineEdit *lineEdit(const QString &name, const QString &field)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setMaxLength(ColumnSize(queryTable, field));
    setDataField(edit, field);
    return edit;
}

NullableDateEdit *dateBox(const QString &name, const QString &field)
{
    auto *date = new NullableDateEdit;
    date->setObjectName(name);
    date->setDateRange(QDate(1000, 1, 1), QDate(9999, 12, 31));
    setDataField(date, field);
    return date;
}

/// Why the text of `box`, a number or date box named `name` for the user, cannot be stored as
/// typed; "" when it can.
QString boxProblem(const QLineEdit *box, const QString &name)
{
    // The date check comes first. Only boxes that are not dates must hold a number, and empty text
    // always passes.
    const QString text = box->text().trimmed();
    if (holdsUnreadableDate(box))
        return notADate(name, text);
    if (!qobject_cast<const NullableDateEdit *>(box) && !text.isEmpty() && !isNumberText(text))
        return notANumber(name, text);
    return {};
}

// numbered("txt", 2) gives "txt_2".
QString numbered(const char *name, int n)
{
    return QLatin1String(name) + QLatin1Char('_') + QString::number(n);
}

} // namespace

frmUserQuery::frmUserQuery(Program &program, QWidget *parent) : QDialog(parent), m_program(program)
{
    // LoadFormPosition runs after the centring, so a position it loads takes precedence.
    buildControls();
    Utilities::CenterForm(this, 0, 0, 0, 0);
    LoadFormPosition(program, this);
}

frmUserQuery::~frmUserQuery() = default;

void frmUserQuery::buildControls()
{
    setObjectName(QStringLiteral("frmUserQuery"));
    setWindowTitle(tr("Users Query"));

    comboQueries = new QComboBox;
    comboQueries->setObjectName(QStringLiteral("comboQueries"));
    // Choosing a query runs loadSelected, which puts back the previous choice when the shown query
    // cannot be stored.
    connect(comboQueries, &QComboBox::currentIndexChanged, this,
            [this] { command([this] { loadSelected(); }); });
    cmdNew = commandButton(QStringLiteral("cmdNew"), tr("&New"));
    // Their captions follow the state (refreshControls).
    cmdEditClear = commandButton(QStringLiteral("cmdEditClear"), {});
    cmdSave = commandButton(QStringLiteral("cmdSave"), {});
    cmdDeleteReset = commandButton(QStringLiteral("cmdDeleteReset"), {});
    connect(cmdNew, &QPushButton::clicked, this, [this] { command([this] { cmdNewClick(); }); });
    connect(cmdEditClear, &QPushButton::clicked, this,
            [this] { command([this] { cmdEditClearClick(); }); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { command([this] { cmdSaveClick(); }); });
    connect(cmdDeleteReset, &QPushButton::clicked, this,
            [this] { command([this] { cmdDeleteResetClick(); }); });
    auto *frame = new QGroupBox(tr("Available Queries"));
    frame->setObjectName(QStringLiteral("Frames"));
    auto *frameLayout = new QGridLayout(frame);
    frameLayout->addWidget(comboQueries, 0, 0, 1, 4);
    frameLayout->addWidget(cmdNew, 1, 0);
    frameLayout->addWidget(cmdEditClear, 1, 1);
    frameLayout->addWidget(cmdSave, 1, 2);
    frameLayout->addWidget(cmdDeleteReset, 1, 3);

    picInner = new QWidget;
    picInner->setObjectName(QStringLiteral("picInner"));
    auto *rows = new QGridLayout(picInner);
    // n is the number of rows made so far, so labels, edits and grid rows 0 .. 3 follow the order
    // of textCriteria.
    for (const auto &criterion : textCriteria) {
        const int n = int(txt.size());
        auto *label = new QLabel;
        label->setObjectName(numbered("lblUser", n));
        QLineEdit *edit = lineEdit(numbered("txt", n), QLatin1String(criterion.field));
        connect(edit, &QLineEdit::textChanged, this, &frmUserQuery::markChanged);
        label->setBuddy(edit);
        rows->addWidget(label, n, 0);
        rows->addWidget(edit, n, 1, 1, 3);
        lblUser.append(label);
        txt.append(edit);
    }
    // Columns 1 and 3 hold the two boxes of a range and share the extra width. The labels in
    // column 0 and the "to" in column 2 keep their own width.
    rows->setColumnStretch(1, 1);
    rows->setColumnStretch(3, 1);
    pic = new QScrollArea;
    pic->setObjectName(QStringLiteral("pic"));
    pic->setWidgetResizable(true);
    // Tab goes from the criteria to the criteria; the area scrolls to the one it reaches.
    pic->setFocusPolicy(Qt::NoFocus);
    pic->setWidget(picInner);
    pic->verticalScrollBar()->setObjectName(QStringLiteral("VScroll1"));
    pic->verticalScrollBar()->setSingleStep(8);

    picNoQuery = new QWidget;
    picNoQuery->setObjectName(QStringLiteral("picNoQuery"));
    auto *notice = new QGridLayout(picNoQuery);
    auto *picture = new QLabel;
    picture->setPixmap(standardPicture(QStyle::SP_MessageBoxInformation).pixmap(32));
    notice->addWidget(picture, 0, 0, Qt::AlignTop);
    // These texts fill the page that replaces the criteria while the combo is empty.
    const QString texts[] = {
        tr("No Queries Available"),
        tr("A query is required to retrieve records from the database.  Until you create a "
           "query, your database will appear empty."),
        tr("To create a new query:"),
        tr("Click the \"New\" command button"),
        tr("Specify the types of records you wish to retrieve by filling in the blanks on this "
           "form"),
        tr("If you leave all blanks empty, the query will retrieve all records in the database"),
    };
    int line = 0;
    for (const QString &text : texts) {
        auto *label = new QLabel(text);
        label->setObjectName(numbered("lbl", line));
        label->setWordWrap(true);
        if (line == 0) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
        }
        notice->addWidget(label, line++, 1);
    }
    notice->setColumnStretch(1, 1);
    // The stretch below the last row keeps the text at the top.
    notice->setRowStretch(line, 1);

    criteriaArea = new QStackedWidget;
    criteriaArea->setObjectName(QStringLiteral("criteriaArea"));
    // refreshControls shows pic while the combo has items, and picNoQuery otherwise.
    criteriaArea->addWidget(pic);
    criteriaArea->addWidget(picNoQuery);

    lblAvailableTo = new QLabel(tr("This query is available for:"));
    lblAvailableTo->setObjectName(QStringLiteral("lblAvailableTo"));
    auto *group = new QButtonGroup(this);
    auto *availability = new QHBoxLayout;
    availability->addWidget(lblAvailableTo);
    // Index 0 is "Only the author" and index 1 is "Everyone". An AvailableTo value of 1 selects
    // the second.
    for (const QString &caption : {tr("Only the author"), tr("Everyone")}) {
        auto *option = new QRadioButton(caption);
        option->setObjectName(numbered("OptionAvailableTo", int(OptionAvailableTo.size())));
        group->addButton(option);
        availability->addWidget(option);
        OptionAvailableTo.append(option);
    }
    availability->addStretch();
    // buttonClicked comes only from a click, so loadSelected's setChecked does not mark a change.
    connect(group, &QButtonGroup::buttonClicked, this, &frmUserQuery::markChanged);

    cmdOK = commandButton(QStringLiteral("cmdOK"), tr("OK"));
    cmdOK->setDefault(true);
    cmdCancel = commandButton(QStringLiteral("cmdCancel"), tr("Cancel"));
    cmdApply = commandButton(QStringLiteral("cmdApply"), tr("Apply"));
    cmdTips = tipsButton(m_program, this, helpContext);
    // The window closes only when Apply succeeded. Closing still runs closeEvent, which stores
    // again if anything is left.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        bool applied = false;
        command([this, &applied] { applied = cmdApplyClick(); });
        if (applied)
            close();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &frmUserQuery::close);
    connect(cmdApply, &QPushButton::clicked, this,
            [this] { command([this] { cmdApplyClick(); }); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(criteriaArea, 1);
    layout->addLayout(availability);
    layout->addLayout(closingRow(cmdTips, cmdOK, cmdCancel, cmdApply));
    resize(520, 460);
    // No user is set yet: mayWrite is false, so the buttons stay off until User calls
    // refreshControls again.
    refreshControls();
}

void frmUserQuery::UserListForm(QWidget *window)
{
    m_userListForm = window;
}

void frmUserQuery::MayAssignQueries(bool may)
{
    m_mayAssign = may;
    refreshControls();
}

void frmUserQuery::SuperUser(bool superUser)
{
    m_superUser = superUser;
    refreshControls();
}

void frmUserQuery::User(UserServer &user)
{
    // Only the first user is taken; later calls change nothing.
    if (m_user)
        return;
    m_user = &user;
    riRozaVaroze &dataServer = *user.DataServer();
    const DataConfig &config = *dataServer.Config();
    for (int i = 0; i < lblUser.size(); ++i)
        lblUser[i]->setText(controlText(config.Label(QLatin1String(textCriteria[i].field))) +
                            QLatin1String(textCriteria[i].after));
    // Made after the window's buttons, the rows are put back after the text criteria on Tab.
    QWidget *previous = txt.last();
    // Each row's boxes are chained in Tab order, one after another.
    for (const UserFieldRow &row : userFieldRows(config)) {
        for (QWidget *box : addFieldRow(row)) {
            setTabOrder(previous, box);
            previous = box;
        }
    }
    auto *rows = static_cast<QGridLayout *>(picInner->layout());
    // A stretch row after the last row keeps all rows at the top of the scroll area.
    rows->setRowStretch(rows->rowCount(), 1);
    for (QWidget *combo : comboCategory)
        LoadKeywordList(dataServer, *static_cast<QComboBox *>(combo), true, dataField(combo));
    // Filling the combo does not run loadSelected. No query is shown until QueryID is called.
    const QSignalBlocker blocker(comboQueries);
    LoadQueryList(dataServer, *comboQueries, 0);
    refreshControls();
}

QList<QWidget *> frmUserQuery::addFieldRow(const UserFieldRow &row)
{
    auto *rows = static_cast<QGridLayout *>(picInner->layout());
    // A new row goes below all existing rows, so rows appear in the order of userFieldRows.
    const int r = rows->rowCount();
    const int n = row.number;
    auto *label = new QLabel(controlText(row.caption) + QStringLiteral(" is:"));
    label->setObjectName(numbered("lblCategory", n));
    lblCategory.insert(n, label);
    rows->addWidget(label, r, 0);

    QWidget *value = nullptr;
    QLineEdit *upper = nullptr;
    // For a field F the last value of a range is stored under F followed by "Upper".
    const QString upperField = row.field + QStringLiteral("Upper");
    switch (row.type) {
    case uftText: {
        QLineEdit *edit = lineEdit(numbered("txtCategory", n), row.field);
        connect(edit, &QLineEdit::textChanged, this, &frmUserQuery::markChanged);
        txtCategory.append(edit);
        value = edit;
        break;
    }
    case uftValidated: {
        auto *combo = new QComboBox;
        combo->setObjectName(numbered("comboCategory", n));
        combo->setEditable(true);
        // Typed text is kept as the criterion but never added to the list. currentTextChanged
        // reports both typing and picking.
        combo->setInsertPolicy(QComboBox::NoInsert);
        setDataField(combo, row.field);
        connect(combo, &QComboBox::currentTextChanged, this, &frmUserQuery::markChanged);
        comboCategory.append(combo);
        value = combo;
        break;
    }
    case uftNumber: {
        QLineEdit *first = lineEdit(numbered("numtxtCategory", n), row.field);
        upper = lineEdit(numbered("numtxtCategoryUpper", n), upperField);
        for (QLineEdit *box : {first, upper}) {
            connect(box, &QLineEdit::textChanged, this, &frmUserQuery::markChanged);
            // Only number boxes get the filter: eventFilter checks their text when they lose the
            // focus. Date boxes are not filtered.
            box->installEventFilter(this);
        }
        numtxtCategory.append(first);
        numtxtCategoryUpper.append(upper);
        // The ranges are kept in row order for rangeProblem, with the caption used in its
        // messages.
        m_ranges.append({row.caption, first, upper});
        value = first;
        break;
    }
    case uftDate: {
        NullableDateEdit *first = dateBox(numbered("dateCategory", n), row.field);
        upper = dateBox(numbered("dateCategoryUpper", n), upperField);
        for (QLineEdit *box : {static_cast<QLineEdit *>(first), upper})
            connect(box, &QLineEdit::textChanged, this, &frmUserQuery::markChanged);
        dateCategory.append(first);
        dateCategoryUpper.append(upper);
        m_ranges.append({row.caption, first, upper});
        value = first;
        break;
    }
    }
    label->setBuddy(value);
    // A single box spans columns 1 to 3. A range puts its first box, "to" and its last box in
    // columns 1, 2 and 3.
    if (!upper) {
        rows->addWidget(value, r, 1, 1, 3);
        return {value};
    }
    auto *to = new QLabel(tr("to"));
    to->setObjectName(numbered("lblAnd", n));
    lblAnd.insert(n, to);
    rows->addWidget(value, r, 1);
    rows->addWidget(to, r, 2);
    rows->addWidget(upper, r, 3);
    // The boxes are returned in the order User chains them for Tab.
    return {value, upper};
}

QList<ControlArray> frmUserQuery::criteria() const
{
    // These arrays are loaded, stored, cleared and enabled in this order.
    return {txt,          comboCategory,    txtCategory, numtxtCategory, numtxtCategoryUpper,
            dateCategory, dateCategoryUpper};
}

void frmUserQuery::command(const std::function<void()> &work)
{
    CommandScope scope(*this, m_busy, m_program.messages());
    scope.run(work);
}

bool frmUserQuery::mayCreate() const
{
    // mayWrite's check of m_user comes first, so m_user is never used while null.
    return mayWrite() && m_user->DataServer()->Profile()->HasAccess(urCreateNewUserQuery);
}

bool frmUserQuery::mayWrite() const
{
    return m_user && !m_user->DataServer()->Profile()->ReadOnly();
}

void frmUserQuery::QueryID(qint32 id)
{
    // An id not in the list selects the first item, or none when the list is empty. The blocker
    // keeps the change from running loadSelected, which is then called once directly.
    const int index = comboQueries->findData(id);
    {
        const QSignalBlocker blocker(comboQueries);
        comboQueries->setCurrentIndex(index >= 0 ? index : (comboQueries->count() > 0 ? 0 : -1));
    }
    loadSelected();
}

void frmUserQuery::QueryChanged(bool changed)
{
    m_queryChanged = changed;
    refreshControls();
}

void frmUserQuery::loadSelected()
{
    // done stays false on every early return, so the guard puts back the index of the query still
    // shown.
    bool done = false;
    // A query the window cannot leave stays chosen.
    const auto restore = qScopeGuard([this, &done] {
        if (done)
            return;
        const QSignalBlocker blocker(comboQueries);
        comboQueries->setCurrentIndex(m_shownIndex);
    });
    const int index = comboQueries->currentIndex();
    // An empty selection gives id 0, which clears the controls.
    const qint32 id = index >= 0 ? comboQueries->itemData(index).toInt() : 0;
    // The shown query is stored before the new one is read. If that fails, nothing is loaded.
    if (!storeShown())
        return;
    if (id > 0) {
        const std::shared_ptr<Recordset> row = m_user->DataServer()->Query()->GetQuery(id);
        if (row->RecordCount() == 0) {
            // Another user deleted it: the list is read again and shows its first query.
            row->Close();
            done = true;
            m_shownId = 0;
            m_shownIndex = -1;
            m_changed = false;
            m_program.messages().inform(queryGoneMessage(), MsgIcon::Exclamation, this);
            // renewList(0) reads the list again and, through QueryID, shows the first query unless
            // one has the id 0.
            renewList(0);
            return;
        }
        clsUserQuery query;
        query.LoadQuery(*row);
        row->Close();
        // Loading fires textChanged on every box, and m_loading keeps markChanged from counting it
        // as an edit.
        const QScopedValueRollback loading(m_loading, true);
        for (const ControlArray &array : criteria())
            loadControlArray(query, array);
        const int available = fieldText(query.GetQueryValue(QStringLiteral("AvailableTo"))).toInt();
        // Any value other than 1, null included, selects "Only the author".
        OptionAvailableTo[available == 1 ? 1 : 0]->setChecked(true);
        // A shown query is editable only when the profile may write and MayChangeQuery accepts its
        // owner for this user or a super user.
        m_mayEdit =
            mayWrite() && MayChangeQuery(query.GetQueryValue(QStringLiteral("OwnerID")),
                                         m_user->DataServer()->Profile()->UserID(), m_superUser);
    } else {
        const QScopedValueRollback loading(m_loading, true);
        for (const ControlArray &array : criteria())
            ClearControlArray(array);
        m_mayEdit = false;
    }
    m_shownId = id;
    m_shownIndex = index;
    m_changed = false;
    // A newly shown query counts as not yet handed over, so Apply stays enabled.
    m_queryChanged = true;
    done = true;
    SetEditMode(false);
}

bool frmUserQuery::storeShown()
{
    // Nothing is stored when there are no edits or no stored query is shown. Both cases count as
    // success.
    if (!m_changed || m_shownId <= 0)
        return true;
    if (!SaveControls(m_shownId))
        return false;
    m_queryChanged = true;
    refreshControls();
    return true;
}

// Only std::exception is caught. The step runs again while HandleError answers Retry, and any
// other answer returns false.
bool frmUserQuery::tryStep(const QString &place, const std::function<void()> &step)
{
    for (;;) {
        try {
            step();
            return true;
        } catch (const std::exception &) {
            if (Utilities(m_program.messages()).HandleError(place) != Utilities::Retry)
                return false;
        }
    }
}

frmUserQuery::RangeProblem frmUserQuery::rangeProblem() const
{
    // Ranges are checked in row order, and the first problem found is returned with the box to
    // show. For example, an empty first box with "5" in the last gives lastWithoutFirst and the
    // first box.
    for (const Range &range : m_ranges) {
        if (QString problem = boxProblem(range.first, range.caption); !problem.isEmpty())
            return {problem, range.first};
        if (QString problem =
                boxProblem(range.last, range.caption + QStringLiteral(" (last value)"));
            !problem.isEmpty())
            return {problem, range.last};
        // The query reads a range from its first value: a last one alone would be dropped.
        if (range.first->text().trimmed().isEmpty() && !range.last->text().trimmed().isEmpty())
            return {lastWithoutFirst(range.caption), range.first};
    }
    return {};
}

void frmUserQuery::showBox(QLineEdit *box)
{
    pic->ensureWidgetVisible(box);
    // The box left for this one is not checked again: the user was just told.
    const QScopedValueRollback checking(m_checking, true);
    SelectAllText(box);
}

bool frmUserQuery::rangesRefused()
{
    const RangeProblem problem = rangeProblem();
    if (!problem.box)
        return false;
    m_program.messages().inform(problem.message, MsgIcon::Exclamation, this);
    showBox(problem.box);
    return true;
}

bool frmUserQuery::leaveShown()
{
    // Only unstored edits to a stored query are checked. Yes leaves without storing them; No keeps
    // the window and returns to the faulty box.
    const RangeProblem problem = m_changed && m_shownId > 0 ? rangeProblem() : RangeProblem{};
    if (!problem.box)
        return storeShown();
    const MsgAnswer answer = m_program.messages().askDefaultNo(
        problem.message +
            QStringLiteral("\n\nClose the window without storing the changes to this query?"),
        MsgButtons::YesNo, MsgIcon::Exclamation, this);
    if (answer == MsgAnswer::Yes)
        return true;
    showBox(problem.box);
    return false;
}

bool frmUserQuery::SaveControls(qint32 id)
{
    // A refused range stores nothing and leaves m_changed set.
    if (rangesRefused())
        return false;
    {
        const QScopedValueRollback loading(m_loading, true);
        // Keyword texts longer than the column are cut to its size. m_loading keeps the cut from
        // counting as a new edit.
        const int keywordLength = ColumnSize(queryTable, QStringLiteral("User00"));
        for (QWidget *control : comboCategory) {
            auto *combo = static_cast<QComboBox *>(control);
            if (combo->currentText().size() > keywordLength)
                combo->setEditText(combo->currentText().left(keywordLength));
        }
    }
    const bool stored = tryStep(QStringLiteral("frmUserQuery.SaveControls"), [this, id] {
        // The stored row is read first and only the criteria, availability and operators are
        // written over it, so its other values keep what was stored.
        const std::shared_ptr<Recordset> row = m_user->DataServer()->Query()->GetQuery(id);
        clsUserQuery query;
        query.LoadQuery(*row);
        for (const ControlArray &array : criteria())
            saveControlArray(query, array);
        // Stored as 1 for Everyone and 0 otherwise.
        query.SetQueryValue(QStringLiteral("AvailableTo"),
                            qint16(OptionAvailableTo[1]->isChecked() ? 1 : 0));
        // The window has no operators: every field compares as its kind implies.
        for (int n = 0; n < 12; ++n)
            query.SetQueryValue(QStringLiteral("User%1Operator").arg(n, 2, 10, QLatin1Char('0')),
                                nullValue());
        query.SaveQuery(*row);
        row->Close();
    });
    if (!stored)
        return false;
    // m_changed is cleared only after the row was saved.
    m_changed = false;
    refreshControls();
    return true;
}

void frmUserQuery::SetEditMode(bool editing)
{
    m_editing = editing;
    refreshControls();
}

void frmUserQuery::refreshControls()
{
    // userQueryControls turns these five flags into the captions and enabled states below.
    const UserQueryControls c =
        userQueryControls({m_shownId > 0, m_editing, m_mayEdit, mayCreate(), m_mayAssign});
    cmdEditClear->setText(c.editClearCaption);
    cmdSave->setText(c.saveCaption);
    cmdDeleteReset->setText(c.deleteResetCaption);
    cmdNew->setEnabled(c.newEnabled);
    cmdEditClear->setEnabled(c.editClearEnabled);
    cmdSave->setEnabled(c.saveEnabled);
    cmdDeleteReset->setEnabled(c.deleteResetEnabled);
    for (const ControlArray &array : criteria())
        EnableControlArray(array, c.criteriaEnabled);
    lblAvailableTo->setEnabled(c.authorOptionEnabled);
    OptionAvailableTo[0]->setEnabled(c.authorOptionEnabled);
    OptionAvailableTo[1]->setEnabled(c.everyoneOptionEnabled);
    // Apply is enabled while edits are unstored or the shown query has not been handed over.
    cmdApply->setEnabled(m_changed || m_queryChanged);
    criteriaArea->setCurrentWidget(comboQueries->count() > 0 ? static_cast<QWidget *>(pic)
                                                             : picNoQuery);
}

void frmUserQuery::markChanged()
{
    if (m_loading)
        return;
    // Only Apply is enabled here; the other buttons wait for the next refreshControls.
    m_changed = true;
    cmdApply->setEnabled(true);
}

void frmUserQuery::renewList(qint32 id)
{
    {
        const QSignalBlocker blocker(comboQueries);
        // The blocker keeps the refill from loading a query. QueryID then selects and loads the
        // one wanted.
        LoadQueryList(*m_user->DataServer(), *comboQueries, 0);
    }
    QueryID(id);
    // An open user list that is a UserQueryList reloads its queries so that it shows the new
    // names.
    if (auto *list = dynamic_cast<UserQueryList *>(m_program.windows().find("frmUserList")))
        list->LoadUserQueries();
}

void frmUserQuery::cmdEditClearClick()
{
    // The first click enters edit mode; a click in edit mode clears the criteria.
    if (!m_editing) {
        SetEditMode(true);
        // Not left on this button, which now clears every criterion.
        SelectAllText(txt.constFirst());
        return;
    }
    // Clearing also sets availability back to the author and counts as an edit even if nothing was
    // filled in.
    OptionAvailableTo[0]->setChecked(true);
    for (const ControlArray &array : criteria())
        ClearControlArray(array);
    markChanged();
}

void frmUserQuery::cmdSaveClick()
{
    // Outside edit mode this button stores a copy under a new name.
    if (!m_editing) {
        saveAs();
        return;
    }
    // Stored, the query is one Apply hands over.
    if (storeShown())
        SetEditMode(false);
}

void frmUserQuery::saveAs()
{
    const int index = comboQueries->currentIndex();
    const QString name =
        GetQueryName(m_program, false, QStringLiteral("Save Query As"),
                     QStringLiteral("Please enter a name for the copy of this Query:"),
                     *comboQueries, index > 0 ? comboQueries->itemText(index) : QString(),
                     ColumnSize(queryTable, QStringLiteral("QueryName")));
    if (name.isEmpty() || rangesRefused())
        return;
    QueryStore &store = *m_user->DataServer()->Query();
    qint32 target = 0;
    // The search goes from the last item and stops at the first exact, case-sensitive match. A
    // target of 0 means no query has that name.
    for (int i = comboQueries->count() - 1; i >= 0 && !target; --i) {
        if (comboQueries->itemText(i) == name)
            target = comboQueries->itemData(i).toInt();
    }
    // Replacing a query of that name requires MayChangeQuery to accept its owner. Its row is then
    // renamed to the typed text and overwritten with the shown criteria.
    if (target) {
        clsUserQuery existing;
        existing.LoadQuery(*store.GetQuery(target));
        if (!MayChangeQuery(existing.GetQueryValue(QStringLiteral("OwnerID")),
                            m_user->DataServer()->Profile()->UserID(), m_superUser)) {
            m_program.messages().inform(
                name + QStringLiteral(" belongs to another user, so it cannot be replaced."),
                MsgIcon::Exclamation, this);
            return;
        }
        store.RenameQuery(target, name);
    } else {
        target = store.NewQuery(name);
    }
    // The list is read again and moves to the target whether or not storing succeeded.
    SaveControls(target);
    renewList(target);
}

void frmUserQuery::cmdDeleteResetClick()
{
    if (!m_editing) {
        deleteQuery();
        return;
    }
    m_changed = false;
    const QSignalBlocker blocker(comboQueries);
    comboQueries->setCurrentIndex(m_shownIndex);
    loadSelected();
}

void frmUserQuery::deleteQuery()
{
    if (m_shownId <= 0) {
        m_program.messages().inform(QStringLiteral("No Query to delete"), MsgIcon::Exclamation,
                                    this);
        return;
    }
    // The query shown next is the item above the deleted one, or the second item when the first is
    // deleted. For example, deleting index 2 of 3 moves to index 1, deleting index 0 moves to the
    // old index 1, and deleting the only query leaves 0.
    const int index = comboQueries->findData(m_shownId);
    qint32 next = 0;
    if (index > 0)
        next = comboQueries->itemData(index - 1).toInt();
    else if (comboQueries->count() > 1)
        next = comboQueries->itemData(1).toInt();
    if (!ConfirmDelete(m_program, comboQueries->itemText(index) +
                                      QStringLiteral("\n\nAre you sure you wish to delete this "
                                                     "Query?")))
        return;
    const qint32 id = m_shownId;
    if (!tryStep(QStringLiteral("frmUserQuery.DeleteQuery"),
                 [this, id] { m_user->DataServer()->Query()->DeleteQuery(id); }))
        return;
    // The shown query is forgotten before renewList, so loadSelected's storeShown does not try to
    // store the deleted row.
    m_shownId = 0;
    m_shownIndex = -1;
    m_changed = false;
    renewList(next);
}

void frmUserQuery::cmdNewClick()
{
    // Unstored edits to the shown query are stored before the new name is asked for. If storing
    // fails, no new query is made.
    if (!storeShown())
        return;
    const QString name =
        GetQueryName(m_program, true, QStringLiteral("New Query"),
                     QStringLiteral("Please enter the name of the new Query:"), *comboQueries,
                     QString(), ColumnSize(queryTable, QStringLiteral("QueryName")));
    if (name.isEmpty())
        return;
    qint32 id = 0;
    // If NewQuery fails and the user does not retry, the list is left as it was.
    if (tryStep(QStringLiteral("frmUserQuery.NewQuery"),
                [this, &id, &name] { id = m_user->DataServer()->Query()->NewQuery(name); }))
        renewList(id);
}

bool frmUserQuery::cmdApplyClick()
{
    // Taken before storeShown clears m_changed, so unstored edits still count as something to hand
    // over.
    const bool handOver = m_queryChanged || m_changed;
    if (!storeShown())
        return false;
    m_queryChanged = false;
    refreshControls();
    qint32 id = m_shownId;
    if (handOver) {
        // The id goes only to a window given through UserListForm that is a UserQueryTarget.
        // Without one, Apply still succeeds and hands nothing over.
        if (auto *target = dynamic_cast<UserQueryTarget *>(m_userListForm.data()))
            target->SetUserQuery(id);
    }
    return true;
}

void frmUserQuery::reject()
{
    // Escape goes through close, so closeEvent gets to store or ask.
    close();
}

void frmUserQuery::closeEvent(QCloseEvent *event)
{
    bool stored = false;
    // When leaveShown fails, the event is ignored and the window stays open with its edits.
    command([this, &stored] { stored = leaveShown(); });
    if (!stored) {
        event->ignore();
        return;
    }
    event->accept();
    // Only an accepted close removes the window from the program's window list.
    m_program.windows().unload(this);
}

bool frmUserQuery::eventFilter(QObject *watched, QEvent *event)
{
    // Only number boxes have this filter, so watched is always a QLineEdit.
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // A message box or menu taking the focus is no leaving of the box, and Cancel and Reset
        // leave or drop the edits: closing asks when they cannot be stored.
        const QWidget *to = QApplication::focusWidget();
        const bool dropping = to == cmdCancel || (to == cmdDeleteReset && m_editing);
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !dropping)
            checkNumberBox(static_cast<QLineEdit *>(watched));
    }
    return QDialog::eventFilter(watched, event);
}

void frmUserQuery::checkNumberBox(QLineEdit *box)
{
    // The message box and SelectAllText move the focus, and this guard keeps the resulting focus
    // events from checking again.
    if (m_checking)
        return;
    const QScopedValueRollback checking(m_checking, true);
    const QString trimmed = box->text().trimmed();
    // The box keeps its text without the surrounding blanks.
    if (trimmed != box->text())
        box->setText(trimmed);
    // Empty text and number text pass without a message.
    if (trimmed.isEmpty() || isNumberText(trimmed))
        return;
    m_program.messages().inform(QStringLiteral("A numeric value is required here."),
                                MsgIcon::Information, this);
    SelectAllText(box);
}
