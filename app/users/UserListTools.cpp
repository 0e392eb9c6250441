#include "app/users/UserListTools.h"

#include "platform/data/Recordset.h"
#include "platform/data/Value.h"

QHash<QString, bool> userToolStates(const UserListState &state,
                                    const std::function<bool(eUserRight)> &hasRight)
{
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
    static const QStringList leading = {QStringLiteral("UserName"), QStringLiteral("Alias"),
                                        QStringLiteral("Title"), QStringLiteral("Email")};
    QStringList userDefined;
    for (int n = 0; n < 12; ++n)
        userDefined << QStringLiteral("User%1").arg(n, 2, 10, QLatin1Char('0'));
    userDefined << QStringLiteral("UserNotes");

    const auto fieldNamed = [&](const QString &name) {
        const auto found = std::find_if(fields.begin(), fields.end(), [&](const QString &field) {
            return field.compare(name, Qt::CaseInsensitive) == 0;
        });
        return found == fields.end() ? QString() : *found;
    };
    QList<std::pair<QString, QString>> columns;
    for (const QString &name : leading) {
        const QString field = fieldNamed(name);
        if (field.isEmpty())
            continue;
        const QString caption = label(field);
        columns.append({field, caption.isEmpty() ? field : caption});
    }
    for (const QString &field : fields) {
        if (!userDefined.contains(field, Qt::CaseInsensitive))
            continue;
        const QString caption = label(field);
        if (!caption.isEmpty())
            columns.append({field, caption});
    }
    return columns;
}

QString deleteUserQuestion(const QString &UserName, Recordset &hardCopies)
{
    // Enough to tell what goes, few enough for a message box on a small screen.
    constexpr int namedCopies = 10;
    const QString question =
        QStringLiteral("Are you sure you want to delete ") + UserName + QStringLiteral("?");
    QStringList copies;
    if (hardCopies.RecordCount() > 0) {
        // The rows of one copy of a manual follow each other, one for each of its documents.
        QString manualCopy;
        for (hardCopies.MoveFirst(); !hardCopies.Eof(); hardCopies.MoveNext()) {
            const auto text = [&](const char *field) {
                return fieldText(hardCopies.value(QLatin1String(field)));
            };
            const QString manual = text("ManualName");
            if (manual.isEmpty()) {
                copies << (text("DocumentNumber") + QLatin1Char(' ') + text("DocumentTitle"))
                              .trimmed();
                manualCopy.clear();
            } else {
                const QString copy = manual + QStringLiteral(", copy ") + text("CopyNumber");
                if (copy != manualCopy)
                    copies << copy;
                manualCopy = copy;
            }
        }
    }
    if (copies.isEmpty())
        return question;
    const qsizetype others = copies.size() - namedCopies;
    if (others > 0) {
        copies.resize(namedCopies);
        copies << QStringLiteral("and %1 more").arg(others);
    }
    return question + QStringLiteral("\n\n") + UserName +
           QStringLiteral(" holds these hard copies, whose records go with the user:\n") +
           copies.join(QLatin1Char('\n'));
}
