/*
 * Document query writer window. It lays out the document-type options, six document-field rows and
 * a revision page, then fills their captions and lists from the document and revision
 * configurations. It implements the QueryWriter hooks that fetch, create, show, check, write,
 * clear and store document queries. The controls are gathered into lists (values, operators,
 * OptionDocType) whose order both loading and saving depend on, and the constructor must build
 * them before anything fills them. The effective date has a second date, shown only for Between,
 * which criteriaProblem checks before writing.
 */
#include "app/queries/frmDocumentQuery.h"

#include "app/common/ColumnSizes.h"
#include "app/common/KeywordCombo.h"
#include "app/common/ListControls.h"
#include "app/common/Program.h"
#include "app/common/WindowHelpers.h"
#include "app/queries/CriteriaControls.h"
#include "app/queries/QueryWriterRules.h"
#include "dataserver/Enumerations.h"
#include "dataserver/clsDocumentQuery.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Value.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/NullableDateEdit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// Column sizes for the value boxes are read from this table, so typed text fits the stored field.
const QString queryTable = QStringLiteral("DocumentQuerys");
// Between must stay at index 3, since betweenOperator finds it by index.
const QStringList dateOperators = {QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"),
                                   QStringLiteral("Between")};
// Indices into the operator lists: Contains among the text operators, and = and Between in
// dateOperators.
constexpr int containsOperator = 1;
constexpr int onDateOperator = 0;
constexpr int betweenOperator = 3;

/// One row of the document fields: the configured field whose caption its label shows, the
/// value control's name and the names of its value and operator.
struct FieldRow
{
    const char *field;
    const char *control;
    const char *value;
    const char *operatorList;
};

// Drives buildControls: each entry makes one labelled row in this order. values and operators
// therefore start with Field1..Field6 and Combo1_1..Combo1_6.
const FieldRow documentRows[] = {
    {"DocumentTitle", "txtfield_0", "Field1", "Combo1_1"},
    {"DocumentNumber", "txtfield_1", "Field2", "Combo1_2"},
    {"DocUser1", "cmbDepartment", "Field3", "Combo1_3"},
    {"DocUser2", "cmbCategory", "Field4", "Combo1_4"},
    {"DocUser3", "txtfield_2", "Field5", "Combo1_5"},
    {"DocUser4", "txtfield_3", "Field6", "Combo1_6"},
};

} // namespace

frmDocumentQuery::frmDocumentQuery(Program &program, QWidget *parent)
    : QueryWriter(program,
                  Kind{
                      .listWindow = QStringLiteral("frmMasterList"),
                      .queryTable = queryTable,
                      .createRight = urCreateNewdocumentquery,
                      .assignRight = urAssignDocumentQuery,
                      .availableLabelName = QStringLiteral("Label1"),
                      .availableLabelCaption = QStringLiteral("This Query is available for :"),
                      .newPrompt = QStringLiteral("Please enter a name for the new query."),
                      .saveAsEdits = true,
                      .applyAsks = true,
                      .emptyOperator = -1,
                  },
                  parent)
{
    setObjectName(QStringLiteral("frmDocumentQuery"));
    // Everything after this reads the lists and controls built here; LoadLists, for one,
    // dereferences cmbDepartment and cmbCategory, which stay null until then.
    buildControls();
    loadLists();
    LoadOperators();
    SetupLabels();
    nameOperatorLists();
    LoadLists();
    CenterOver(program, this, QStringLiteral("frmDocument"));
}

frmDocumentQuery::~frmDocumentQuery() = default;

void frmDocumentQuery::buildControls()
{
    auto *frame = new QGroupBox;
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *include = new QLabel(tr("Include : "));
    include->setObjectName(QStringLiteral("Label2"));
    auto *types = new QHBoxLayout(frame);
    types->addWidget(include);
    auto *group = new QButtonGroup(this);
    // The button ids 0..2 equal their places in OptionDocType, which writeCriteria stores as the
    // DocType code and showCriteria indexes by that code.
    for (int i = 0; i < 3; ++i) {
        auto *option = new QRadioButton;
        option->setObjectName(QStringLiteral("OptionDocType_%1").arg(i));
        group->addButton(option, i);
        types->addWidget(option);
        OptionDocType.append(option);
    }
    types->addStretch();
    // Any change of type marks the query as edited.
    connect(group, &QButtonGroup::idClicked, this, &frmDocumentQuery::edited);
    addOptionsRow(frame);

    auto *settings = new QWidget;
    auto *rows = new QGridLayout(settings);
    for (const FieldRow &row : documentRows) {
        // Each field row goes on the next free grid row.
        const int r = rows->rowCount();
        auto *label = new QLabel;
        // Named from the count before appending, so the labels are lbldoc_0 .. lbldoc_5.
        label->setObjectName(QStringLiteral("lbldoc_%1").arg(lbldoc.size()));
        setDataField(label, QLatin1String(row.field));
        lbldoc.append(label);

        QWidget *value = nullptr;
        const QString name = QLatin1String(row.control);
        const int size = ColumnSize(queryTable, QLatin1String(row.value));
        // Only the cmbDepartment and cmbCategory rows become keyword combo boxes; the others are
        // line edits collected in txtfield.
        if (name.startsWith(QLatin1String("cmb"))) {
            QComboBox *box = KeywordBox(name);
            box->lineEdit()->setMaxLength(size);
            (name == QLatin1String("cmbDepartment") ? cmbDepartment : cmbCategory) = box;
            value = box;
        } else {
            auto *edit = new QLineEdit;
            edit->setObjectName(name);
            edit->setMaxLength(size);
            txtfield.append(edit);
            value = edit;
        }
        setDataField(value, QLatin1String(row.value));
        values.append(value);
        // Each operator list's field is its value's name plus "Key", for example Field3 gives
        // Field3Key.
        QComboBox *list = operatorList(QLatin1String(row.operatorList),
                                       QLatin1String(row.value) + QLatin1String("Key"));
        operators.append(list);
        watchCriterion(value, list, containsOperator);
        // Lets the label's access key move focus to the value.
        label->setBuddy(value);
        rows->addWidget(label, r, 0);
        rows->addWidget(list, r, 1);
        rows->addWidget(value, r, 2);
    }
    rows->setColumnStretch(2, 1);
    // An empty stretching row under the last one keeps the rows at the top.
    rows->setRowStretch(rows->rowCount(), 1);
    addPage(settings, tr("Settings"));

    auto *revisions = new QWidget;
    auto *revRows = new QGridLayout(revisions);
    // The revision labels are numbered 2 and 3, land in lblRev[0] and lblRev[1], and take grid
    // rows 0 and 1.
    for (int i : {2, 3}) {
        auto *label = new QLabel;
        label->setObjectName(QStringLiteral("lblRev_%1").arg(i));
        setDataField(label,
                     i == 2 ? QStringLiteral("RevisionLevel") : QStringLiteral("EffectiveDate"));
        lblRev.append(label);
        revRows->addWidget(label, i - 2, 0);
    }
    auto *level = new QLineEdit;
    level->setObjectName(QStringLiteral("txtfield_4"));
    level->setMaxLength(ColumnSize(queryTable, QStringLiteral("Rev1")));
    setDataField(level, QStringLiteral("Rev1"));
    txtfield.append(level);
    // Appended after the six document values, so values holds Field1..Field6, Rev1, then Rev4 and
    // Rev5.
    values.append(level);
    QComboBox *levelList = operatorList(QStringLiteral("combo2_3"), QStringLiteral("Rev1Key"));
    operators.append(levelList);
    watchCriterion(level, levelList, containsOperator);
    lblRev[0]->setBuddy(level);
    revRows->addWidget(levelList, 0, 1);
    revRows->addWidget(level, 0, 2);

    combo2_4 = operatorList(QStringLiteral("combo2_4"), QStringLiteral("Rev4Key"));
    operators.append(combo2_4);
    // Changing the date operator shows or hides the second date at once.
    connect(combo2_4, &QComboBox::currentIndexChanged, this, &frmDocumentQuery::showSecondDate);
    dateBefore = new NullableDateEdit;
    dateBefore->setObjectName(QStringLiteral("dateBefore"));
    setDataField(dateBefore, QStringLiteral("Rev4"));
    dateAfter = new NullableDateEdit;
    dateAfter->setObjectName(QStringLiteral("dateAfter"));
    setDataField(dateAfter, QStringLiteral("Rev5"));
    values.append(dateBefore);
    values.append(dateAfter);
    watchCriterion(dateBefore, combo2_4, onDateOperator);
    // The second date shares combo2_4 with the first, so only its text changes are connected here,
    // to mark the query edited.
    connect(dateAfter, &QLineEdit::textChanged, this, &frmDocumentQuery::edited);
    lblAnd = new QLabel(tr("and"));
    lblAnd->setObjectName(QStringLiteral("lblAnd"));
    lblRev[1]->setBuddy(dateBefore);
    auto *dates = new QHBoxLayout;
    dates->addWidget(dateBefore, 1);
    dates->addWidget(lblAnd);
    dates->addWidget(dateAfter, 1);
    revRows->addWidget(combo2_4, 1, 1);
    revRows->addLayout(dates, 1, 2);
    revRows->setColumnStretch(2, 1);
    revRows->setRowStretch(2, 1);
    addPage(revisions, tr("Revision"));
    // Sets the first visibility of the second date from the operator's current index.
    showSecondDate();
    resize(560, 420);
}

QWidget *frmDocumentQuery::firstCriterion() const
{
    // The Title box, which is first in values.
    return values.constFirst();
}

void frmDocumentQuery::LoadOperators()
{
    for (QComboBox *list : operators)
        setOperatorEntries(*list, list == combo2_4 ? dateOperators : textOperators());
}

void frmDocumentQuery::SetupLabels()
{
    vuvIVU &session = *program().oZAD;
    const DataConfig &documents = *session.Document()->DataServer()->Config();
    const DataConfig &revisions = *session.Revision()->DataServer()->Config();
    // The captions as configured, ampersands and all, in the controls' texts.
    for (QLabel *label : lbldoc)
        label->setText(controlText(documents.Label(dataField(label))));
    for (QLabel *label : lblRev)
        label->setText(controlText(revisions.Label(dataField(label))));
    // Tab 2 is named with the plural of the configured revision caption.
    SSTab1->setTabText(2, controlText(revisions.Label(QStringLiteral("Revision"))) +
                              QStringLiteral("s"));
    const QString document = documents.Label(QStringLiteral("Document"));
    setWindowTitle(document + QStringLiteral(" List Query Writer"));
    OptionDocType[0]->setText(QStringLiteral("Controlled ") + controlText(document));
    OptionDocType[1]->setText(QStringLiteral("UnControlled ") + controlText(document));
    // The doubled ampersand shows a literal & rather than marking an access key.
    OptionDocType[2]->setText(QStringLiteral("Both Controlled && UnControlled"));
}

void frmDocumentQuery::LoadLists()
{
    riRozaVaroze &main = *program().oZAD->DataServer();
    // The keyword boxes are filled from the main data server, not from the document part of the
    // session.
    LoadKeywordList(main, *cmbDepartment, true, QStringLiteral("DocUser1"));
    LoadKeywordList(main, *cmbCategory, true, QStringLiteral("DocUser2"));
}

void frmDocumentQuery::showSecondDate()
{
    const bool between = combo2_4->currentIndex() == betweenOperator;
    lblAnd->setVisible(between);
    dateAfter->setVisible(between);
}

riRozaVaroze &frmDocumentQuery::queryServer() const
{
    // Document queries are read and stored through the document part of the session.
    return *program().oZAD->Document()->DataServer();
}

std::unique_ptr<clsQuery> frmDocumentQuery::fetchQuery(qint32 id)
{
    return program().oZAD->Document()->GetQuery(id);
}

std::unique_ptr<clsQuery> frmDocumentQuery::createQuery()
{
    return program().oZAD->Document()->AddQuery();
}

void frmDocumentQuery::storeQuery(clsQuery &query)
{
    // The cast is unchecked, so the query must really be a clsDocumentQuery.
    program().oZAD->Document()->SaveQuery(static_cast<clsDocumentQuery &>(query));
}

void frmDocumentQuery::prepareNewQuery(clsQuery &query)
{
    // A new query starts out including both controlled and uncontrolled documents.
    query.SetQueryValue(QStringLiteral("DocType"), qint16(dtAll));
}

void frmDocumentQuery::showCriteria(const clsQuery &query)
{
    const QString docType = fieldText(query.GetQueryValue(QStringLiteral("DocType")));
    // An empty code, or one outside dtControlled..dtUncontrolled, falls back to the dtAll option.
    const int type = docType.isEmpty() ? dtAll : docType.toInt();
    OptionDocType[type >= dtControlled && type <= dtUncontrolled ? type : dtAll]->setChecked(true);
    loadControlArray(query, values);
    showOperators(query, operators);
    // Runs after the operators are shown, so the second date's visibility matches the loaded
    // operator.
    showSecondDate();
}

QueryWriter::Refusal frmDocumentQuery::criteriaProblem() const
{
    // The shared checks run first, and their refusal wins.
    const Refusal refusal = QueryWriter::criteriaProblem();
    if (!refusal.message.isEmpty())
        return refusal;
    // Both date messages name the box by the caption of the effective-date label.
    const QString field = captionOf(lblRev[1]->text());
    if (holdsUnreadableDate(dateBefore))
        return {notADate(field, dateBefore->text().trimmed()), dateBefore};
    // The second date is stored also while it is hidden; the operator list leads to it.
    if (holdsUnreadableDate(dateAfter))
        return {notADate(field + QStringLiteral(" (second date)"), dateAfter->text().trimmed()),
                dateAfter->isHidden() ? static_cast<QWidget *>(combo2_4) : dateAfter};
    // Between needs both dates. With only the first filled, focus goes to the second date; with
    // neither filled, it goes to the first.
    if (combo2_4->currentIndex() == betweenOperator && (!dateBefore->date() || !dateAfter->date()))
        return {QStringLiteral("Please enter both dates between which the %1 lies.").arg(field),
                dateBefore->date() ? dateAfter : dateBefore};
    return {};
}

void frmDocumentQuery::writeCriteria(clsQuery &query)
{
    // values and operators are written in the order they were built, which must match the order
    // showCriteria reads them in.
    saveControlArray(query, values);
    writeOperators(query, operators);
    // GroupID is written only when a group is chosen; otherwise the stored value is left
    // unchanged.
    if (const std::optional<qint32> group = chosenWorkgroup())
        query.SetQueryValue(QStringLiteral("GroupID"), *group);
    // The checked option's position is the DocType code.
    for (int i = 0; i < OptionDocType.size(); ++i) {
        if (OptionDocType[i]->isChecked())
            query.SetQueryValue(QStringLiteral("DocType"), qint16(i));
    }
    query.SetQueryValue(QStringLiteral("AvailableTo"), qint16(chosenAvailability()));
}

void frmDocumentQuery::clearCriteria()
{
    // Clearing resets the type to controlled documents, each text operator to Contains and the
    // date operator to =.
    OptionDocType[dtControlled]->setChecked(true);
    for (QComboBox *list : operators)
        list->setCurrentIndex(list == combo2_4 ? onDateOperator : containsOperator);
    ClearControlArray(values);
}

void frmDocumentQuery::enableCriteria(bool editing)
{
    for (QRadioButton *option : OptionDocType)
        option->setEnabled(editing);
    for (QComboBox *list : operators)
        list->setEnabled(editing);
    for (QWidget *value : values)
        value->setEnabled(editing);
    // The workgroup list is usable only while editing, with the third availability option both
    // checked and enabled.
    ComboWorkgroups->setEnabled(editing && OptionAvailableTo[2]->isChecked() &&
                                OptionAvailableTo[2]->isEnabled());
}
