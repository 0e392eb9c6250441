#pragma once

#include <QString>
#include <cups/cups.h>
#include <memory>

// What the print server's requests and answers are read with: an IPP message owned, and the
// values of its attributes. The engine's own; it includes libcups's header.

struct IppDelete
{
    void operator()(ipp_t *ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

/// The text attribute `name` of `ipp`, trimmed; empty where there is none.
QString ippText(ipp_t *ipp, const char *name);
/// The integer or enum attribute `name` of `ipp`; `none` where there is none.
int ippInteger(ipp_t *ipp, const char *name, ipp_tag_t tag, int none);
/// Why a job ended in `state` (cancelled or aborted), from the job's attributes in `job`:
/// "the print system cancelled the job (<reason>)".
QString ippJobEnded(ipp_t *job, int state);
