#pragma once

#include <QList>
#include <QString>

class QWidget;
class clsQuery;

// The controls of a query window that edit its criteria, treated an array at a time. Each
// control names the column of the stored query that it edits (its DataField); a control
// without one takes no part in loading and saving. A control is a line edit, a date box
// (NullableDateEdit) or a combo box. Its value is its text, or a date box's date; the empty
// text means that the criterion is not used, and is stored as Null.

using ControlArray = QList<QWidget *>;

/// Names the column `field` as the one `control` edits.
void setDataField(QWidget *control, const QString &field);
/// The column `control` edits; "" when it names none.
QString dataField(const QWidget *control);

/// Empties every line edit, combo box and date box of `controls`.
void ClearControlArray(const ControlArray &controls);

/// Shows in each control that names a column the criterion of that name of `query`: Null as
/// an empty text, in a date box the date the value names (a value that names none is shown as
/// it is).
void loadControlArray(const clsQuery &query, const ControlArray &controls);

/// Sets the criterion of each control that names a column: Null for an empty value, otherwise
/// the control's text, or a date box's date as a short date text ("MM/dd/yyyy"); a date box
/// whose text names no date counts as empty. The query is not stored here.
void saveControlArray(clsQuery &query, const ControlArray &controls);

/// Enables or disables every control of `controls` with the matching background.
void EnableControlArray(const ControlArray &controls, bool enabled);

/// The value saveControlArray takes from `control`: its text, or a date box's date as a short
/// date text; "" for none.
QString controlValue(const QWidget *control);

/// True when `control` is a date box whose text, blanks aside, names no date that the box
/// takes: saveControlArray would store nothing for it.
bool holdsUnreadableDate(const QWidget *control);
