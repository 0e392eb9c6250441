#pragma once

#include "platform/ui/CommandBar.h"

#include <QList>
#include <QString>

/// What the source files of the document window (frmDocument) share: its help topic, the
/// drag type of its approvers, its tabs and its command bar. Included by those files only.
namespace DocumentWindow {

/// The window's help topic, which Help and most of its "How Do I" tools show.
constexpr int helpContextId = 22;

/// The private type under which an approver's row travels while it is reordered; only the
/// window's own approvers list takes it.
inline const QString approverMimeType = QStringLiteral("application/x-tessivo-approver");

/// The tabs of SSTab1.
enum Tab { GeneralTab = 0, RevisionsTab, ManualsTab, ReleasesTab, ManagementTab, UsersTab };

/// The bands of the window's command bar, as the window is designed; the words for document,
/// revision and manual are the database's labels (SetupLabels).
QList<BandSpec> bands();

} // namespace DocumentWindow
