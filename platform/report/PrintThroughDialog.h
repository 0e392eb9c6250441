#pragma once

class PageSpool;
struct PrinterList;
class PreviewServices;
class QWidget;
class Report;

/// Prints `report` as its preview's Print tool and the windows' Print commands do: asks for the
/// printer, pages and copies in the print dialog (which offers `printers`, what the print
/// server offered when the caller read it just before with PreviewServices::readPrinters, the
/// pages of `pages`, a spool of the whole report, and the preview's `currentPage`, 0 for
/// none), prints the pages chosen from the spool with progress (PrintJob), asks the print
/// server's password where it wants one (PreviewServices::askPrintPassword, over `parent`),
/// and tells the user what became of the print: where a file went, that a paused printer holds
/// it, that nothing was printed after a cancel, and why a print failed, such as one the print
/// system did not take; the job taken is then followed (PreviewServices::followJob). False
/// when the user cancelled the print dialog.
bool PrintThroughDialog(const Report &report, PageSpool &pages, int currentPage,
                        const PrinterList &printers, PreviewServices &services, QWidget *parent);
