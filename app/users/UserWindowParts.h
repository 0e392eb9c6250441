#pragma once

#include "platform/ui/CommandBar.h"

#include <QList>
#include <QString>

class QTreeWidgetItem;

/// What the source files of the user window (frmUserMaintenance) share: its help topic, the
/// length of its password, its tabs and their pop-up bands, its command bar and the keys of
/// its tree nodes. Included by those files only.
namespace UserWindow {

constexpr int helpContextId = 26;
/// The longest password the user window takes.
constexpr int passwordLength = 10;

/// The tabs of SSTab1.
enum Tab { GeneralTab = 0, CopiesTab, VirtualTab, OwnsTab, ApprovesTab };

/// The pop-up band of each list tab, by tab.
inline const QString tabBands[] = {{}, "bndCopies", "bndVirtual", "bndOwns", "bndApproves"};

/// The bands of the window's command bar, as the window is designed; the words for document,
/// manual and revision are the database's labels (setCaptions).
QList<BandSpec> bands();

/// The copy number of a manual node's key (ManualID & "C" & CopyNumber).
QString copyNumberOf(const QTreeWidgetItem *node);

/// The ReleaseID of a document node's key ("K" & ReleaseID).
QString releaseIdOf(const QTreeWidgetItem *node);

} // namespace UserWindow
