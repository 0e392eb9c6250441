#pragma once

#include "platform/report/PrintSetup.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QRadioButton;

/// Print Setup (objectName "PrinterSetup"): the printer reports go to, the paper they are laid
/// out on and its orientation. It opens on what is in effect and gives back what it shows, so
/// that whatever the user leaves alone stays as it was. Turning to another printer keeps the
/// paper where that printer takes it, else shows the paper it holds. The printers and their
/// papers are those of `printers`, read from the print server before (PrintSystem::read), so
/// the dialog asks nothing itself. Where the print server did not answer, it says why and
/// offers with the printer in effect no paper but the one in effect, as no other was read;
/// where no printer is shown, or a printer names no paper, the common papers are offered. Where
/// nothing is in effect yet, its first paper is "Each report's own page", which leaves every report
/// on its own page.
///
/// Controls: "printer" and "paper" (combo boxes), "portrait" and "landscape" (radio buttons),
/// "printServerMissing" (the note of why no printer is offered).
class PageSetupDialog : public QDialog
{
    Q_OBJECT
public:
    PageSetupDialog(const std::optional<PageChoice> &shown, const PrinterList &printers,
                    QWidget *parent = nullptr);

    /// What the dialog shows; nullopt while it shows each report's own page.
    std::optional<PageChoice> choice() const;

private:
    /// Lists the papers of the printer chosen, showing `paper` or the one that stands for it.
    void listPapers(const QPageSize &paper);
    void updateOrientation();

    PrinterList m_printers;
    QComboBox *m_printer;
    QComboBox *m_paper;
    QRadioButton *m_portrait;
    QRadioButton *m_landscape;
    bool m_ownPageOffered;
};
