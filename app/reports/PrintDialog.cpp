/*
 * Lets the user choose where a report goes, which of its pages, how many copies and the printer's
 * options, and turns that into a PrintRequest. The constructor builds the controls, fills the
 * printer list from the printers read beforehand with the file entry last, and shows the chosen
 * printer through printerChosen, which runs again on each change of printer. accept checks the
 * typed pages and the PDF file name before the dialog closes. request then reads the controls: the
 * file or the printer, the pages, copies and collation, and for a printer its options as name and
 * value pairs.
 */
#include "app/reports/PrintDialog.h"

#include "platform/files/ShareWait.h"
#include "platform/report/ExportFormat.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/FormRows.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ScrollingPanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString pdfExtension = QStringLiteral("pdf");

/// The state of `printer` as the dialog shows it below the printers.
QString stateOf(const PrinterInfo &printer)
{
    // The server's own message, if any, is added in parentheses to whichever line is returned. A
    // printer that refuses jobs is reported before a paused one, so a printer that is both is
    // reported only as refusing.
    const QString why = printer.stateMessage.isEmpty()
                            ? QString()
                            : QStringLiteral(" (%1)").arg(printer.stateMessage);
    if (!printer.acceptingJobs)
        return QStringLiteral("Does not accept jobs%1: choose another printer.").arg(why);
    if (printer.paused)
        return QStringLiteral("Paused%1: it keeps what it is sent until it is resumed.").arg(why);
    // A ready printer is described by its description and location, skipping any that is empty or
    // just repeats the name. For example, description "Office laser" with an empty location gives
    // "Office laser"; if both are empty or equal to the name, the text is "Ready.".
    QStringList said;
    for (const QString &part : {printer.description, printer.location}) {
        if (!part.isEmpty() && part != printer.name)
            said << part;
    }
    return said.isEmpty() ? QStringLiteral("Ready.") : said.join(QStringLiteral(", "));
}

} // namespace

PrintDialog::PrintDialog(const PrinterList &printers, const QString &shownPrinter,
                         const PrintPages &pages, const QString &offeredFile,
                         MessageService &messages, FileDialogs &files, QWidget *parent)
    : QDialog(parent), m_printers(printers), m_pages(pages), m_messages(messages), m_files(files)
{
    // The controls must exist before the file name and the printer list are filled in.
    buildControls();
    m_file->setText(QDir::toNativeSeparators(offeredFile));
    m_printer->addItems(m_printers.names());
    // The file entry goes last, so that toFile can tell it by its index and the fallback below can
    // pick it as count() - 1.
    m_printer->addItem(toFileEntry());
    const int shown = m_printer->findText(shownPrinter);
    const int byDefault = m_printer->findText(m_printers.defaultPrinter);
    // The shown printer wins, then the default printer. If neither is listed, for example when the
    // print server did not answer and the list holds only the file entry, the dialog opens on
    // printing to a file.
    m_printer->setCurrentIndex(shown >= 0       ? shown
                               : byDefault >= 0 ? byDefault
                                                : m_printer->count() - 1);
    // This is called directly because the connection is made only afterwards, so the initial
    // setCurrentIndex does not trigger it; after this it runs on every change of printer.
    printerChosen();
    connect(m_printer, &QComboBox::currentIndexChanged, this, &PrintDialog::printerChosen);
    // With the print server's note and large text it is taller than a small screen: its
    // controls scroll there, the buttons staying in reach.
    ScrollAboveButtons(*this);
}

QString PrintDialog::toFileEntry()
{
    return QStringLiteral("Print to File (PDF)");
}

void PrintDialog::buildControls()
{
    setObjectName(QStringLiteral("PrintDialog"));
    setWindowTitle(tr("Print"));
    auto *layout = new QVBoxLayout(this);
    // The note appears only when the printer list records why the server could not be reached, and
    // it sits above everything else.
    if (!m_printers.unreachable.isEmpty()) {
        auto *note = new QLabel(
            PrintSystem::unreachableText(m_printers.unreachable, tr("Print again")), this);
        note->setObjectName(QStringLiteral("printServerMissing"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }

    auto *where = new QGroupBox(tr("Printer"), this);
    auto *whereRows = new FormRows(where);
    m_printer = new QComboBox(where);
    m_printer->setObjectName(QStringLiteral("printers"));
    whereRows->addRow(QStringLiteral("printerLabel"), tr("&Name:"), m_printer);
    m_state = new QLabel(where);
    m_state->setObjectName(QStringLiteral("printerState"));
    m_state->setWordWrap(true);
    whereRows->addRow(QStringLiteral("printerStateLabel"), tr("State:"), m_state);
    auto *fileRow = new QWidget(where);
    auto *fileLine = new QHBoxLayout(fileRow);
    fileLine->setContentsMargins(0, 0, 0, 0);
    m_file = new QLineEdit(fileRow);
    m_file->setObjectName(QStringLiteral("filename"));
    m_browse = new QPushButton(tr("C&hoose the File..."), fileRow);
    m_browse->setObjectName(QStringLiteral("browse"));
    connect(m_browse, &QPushButton::clicked, this, &PrintDialog::browse);
    fileLine->addWidget(m_file, 1);
    fileLine->addWidget(m_browse);
    whereRows->addRow(QStringLiteral("fileLabel"), tr("&File:"), fileRow);
    // The file row is always present; printerChosen enables it only while the file entry is
    // chosen.
    whereRows->finish();
    layout->addWidget(where);

    auto *which = new QGroupBox(tr("Pages"), this);
    auto *whichRows = new QVBoxLayout(which);
    m_all = new QRadioButton(tr("&All pages"), which);
    m_all->setObjectName(QStringLiteral("printAll"));
    m_current = new QRadioButton(tr("C&urrent page"), which);
    m_current->setObjectName(QStringLiteral("printCurrentPage"));
    // Current page is offered only when the caller names one; request also checks pages.current,
    // so a hidden button adds no page.
    m_current->setVisible(m_pages.current > 0);
    auto *rangeRow = new QHBoxLayout;
    m_range = new QRadioButton(tr("Pa&ges:"), which);
    m_range->setObjectName(QStringLiteral("pagesRadioButton"));
    m_rangeText = new QLineEdit(which);
    m_rangeText->setObjectName(QStringLiteral("pagesLineEdit"));
    m_rangeText->setPlaceholderText(tr("such as 1-3, 5"));
    m_rangeText->setAccessibleName(tr("Pages to print"));
    // textEdited fires only for typing, not for setText, so typing pages selects the Pages choice
    // by itself and the typed range is not ignored.
    connect(m_rangeText, &QLineEdit::textEdited, m_range, [this] { m_range->setChecked(true); });
    // Choosing the pages (by Alt+G as by the mouse) is to type them: the cursor goes there at
    // once, before Alt+G's click, which comes a moment later, so that nothing typed is lost.
    connect(m_range, &QRadioButton::pressed, m_rangeText, [this] {
        m_rangeText->setFocus(Qt::OtherFocusReason);
        m_rangeText->selectAll();
    });
    rangeRow->addWidget(m_range);
    rangeRow->addWidget(m_rangeText, 1);
    // Grouping makes the three choices exclusive; All pages is checked at the start.
    auto *group = new QButtonGroup(this);
    for (QRadioButton *choice : {m_all, m_current, m_range})
        group->addButton(choice);
    m_all->setChecked(true);
    m_pageSet = new QComboBox(which);
    m_pageSet->setObjectName(QStringLiteral("pageSetCombo"));
    // The order All, Odd, Even matters: request converts the current index straight into
    // PrintRequest::PageSet.
    m_pageSet->addItems({tr("All Pages"), tr("Odd Pages"), tr("Even Pages")});
    auto *setLabel = new QLabel(tr("&Of these:"), which);
    setLabel->setBuddy(m_pageSet);
    auto *setRow = new QHBoxLayout;
    setRow->addWidget(setLabel);
    setRow->addWidget(m_pageSet, 1);
    whichRows->addWidget(m_all);
    whichRows->addWidget(m_current);
    whichRows->addLayout(rangeRow);
    whichRows->addLayout(setRow);
    whichRows->addStretch(1);

    auto *how = new QGroupBox(tr("Copies and Options"), this);
    auto *howRows = new FormRows(how);
    m_copies = new QSpinBox(how);
    m_copies->setObjectName(QStringLiteral("copies"));
    // The spin box keeps copies between 1 and 999, so request never sees zero or a negative count.
    m_copies->setRange(1, 999);
    howRows->addRow(QStringLiteral("copiesLabel"), tr("&Copies:"), m_copies);
    m_collate = new QCheckBox(tr("C&ollate"), how);
    m_collate->setObjectName(QStringLiteral("collate"));
    m_collate->setChecked(true);
    howRows->addWide(m_collate);
    m_reverse = new QCheckBox(tr("&Reverse order"), how);
    m_reverse->setObjectName(QStringLiteral("reverse"));
    howRows->addWide(m_reverse);
    m_sides = new QComboBox(how);
    m_sides->setObjectName(QStringLiteral("duplex"));
    m_sides->addItem(tr("One side"), QStringLiteral("one-sided"));
    m_sides->addItem(tr("Both sides, long edge"), QStringLiteral("two-sided-long-edge"));
    m_sides->addItem(tr("Both sides, short edge"), QStringLiteral("two-sided-short-edge"));
    howRows->addRow(QStringLiteral("duplexLabel"), tr("&Sides:"), m_sides);
    m_colour = new QComboBox(how);
    m_colour->setObjectName(QStringLiteral("colorMode"));
    // Colour has empty data, which request treats as sending no colour option at all.
    m_colour->addItem(tr("Colour"), QString());
    m_colour->addItem(tr("Greyscale"), QStringLiteral("monochrome"));
    howRows->addRow(QStringLiteral("colorModeLabel"), tr("Co&lour:"), m_colour);
    m_perSheet = new QComboBox(how);
    m_perSheet->setObjectName(QStringLiteral("pagesPerSheet"));
    // The entries are filled in by printerChosen, because they depend on the printer.
    howRows->addRow(QStringLiteral("pagesPerSheetLabel"), tr("Pages per s&heet:"), m_perSheet);
    howRows->finish();
    // Side by side, so that the dialog stays within a small screen with large fonts.
    auto *choices = new QHBoxLayout;
    choices->addWidget(which);
    choices->addWidget(how, 1);
    layout->addLayout(choices);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->addButton(tr("&Print"), QDialogButtonBox::AcceptRole)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &PrintDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PrintDialog::reject);
    layout->addWidget(buttons);
}

bool PrintDialog::toFile() const
{
    // True while the last entry, the file entry added by the constructor, is current.
    return m_printer->currentIndex() == m_printer->count() - 1;
}

const PrinterInfo *PrintDialog::printer() const
{
    // Null when printing to a file, or when the current name is not found among the printers read.
    return toFile() ? nullptr : m_printers.find(m_printer->currentText());
}

void PrintDialog::printerChosen()
{
    const PrinterInfo *chosen = printer();
    m_state->setText(chosen ? stateOf(*chosen)
                            : tr("The report is written to the PDF file named below."));
    // File name and Choose are enabled only for the file entry; Reverse order only for a printer.
    m_file->setEnabled(!chosen);
    m_browse->setEnabled(!chosen);
    m_reverse->setEnabled(chosen);
    m_sides->setEnabled(chosen && chosen->twoSided);
    // A disabled box is put back on its first entry (One side, Colour), so a choice made for the
    // previous printer is not carried over.
    if (!m_sides->isEnabled())
        m_sides->setCurrentIndex(0);
    m_colour->setEnabled(chosen && chosen->colour);
    if (!m_colour->isEnabled())
        m_colour->setCurrentIndex(0);
    // The old choice is read before the list is cleared so that it can be kept where the new
    // printer also offers it. For example, 4 was chosen and the new printer offers 2 and 6: the
    // list becomes 1, 2, 6, findData(4) gives -1, and max moves the choice to "1". On the first
    // call the list is empty, so toInt gives 0 and the choice is also "1".
    const int perSheet = m_perSheet->currentData().toInt();
    m_perSheet->clear();
    m_perSheet->addItem(QStringLiteral("1"), 1);
    for (const int up : chosen ? chosen->pagesPerSheet : QList<int>())
        m_perSheet->addItem(QString::number(up), up);
    m_perSheet->setCurrentIndex(std::max(0, m_perSheet->findData(perSheet)));
    // With only "1" in the list there is nothing to choose, so the box is disabled.
    m_perSheet->setEnabled(m_perSheet->count() > 1);
}

void PrintDialog::browse()
{
    // CallerAsks leaves the question of replacing an existing file to accept, which asks it for
    // typed names as well. Separators are converted to the form the file dialog expects and back
    // again for display.
    const QString chosen = m_files.saveFileName(
        this, tr("Print to File"), QDir::fromNativeSeparators(m_file->text()),
        QStringLiteral("PDF (*.pdf)"), nullptr, FileDialogs::Replacing::CallerAsks);
    // An empty result, as from a cancelled file dialog, keeps the name already shown.
    if (!chosen.isEmpty())
        m_file->setText(QDir::toNativeSeparators(chosen));
}

QString PrintDialog::pagesRefusal(const QString &typed, int count)
{
    // Spaces are removed before parsing because the hint suggests "1-3, 5". For example, "1-3, 5"
    // with count 4 parses to pages 1 to 5, and since 5 is greater than 4 the answer is "The report
    // has pages 1 to 4". Text that QPageRanges cannot parse gives empty ranges, which produces the
    // "names no pages" message.
    if (typed.trimmed().isEmpty())
        return QStringLiteral("Type the pages to print, such as 1-3, 5.");
    const QPageRanges pages = QPageRanges::fromString(QString(typed).remove(QLatin1Char(' ')));
    if (pages.isEmpty())
        return QStringLiteral("\"%1\" names no pages: type page numbers and ranges, such as "
                              "1-3, 5.")
            .arg(typed.trimmed());
    if (pages.firstPage() < 1 || pages.lastPage() > count)
        return QStringLiteral("The report has pages 1 to %1: choose pages among them.").arg(count);
    return {};
}

void PrintDialog::accept()
{
    if (m_range->isChecked()) {
        // A report that reports zero pages is still treated as having page 1, so the range check
        // has at least one valid page.
        const QString refused = pagesRefusal(m_rangeText->text(), std::max(1, m_pages.count));
        if (!refused.isEmpty()) {
            m_messages.inform(refused, MsgIcon::Exclamation, this);
            m_rangeText->setFocus();
            return;
        }
    }
    if (toFile()) {
        const QString typed = QDir::fromNativeSeparators(m_file->text().trimmed());
        // A name ending in a slash names a folder, not a file, so it is refused together with an
        // empty name.
        if (typed.isEmpty() || typed.endsWith(QLatin1Char('/'))) {
            m_messages.inform(tr("Type the name of the PDF file the report is printed to, or "
                                 "choose it."),
                              MsgIcon::Exclamation, this);
            m_file->setFocus();
            return;
        }
        // ".pdf" is added where the name lacks it, and the name is made absolute, so the existence
        // check, the question and request all see the same path.
        const QString file = QFileInfo(withExtension(typed, pdfExtension)).absoluteFilePath();
        // The file may lie on a share: it is looked for away from the window.
        const std::optional<bool> there =
            ShareWait::run<bool>(file, [file] { return QFileInfo::exists(file); });
        // If the check gives no answer, the file is treated as absent and nothing is asked. Any
        // answer other than Yes keeps the dialog open.
        if (there.value_or(false) &&
            m_messages.askDefaultNo(
                QStringLiteral("Replace the file %1?").arg(QDir::toNativeSeparators(file)),
                MsgButtons::YesNo, MsgIcon::Question, this) != MsgAnswer::Yes)
            return;
        // The final path is written back into the field, which is where request reads it from.
        m_file->setText(QDir::toNativeSeparators(file));
    }
    QDialog::accept();
}

PrintRequest PrintDialog::request() const
{
    PrintRequest request;
    if (toFile())
        request.file = QDir::fromNativeSeparators(m_file->text());
    else
        request.printer = m_printer->currentText();
    // Current page applies only if the caller named one. With All pages checked, pages stays
    // empty.
    if (m_current->isChecked() && m_pages.current > 0)
        request.pages.addPage(m_pages.current);
    else if (m_range->isChecked())
        request.pages = QPageRanges::fromString(m_rangeText->text().remove(QLatin1Char(' ')));
    request.pageSet = PrintRequest::PageSet(m_pageSet->currentIndex());
    request.copies = m_copies->value();
    request.collate = m_collate->isChecked();
    // Printing to a file returns here, before any printer option is added.
    if (toFile())
        return request;
    // Option names and values follow the IPP/CUPS forms. Sides is always sent; the colour mode
    // only for Greyscale; number-up only above 1.
    request.options.append({QStringLiteral("sides"), m_sides->currentData().toString()});
    if (const QString mode = m_colour->currentData().toString(); !mode.isEmpty())
        request.options.append({QStringLiteral("print-color-mode"), mode});
    if (m_reverse->isChecked())
        request.options.append({QStringLiteral("outputorder"), QStringLiteral("reverse")});
    if (const int up = m_perSheet->currentData().toInt(); up > 1)
        request.options.append({QStringLiteral("number-up"), QString::number(up)});
    return request;
}
