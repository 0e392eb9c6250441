#pragma once

#include <QList>
#include <QPageSize>
#include <QString>
#include <QStringList>

/// What the print system (CUPS, at the server libcups reaches: the CUPS_SERVER variable, the
/// user's client.conf, or the local scheduler) offers, read as Qt's print dialogs read it, so
/// that the program and the dialogs agree on the printers and their papers.
namespace PrintSystem {

/// The names of the printers (queues) offered.
QStringList printers();
/// The printer prints go to unless another is chosen; empty when there is none.
QString defaultPrinter();
/// The paper `printer` holds unless a job asks for another (its default size); invalid when the
/// print system does not say.
QPageSize defaultPaper(const QString &printer);
/// The papers `printer` takes; none when the print system does not say.
QList<QPageSize> papers(const QString &printer);

/// Why the print server cannot be reached or does not answer, as "the print server <server>
/// cannot be reached (<reason>)" or "...does not answer...": the reason of the PrintServerGate
/// that lives, else the server asked within PrintServerConnection::patience(); empty when it
/// answers.
QString unreachableReason();
/// What the user is told where the print server cannot be reached, and so no printer is
/// offered: the server, why, and what to do.
QString unreachableText(const QString &reason);

} // namespace PrintSystem
