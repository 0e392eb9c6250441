#pragma once

#include <QString>

class PrintDialog;

/// What a person chooses in the print dialog.
struct PrintDialogChoice
{
    /// The printer; empty for a print to `file`.
    QString printer = {};
    /// The PDF file printed to.
    QString file = {};
    /// The pages typed in the Pages box ("2", "2-2", "1,3"); empty for all of them.
    QString pages = {};
    /// The Current Page choice instead.
    bool currentPage = false;
    /// Of those, "Odd Pages" or "Even Pages" only; empty for all.
    QString pageSet = {};
    int copies = 1;
    bool collate = true;
};

/// Makes `choice` in the widgets of the print dialog and presses Print, as a person does, so
/// that the dialog's own checks run; returns the dialog's result. A message the dialog shows
/// (a page range it refuses) fails the running test and is closed.
int choosePrint(PrintDialog &dialog, const PrintDialogChoice &choice);
