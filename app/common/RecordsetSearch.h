#pragma once

#include "platform/data/Recordset.h"

class MessageService;
class QWidget;

/// Searches `recordset` for the next row (forward) or the previous row (backward) that meets
/// `criterion`, from its current row, which is skipped. When the search passes the end, the
/// user is asked whether to continue from the other end ("Continue search from beginning of
/// file?" forward, "Continue search from end of file?" backward): No leaves the recordset
/// beyond its end; Yes searches again from the first (last) row, that row included, and when
/// that finds nothing either tells "Sorry, no records meet your criteria" and moves to the
/// first row (the recordset is past its last row) or to the last row. Returns true when a row
/// was found; it is then the current row. Errors of the recordset are thrown; an unknown field
/// fails before anything moves.
bool SearchRecordset(Recordset &recordset, const Criterion &criterion,
                     Recordset::SearchDirection direction, MessageService &messages,
                     QWidget *parent = nullptr);
