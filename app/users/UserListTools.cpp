/*
 * Builds what the user list window needs: the enabled state of its tools from the list's state and
 * a rights callback, the columns it shows from the recordset's field names and a label callback,
 * and the question asked before a user is deleted. The delete question reads each kind of holding
 * through `vuvIvuUser` (OwnedAlone, Owns, Approves, VirtualCopies, HardCopies, Decisions) and
 * turns each recordset into names with the helpers of the unnamed namespace. Each of those helpers
 * walks its recordset from `MoveFirst` to `Eof`.
 */
#include "app/users/UserListTools.h"

#include "app/common/ToldList.h"
#include "dataserver/vuvIvuUser.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"

#include <QSet>

QHash<QString, bool> userToolStates(const UserListState &state,
                                    const std::function<bool(eUserRight)> &hasRight)
{
    // `records` gates only the tools that act on shown rows, and the `&&` skips `hasRight` when
    // there are none; Query, the other lists and the administrative tools do not depend on it, so
    // an empty list still enables Query for a user holding urCreateNewUserQuery.
    const bool records = state.records;
    return {
        {QStringLiteral("AddUser"), records && hasRight(urCreateNewUser)},
        {QStringLiteral("Edit"), records && hasRight(urviewuserdetail)},
        {QStringLiteral("DeleteUser"), records && hasRight(urDeleteUser)},
        {QStringLiteral("Add To"), records && state.picking},
        {QStringLiteral("Find"), records},
        {QStringLiteral("SortAscending"), records},
        {QStringLiteral("SortDescending"), records},
        {QStringLiteral("Print"), records},
        {QStringLiteral("Preview"), records},
        {QStringLiteral("Query"), hasRight(urCreateNewUserQuery)},
        {QStringLiteral("Master Document List"), hasRight(urViewDocumentList)},
        {QStringLiteral("Manual List"), hasRight(urViewManualList)},
        {QStringLiteral("Administrative Tools"), state.administrator},
    };
}

QList<std::pair<QString, QString>>
userListColumns(const QStringList &fields, const std::function<QString(const QString &)> &label)
{
    // These four come first in this fixed order, wherever they stand in `fields`.
    static const QStringList leading = {QStringLiteral("UserName"), QStringLiteral("Alias"),
                                        QStringLiteral("Title"), QStringLiteral("Email")};
    QStringList userDefined;
    // The padding makes two digits, so n = 3 gives "User03" and n = 11 gives "User11".
    for (int n = 0; n < 12; ++n)
        userDefined << QStringLiteral("User%1").arg(n, 2, 10, QLatin1Char('0'));
    userDefined << QStringLiteral("UserNotes");

    // Returns the field's own spelling from the recordset, matched without regard to case, so the
    // column keeps the name the recordset uses; empty when the recordset has no such field.
    const auto fieldNamed = [&](const QString &name) {
        const auto found = std::find_if(fields.begin(), fields.end(), [&](const QString &field) {
            return field.compare(name, Qt::CaseInsensitive) == 0;
        });
        return found == fields.end() ? QString() : *found;
    };
    QList<std::pair<QString, QString>> columns;
    for (const QString &name : leading) {
        const QString field = fieldNamed(name);
        // A leading column that the recordset lacks is skipped rather than shown empty.
        if (field.isEmpty())
            continue;
        const QString caption = label(field);
        columns.append({field, caption.isEmpty() ? field : caption});
    }
    // User-defined fields follow in the recordset's order, not in User00..User11 order, and only
    // when labelled, so an unlabelled user field is never shown; none of the leading names is in
    // `userDefined`, so no column appears twice.
    for (const QString &field : fields) {
        if (!userDefined.contains(field, Qt::CaseInsensitive))
            continue;
        const QString caption = label(field);
        if (!caption.isEmpty())
            columns.append({field, caption});
    }
    return columns;
}

namespace {

/// A document of a list of what a user holds, by number and title.
QString documentName(Recordset &rows)
{
    return (fieldText(rows.value(QStringLiteral("DocumentNumber"))) + QLatin1Char(' ') +
            fieldText(rows.value(QStringLiteral("DocumentTitle"))))
        .trimmed();
}

/// The entries of `rows`, a list of the user's copies (vuvIvuUser::HardCopies, VirtualCopies):
/// a document held by itself by its name, a manual once for the rows of its documents, which
/// follow each other, with its copy number when `copyNumbers`.
QStringList copyNames(Recordset &rows, bool copyNumbers)
{
    QStringList names;
    // An empty recordset returns before `MoveFirst` is called.
    if (rows.RecordCount() == 0)
        return names;
    // The last manual entry added; consecutive rows that give the same entry collapse into one.
    // With rows (M, copy 1), (M, copy 1), (M, copy 2), `copyNumbers` gives "M, copy 1" and "M,
    // copy 2", and without it just "M" once.
    QString manualCopy;
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
        const QString manual = fieldText(rows.value(QStringLiteral("ManualName")));
        if (manual.isEmpty()) {
            names << documentName(rows);
            // Clearing here means a manual whose rows come again after a document held by itself
            // is listed again.
            manualCopy.clear();
            continue;
        }
        const QString copy = copyNumbers ? manual + QStringLiteral(", copy ") +
                                               fieldText(rows.value(QStringLiteral("CopyNumber")))
                                         : manual;
        if (copy != manualCopy)
            names << copy;
        manualCopy = copy;
    }
    return names;
}

/// The documents of `rows` (vuvIvuUser::Owns and its kin) by name, but those in `left`.
QStringList documentNames(Recordset &rows, const QSet<QString> &left = {})
{
    QStringList names;
    if (rows.RecordCount() == 0)
        return names;
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
        // `left` holds DocumentIDs; deleteUserQuestion passes the documents owned alone, so each
        // document shows in only one of the two owner paragraphs.
        if (!left.contains(fieldText(rows.value(QStringLiteral("DocumentID")))))
            names << documentName(rows);
    }
    return names;
}

QSet<QString> documentIds(Recordset &rows)
{
    QSet<QString> ids;
    if (rows.RecordCount() == 0)
        return ids;
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext())
        ids.insert(fieldText(rows.value(QStringLiteral("DocumentID"))));
    return ids;
}

/// `rows` (vuvIvuUser::Decisions) by document and revision.
QStringList revisionNames(Recordset &rows, const QString &revision)
{
    QStringList names;
    if (rows.RecordCount() == 0)
        return names;
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext())
        names << QStringLiteral("%1, %2 %3")
                     .arg(documentName(rows), revision,
                          fieldText(rows.value(QStringLiteral("RevisionLevel"))));
    return names;
}

} // namespace

Message deleteUserQuestion(vuvIvuUser &users, const QString &UserID, const QString &UserName,
                           const QString &revision)
{
    const QString question =
        QStringLiteral("Are you sure you want to delete ") + UserName + QStringLiteral("?");
    // `alone` is walked twice, once for its names and once for the IDs that keep those documents
    // out of the paragraph of documents that keep their other owners.
    const std::shared_ptr<Recordset> alone = users.OwnedAlone(UserID);
    const QList<ToldList> lists = {
        tellList(QStringLiteral("Documents left without an owner"), documentNames(*alone)),
        tellList(QStringLiteral("Documents that keep their other owners"),
                 documentNames(*users.Owns(UserID), documentIds(*alone))),
        tellList(QStringLiteral("Approval lists the user leaves"),
                 documentNames(*users.Approves(UserID))),
        tellList(QStringLiteral("Personal list"), copyNames(*users.VirtualCopies(UserID), false)),
        tellList(QStringLiteral("Hard copies, whose records go"),
                 copyNames(*users.HardCopies(UserID), true)),
    };
    // Only paragraphs with text go into the message, so kinds the user does not hold are left out.
    QStringList told;
    for (const ToldList &list : lists) {
        if (!list.text.isEmpty())
            told << list.text;
    }
    // Decisions are a paragraph of their own, after the "These go with" part, because they stay on
    // their revisions instead of going with the user.
    const ToldList decided =
        tellList(QStringLiteral("Approvals and rejections, which stay on their revisions under "
                                "the name ") +
                     UserName,
                 revisionNames(*users.Decisions(UserID), revision));
    QString text = question;
    if (!told.isEmpty())
        text += QStringLiteral("\n\nThese go with ") + UserName + QStringLiteral(":\n\n") +
                told.join(QStringLiteral("\n\n"));
    if (!decided.text.isEmpty())
        text += QStringLiteral("\n\n") + decided.text;
    // The details join all six paragraphs, the decisions included, so an entry cut from a
    // paragraph's shown text is still named there.
    return {text,
            MsgIcon::Question,
            MsgButtons::YesNo,
            1,
            {},
            joinedDetails(QList<ToldList>(lists) << decided)};
}
