#include "app/reports/PrintDialogAdjuster.h"

#include "platform/report/PrintSystem.h"
#include "platform/ui/ScrollingPanel.h"
#include "platform/ui/WindowsWithinScreen.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QTimer>

namespace {

/// The object names of the controls of Qt's page set-up that a print does not take: paper,
/// orientation and margins (each hidden with the group it stands in), and the unit of sizes.
const char *const ignoredPageControls[] = {"pageSizeCombo", "portrait", "topMargin"};
/// The property that marks a properties dialog adjusted already.
const char *const adjustedMark = "tessivoAdjusted";

/// Grows `dialog` within the screen (GrowWithinScreen) once the events now due have passed,
/// when it has laid out what it just showed.
void growLater(QDialog &dialog)
{
    QTimer::singleShot(0, &dialog, [dialog = QPointer<QDialog>(&dialog)] {
        if (dialog)
            GrowWithinScreen(*dialog);
    });
}

bool isWithin(const QObject *object, const QObject *ancestor)
{
    for (; object; object = object->parent()) {
        if (object == ancestor)
            return true;
    }
    return false;
}

} // namespace

PrintDialogAdjuster::PrintDialogAdjuster(QPrintDialog &dialog) : m_dialog(&dialog)
{
    ScrollAboveButtons(dialog);
    if (PrintSystem::printers().isEmpty()) {
        const QString reason = PrintSystem::unreachableReason();
        auto *column = qobject_cast<QBoxLayout *>(dialog.layout());
        if (!reason.isEmpty() && column) {
            auto *note = new QLabel(PrintSystem::unreachableText(reason), &dialog);
            note->setObjectName(QStringLiteral("printServerMissing"));
            note->setWordWrap(true);
            column->insertWidget(0, note);
        }
    }
    qApp->installEventFilter(this);
}

PrintDialogAdjuster::~PrintDialogAdjuster()
{
    qApp->removeEventFilter(this);
}

bool PrintDialogAdjuster::eventFilter(QObject *watched, QEvent *event)
{
    const bool shown = event->type() == QEvent::Show;
    if ((!shown && event->type() != QEvent::Polish) || !m_dialog || watched == m_dialog ||
        !isWithin(watched, m_dialog))
        return false;
    if (auto *properties = qobject_cast<QDialog *>(watched)) {
        // Before it is first shown where it can be, so that it opens at its new size.
        adjustProperties(*properties);
        // Shown, it has filled in its printer's options: it grows to show them.
        if (shown)
            growLater(*properties);
    } else if (shown && watched->objectName() == QLatin1String("QPrintSettingsOutput")) {
        // The Options shown: the dialog grows to show them.
        growLater(*m_dialog);
    }
    return false;
}

void PrintDialogAdjuster::adjustProperties(QDialog &properties)
{
    if (properties.property(adjustedMark).toBool())
        return;
    properties.setProperty(adjustedMark, true);
    for (const char *name : ignoredPageControls) {
        if (auto *control = properties.findChild<QWidget *>(QLatin1String(name)))
            control->parentWidget()->hide();
    }
    if (auto *unit = properties.findChild<QWidget *>(QStringLiteral("unitCombo")))
        unit->hide();
    ScrollAboveButtons(properties);
}
