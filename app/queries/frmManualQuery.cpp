/*
 * Manual query writer window: one page of five manual-field rows, each a label, an operator list
 * and a value box. It also implements the QueryWriter hooks that fetch, create, show, write, clear
 * and store manual queries through the manual part of the session. Rows follow manualRows, so
 * values and Combos hold Field1..Field5 and their operators in that order. Unlike the document
 * writer, it writes either the owner or the group, depending on the chosen availability.
 */
#include "app/queries/frmManualQuery.h"

#include "app/common/ColumnSizes.h"
#include "app/common/KeywordCombo.h"
#include "app/common/ListControls.h"
#include "app/common/Program.h"
#include "app/common/WindowHelpers.h"
#include "app/queries/CriteriaControls.h"
#include "app/queries/QueryWriterRules.h"
#include "dataserver/clsManualQuery.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/ui/AccessKeys.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace {

const QString queryTable = QStringLiteral("ManualQuerys");
// Index of = among the text operators, used for every row.
constexpr int equalOperator = 0;

/// One row of the manual fields, in the order they are shown: the label's number and field,
/// the value control's name and the value's number (Field1 .. Field5, operator Combos n - 1).
struct FieldRow
{
    int label;
    const char *field;
    const char *control;
    int value;
};

// Label numbers differ from row order: the name row uses Labels[1], and ManUser1 uses Labels[0].
const FieldRow manualRows[] = {
    {1, "ManualName", "txtManualName", 1}, {0, "ManUser1", "cmbManUser1", 2},
    {2, "ManUser2", "cmbManUser2", 3},     {3, "ManUser3", "txtManUser3", 4},
    {4, "ManUser4", "txtManUser4", 5},
};

} // namespace

frmManualQuery::frmManualQuery(Program &program, QWidget *parent)
    : QueryWriter(program,
                  Kind{
                      .listWindow = QStringLiteral("frmManualList"),
                      .queryTable = queryTable,
                      .createRight = urCreateNewManualQuery,
                      .assignRight = urassignManualQuery,
                      .availableLabelName = QStringLiteral("lblAvailableTo"),
                      .availableLabelCaption = QStringLiteral("This query is available for:"),
                      .newPrompt = QStringLiteral("Please enter a name for the new query"),
                      .saveAsEdits = false,
                      .applyAsks = false,
                      .emptyOperator = equalOperator,
                  },
                  parent)
{
    setObjectName(QStringLiteral("frmManualQuery"));
    buildControls();
    loadLists();
    LoadKeywordLists();
    LoadOperators();
    SetupLabels();
    nameOperatorLists();
    CenterOver(program, this, QStringLiteral("frmManualList"));
    LoadFormPosition(program, this);
}

frmManualQuery::~frmManualQuery() = default;

void frmManualQuery::buildControls()
{
    // All five labels exist before the rows are built, since each row takes its label by number
    // rather than in order.
    for (int i = 0; i < 5; ++i) {
        auto *label = new QLabel;
        label->setObjectName(QStringLiteral("Labels_%1").arg(i));
        Labels.append(label);
    }
    auto *settings = new QWidget;
    auto *rows = new QGridLayout(settings);
    for (const FieldRow &row : manualRows) {
        const QString name = QLatin1String(row.control);
        const QString valueName = QStringLiteral("Field%1").arg(row.value);
        const int size = ColumnSize(queryTable, valueName);
        QWidget *value = nullptr;
        if (name.startsWith(QLatin1String("cmb"))) {
            QComboBox *box = KeywordBox(name);
            box->lineEdit()->setMaxLength(size);
            (row.value == 2 ? cmbManUser1 : cmbManUser2) = box;
            value = box;
        } else {
            auto *edit = new QLineEdit;
            edit->setObjectName(name);
            edit->setMaxLength(size);
            (row.value == 1 ? txtManualName : row.value == 4 ? txtManUser3 : txtManUser4) = edit;
            value = edit;
        }
        setDataField(value, valueName);
        values.append(value);
        // Operator lists are named Combos_0 .. Combos_4, and each one's field is FieldN plus
        // "Key".
        QComboBox *list = operatorList(QStringLiteral("Combos_%1").arg(row.value - 1),
                                       valueName + QLatin1String("Key"));
        Combos.append(list);
        watchCriterion(value, list, equalOperator);

        QLabel *label = Labels[row.label];
        setDataField(label, QLatin1String(row.field));
        label->setBuddy(value);
        const int r = rows->rowCount();
        rows->addWidget(label, r, 0);
        rows->addWidget(list, r, 1);
        rows->addWidget(value, r, 2);
    }
    rows->setColumnStretch(2, 1);
    rows->setRowStretch(rows->rowCount(), 1);
    addPage(settings, tr("Settings"));
    resize(520, 380);
}

QWidget *frmManualQuery::firstCriterion() const
{
    return values.constFirst();
}

void frmManualQuery::LoadOperators()
{
    for (QComboBox *list : Combos)
        setOperatorEntries(*list, textOperators());
}

void frmManualQuery::SetupLabels()
{
    const DataConfig &manuals = *program().oZAD->Manual()->DataServer()->Config();
    for (QLabel *label : Labels)
        label->setText(controlText(manuals.Label(dataField(label))));
    // The title is built from the configured manual caption: a caption "Manual" gives "Manual
    // Queries".
    setWindowTitle(manuals.Label(QStringLiteral("Manual")) + QStringLiteral(" Queries"));
}

void frmManualQuery::LoadKeywordLists()
{
    // The keyword boxes are filled from the main data server, not from the manual part.
    riRozaVaroze &main = *program().oZAD->DataServer();
    LoadKeywordList(main, *cmbManUser1, true, QStringLiteral("ManUser1"));
    LoadKeywordList(main, *cmbManUser2, true, QStringLiteral("ManUser2"));
}

riRozaVaroze &frmManualQuery::queryServer() const
{
    return *program().oZAD->Manual()->DataServer();
}

std::unique_ptr<clsQuery> frmManualQuery::fetchQuery(qint32 id)
{
    return program().oZAD->Manual()->GetQuery(id);
}

std::unique_ptr<clsQuery> frmManualQuery::createQuery()
{
    return program().oZAD->Manual()->NewQuery();
}

void frmManualQuery::storeQuery(clsQuery &query)
{
    // The cast is unchecked, so the query must really be a clsManualQuery.
    program().oZAD->Manual()->SaveQuery(static_cast<clsManualQuery &>(query));
}

void frmManualQuery::showCriteria(const clsQuery &query)
{
    loadControlArray(query, values);
    showOperators(query, Combos);
}

void frmManualQuery::writeCriteria(clsQuery &query)
{
    // Availability 2 stores a group, or 0 when none is chosen; any other value stores the current
    // user as owner instead.
    const int available = chosenAvailability();
    query.SetQueryValue(QStringLiteral("AvailableTo"), qint16(available));
    if (available == 2)
        query.SetQueryValue(QStringLiteral("GroupID"), chosenWorkgroup().value_or(0));
    else
        query.SetQueryValue(QStringLiteral("OwnerID"),
                            program().oZAD->DataServer()->Profile()->UserID());
    // Operators are written before values, each in the order built, which showCriteria reads back
    // the same way.
    writeOperators(query, Combos);
    saveControlArray(query, values);
}

void frmManualQuery::clearCriteria()
{
    for (QComboBox *list : Combos)
        list->setCurrentIndex(-1);
    ClearControlArray(values);
}

void frmManualQuery::enableCriteria(bool editing)
{
    for (QComboBox *list : Combos)
        list->setEnabled(editing);
    for (QWidget *value : values)
        value->setEnabled(editing);
    // Unlike the document writer, the workgroup list follows editing alone, whatever availability
    // is chosen.
    ComboWorkgroups->setEnabled(editing);
}
