/*
 * Copies values between a window's controls and the current row of a recordset, following a table
 * of control-to-field bindings. textOf and setTextOf read and write the text of four widget kinds
 * and throw for any other; two object names get their own handling. Loading swallows each
 * binding's failure on its own, while saving cancels the edit and rethrows on the first failure.
 */
#include "app/common/FormBinding.h"

#include "dataserver/Module1.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/runtime/Runtime.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <stdexcept>

namespace {

// Matched against each control's object name, so renaming a control changes how its field is
// loaded and saved.
const QString ListIndexControl = QStringLiteral("comboOperator");
const QString DateControl = QStringLiteral("userDate");

QString textOf(const QWidget &control)
{
    // QLineEdit is tried first, so its subclasses are read as line edits.
    if (const auto *edit = qobject_cast<const QLineEdit *>(&control))
        return edit->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(&control))
        return combo->currentText();
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(&control))
        return edit->toPlainText();
    if (const auto *edit = qobject_cast<const QTextEdit *>(&control))
        return edit->toPlainText();
    throw std::invalid_argument("A control of kind " +
                                std::string(control.metaObject()->className()) +
                                " cannot show a field.");
}

void setTextOf(QWidget &control, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(&control))
        edit->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(&control))
        combo->setCurrentText(text);
    else if (auto *edit = qobject_cast<QPlainTextEdit *>(&control))
        edit->setPlainText(text);
    else if (auto *edit = qobject_cast<QTextEdit *>(&control))
        edit->setPlainText(text);
    else
        textOf(control); // throws for a control of another kind
}

QComboBox &listIndexControl(QWidget &control)
{
    auto *combo = qobject_cast<QComboBox *>(&control);
    if (!combo)
        throw std::invalid_argument("The control comboOperator must be a combo box.");
    return *combo;
}

void load(const FieldBinding &binding, Recordset &rs)
{
    const QVariant value = rs.value(binding.field);
    const QString name = binding.control->objectName();
    if (name == ListIndexControl) {
        // A Null value leaves the combo box's selection as it was.
        if (!isNull(value))
            listIndexControl(*binding.control).setCurrentIndex(value.toInt());
    } else if (name == DateControl && value.typeId() == QMetaType::QDateTime) {
        // Only a QDateTime value takes this path, and the time is dropped by taking the day at
        // midnight. Any other value for "userDate" falls through to plain text.
        setTextOf(*binding.control, rt::shortDateText(value.toDateTime().date().startOfDay()));
    } else {
        setTextOf(*binding.control, fieldText(value));
    }
}

} // namespace

void LoadFormFromRecord(const FieldBindings &bindings, Recordset &rs)
{
    for (const FieldBinding &binding : bindings) {
        // Each binding has its own try, so one field that fails does not stop the others from
        // loading.
        try {
            load(binding, rs);
        } catch (const std::exception &) {
            // As the windows expect: a field that cannot be shown leaves its control as it
            // was, and the next control is taken.
        }
    }
}

void SaveFormToRecord(const FieldBindings &bindings, Recordset &rs)
{
    try {
        for (const FieldBinding &binding : bindings) {
            if (binding.control->objectName() == ListIndexControl)
                rs.setValue(binding.field, listIndexControl(*binding.control).currentIndex());
            else
                SetFieldValue(rs, binding.field, textOf(*binding.control));
        }
        // Update runs once, after every control is written, so a failure on any field stores none
        // of them.
        rs.Update();
    } catch (...) {
        // Only an edit in progress is cancelled; a failure before editing began is simply
        // rethrown.
        if (rs.isEditing())
            rs.CancelUpdate();
        throw;
    }
}
