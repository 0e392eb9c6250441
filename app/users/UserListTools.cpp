#include "app/users/UserListTools.h"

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
