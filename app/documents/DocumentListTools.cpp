/*
 * Maps the list's state and the user's rights to an enabled flag per tool name, built fresh as one
 * hash on each call.
 */
#include "app/documents/DocumentListTools.h"

QHash<QString, bool> documentToolStates(const DocumentListState &state,
                                        const std::function<bool(eUserRight)> &hasRight)
{
    const bool records = state.records;
    // Because of short-circuit evaluation, hasRight is not asked for View or Delete when there are
    // no records. "New" needs only a recordset, so an empty query result still allows adding.
    return {
        {QStringLiteral("Print"), records},
        {QStringLiteral("Preview"), records},
        {QStringLiteral("Open Document"), records},
        {QStringLiteral("Find"), records},
        {QStringLiteral("SortA"), records},
        {QStringLiteral("SortD"), records},
        {QStringLiteral("View"), records && hasRight(urviewdocumentdetail)},
        {QStringLiteral("Delete"), records && hasRight(urdeletedocument)},
        {QStringLiteral("Add to Personal "), records && state.picking},
        {QStringLiteral("New"), hasRight(urCreateNewDocument) && state.hasRecordset},
        {QStringLiteral("Query"), hasRight(urCreateNewdocumentquery)},
        {QStringLiteral("Manual List"), hasRight(urViewManualList)},
        {QStringLiteral("User List"), hasRight(urVIEWUSERLIST)},
        {QStringLiteral("Administrative Tools"), state.administrator},
    };
}
