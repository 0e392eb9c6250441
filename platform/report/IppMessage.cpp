/*
 * Reads values from libcups IPP messages: the first value of a text or integer attribute found by
 * name and tag, and the sentence that says why a print job ended.
 */
#include "platform/report/IppMessage.h"

QString ippText(ipp_t *ipp, const char *name)
{
    ipp_attribute_t *attribute = ippFindAttribute(ipp, name, IPP_TAG_TEXT);
    // Only the attribute's first value is read; a missing attribute gives a null QString.
    return attribute ? QString::fromUtf8(ippGetString(attribute, 0, nullptr)).trimmed() : QString();
}

QString ippJobEnded(ipp_t *job, int state)
{
    // The scheduler's message, else the last one of the printer's backend while it ran.
    QString reason = ippText(job, "job-state-message");
    if (reason.isEmpty())
        reason = ippText(job, "job-printer-state-message");
    // Every state other than IPP_JSTATE_CANCELED is reported as aborted.
    const QString ended = state == IPP_JSTATE_CANCELED
                              ? QStringLiteral("the print system cancelled the job")
                              : QStringLiteral("the print system aborted the job");
    return reason.isEmpty() ? ended : QStringLiteral("%1 (%2)").arg(ended, reason);
}

int ippInteger(ipp_t *ipp, const char *name, ipp_tag_t tag, int none)
{
    ipp_attribute_t *attribute = ippFindAttribute(ipp, name, tag);
    // The tag must match as well as the name; otherwise the caller's `none` is returned.
    return attribute ? ippGetInteger(attribute, 0) : none;
}
