/*
 * Builds the print setup dialog: a printer box, a paper box and a portrait/landscape pair, filled
 * from the shown choice or, when there is none, from the print system's default printer. Changing
 * the printer lists that printer's papers again through listPapers, carrying the chosen paper over
 * with PrintSetup::paperOn. Changing the paper runs updateOrientation, which turns the orientation
 * buttons on or off. choice() reads the result, where the empty page size stands for "Each
 * report's own page". That entry is offered only when no choice was shown.
 */
#include "app/reports/PageSetupDialog.h"

#include "platform/report/PrintSystem.h"
#include "platform/ui/FormRows.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

/// The papers offered where no printer says which it takes.
QList<QPageSize> commonPapers()
{
    QList<QPageSize> papers;
    for (const QPageSize::PageSizeId id :
         {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B5, QPageSize::Letter,
          QPageSize::Legal, QPageSize::Executive, QPageSize::Tabloid})
        papers << QPageSize(id);
    return papers;
}

} // namespace

PageSetupDialog::PageSetupDialog(const std::optional<PageChoice> &shown,
                                 const PrinterList &printers, QWidget *parent)
    : QDialog(parent), m_printers(printers), m_printer(new QComboBox(this)),
      m_paper(new QComboBox(this)), m_portrait(new QRadioButton(tr("&Portrait"), this)),
      m_landscape(new QRadioButton(tr("&Landscape"), this)), m_ownPageOffered(!shown)
{
    setObjectName(QStringLiteral("PrinterSetup"));
    setWindowTitle(tr("Print Setup"));
    m_printer->setObjectName(QStringLiteral("printer"));
    m_paper->setObjectName(QStringLiteral("paper"));
    m_portrait->setObjectName(QStringLiteral("portrait"));
    m_landscape->setObjectName(QStringLiteral("landscape"));

    auto *layout = new QVBoxLayout(this);
    // Printers whose servers did not answer are named above the fields, with a hint to open the
    // dialog again.
    if (!printers.unreachable.isEmpty()) {
        auto *note = new QLabel(
            PrintSystem::unreachableText(printers.unreachable, tr("Choose Print Setup again")),
            this);
        note->setObjectName(QStringLiteral("printServerMissing"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    auto *fields = new QWidget(this);
    auto *rows = new FormRows(fields);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addRow(QStringLiteral("printerLabel"), tr("P&rinter:"), m_printer);
    rows->addRow(QStringLiteral("paperLabel"), tr("P&aper:"), m_paper);
    auto *orientation = new QGroupBox(tr("Orientation"), fields);
    auto *turns = new QHBoxLayout(orientation);
    turns->addWidget(m_portrait);
    turns->addWidget(m_landscape);
    turns->addStretch();
    auto *group = new QButtonGroup(this);
    group->addButton(m_portrait);
    group->addButton(m_landscape);
    rows->addWide(orientation);
    rows->finish();
    layout->addWidget(fields, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    m_printer->addItems(printers.names());
    // An empty printer list leaves the box disabled, though a named printer may still be added
    // below.
    m_printer->setEnabled(!printers.printers.isEmpty());
    // With no shown choice the default printer is preselected; when that name is empty the box
    // stays at its first item.
    const QString printer = shown ? shown->printer : printers.defaultPrinter;
    if (!printer.isEmpty()) {
        // A printer chosen that is gone from the print system is still shown as chosen.
        if (m_printer->findText(printer) < 0)
            m_printer->addItem(printer);
        m_printer->setCurrentText(printer);
    }
    // An empty QPageSize is invalid, so with no shown choice nothing is matched and listPapers
    // selects index 0, the report's own page.
    listPapers(shown ? shown->paper : QPageSize());
    (shown && shown->orientation == QPageLayout::Landscape ? m_landscape : m_portrait)
        ->setChecked(true);
    // Called directly because listPapers fills the paper box with its signals blocked and the
    // paper signal is connected only below.
    updateOrientation();
    connect(m_printer, &QComboBox::currentIndexChanged, this, [this] {
        const QPageSize paper = m_paper->currentData().value<QPageSize>();
        const PrinterInfo *printer = m_printers.find(m_printer->currentText());
        // The current paper is mapped to the new printer only when it is a real paper and the
        // printer is known; otherwise it is passed on unchanged.
        listPapers(paper.isValid() && printer ? PrintSetup::paperOn(*printer, paper) : paper);
    });
    connect(m_paper, &QComboBox::currentIndexChanged, this, &PageSetupDialog::updateOrientation);
}

void PageSetupDialog::listPapers(const QPageSize &paper)
{
    // A server that did not answer told no paper of the printer shown: only the one in effect
    // stays offered with it.
    const PrinterInfo *printer = m_printers.find(m_printer->currentText());
    QList<QPageSize> papers = printer ? printer->papers : QList<QPageSize>();
    // The common papers stand in when the printer lists none, unless a server went unreachable and
    // a printer is named.
    if (papers.isEmpty() &&
        (m_printers.unreachable.isEmpty() || m_printer->currentText().isEmpty()))
        papers = commonPapers();
    // Clearing and refilling would otherwise emit currentIndexChanged for each step.
    const QSignalBlocker quiet(m_paper);
    m_paper->clear();
    if (m_ownPageOffered)
        m_paper->addItem(tr("Each report's own page"), QVariant::fromValue(QPageSize()));
    for (const QPageSize &size : std::as_const(papers))
        m_paper->addItem(size.name(), QVariant::fromValue(size));
    // The paper itself, else one of its size under another name (Letter is also ANSI A).
    qsizetype shown = -1;
    // The first pass matches by key and the second by equivalent size; shown >= 0 stops both loops
    // at the first hit.
    for (const bool sameName : {true, false}) {
        for (int i = 0; i < m_paper->count() && shown < 0 && paper.isValid(); ++i) {
            const QPageSize listed = m_paper->itemData(i).value<QPageSize>();
            if (sameName ? listed.key() == paper.key() : listed.isEquivalentTo(paper))
                shown = i;
        }
    }
    // An invalid paper is never appended, so the own-page choice adds no entry.
    if (paper.isValid() && shown < 0) {
        // A paper the printer does not list stays shown, as what is in effect.
        shown = m_paper->count();
        m_paper->addItem(paper.name(), QVariant::fromValue(paper));
    }
    // When nothing matched (shown is -1), index 0 is taken: the own-page entry when offered, else
    // the first paper.
    m_paper->setCurrentIndex(int(std::max<qsizetype>(0, shown)));
}

void PageSetupDialog::updateOrientation()
{
    // Only the own-page entry carries an invalid size, so orientation is left to each report then.
    const bool paperChosen = m_paper->currentData().value<QPageSize>().isValid();
    m_portrait->setEnabled(paperChosen);
    m_landscape->setEnabled(paperChosen);
}

std::optional<PageChoice> PageSetupDialog::choice() const
{
    const QPageSize paper = m_paper->currentData().value<QPageSize>();
    // No choice means every report keeps its own page and orientation.
    if (!paper.isValid())
        return std::nullopt;
    return PageChoice{m_printer->currentText(), paper,
                      m_landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait};
}
