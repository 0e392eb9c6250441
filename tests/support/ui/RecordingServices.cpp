/*
 * Test doubles that record help and mail requests instead of acting on them; their public fields
 * make them report no help or throw.
 */
#include "tests/support/ui/RecordingServices.h"

#include <stdexcept>

void RecordingHelp::showContext(int context, QWidget *)
{
    if (missing.contains(context))
        throw std::runtime_error("No help topic " + std::to_string(context));
    calls.append(QStringLiteral("context %1").arg(context));
}

void RecordingHelp::showSection(int context, const QString &section, QWidget *owner)
{
    showContext(context, owner);
    // Adds the section to the entry showContext just appended; when showContext throws, nothing is
    // appended.
    calls.last() += u'#' + section;
}

void RecordingMail::send(const QString &subject, const QStringList &attachments)
{
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
    sent.append({subject, attachments});
}
