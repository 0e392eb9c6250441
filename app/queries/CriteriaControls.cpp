/*
 * Moves a query window's criteria between its controls and a clsQuery. Each control carries the
 * column it edits as a Qt dynamic property, which loading and saving read to pick the criterion.
 * Loading shows each value as text, or as a date in a date box when the value reads as one. Saving
 * takes each control's text, or a date box's short date, and stores Null for the empty string.
 */
#include "app/queries/CriteriaControls.h"

#include "app/common/WindowHelpers.h"
#include "dataserver/clsQuery.h"
#include "platform/data/SqlLiteral.h"
#include "platform/data/Value.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/NullableDateEdit.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// The dynamic property that holds a control's column; setDataField writes it, and dataField reads
// it back, giving "" when it is unset.
const char *const dataFieldProperty = "DataField";

// Only combo boxes and line edits take the text here; any other control is left unchanged.
void setText(QWidget *control, const QString &text)
{
    if (auto *combo = qobject_cast<QComboBox *>(control))
        combo->setEditText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(text);
}

} // namespace

void setDataField(QWidget *control, const QString &field)
{
    control->setProperty(dataFieldProperty, field);
}

QString dataField(const QWidget *control)
{
    return control->property(dataFieldProperty).toString();
}

QString controlValue(const QWidget *control)
{
    // The date box is tested first, so its value is its date rather than its text; with no date
    // the result is "", which saveControlArray stores as Null.
    if (const auto *date = qobject_cast<const NullableDateEdit *>(control)) {
        const std::optional<QDate> shown = date->date();
        return shown ? rt::shortDateText(shown->startOfDay()) : QString();
    }
    if (const auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentText();
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    return {};
}

bool holdsUnreadableDate(const QWidget *control)
{
    const auto *date = qobject_cast<const NullableDateEdit *>(control);
    return date && date->unreadable();
}

void ClearControlArray(const ControlArray &controls)
{
    for (QWidget *control : controls)
        setText(control, QString());
}

void loadControlArray(const clsQuery &query, const ControlArray &controls)
{
    for (QWidget *control : controls) {
        const QString field = dataField(control);
        // A control without a column is skipped, so labels and other helpers can share the array.
        if (field.isEmpty())
            continue;
        const QVariant value = query.GetQueryValue(field);
        auto *date = qobject_cast<NullableDateEdit *>(control);
        // Only a date box tries to read the value as a date; when that gives none, the control
        // falls back to showing the value's text.
        const std::optional<QDateTime> when = date ? SqlLiteral::asDate(value) : std::nullopt;
        if (when)
            date->setDate(when->date());
        else
            setText(control, fieldText(value));
    }
}

void saveControlArray(clsQuery &query, const ControlArray &controls)
{
    for (const QWidget *control : controls) {
        const QString field = dataField(control);
        if (field.isEmpty())
            continue;
        const QString value = controlValue(control);
        // An empty value becomes Null rather than an empty string, which marks the criterion as
        // unused.
        query.SetQueryValue(field, value.isEmpty() ? nullValue() : QVariant(value));
    }
}

void EnableControlArray(const ControlArray &controls, bool enabled)
{
    // Each control goes through EnableControl, which also sets the matching background.
    for (QWidget *control : controls)
        EnableControl(control, enabled);
}
