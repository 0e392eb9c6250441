/*
 * A Find dialog that searches a recordset shown in a grid. ShowFind offers each grid column as a
 * search field, preselects the grid's current column, hands over the recordset and runs the dialog
 * modally. Either Find button builds a Criterion from the chosen field name, the match kind and
 * the text. It then searches backward or forward with SearchRecordset; after a failure,
 * Utilities::HandleError can offer a retry. listFieldNames and comboColumns are filled together,
 * so entry i of each describes the same column.
 */
#include "app/common/frmFind.h"

#include "app/common/DesktopCommands.h"
#include "app/common/OpenerFocus.h"
#include "app/common/Program.h"
#include "app/common/RecordsetSearch.h"
#include "app/common/WindowHelpers.h"
#include "outside/utilities/Utilities.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FormRows.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/RecordsetGrid.h"
#include "platform/ui/RecordsetTableModel.h"
#include "platform/ui/Twips.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The help topic that F1 opens in this dialog.
constexpr int helpContext = 17;

} // namespace

frmFind::frmFind(Program &program, QWidget *parent) : QDialog(parent), m_program(program)
{
    buildControls();
    // The dialog is centred first and then moved to any stored placement, so a stored place wins.
    Utilities::CenterForm(this, 0, 0, 0, 0);
    LoadFormPosition(program, this);
}

void frmFind::buildControls()
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(tr("Find ..."));

    txtSearchFor = new QLineEdit;
    txtSearchFor->setObjectName(QStringLiteral("txtSearchFor"));
    // Every edit of the search text enables or disables both Find buttons.
    connect(txtSearchFor, &QLineEdit::textChanged, this, &frmFind::txtSearchFor_Change);
    comboColumns = new QComboBox;
    comboColumns->setObjectName(QStringLiteral("comboColumns"));
    comboMatch = new QComboBox;
    comboMatch->setObjectName(QStringLiteral("comboMatch"));
    // In the order of Utilities::SearchMatch.
    comboMatch->addItems({tr("if it contains the text"), tr("starts with the text"),
                          tr("is exactly the text"), tr("only if less than"),
                          tr("only if greater than")});

    auto *fields = new QWidget;
    auto *rows = new FormRows(fields);
    rows->setContentsMargins({});
    rows->addRow(QStringLiteral("Label1"), tr("Search for..."), txtSearchFor);
    rows->addRow(QStringLiteral("Label2"), tr("In the column..."), comboColumns);
    rows->addRow(QStringLiteral("Label3"), tr("Match..."), comboMatch);
    rows->finish();

    auto *buttons = new QVBoxLayout;
    const QString captions[] = {tr("Find &Previous"), tr("Find &Next")};
    // Index 0 searches backward and index 1 forward. cmdFind[1] is the default, so Enter searches
    // forward.
    for (int index = 0; index < 2; ++index) {
        auto *button = new QPushButton(captions[index]);
        button->setObjectName(QStringLiteral("cmdFind_%1").arg(index));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, index] { cmdFind_Click(index); });
        buttons->addWidget(button);
        cmdFind.append(button);
    }
    cmdFind[1]->setDefault(true);
    cmdCancel = new QPushButton(tr("Cancel"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    // Cancel closes the dialog through reject without searching.
    connect(cmdCancel, &QPushButton::clicked, this, &frmFind::reject);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(fields, 1);
    layout->addLayout(buttons);

    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this,
            [this] { ShowHelpContext(m_program, this, helpContext); });
    // This disables both Find buttons until some text other than spaces is typed.
    txtSearchFor_Change(); // nothing to search for yet
    // The width is fixed at 7000 twips; the height is what the layout needs.
    resize(Twips::toPixels(7000), sizeHint().height());
}

void frmFind::loadSearchField(const QString &fieldName, const QString &caption, bool selected)
{
    // A column without a field name or caption is skipped entirely, which keeps listFieldNames and
    // comboColumns at matching indexes.
    if (fieldName.isEmpty() || caption.isEmpty())
        return;
    listFieldNames.append(fieldName);
    comboColumns->addItem(caption);
    // The last entry added becomes current, so the grid's current column is preselected.
    if (selected)
        comboColumns->setCurrentIndex(comboColumns->count() - 1);
}

void frmFind::setClientRecordset(std::shared_ptr<Recordset> recordset)
{
    m_client = std::move(recordset);
}

void frmFind::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // When no column was preselected, for example because the grid had no current cell, the first
    // column is chosen.
    if (comboColumns->currentIndex() < 0 && comboColumns->count() > 0)
        comboColumns->setCurrentIndex(0);
    // The match kind goes back to "contains" on every showing, whatever was chosen before.
    comboMatch->setCurrentIndex(int(Utilities::SearchMatch::Contains));
    // The whole search text is selected, so typing replaces the previous search.
    SelectAllText(txtSearchFor);
}

void frmFind::txtSearchFor_Change()
{
    // Text made of spaces only counts as empty.
    const bool searchable = !txtSearchFor->text().trimmed().isEmpty();
    for (QPushButton *button : std::as_const(cmdFind))
        button->setEnabled(searchable);
}

void frmFind::cmdFind_Click(int index)
{
    MessageService &messages = m_program.messages();
    // A search text of spaces only is refused here too, with a message instead of a search.
    if (txtSearchFor->text().trimmed().isEmpty()) {
        messages.inform(QStringLiteral("Please enter the text to search for"), MsgIcon::Information,
                        this);
        return;
    }
    const Criterion criterion = Utilities::SearchCriterion(
        listFieldNames.value(comboColumns->currentIndex()),
        Utilities::SearchMatch(comboMatch->currentIndex()), txtSearchFor->text());
    const auto direction =
        index == 0 ? Recordset::SearchDirection::Backward : Recordset::SearchDirection::Forward;
    // A failed search moved nothing, so Retry searches again from the same row.
    for (;;) {
        try {
            // A missing recordset is raised as a DataError, so it goes through the same handler as
            // any failed search.
            if (!m_client) {
                throw DataError(EngineError::ObjectClosed, QStringLiteral("frmFind"),
                                QStringLiteral("There is no list to search."));
            }
            SearchRecordset(*m_client, criterion, direction, messages, this);
            return;
        } catch (...) {
            // Any answer other than Retry ends the search attempt.
            if (Utilities(messages).HandleError(QStringLiteral("frmFind.Find")) != Utilities::Retry)
                return;
        }
    }
}

void ShowFind(Program &program, std::shared_ptr<Recordset> recordset, RecordsetGrid &grid)
{
    // The dialog lives on the stack and is parented to the grid's window; it is destroyed when
    // ShowFind returns.
    frmFind dialog(program, grid.window());
    const RecordsetTableModel *model = grid.recordsetModel();
    // When the grid has no current cell this gives -1, so no column is preselected here and
    // showEvent picks the first.
    const int current = grid.currentIndex().column();
    for (int column = 0; column < model->columnCount(); ++column) {
        dialog.loadSearchField(model->field(column),
                               model->headerData(column, Qt::Horizontal).toString(),
                               column == current);
    }
    dialog.setClientRecordset(std::move(recordset));
    ReturnFocusToOpener(dialog, grid.window());
    // This returns once the dialog is closed.
    program.services().dialogs.exec(dialog);
}
