/*
 * Searches a recordset with Find and asks once whether to wrap to the other end when the search
 * passes an end.
 */
#include "app/common/RecordsetSearch.h"

#include "platform/ui/MessageService.h"

namespace {

bool beyondEnd(const Recordset &recordset)
{
    return recordset.Eof() || recordset.Bof();
}

} // namespace

bool SearchRecordset(Recordset &recordset, const Criterion &criterion,
                     Recordset::SearchDirection direction, MessageService &messages,
                     QWidget *parent)
{
    const bool forward = direction == Recordset::SearchDirection::Forward;
    // A skip of 1 starts at the row after (or before) the current one. The second Find uses 0, so
    // that the first or last row itself is tested.
    recordset.Find(criterion, 1, direction);
    if (!beyondEnd(recordset))
        return true;
    const QString wrap = forward ? QStringLiteral("Continue search from beginning of file?")
                                 : QStringLiteral("Continue search from end of file?");
    if (messages.ask(wrap, MsgButtons::YesNo, MsgIcon::Question, parent) != MsgAnswer::Yes)
        return false;
    forward ? recordset.MoveFirst() : recordset.MoveLast();
    recordset.Find(criterion, 0, direction);
    if (!beyondEnd(recordset))
        return true;
    messages.inform(QStringLiteral("Sorry, no records meet your criteria"), MsgIcon::Information,
                    parent);
    // Puts the recordset back on a row: the first after running past the last, the last after
    // running before the first.
    recordset.Eof() ? recordset.MoveFirst() : recordset.MoveLast();
    return false;
}
