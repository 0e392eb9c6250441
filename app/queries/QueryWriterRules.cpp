/*
 * Pure decisions for the query writers, with no window involved. It checks a typed query name
 * against the existing ones and decides who may change a stored query. It derives the shown,
 * enabled and captioned state of the writers' buttons from a few facts, lists the configured user
 * fields, and checks typed numbers and words their refusals. Each function reads only its
 * arguments (and, for userFieldRows, the given configuration), so a window can call them again
 * whenever its facts change.
 */
#include "app/queries/QueryWriterRules.h"

#include "outside/redoda/DataConfig.h"
#include "platform/data/Value.h"
#include "platform/runtime/DateForm.h"
#include "platform/runtime/Runtime.h"

#include <cmath>
#include <stdexcept>

QueryNameCheck CheckQueryName(const QString &name, const QStringList &existing, bool modeNew)
{
    // With no names at all nothing can clash, so any name passes here.
    if (existing.isEmpty())
        return QueryNameCheck::Accepted;
    // Only the first entry is reserved. For example, with existing {"A", "B"}: "A" gives Reserved
    // in either mode, "B" gives Taken for a new query or Overwrite for a copy, and "C" is
    // Accepted.
    if (existing.first() == name)
        return QueryNameCheck::Reserved;
    if (!existing.mid(1).contains(name, Qt::CaseSensitive))
        return QueryNameCheck::Accepted;
    return modeNew ? QueryNameCheck::Taken : QueryNameCheck::Overwrite;
}

bool MayChangeQuery(const QVariant &ownerId, const QString &userId, bool superUser)
{
    // An empty userId never matches, even when the owner's text is empty too, so a query with no
    // owner can be changed only by a super user.
    return superUser || (!userId.isEmpty() && fieldText(ownerId) == userId);
}

QueryWriterButtons queryWriterButtons(const QueryButtonFacts &facts)
{
    QueryWriterButtons b;
    b.queryCommands = facts.hasQuery;
    // New is always shown, and it is disabled while the criteria are being edited.
    b.cmdNew = {true, !facts.editing && facts.mayCreate};
    if (!facts.hasQuery) {
        b.cmdEdit = {true, false};
        b.cmdSaveAs = {true, false};
        b.cmdDelete = {true, false};
        // With no query, Edit, Save As and Delete stay visible but disabled, while Clear, Save and
        // Reset are hidden.
        b.cmdClearFilter = b.cmdSave = b.cmdReset = {false, true};
        return b;
    }
    const bool browsing = !facts.editing;
    b.cmdEdit = {browsing, facts.mayChange};
    b.cmdSaveAs = {browsing, facts.mayCreate};
    // Delete needs both rights: an owner without the create right sees Delete disabled.
    b.cmdDelete = {browsing, facts.mayChange && facts.mayCreate};
    // Each pair shares one place: browsing shows Edit, Save As and Delete, and editing swaps in
    // Clear, Save and Reset, which are then always enabled.
    b.cmdClearFilter = b.cmdSave = b.cmdReset = {facts.editing, true};
    return b;
}

UserQueryControls userQueryControls(const UserQueryFacts &facts)
{
    UserQueryControls c;
    // Editing counts only when a query is shown, so an editing flag without a query still gives
    // the browsing captions.
    const bool editing = facts.hasQuery && facts.editing;
    c.editClearCaption = editing ? QStringLiteral("C&lear") : QStringLiteral("&Edit");
    c.saveCaption = editing ? QStringLiteral("&Save") : QStringLiteral("Save &As");
    c.deleteResetCaption = editing ? QStringLiteral("&Reset") : QStringLiteral("&Delete");
    c.newEnabled = !editing && facts.mayCreate;
    c.editClearEnabled = facts.hasQuery && facts.mayEdit;
    c.saveEnabled = facts.hasQuery && (editing || facts.mayCreate);
    c.deleteResetEnabled = facts.hasQuery && (editing || (facts.mayEdit && facts.mayCreate));
    c.criteriaEnabled = editing;
    c.authorOptionEnabled = editing && facts.mayEdit;
    // Everyone also needs the author option enabled, so it is never enabled on its own.
    c.everyoneOptionEnabled = c.authorOptionEnabled && facts.mayAssign;
    return c;
}

QList<UserFieldRow> userFieldRows(const DataConfig &config)
{
    QList<UserFieldRow> rows;
    // Twelve user fields, numbered 0 to 11, are checked in order; a field without a caption or
    // with a type outside uftText..uftDate is left out.
    for (int n = 0; n < 12; ++n) {
        const QString field = userFieldColumn(n);
        const QString caption = config.Label(field);
        const int type = config.FieldType(field);
        if (!caption.isEmpty() && type >= uftText && type <= uftDate)
            rows.append({n, field, caption, UserFieldType(type)});
    }
    return rows;
}

bool isNumberText(const QString &text)
{
    // Text that IsNumeric refuses is rejected before Val is tried.
    if (!rt::IsNumeric(text))
        return false;
    try {
        // Val can still give an infinite value or throw overflow_error for text that IsNumeric
        // accepts; both count as not a number.
        return std::isfinite(rt::Val(text));
    } catch (const std::overflow_error &) {
        return false;
    }
}

QString notADate(const QString &box, const QString &text)
{
    // The date wording is left to DateForm so it matches the other date refusals.
    return DateForm().refusal(box, text);
}

QString notANumber(const QString &box, const QString &text)
{
    return QStringLiteral("%1: \"%2\" is not a number.").arg(box, text);
}

QString lastWithoutFirst(const QString &box)
{
    return QStringLiteral("%1: a last value needs a first value.  Please type the first value "
                          "too, or empty the last one.")
        .arg(box);
}

QString queryGoneMessage()
{
    return QStringLiteral("This Query no longer exists; another user may have deleted it.");
}
