#pragma once

#include "platform/report/PrintJob.h"
#include "platform/report/PrintSystem.h"

#include <QDialog>

class FileDialogs;
class MessageService;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

/// The print dialog of a report (objectName "PrintDialog"): the printer or a PDF file, the
/// pages, copies and the printer's options. Its printers, their state and options are those of
/// `printers`, read from the print server before it opened (PrintSystem::read), so the dialog
/// asks the print server nothing and answers at every moment; where the server did not answer,
/// it offers the print to a PDF file alone and says why at its top ("printServerMissing").
///
/// It opens on `shownPrinter` where it is offered, else on the default printer, else on the
/// print to a file, which offers `offeredFile`. The pages are counted in the report's own
/// pages (`pages.count`); the current page is offered where `pages.current` names one. Print
/// checks the pages typed and the file (a ".pdf" added to a name without it, a file there
/// replaced only when the user agrees, through `messages`); the file's folder may be chosen
/// through `files`.
///
/// Controls: "printers" (the last entry "Print to File (PDF)"), "printerState", "filename",
/// "browse", "printAll", "printCurrentPage", "pagesRadioButton", "pagesLineEdit",
/// "pageSetCombo", "copies", "collate", "reverse", "duplex", "colorMode", "pagesPerSheet".
class PrintDialog : public QDialog
{
    Q_OBJECT
public:
    PrintDialog(const PrinterList &printers, const QString &shownPrinter, const PrintPages &pages,
                const QString &offeredFile, MessageService &messages, FileDialogs &files,
                QWidget *parent = nullptr);

    /// The print chosen, once the dialog was accepted.
    PrintRequest request() const;

    /// What the user is told of `typed` as pages of a report of `count` pages; empty where
    /// they are pages of it ("1-3, 5").
    static QString pagesRefusal(const QString &typed, int count);

    /// The entry of the printers that prints to a PDF file.
    static QString toFileEntry();

    void accept() override;

private:
    void buildControls();
    /// Shows the state and options of the printer chosen.
    void printerChosen();
    bool toFile() const;
    const PrinterInfo *printer() const;
    void browse();

    PrinterList m_printers;
    PrintPages m_pages;
    MessageService &m_messages;
    FileDialogs &m_files;
    QComboBox *m_printer;
    QLabel *m_state;
    QLineEdit *m_file;
    QPushButton *m_browse;
    QRadioButton *m_all;
    QRadioButton *m_current;
    QRadioButton *m_range;
    QLineEdit *m_rangeText;
    QComboBox *m_pageSet;
    QSpinBox *m_copies;
    QCheckBox *m_collate;
    QCheckBox *m_reverse;
    QComboBox *m_sides;
    QComboBox *m_colour;
    QComboBox *m_perSheet;
};
