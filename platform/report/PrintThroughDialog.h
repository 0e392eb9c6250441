#pragma once

#include "platform/report/PrintJob.h"
#include "platform/report/PrintServerGate.h"

#include <memory>

class PageSpool;
class PreviewServices;
class QWidget;
class Report;

/// Prints `report` as its preview's Print tool and the windows' Print commands do: asks for the
/// printer, pages and copies in the print dialog (which offers the pages of `pages`, a spool of
/// the whole report, and the preview's `currentPage`, 0 for none), prints the pages chosen from
/// the spool with progress (PrintJob), asks the print server's password where it wants one
/// (PreviewServices::askPrintPassword, over `parent`), and tells the user what became of the
/// print: where a file went, that a paused printer holds it, that nothing was printed after a
/// cancel, and why a print failed, such as one the print system did not take; the job taken is
/// then followed (PreviewServices::followJob). The print server is asked first whether it
/// answers (AskPrintServer); a wait for it that the user cancelled in the print dialog cancels
/// the print. False when the user cancelled the print dialog or that question.
bool PrintThroughDialog(const Report &report, PageSpool &pages, int currentPage,
                        PreviewServices &services, QWidget *parent);

/// Asks the print server whether it answers (PrintServerGate) before anything reads its
/// printers, with the progress of `services` over `parent` while it is waited for, and the
/// waits of Qt's print support for it shown by PreviewServices::serverWait. Keep the gate while
/// the print system is read; its cancelled() tells that the user cancelled.
std::unique_ptr<PrintServerGate> AskPrintServer(PreviewServices &services, QWidget *parent);
