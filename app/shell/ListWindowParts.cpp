/*
 * Shared pieces of the list windows: builders for command-bar tool specs, a dispatcher for the
 * commands every list window offers alike, and centred notice labels over a grid. Also here are
 * the reading of whole-column selections for sorting, and an event filter that turns a left-button
 * drag on a grid row into a callback. Nothing is kept between calls except the command table,
 * which is built once and then looked up by tool name.
 */
#include "app/shell/ListWindowParts.h"

#include "app/shell/DatabaseCommands.h"
#include "app/shell/DesktopCommands.h"
#include "app/shell/Openers.h"
#include "app/shell/Program.h"
#include "app/shell/Startup.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/RecordsetGrid.h"
#include "platform/ui/RecordsetTableModel.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

ToolSpec listTool(const QString &name, const QString &caption, const QString &tooltip)
{
    return ToolSpec{name, caption, tooltip};
}

ToolSpec bandOpener(const QString &name, const QString &caption, const QString &band,
                    bool beginsGroup)
{
    return ToolSpec{name, caption, {}, band, ToolKind::Button, beginsGroup};
}

ToolSpec startsGroup(ToolSpec spec)
{
    spec.beginsGroup = true;
    return spec;
}

ToolSpec howDoITool(const QString &caption, int helpContext)
{
    // The tool is always named "HowDoI", which is how RunListWindowCommand finds it. Its help
    // context is read back from the clicked action.
    return ToolSpec{QStringLiteral("HowDoI"), caption, {},         {},
                    ToolKind::Button,         false,   helpContext};
}

bool RunListWindowCommand(Program &program, QWidget &window, const QString &tool, QAction *action)
{
    using Command = std::function<void(Program &, QWidget &, QAction *)>;
    // Makes the command for one database action; `done`, when given, is a message shown only after
    // DatabaseCommand reports success.
    const auto database = [](qint16 number, const char *done = nullptr) -> Command {
        return [number, done](Program &p, QWidget &w, QAction *) {
            QString path;
            if (DatabaseCommand(p, number, path) && done)
                p.messages().inform(QString::fromLatin1(done), MsgIcon::Information, &w);
        };
    };
    const Command printerSetup = [](Program &p, QWidget &, QAction *) { PrinterSetup(p); };
    const Command helpContents = [](Program &p, QWidget &w, QAction *) { ShowHelpContents(p, &w); };
    // Built on the first call and kept. Its commands capture only numbers and string literals,
    // never a window, which each call passes in. Several tool names map to one command as
    // spellings of the same tool.
    static const QHash<QString, Command> commands = {
        {"New Database", database(DatabaseCommands::New)},
        {"Open Database", database(DatabaseCommands::Open)},
        {"Close Database", database(DatabaseCommands::Close)},
        {"Compact Database", database(DatabaseCommands::Compact, "Compaction Completed")},
        {"Repair Database", database(DatabaseCommands::Repair, "Repair Completed")},
        {"Login as new User",
         [](Program &p, QWidget &, QAction *) {
             // A copy, since DatabaseCommand takes the path by reference; the current database is
             // opened again.
             QString path = p.cDatabasePath;
             DatabaseCommand(p, DatabaseCommands::Open, path);
         }},
        {"Close", [](Program &p, QWidget &w, QAction *) { UnloadForm(p, &w); }},
        {"Exit", [](Program &p, QWidget &, QAction *) { ExitProgram(p); }},
        {"About", [](Program &p, QWidget &, QAction *) { ShowAbout(p); }},
        {"Personal List", [](Program &p, QWidget &, QAction *) { ShowPersonal(p); }},
        {"Report Wizard", [](Program &p, QWidget &, QAction *) { ShowReportWizard(p); }},
        {"Print Setup", printerSetup},
        {"PrintSetup", printerSetup},
        {"Help Contents", helpContents},
        {"HelpContents", helpContents},
        {"Search for a Help Topic",
         [](Program &p, QWidget &w, QAction *) { ShowHelpSearch(p, &w); }},
        {"HowDoI", [](Program &p, QWidget &w,
                      QAction *a) { ShowHelpContext(p, &w, CommandBar::helpContext(a)); }},
        {"How to contact support",
         [](Program &p, QWidget &w, QAction *) { ShowContactSupportHelp(p, &w); }},
        {"Web Intranet Support",
         [](Program &p, QWidget &, QAction *) { OpenWebSupport(p, {}, {}); }},
        {"Technical Support Request",
         [](Program &p, QWidget &, QAction *) { RequestTechSupport(p); }},
    };
    const auto command = commands.constFind(tool);
    // An unknown tool runs nothing and returns false.
    if (command == commands.constEnd())
        return false;
    (*command)(program, window, action);
    return true;
}

QLabel *addListNotice(QGridLayout &layout, const char *name, const QString &text)
{
    auto *label = new QLabel(text, layout.parentWidget());
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    const QFontMetrics metrics = label->fontMetrics();
    // Example: with an average character of 7 pixels the notice is at most 420 pixels wide. A text
    // 200 pixels long gets a minimum width of 200 and stays on one line; a longer one wraps within
    // 420.
    const int width = metrics.averageCharWidth() * 60;
    label->setMinimumWidth(std::min(metrics.horizontalAdvance(text), width));
    label->setMaximumWidth(width);
    label->hide();
    // Shares cell (0, 0) with the grid, so the notice lies over it when shown.
    layout.addWidget(label, 0, 0, Qt::AlignCenter);
    return label;
}

bool activatesNotice(const QEvent &event)
{
    // A release of any mouse button counts.
    if (event.type() == QEvent::MouseButtonRelease)
        return true;
    return event.type() == QEvent::KeyPress &&
           QList<int>{Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}.contains(
               static_cast<const QKeyEvent &>(event).key());
}

QList<int> selectedColumns(const RecordsetGrid &grid)
{
    // Read from the selection's ranges: asking the selection model column by column walks
    // every row of the list.
    const int rows = grid.recordsetModel()->rowCount();
    QList<int> columns;
    for (const QItemSelectionRange &range : grid.selectionModel()->selection()) {
        // Only ranges that run from the first row to the last count as a whole column. With 100
        // rows, a range over rows 0 to 99 counts; one over rows 0 to 50 does not.
        if (range.top() > 0 || range.bottom() < rows - 1)
            continue;
        for (int column = range.left(); column <= range.right(); ++column) {
            // Duplicates are dropped, since several ranges can cover the same column.
            if (!columns.contains(column))
                columns << column;
        }
    }
    return columns;
}

QStringList selectedSortFields(const RecordsetGrid &grid)
{
    const QHeaderView &header = *grid.horizontalHeader();
    // Starts from an empty span, first past the end and last before the start, so without a whole
    // column selected the loop below adds nothing.
    int first = header.count();
    int last = -1;
    for (const int column : selectedColumns(grid)) {
        first = std::min(first, header.visualIndex(column));
        last = std::max(last, header.visualIndex(column));
    }
    QStringList fields;
    // Takes every display position in the span, including unselected columns lying between
    // selected ones. Example: whole columns at positions 1 and 3 give the fields at positions 1, 2
    // and 3.
    for (int position = first; position <= last; ++position)
        fields << grid.recordsetModel()->field(header.logicalIndex(position));
    return fields;
}

RowDragStarter::RowDragStarter(RecordsetGrid &grid, std::function<void(int)> start)
    : QObject(&grid), m_grid(grid), m_start(std::move(start))
{
    // Mouse events of a scroll-area view arrive at its viewport, not at the grid itself. The
    // filter is a child of the grid and is deleted with it.
    grid.viewport()->installEventFilter(this);
}

bool RowDragStarter::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        m_pressedAt = mouse->position().toPoint();
        // rowAt gives −1 below the last row, so a press there, or with another button, arms no
        // drag.
        m_pressedRow = mouse->button() == Qt::LeftButton ? m_grid.rowAt(m_pressedAt.y()) : -1;
    } else if (event->type() == QEvent::MouseMove && m_pressedRow >= 0) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if ((mouse->buttons() & Qt::LeftButton) &&
            (mouse->position().toPoint() - m_pressedAt).manhattanLength() >=
                QApplication::startDragDistance()) {
            // Disarms before calling, so one press starts at most one drag. The move that started
            // it is consumed and never reaches the grid.
            const int row = std::exchange(m_pressedRow, -1);
            m_start(row);
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // A release ends the gesture; the next drag needs a new press on a row.
        m_pressedRow = -1;
    }
    return false;
}
