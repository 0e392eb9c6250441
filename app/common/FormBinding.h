#pragma once

#include <QList>
#include <QString>

class QWidget;
class Recordset;

/// A control of a window that shows a field of a record. Each record window keeps one table
/// of them. The control is a line edit (a NullableDateEdit too), a combo box or a multi-line
/// text edit; two names are special: a combo box named "comboOperator" shows the field as its
/// list index, a control named "userDate" shows the day of a date as the short date text.
struct FieldBinding
{
    QWidget *control;
    QString field;
};
using FieldBindings = QList<FieldBinding>;

/// Shows the current row of `rs` in the bound controls, in table order: each control gets its
/// field's value as text (Null gives ""), "comboOperator" the value as its list index unless
/// it is Null. A field that cannot be read leaves its control as it was.
void LoadFormFromRecord(const FieldBindings &bindings, Recordset &rs);

/// Writes the bound controls into the current row of `rs` and stores the row once: each
/// control's text (the empty text as Null), "comboOperator" its list index. When a field or
/// the row is refused, the edit is cancelled, nothing is stored and the error is thrown on.
void SaveFormToRecord(const FieldBindings &bindings, Recordset &rs);
