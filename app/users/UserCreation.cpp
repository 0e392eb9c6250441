/*
 * Creates a user from the collected entries, and reads an existing user as a template for new
 * ones. A copy is named by a key, 'M' or 'D' followed by the manual or document id.
 * ReadTemplateUser produces such keys from the user's Personals rows, and CreateUser hands them
 * back to release those copies to the new user.
 */
#include "app/users/UserCreation.h"

#include "app/users/WorkgroupMembers.h"
#include "dataserver/UserAndSessionTransaction.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Criterion.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"

namespace {

const QChar manualKey = QLatin1Char('M');
const QChar documentKey = QLatin1Char('D');

/// Releases the copy named by `key` to `UserID`: a hard copy, or an entry of the personal list.
void releaseCopy(vuvIvuUser &user, const QString &UserID, const QString &key, bool hardCopy)
{
    const QString id = key.mid(1);
    // Any key that does not start with 'M' is released as a document.
    if (key.startsWith(manualKey))
        user.ReleaseMan(UserID, id, hardCopy);
    else
        user.ReleaseDoc(UserID, id, hardCopy);
}

/// The keys of the copies of `UserID` of one kind.
QStringList copyKeys(vuvIVU &session, const QString &UserID, bool hardCopies)
{
    const auto rs = session.GetRecordset(
        QStringLiteral("SELECT ManualID, DocumentID FROM Personals WHERE UserID = ? AND %1")
            .arg(hardCopies ? QLatin1String("HardCopy <> 0") : QLatin1String("HardCopy = 0")),
        {UserID});
    QStringList keys;
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString manual = fieldText(rs->value("ManualID"));
        // A ManualID of "0" marks a document row: ManualID 12 gives "M12", while ManualID 0 with
        // DocumentID 7 gives "D7".
        keys << (manual != QLatin1String("0") ? manualKey + manual
                                              : documentKey + fieldText(rs->value("DocumentID")));
    }
    rs->Close();
    return keys;
}

} // namespace

QString CreateUser(vuvIVU &session, Recordset &users, const NewUserEntries &entries)
{
    // One transaction spans the main user's database and the session's database. commit is reached
    // only after the user, its workgroup and every copy have been written, so an exception from
    // any step skips it.
    UserAndSessionTransaction transaction(
        session.MainUser()->DataServer()->Connection()->database(),
        session.DataServer()->Connection()->database());
    vuvIvuUser &user = *session.User();
    const QString id = user.NewUser(users, entries.UserName, entries.Alias, entries.Password,
                                    entries.Title, entries.Email, {});
    if (entries.workgroup)
        user.ChangeWorkGroup(id, QString::number(*entries.workgroup));
    for (const QString &key : entries.hardCopies)
        releaseCopy(user, id, key, true);
    for (const QString &key : entries.electronicCopies)
        releaseCopy(user, id, key, false);
    transaction.commit();
    return id;
}

std::optional<TemplateUser> ReadTemplateUser(vuvIVU &session, Recordset &users, const QString &name)
{
    // An empty recordset and a missing row with that UserName both give no template.
    if (users.RecordCount() == 0)
        return std::nullopt;
    users.MoveFirst();
    users.Find(Criterion::equals(QStringLiteral("UserName"), name));
    if (users.Eof())
        return std::nullopt;
    const QString UserID = fieldText(users.value("UserID"));
    TemplateUser found;
    const QVariant group = profileGroup(session, UserID);
    // An empty or null profile group leaves the template's workgroup unset.
    if (!isEmpty(group) && !isNull(group))
        found.workgroup = group.toInt();
    found.Title = fieldText(users.value("Title"));
    found.hardCopies = copyKeys(session, UserID, true);
    found.electronicCopies = copyKeys(session, UserID, false);
    return found;
}
