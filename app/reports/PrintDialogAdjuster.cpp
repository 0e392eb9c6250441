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
    if (!m_dialog)
        return false;
    if (event->type() == QEvent::Show &&
        watched->objectName() == QLatin1String("QPrintSettingsOutput") &&
        isWithin(watched, m_dialog)) {
        growLater(*m_dialog); // the Options shown
        return false;
    }
    auto *dialog = qobject_cast<QDialog *>(watched);
    if (!dialog || !isWithin(dialog, m_dialog))
        return false;
    switch (event->type()) {
    case QEvent::Polish:
        // A printer's properties, before they are first shown where they can be, so that they
        // open at their new size.
        if (dialog != m_dialog)
            adjustProperties(*dialog);
        break;
    case QEvent::Show:
    case QEvent::LayoutRequest:
        // Shown, or showing more (its printers filled in, its Options, a printer's options): it
        // grows to show them.
        if (dialog->isVisible())
            growLater(*dialog);
        break;
    default:
        break;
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
