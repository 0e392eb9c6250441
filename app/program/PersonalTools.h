#pragma once

#include "app/common/ToolState.h"
#include "dataserver/Rights.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class vuvIVU;

// The states and texts of the main window's tools. The window applies the lists these
// functions give, in their order, to the tools of its command bar; a later entry for a tool
// wins over an earlier one. They need no window, so they are tested as tables.

/// A caption or tip taken from the words the database uses for a document and a manual.
struct ToolText
{
    QString band;
    QString tool;
    std::optional<QString> caption = {};
    std::optional<QString> tooltip = {};

    bool operator==(const ToolText &) const = default;
};

/// The rights of the logged-in user that the tools follow.
struct PersonalRights
{
    /// Whether the user's workgroup grants a user right.
    std::function<bool(eUserRight)> access;
    /// A super user or an administrator, in a session that may write the database (the
    /// administrative tools change it).
    bool administrator = false;

    /// The rights of the session's logged-in user.
    static PersonalRights of(const vuvIVU &session);
};

/// What is selected in the personal tree.
enum class PersonalSelection { Nothing, Document, Manual };

namespace PersonalTools {

/// The menus of the database state: with a database open the tools menu, the view menu and
/// the file commands on the open database are enabled and "Database Maintenance" (new,
/// repair, compact) is disabled; without one, the reverse.
QList<ToolState> databaseState(bool open);

/// The tools that follow the view shown (1 to 4; another number shows no view): "Add to
/// Personal" only in view 1 with the right to add to the personal list, "Properties" only in
/// view 2, and every view tool but the current one's.
QList<ToolState> viewTools(int view, const PersonalRights &rights);

/// The tools that follow the selected node in `view`. `mayViewDocument` tells whether the
/// user may see the selected document's details (the right to, or as its owner or approver).
QList<ToolState> itemTools(PersonalSelection selection, int view, bool mayViewDocument,
                           const PersonalRights &rights);

/// The tools that need a user right, or a super user or administrator, enabled as the user's
/// rights say. Applied after the others, so a right always wins over the selection.
QList<ToolState> securityCheck(const PersonalRights &rights);

/// What a change of view leaves: viewTools, itemTools, then securityCheck.
QList<ToolState> afterView(int view, PersonalSelection selection, bool mayViewDocument,
                           const PersonalRights &rights);
/// What a click on a node leaves: itemTools, then securityCheck.
QList<ToolState> afterSelection(PersonalSelection selection, int view, bool mayViewDocument,
                                const PersonalRights &rights);

/// The other bands that hold the same command as the tool `tool` of `band`, under the same
/// name: a state given to the tool is given to them too, so that the menus, popups and tool
/// bar agree.
QStringList sameCommandBands(const QString &band, const QString &tool);

/// The captions and tips that carry the database's word for a document (`document`) and for
/// a manual (`manual`). Plurals add an "s" to the word as it is.
QList<ToolText> labels(const QString &document, const QString &manual);

/// The entries of the view chooser, view 1 first.
QStringList viewChooserItems(const QString &document, const QString &manual);

/// The main window's title with a database open.
QString title(const QString &document);

} // namespace PersonalTools
