/*
 * Reads the print server's printers on a print server thread and turns its IPP answer into
 * PrinterInfo values. read sends one CUPS-Get-Printers request for the attributes below and, where
 * printers came back, asks for the default printer. printersOf walks the answer group by group,
 * handing each attribute to take, which fills the matching field. Papers come from self-describing
 * medium names (paperOfMedium) or, for the default paper, from a media collection.
 */
#include "platform/report/PrintSystem.h"

#include "platform/report/IppMessage.h"
#include "platform/report/PrintServerConnection.h"
#include "platform/report/PrintServerThread.h"

#include <QRegularExpression>
#include <memory>

namespace {

/// The printer attributes read for every printer.
const char *const printerAttributes[] = {
    "printer-name",    "printer-info",          "printer-location",
    "printer-state",   "printer-state-message", "printer-is-accepting-jobs",
    "media-supported", "media-default",         "media-col-default",
    "sides-supported", "color-supported",       "number-up-supported",
};

QStringList strings(ipp_attribute_t *attribute)
{
    QStringList values;
    for (int i = 0; i < ippGetCount(attribute); ++i)
        values << QString::fromUtf8(ippGetString(attribute, i, nullptr));
    return values;
}

QList<int> integers(ipp_attribute_t *attribute)
{
    QList<int> values;
    // A range is given as those of 2, 4, 6, 9 and 16 that lie in it: the range 1 to 8 gives 2, 4
    // and 6.
    if (ippGetValueTag(attribute) == IPP_TAG_RANGE) {
        int upper = 0;
        const int lower = ippGetRange(attribute, 0, &upper);
        for (int up : {2, 4, 6, 9, 16}) {
            if (up >= lower && up <= upper)
                values << up;
        }
        return values;
    }
    for (int i = 0; i < ippGetCount(attribute); ++i)
        values << ippGetInteger(attribute, i);
    return values;
}

/// The paper of a medium as a collection tells it (its "media-size" in hundredths of a
/// millimetre); invalid where it tells none.
QPageSize paperOfCollection(ipp_t *medium)
{
    ipp_attribute_t *size =
        medium ? ippFindAttribute(medium, "media-size", IPP_TAG_BEGIN_COLLECTION) : nullptr;
    ipp_t *dimensions = size ? ippGetCollection(size, 0) : nullptr;
    if (!dimensions)
        return {};
    // Missing dimensions read as 0 and so give no paper; 21000 by 29700 hundredths becomes 210 by
    // 297 mm.
    const int width = ippInteger(dimensions, "x-dimension", IPP_TAG_INTEGER, 0);
    const int height = ippInteger(dimensions, "y-dimension", IPP_TAG_INTEGER, 0);
    if (width <= 0 || height <= 0)
        return {};
    return QPageSize(QSizeF(width / 100.0, height / 100.0), QPageSize::Millimeter);
}

/// Sets what `attribute` of a printer's group tells in `printer`.
void take(PrinterInfo &printer, ipp_attribute_t *attribute)
{
    const QByteArray name = ippGetName(attribute);
    // Text is read only from string-like values; enums, booleans, integers, ranges and empty
    // attributes leave it empty, and their branches read the value themselves.
    const QString text = ippGetCount(attribute) > 0 && ippGetValueTag(attribute) != IPP_TAG_ENUM &&
                                 ippGetValueTag(attribute) != IPP_TAG_BOOLEAN &&
                                 ippGetValueTag(attribute) != IPP_TAG_INTEGER &&
                                 ippGetValueTag(attribute) != IPP_TAG_RANGE
                             ? QString::fromUtf8(ippGetString(attribute, 0, nullptr)).trimmed()
                             : QString();
    if (name == "printer-name") {
        printer.name = text;
    } else if (name == "printer-info") {
        printer.description = text;
    } else if (name == "printer-location") {
        printer.location = text;
    } else if (name == "printer-state") {
        printer.paused = ippGetInteger(attribute, 0) == IPP_PSTATE_STOPPED;
    } else if (name == "printer-state-message") {
        printer.stateMessage = text;
    } else if (name == "printer-is-accepting-jobs") {
        printer.acceptingJobs = ippGetBoolean(attribute, 0) != 0;
    } else if (name == "media-supported") {
        for (const QString &medium : strings(attribute)) {
            const QPageSize paper = PrintSystem::paperOfMedium(medium);
            // Papers of equal size are listed once, under the first name seen; names of no size
            // are dropped.
            if (paper.isValid() &&
                std::none_of(printer.papers.cbegin(), printer.papers.cend(),
                             [&](const QPageSize &listed) { return listed.isEquivalentTo(paper); }))
                printer.papers << paper;
        }
    } else if (name == "media-default") {
        // A driver's default the scheduler names no medium for ("") is in media-col-default.
        if (const QPageSize paper = PrintSystem::paperOfMedium(text); paper.isValid())
            printer.paper = paper;
    } else if (name == "media-col-default") {
        // Whatever the order of the two attributes, a valid media-default wins: it overwrites the
        // paper, while the collection only fills an empty one.
        if (!printer.paper.isValid())
            printer.paper = paperOfCollection(ippGetCollection(attribute, 0));
    } else if (name == "sides-supported") {
        // filter matches substrings, so either two-sided-long-edge or two-sided-short-edge marks
        // the printer two-sided.
        printer.twoSided = strings(attribute).filter(QStringLiteral("two-sided")).size() > 0;
    } else if (name == "color-supported") {
        printer.colour = ippGetBoolean(attribute, 0) != 0;
    } else if (name == "number-up-supported") {
        for (const int up : integers(attribute)) {
            if (up > 1)
                printer.pagesPerSheet << up;
        }
    }
}

/// The printers of the print server's answer to CUPS-Get-Printers, one group each.
QList<PrinterInfo> printersOf(ipp_t *answer)
{
    QList<PrinterInfo> printers;
    ipp_attribute_t *attribute = ippFirstAttribute(answer);
    while (attribute) {
        // Skips attributes outside printer groups, such as the leading operation attributes; the
        // loop below stops at the first attribute of another group, which parts one printer from
        // the next.
        while (attribute && ippGetGroupTag(attribute) != IPP_TAG_PRINTER)
            attribute = ippNextAttribute(answer);
        PrinterInfo printer;
        for (; attribute && ippGetGroupTag(attribute) == IPP_TAG_PRINTER;
             attribute = ippNextAttribute(answer)) {
            if (ippGetName(attribute))
                take(printer, attribute);
        }
        // A group that names no printer is dropped, including the empty one made when the answer
        // ends after other groups.
        if (!printer.name.isEmpty())
            printers << printer;
    }
    return printers;
}

} // namespace

const PrinterInfo *PrinterList::find(const QString &name) const
{
    // An instance ("queue/instance") prints on its queue.
    const QString queue = name.section(u'/', 0, 0);
    for (const PrinterInfo &printer : printers) {
        if (printer.name == queue)
            return &printer;
    }
    return nullptr;
}

QStringList PrinterList::names() const
{
    QStringList names;
    for (const PrinterInfo &printer : printers)
        names << printer.name;
    return names;
}

std::optional<PrinterList> PrintSystem::read(const ReportProgress &progress)
{
    struct Answer
    {
        PrinterList list;
        bool stopped = false;
    };
    // Shared with the work, which may outlive this call when it does not stop in time; it is read
    // only when the work ended.
    auto answer = std::make_shared<Answer>();
    const bool ended = RunOnPrintServerThread(
        [answer](const PrintServerTask &task) {
            PrintServerConnection server(task.stopFlag());
            PrinterList &list = answer->list;
            if (server.open()) {
                Ipp request(ippNewRequest(IPP_OP_CUPS_GET_PRINTERS));
                ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD,
                              "requested-attributes", int(std::size(printerAttributes)), nullptr,
                              printerAttributes);
                // The wait restarts before each request, so each request gets its own patience.
                server.restartWait();
                // cupsDoRequest takes the request and frees it.
                const Ipp printers(cupsDoRequest(server.http(), request.release(), "/"));
                // Not-found means the server answered that it has no printers: an empty list with
                // no reason.
                const bool none = cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
                // Statuses up to ok-conflicting count as success; a worse status gives that
                // error's text, and no answer at all gives the connection's reason.
                if (printers && !none && cupsLastError() > IPP_STATUS_OK_CONFLICTING)
                    list.unreachable = PrintServerConnection::lastError();
                else if (!printers && !none)
                    list.unreachable = server.failure();
                else if (printers)
                    list.printers = printersOf(printers.get());
                if (list.unreachable.isEmpty() && !list.printers.isEmpty()) {
                    server.restartWait();
                    // The user's own default (lpoptions, LPDEST, PRINTER), else the server's.
                    const char *name = cupsGetDefault2(server.http());
                    if (name)
                        list.defaultPrinter = QString::fromUtf8(name);
                    else if (server.timedOut() || server.cancelled())
                        list.unreachable = server.failure();
                }
            } else {
                list.unreachable = server.failure();
            }
            // A cancel seen by the task or by the connection makes read give nullopt, not the
            // failure the cancel caused.
            answer->stopped = task.stopping() || server.cancelled();
            // Drops printers read before a failed default request, so a list with a reason offers
            // none.
            if (!list.unreachable.isEmpty())
                list.printers.clear();
        },
        progress);
    if (!ended || answer->stopped)
        return std::nullopt;
    return answer->list;
}

QString PrintSystem::unreachableText(const QString &reason, const QString &again)
{
    QString text = reason;
    // The reason starts the sentence capitalised ("the print server ..." becomes "The print server
    // ..."), so it must hold at least one character.
    text[0] = text[0].toUpper();
    return QStringLiteral("%1, so no printer is offered. %2 once it answers, or print to a PDF "
                          "file; whoever looks after the printers can start it.")
        .arg(text, again);
}

QPageSize PrintSystem::paperOfMedium(const QString &medium)
{
    // Takes the trailing size: "iso_a4_210x297mm" gives 210, 297 and mm.
    static const QRegularExpression size(QStringLiteral("_([0-9.]+)x([0-9.]+)(mm|in)$"));
    const QRegularExpressionMatch match = size.match(medium);
    // Names beginning "custom_m" give no paper, even though they end in a size.
    if (!match.hasMatch() || medium.startsWith(QLatin1String("custom_m")))
        return {};
    const QSizeF dimensions(match.captured(1).toDouble(), match.captured(2).toDouble());
    if (dimensions.isEmpty())
        return {};
    const QPageSize::Unit unit =
        match.captured(3) == QLatin1String("mm") ? QPageSize::Millimeter : QPageSize::Inch;
    // A size Qt knows as a standard (210 by 297 mm) keeps Qt's own name.
    if (QPageSize::id(dimensions, unit) != QPageSize::Custom)
        return QPageSize(dimensions, unit);
    // A size of no standard: the medium's own name ("oe_photo-l_3.5x5in" is "photo-l").
    const QString name = medium.section(u'_', 1, -2);
    // Where nothing lies between the first and last underscore, as in "x_3x5in", the whole medium
    // name is used.
    return QPageSize(dimensions, unit, name.isEmpty() ? medium : name);
}
