/*
 * Steps and searches a browse recordset without leaving it past either end; StepRecordset starts
 * from a caller-held bookmark and writes the row reached back, carrying the position between
 * calls.
 */
#include "app/common/BrowseSteps.h"

#include "platform/data/Recordset.h"
#include "platform/ui/MessageService.h"

bool StepRecordset(Recordset &rs, QVariant &bookmark, bool forward, MessageService &messages)
{
    if (bookmark.isValid())
        rs.setBookmark(bookmark);
    bool moved = true;
    if (forward) {
        if (!rs.Eof())
            rs.MoveNext();
        if (rs.Eof()) {
            messages.beep();
            rs.MoveLast();
            moved = false;
        }
    } else {
        if (!rs.Bof())
            rs.MovePrevious();
        if (rs.Bof()) {
            messages.beep();
            rs.MoveFirst();
            moved = false;
        }
    }
    // Only a row position is stored in the bookmark, never the state past an end.
    if (!rs.Eof() && !rs.Bof())
        bookmark = rs.Bookmark();
    return moved;
}

bool FindFromNext(Recordset &rs, const Criterion &criterion)
{
    if (rs.RecordCount() == 0)
        return false;
    if (rs.Eof() || rs.Bof())
        rs.MoveFirst();
    const QVariant kept = rs.Bookmark();
    rs.Find(criterion, 1);
    if (rs.Eof()) {
        rs.MoveFirst();
        // The wrapped search uses skip 0, so the first row itself is tested.
        rs.Find(criterion, 0);
    }
    if (!rs.Eof())
        return true;
    rs.setBookmark(kept);
    return false;
}
