#include "app/common/ListRows.h"

#include "dataserver/vuvIVU.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Value.h"

QHash<QString, QString> UserNames(vuvIVU &session, Recordset &rows)
{
    // One read of the user data set for the whole list, not one per row.
    QHash<QString, QString> names;
    const std::shared_ptr<Recordset> users = session.MainUser()->GetUsers(rows);
    for (; !users->Eof(); users->MoveNext())
        names.insert(fieldText(users->value(QStringLiteral("UserID"))),
                     fieldText(users->value(QStringLiteral("UserName"))));
    users->Close();
    return names;
}
