#pragma once

#include "dataserver/Rights.h"

#include <QList>
#include <QString>
#include <optional>

/// A field or tool of the manual window that the user's rights enable: a field (`band`
/// empty, `name` its objectName) or the tool `name` of `band`.
struct ManualControlRight
{
    QString band;
    QString name;
    eUserRight right;
};

/// The manual window's fields and tools that follow a right, in the window's order: the tools
/// of the three context menus and of "bndView", then the record fields. The personal-list
/// tools follow the manual rights the data server checks for them
/// (urAddManualsToOthersPersonalLists, urRemoveManualsFromOthersPersonalLists).
const QList<ManualControlRight> &manualControlRights();

/// The right the tool `name` of `band` needs; nothing for a tool that is always enabled.
std::optional<eUserRight> manualToolRight(const QString &band, const QString &name);
