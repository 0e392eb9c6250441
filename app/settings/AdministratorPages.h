#pragma once

#include <QList>
#include <QString>

// The pages of the database settings window (frmAdministrator): their nodes in the page tree,
// whether they show the Apply button and the help topic of their Tips.

/// What showing a page does with the Apply button.
enum class ApplyButton {
    /// Hidden: the page acts at once on each command (keywords, reports) or shows only text.
    Hidden,
    /// Shown: the page collects edits until Apply.
    Shown,
    /// Left as the page shown before set it.
    Unchanged
};

struct AdministratorPage
{
    /// The page's number, also the index of its panel.
    int number;
    /// Its node's key, "P" followed by the number.
    QString key;
    QString text;
    /// The key of the node it hangs under; empty for a root.
    QString parentKey;
    ApplyButton apply;
    /// The help topic of the Tips button.
    int helpContext;
};

/// The help topic of the window itself, and of Tips when no page is selected.
constexpr int AdministratorHelpContext = 27;

/// Every page in the order of the tree: the root "P0" with "P1" to "P5", then the root "P10"
/// with "P6" to "P9".
const QList<AdministratorPage> &administratorPages();

/// The page numbered `number`; null when there is none.
const AdministratorPage *administratorPage(int number);

/// The page number in a node key: the number after its first character; -1 when it holds
/// none.
int pageNumberOfKey(const QString &key);

/// True for the pages of the users' labels and keywords (7 and 8), which belong to the user
/// and action data set and are not offered while it is an external one.
bool isUserDataSetPage(int number);
