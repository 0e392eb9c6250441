#include "platform/ui/RecordsetGrid.h"

#include "platform/data/LockWait.h"
#include "platform/data/Recordset.h"
#include "platform/files/ShareWait.h"
#include "platform/ui/RecordsetTableModel.h"
#include "platform/ui/ScreenReader.h"
#include "platform/ui/Twips.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

/// How long the cells read for one paint, or for fitting the columns, wait for another
/// session's save in all: what they cannot read is read again a moment later.
constexpr std::chrono::milliseconds briefWait(250);

/// Draws the cells of the view's current row as selected, so the whole row shows where the
/// recordset stands.
class CurrentRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto *view = qobject_cast<const QAbstractItemView *>(option->widget);
        if (view && view->currentIndex().row() == index.row())
            option->state |= QStyle::State_Selected;
    }
};

} // namespace

RecordsetGrid::RecordsetGrid(QWidget *parent)
    : QTableView(parent), m_model(new RecordsetTableModel(this))
{
    // The view and its selection move their current cell off a row being removed by themselves;
    // the recordset, which removed it, says where its current row is once the row is gone.
    // Connected before the view's own handlers, which run in the order they were connected.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this] { m_following = true; });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { m_following = false; });
    setModel(m_model);
    setItemDelegate(new CurrentRowDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(verticalHeader()->minimumSectionSize());
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setDefaultSectionSize(Twips::toPixels(1500));
    // A column fitted to its contents is measured on the first hundred rows, a tall screenful:
    // each row measured is read from the database, and the view's default of a thousand cost a
    // list four reads of its rows, over a slow share each a wait of its own. (Zero, the rows in
    // sight, measures every row while the grid is not shown yet.)
    horizontalHeader()->setResizeContentsPrecision(100);
    // Where one cell at a time is selected, the view selects nothing for a click on a heading;
    // the grid still selects that column, for the commands that act on the selected columns.
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int column) {
        if (selectionMode() == QAbstractItemView::SingleSelection)
            selectWholeColumn(column, false);
    });
    connect(m_model, &RecordsetTableModel::currentRowChanged, this,
            &RecordsetGrid::followRecordset);
    // A row added or changed while the rows are shown (a record window saving into them) may
    // hold longer texts than those the columns were made for.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &RecordsetGrid::widenCutColumnsLater);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &RecordsetGrid::widenCutColumnsLater);
}

void RecordsetGrid::setRecordset(std::shared_ptr<Recordset> recordset)
{
    m_model->setRecordset(std::move(recordset));
    if (this->recordset())
        followRecordset(this->recordset()->position());
    widenCutColumnsLater();
}

void RecordsetGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    widenCutColumnsLater();
}

void RecordsetGrid::paintEvent(QPaintEvent *event)
{
    // Each cell would otherwise wait for the save on its own, a screen of cells one after the
    // other.
    const LockWait::Scope briefly(briefWait);
    // What a wait for the share tells, should the rows' reading wait for it.
    const ShareWait::Step step(
        QStringLiteral("reading the rows of %1").arg(window()->windowTitle()));
    QTableView::paintEvent(event);
}

void RecordsetGrid::widenCutColumnsLater()
{
    // After the list has applied its layout to the new rows, and the grid has its size.
    if (m_widenPending)
        return;
    m_widenPending = true;
    QMetaObject::invokeMethod(this, &RecordsetGrid::widenCutColumns, Qt::QueuedConnection);
}

void RecordsetGrid::widenCutColumns()
{
    m_widenPending = false;
    const LockWait::Scope briefly(briefWait);
    QHeaderView &header = *horizontalHeader();
    int space = viewport()->width() - header.length();
    for (int place = 0; place < header.count() && space > 0; ++place) {
        const int column = header.logicalIndex(place);
        if (header.isSectionHidden(column))
            continue;
        const int wanted = std::max(sizeHintForColumn(column), header.sectionSizeHint(column));
        const int growth = std::min(wanted - header.sectionSize(column), space);
        if (growth > 0) {
            header.resizeSection(column, header.sectionSize(column) + growth);
            space -= growth;
        }
    }
}

const std::shared_ptr<Recordset> &RecordsetGrid::recordset() const
{
    return m_model->recordset();
}

int RecordsetGrid::column(const QString &field) const
{
    return m_model->column(field);
}

void RecordsetGrid::hideColumn(const QString &field)
{
    if (const int c = column(field); c >= 0)
        hideColumn(c);
}

void RecordsetGrid::removeColumn(const QString &field)
{
    m_model->removeField(field);
}

void RecordsetGrid::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_Space && (modifiers & Qt::ControlModifier) &&
        !(modifiers & Qt::AltModifier)) {
        selectCurrentColumn(modifiers & Qt::ShiftModifier);
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !modifiers && currentIndex().isValid() &&
        !(currentIndex().flags() & Qt::ItemIsEditable)) {
        emit doubleClicked(currentIndex());
        return;
    }
    QTableView::keyPressEvent(event);
}

void RecordsetGrid::selectCurrentColumn(bool adding)
{
    if (!currentIndex().isValid())
        return;
    const int column = currentIndex().column();
    selectWholeColumn(column, adding);
    // A screen reader reads nothing of a selection that is not the current cell's.
    const QString heading = m_model->headerData(column, Qt::Horizontal).toString();
    Announce(*this, adding ? tr("Column %1 selected too").arg(heading)
                           : tr("Column %1 selected").arg(heading));
}

void RecordsetGrid::selectWholeColumn(int column, bool adding)
{
    const QItemSelection cells(m_model->index(0, column),
                               m_model->index(m_model->rowCount() - 1, column));
    selectionModel()->select(cells, adding ? QItemSelectionModel::Select
                                           : QItemSelectionModel::ClearAndSelect);
}

void RecordsetGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.row() == previous.row())
        return;
    updateRow(previous.row());
    updateRow(current.row());
    if (m_following || !current.isValid())
        return;
    m_moving = true;
    const bool moved = m_model->moveTo(current.row());
    m_moving = false;
    // Where the recordset refuses the move (a pending edit it cannot store), the grid goes
    // back to the recordset's row.
    if (!moved)
        followRecordset(recordset()->position());
}

void RecordsetGrid::followRecordset(int row)
{
    m_following = true;
    // Moved by a search or a record window, the recordset leaves the cells the user selected
    // behind: they would look like a second current row. Whole columns stay selected, for
    // the commands that act on the selected columns.
    if (!m_moving)
        keepWholeColumnsSelected();
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearCurrentIndex();
    } else {
        int column = currentIndex().column();
        for (int visual = 0; column < 0 && visual < horizontalHeader()->count(); ++visual) {
            const int logical = horizontalHeader()->logicalIndex(visual);
            if (!isColumnHidden(logical))
                column = logical;
        }
        const QModelIndex index = m_model->index(row, std::max(column, 0));
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        scrollTo(index);
    }
    m_following = false;
}

void RecordsetGrid::keepWholeColumnsSelected()
{
    const int rows = m_model->rowCount();
    const QItemSelection selection = selectionModel()->selection();
    QItemSelection columns;
    for (const QItemSelectionRange &range : selection) {
        if (range.top() == 0 && range.bottom() == rows - 1)
            columns.append(range);
    }
    if (columns.size() != selection.size())
        selectionModel()->select(columns, QItemSelectionModel::ClearAndSelect);
}

void RecordsetGrid::updateRow(int row)
{
    if (row >= 0)
        viewport()->update(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
}
