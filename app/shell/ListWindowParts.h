#pragma once

#include "platform/ui/CommandBar.h"

#include <QObject>
#include <QPoint>
#include <QStringList>
#include <functional>

class Program;
class QAction;
class QGridLayout;
class QLabel;
class RecordsetGrid;

// The parts the list windows (documents, manuals, users) build alike.

/// The tools of a list window's command bar table: a command, a tool that opens `band`, a
/// tool with a separator before it, and a "HowDoI" tool that carries its help context.
ToolSpec listTool(const QString &name, const QString &caption = {}, const QString &tooltip = {});
ToolSpec bandOpener(const QString &name, const QString &caption, const QString &band,
                    bool beginsGroup = false);
ToolSpec startsGroup(ToolSpec spec);
ToolSpec howDoITool(const QString &caption, int helpContext);

/// Runs the command `tool` (clicked as `action`) of `window` when it is one that every list
/// window offers under the same tool name: the database files ("New Database", "Open
/// Database", "Close Database", and "Compact Database" and "Repair Database", which say when
/// they are done), "Login as new User" (the open database again), "Close", "Exit", "About",
/// "Personal List", "Report Wizard", the printer set-up ("Print Setup", "PrintSetup"), the help
/// ("Help Contents", "HelpContents", "Search for a Help Topic", "HowDoI" at the context the
/// tool carries) and the support tools. False when `tool` is none of them.
bool RunListWindowCommand(Program &program, QWidget &window, const QString &tool, QAction *action);

/// A hidden notice `name` centred over the grid in the cell (0, 0) of `layout`: one line when
/// the text is short, else lines of about sixty characters.
QLabel *addListNotice(QGridLayout &layout, const char *name, const QString &text);

/// Whether `event`, which a notice that leads somewhere received, follows it: a click, or
/// Return, Enter or Space while the notice has the focus.
bool activatesNotice(const QEvent &event);

/// The grid's columns selected whole, in no particular order.
QList<int> selectedColumns(const RecordsetGrid &grid);

/// The fields of the columns a sort command sorts by: those of every display position from
/// the first column selected whole to the last, in display order; none without a selection.
QStringList selectedSortFields(const RecordsetGrid &grid);

/// Starts dragging rows out of a grid: once the mouse, pressed with the left button on a row
/// of the grid, has moved the drag distance, `start` is called with that row.
class RowDragStarter : public QObject
{
public:
    RowDragStarter(RecordsetGrid &grid, std::function<void(int row)> start);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RecordsetGrid &m_grid;
    std::function<void(int)> m_start;
    QPoint m_pressedAt;
    int m_pressedRow = -1;
};
