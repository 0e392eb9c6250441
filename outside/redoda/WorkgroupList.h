#pragma once

#include "outside/redoda/KeyValueItem.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class Connection;
class LoginProfile;

/// The workgroups of a groups table (`ZADGroups`) and the two built-in workgroups that have
/// no row: -1, the super users, who hold every right, and 0, the view-only users, who hold
/// none. A workgroup's rights are a string of 255 digits (character n for user right n).
/// Changing workgroups needs a super user or an administrator. Every value is bound.
class WorkgroupList
{
public:
    /// `table` holds the workgroups and `profilesTable` (may be empty) the users' workgroups
    /// (`GroupID`); `profile` gives the logged-in user at each call.
    WorkgroupList(std::shared_ptr<Connection> database, QString table, QString profilesTable,
                  std::function<std::shared_ptr<LoginProfile>()> profile);

    /// One item per workgroup, the built-ins first, then the rows by name: `cKey` the
    /// identifier as text, `vValue` the name shown.
    QList<KeyValueItem> Items();

    /// The rights string of workgroup `groupId`, 255 characters ("0" fills a shorter one);
    /// all "1" for -1 and all "0" for 0. Empty when there is no such workgroup.
    QString Access(qint32 groupId);

    /// Stores the rights string of workgroup `groupId` (above 0); 3167 (recordGone) when there
    /// is no such workgroup (another session deleted it).
    void SetAccess(qint32 groupId, const QString &access);

    /// Adds a workgroup called `name` (at most 50 characters), stored without blanks at its
    /// ends, with the rights `access`; returns its identifier. A name that another workgroup
    /// has, letter case and blanks at the ends aside
    /// (groupNameRefusal), is refused with EngineError::DuplicateKey, checked in the
    /// transaction of the insert.
    qint32 AddGroup(const QString &name, const QString &access);

    /// Why `name` cannot be a new workgroup's: the text naming the workgroup, built-in or
    /// stored, that has it, compared without regard to the case of any letter or to blanks at
    /// the ends; empty when none has it. Names stored before that differ only so stay as they
    /// are.
    QString groupNameRefusal(const QString &name);

    /// Removes workgroup `groupId` (above 0) and, in the same transaction, puts its members
    /// into the view-only workgroup 0.
    void DeleteGroup(qint32 groupId);

    /// The name shown for workgroup `groupId`; empty when there is none.
    QString GroupName(qint32 groupId);

    static constexpr int AccessLength = 255;

private:
    void requireChangeable(qint32 groupId, const QString &source) const;

    std::shared_ptr<Connection> m_database;
    QString m_table;
    QString m_profilesTable;
    std::function<std::shared_ptr<LoginProfile>()> m_profile;
};
