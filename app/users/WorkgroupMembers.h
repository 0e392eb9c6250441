#pragma once

#include <QString>
#include <QVariant>
#include <functional>

class MessageService;
class QWidget;
class vuvIVU;

// How the workgroup window puts users into workgroups. A user's workgroup is the `GroupID` of
// the user's `ZADProfiles` row; 0 is the view-only workgroup.

/// What adding a user to the workgroup shown does.
enum class MemberChange {
    /// The user goes into the workgroup at once.
    Add,
    /// The user is in another workgroup, and is moved after a question.
    AskToMove,
    /// The user is in that workgroup already: a beep, and nothing changes.
    Refuse,
};

/// The change for a user whose profile holds `profileGroup` (Empty when the user has no
/// profile row, Null when the row names no workgroup) joining workgroup `shownGroup`. A user
/// without a row joins any workgroup; one in no workgroup or the view-only one joins any other;
/// one in a workgroup is moved, unless both workgroups have the same name (`groupName`).
MemberChange memberChange(const QVariant &profileGroup, qint32 shownGroup,
                          const std::function<QString(qint32)> &groupName);

/// The `GroupID` of the profile row of `UserID`: Empty when there is none.
QVariant profileGroup(vuvIVU &session, const QString &UserID);

/// Whether the database keeps a super user when `UserID` leaves the super users' workgroup or
/// is deleted. When the user is its only super user, tells why such a change is refused, over
/// `window`, and returns false; the data server refuses the change itself as well
/// (vuvIvuUser::lastSuperUserRefusal).
bool superUserRemains(vuvIVU &session, MessageService &messages, QWidget *window,
                      const QString &UserID);
