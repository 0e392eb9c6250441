#pragma once

#include <QVariant>

class Criterion;
class MessageService;
class Recordset;

// How a record window moves through the browse recordset of the list it was opened from.

/// Next (`forward`) or Previous through `rs`, from the row `bookmark` holds (when it holds
/// one) or else from the row `rs` stands on. At either end the user hears a beep and `rs` stays
/// on its last (first) row. `bookmark` then holds the row reached. True when `rs` stands on
/// another row to be loaded.
bool StepRecordset(Recordset &rs, QVariant &bookmark, bool forward, MessageService &messages);

/// Finds the next row of `rs` that meets `criterion`: from the row after the current one (the
/// first row when `rs` stands on none), then once more from the first row. True when one was
/// found, the current row then; otherwise `rs` goes back to the row it started from.
bool FindFromNext(Recordset &rs, const Criterion &criterion);
