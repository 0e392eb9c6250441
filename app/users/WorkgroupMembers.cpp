/*
 * Decides how a user joins a workgroup, reads a user's profile GroupID, and checks the last super
 * user before a user leaves or is deleted. memberChange only decides, and the caller feeds it what
 * profileGroup returns; the other two query the session.
 */
#include "app/users/WorkgroupMembers.h"

#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuUser.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/ui/MessageService.h"

MemberChange memberChange(const QVariant &profileGroup, qint32 shownGroup,
                          const std::function<QString(qint32)> &groupName)
{
    // Empty is tested before Null. A missing row always adds, while a row whose GroupID is Null
    // goes on as group 0.
    if (isEmpty(profileGroup))
        return MemberChange::Add;
    const qint32 group = isNull(profileGroup) ? 0 : profileGroup.toInt();
    if (group == 0)
        return shownGroup == 0 ? MemberChange::Refuse : MemberChange::Add;
    // The groups are compared by name, not by id. For example, ids 3 and 7 with the same name give
    // Refuse.
    return groupName(group) == groupName(shownGroup) ? MemberChange::Refuse
                                                     : MemberChange::AskToMove;
}

QVariant profileGroup(vuvIVU &session, const QString &UserID)
{
    const auto rs = session.GetRecordset(
        QStringLiteral("SELECT GroupID FROM ZADProfiles WHERE UserID = ?"), {UserID});
    const QVariant group = rs->Eof() ? QVariant() : rs->value("GroupID");
    rs->Close();
    return group;
}

bool superUserRemains(vuvIVU &session, MessageService &messages, QWidget *window,
                      const QString &UserID)
{
    const QString refusal = session.User()->lastSuperUserRefusal(UserID);
    if (refusal.isEmpty())
        return true;
    messages.inform(refusal, MsgIcon::Exclamation, window);
    return false;
}
