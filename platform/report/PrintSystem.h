#pragma once

#include "platform/report/ReportLayout.h"

#include <QList>
#include <QPageSize>
#include <QString>
#include <optional>

/// A printer (a queue) of the print system, as its print server describes it.
struct PrinterInfo
{
    QString name;
    /// What the print server says of it; either may be empty.
    QString description;
    QString location;
    bool acceptingJobs = true;
    /// Paused (stopped): it takes jobs and holds them until it is resumed.
    bool paused = false;
    /// Its state message ("Backend returned status 4 (stop printer)"); may be empty.
    QString stateMessage;
    /// The papers it takes; none where the server does not say.
    QList<QPageSize> papers;
    /// The paper it holds unless a job asks for another; invalid where the server does not say.
    QPageSize paper;
    /// It prints on both sides of the sheet.
    bool twoSided = false;
    /// It prints in colour, and so may be asked for greyscale.
    bool colour = false;
    /// The pages per sheet it offers beside one.
    QList<int> pagesPerSheet;
};

/// What the print server offers, as read at one moment (PrintSystem::read): the printers with
/// their state, papers and options, and the default printer. A server that did not answer
/// offers nothing, and `unreachable` says why.
struct PrinterList
{
    QList<PrinterInfo> printers;
    /// The printer prints go to unless another is chosen; empty where there is none.
    QString defaultPrinter;
    /// Why nothing was read: "the print server <server> does not answer (...)" or "...cannot
    /// be reached (...)"; empty where the server answered.
    QString unreachable;

    /// The printer `name` ("queue" or "queue/instance"); null where it is not offered.
    const PrinterInfo *find(const QString &name) const;
    QStringList names() const;
};

/// The print system (CUPS, at the server libcups reaches: the CUPS_SERVER variable, the user's
/// client.conf, or the local scheduler), read only on a print server thread
/// (RunOnPrintServerThread): nothing of it is asked on the window's thread, where a print
/// server that stops answering would freeze the program.
namespace PrintSystem {

/// Reads the printers, with their state, papers and options, and the default printer, in a
/// request or two that wait at most PrintServerConnection::patience() each, on a print server
/// thread while this one waits with `progress` (its false cancels within half a second):
/// nullopt when the user cancelled. A server that does not answer or cannot be reached gives a
/// list without printers that says why.
std::optional<PrinterList> read(const ReportProgress &progress = {});

/// What the user is told where the print server did not answer, and so no printer is
/// offered: the server, why, and what to do, `again` ("Print again") being the step to take
/// once it answers.
QString unreachableText(const QString &reason, const QString &again);

/// The paper of a medium as the print system names it in its self-describing form
/// ("iso_a4_210x297mm", "na_letter_8.5x11in"); invalid for a name of no size.
QPageSize paperOfMedium(const QString &medium);

} // namespace PrintSystem
