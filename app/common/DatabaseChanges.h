#pragma once

#include <QString>

/// True when the tool `tool` of the window named `window` (its objectName) changes the
/// database, or opens a dialog or a list in pick mode whose end changes it. A session that may
/// only read the database refuses these commands before they ask anything (RunListTool, the
/// main window and the notices run them through RefuseChangeInReadOnlySession). The settings
/// and workgroup tools are not listed: they refuse through CheckAdministrator.
bool ChangesDatabase(const QString &window, const QString &tool);
