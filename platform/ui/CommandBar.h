#pragma once

#include <QCursor>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <utility>

class QAction;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QMainWindow;
class QMenu;
class QWidget;

/// What a band of a command bar is.
enum class BandKind {
    MenuBar, ///< the window's menu bar
    ToolBar, ///< a tool bar of the window
    Popup    ///< a menu shown when a tool opens it or as a context menu
};

/// What a tool is.
enum class ToolKind {
    Button, ///< a command
    Check,  ///< a command with a checked state
    Combo,  ///< a list to choose from
    Text    ///< a text field
};

/// One tool of a band, as a window's table lists it.
struct ToolSpec
{
    /// The command key the window dispatches on; also the QAction's objectName.
    QString name;
    /// Empty: the name.
    QString caption = {};
    QString tooltip = {};
    /// The band this tool opens as a submenu; empty for none.
    QString opens = {};
    ToolKind kind = ToolKind::Button;
    /// A separator stands before the tool.
    bool beginsGroup = false;
    /// The tool's help-context number, which some tools use to carry a report or revision id.
    int helpContext = 0;
};

/// Rows of a window's tool table.
namespace ToolTable {

/// A command tool.
inline ToolSpec tool(const QString &name, const QString &caption = {}, const QString &tooltip = {})
{
    return ToolSpec{name, caption, tooltip};
}

/// A tool that opens `band` as its submenu.
inline ToolSpec opener(const QString &name, const QString &caption, const QString &band,
                       bool beginsGroup = false)
{
    return ToolSpec{name, caption, {}, band, ToolKind::Button, beginsGroup};
}

/// `spec` with a separator before it.
inline ToolSpec group(ToolSpec spec)
{
    spec.beginsGroup = true;
    return spec;
}

/// A tool that is checked and unchecked.
inline ToolSpec check(const QString &name, const QString &caption)
{
    return ToolSpec{name, caption, {}, {}, ToolKind::Check};
}

/// A "HowDoI" tool that shows the help topic `helpContext`.
inline ToolSpec howDoI(const QString &caption, int helpContext)
{
    return ToolSpec{QStringLiteral("HowDoI"), caption, {},         {},
                    ToolKind::Button,         false,   helpContext};
}

} // namespace ToolTable

/// One band of a command bar with its tools in order.
struct BandSpec
{
    QString name;
    BandKind kind;
    QList<ToolSpec> tools;
};

/// A window's menus, tool bars and popup menus, filled from a table of bands and found by
/// name. Each band is a QMenuBar, a WrappingToolBar (whose tools go on in further rows where
/// the window is too narrow for them, so that each stays in sight and in the keyboard's reach)
/// or a QMenu whose objectName is the band's name; each
/// tool is a QAction whose objectName is the tool's name. A tool name may stand in several
/// bands: each band has its own QAction for it, found by (band, name), so its caption, tooltip,
/// enabled, visible and checked states are set per band through the QAction.
///
/// Run-time tools are added with an id and removed with the rest of their band. Combo tools
/// hold a list and a selected index; text tools a text. Every click on a tool, in any band,
/// comes as one toolClicked signal; a text tool is not clicked, its key gives it the focus.
///
/// The tools that mean the same in every window get their key from the bar: "Find" the
/// desktop's find key (where the bar has a text tool "Find Text", the find key puts the focus
/// into that box instead, its text selected, Enter there runs "Find", and "Find" gets the
/// desktop's key for finding the next), "Help" its help key (a menu of the menu bar named so keeps
/// only its letter), "Previous" and "Next" its back and forward keys; "Query" Ctrl+Shift+F, "Add
/// To" Ctrl+D and "Acknowledge" Ctrl+Return, as the desktop has none for them. Where the name
/// stands in several bands, the copy in a tool bar (else in the menu bar, else the first)
/// runs the key in the whole window and the others show it in their menus: Qt runs neither of
/// two tools that claim one key (where the menu bar has the focus and a copy in its menus
/// matches too, the bar runs the key's own copy). The tool bars' buttons show their tool's key in
/// their tips.
///
/// Asking for a band or tool that does not exist throws std::out_of_range naming it.
class CommandBar : public QObject
{
    Q_OBJECT
public:
    /// Builds the bands of `bands` for `window`: the menu bar band becomes the window's menu
    /// bar, tool bar bands are added to the window in order, popup bands are menus of it. An
    /// entry of a popup band whose caption has no letter gets one that no other entry of the
    /// band uses (withAccessKey).
    /// When the window first shows without a focus of its own, its first control that Tab
    /// reaches in its central widget takes it, not a text or combo tool of the bar. The window
    /// offers no menu of its tool bars (a right click or the context menu key on the window or
    /// a band), whose only choice would be to hide them.
    CommandBar(QMainWindow &window, const QList<BandSpec> &bands);

    /// The band's QMenuBar, WrappingToolBar or QMenu.
    QWidget *band(const QString &band) const;
    /// A popup band's menu.
    QMenu *menu(const QString &band) const;
    /// The first tool named `name` in `band`.
    QAction *tool(const QString &band, const QString &name) const;
    /// The tools of a band in order (separators left out).
    QList<QAction *> tools(const QString &band) const;

    /// Sets the caption of the tool `name` of `band` to `text` (where "&&" shows an ampersand).
    /// In a menu or the menu bar, a caption without a letter of its own gets one that no other
    /// entry of the band uses (withAccessKey): a caption read from the database is reached
    /// from the keyboard like the others.
    void setToolCaption(const QString &band, const QString &name, const QString &text);

    /// Adds a tool at the end of `band` at run time, with the identifier `id`. In a menu, a
    /// caption without a letter of its own gets one, as in setToolCaption: the entries a menu
    /// is filled with (reports, revisions) are chosen by their letters like the others.
    QAction *addTool(const QString &band, const ToolSpec &tool, int id);
    /// Removes every tool of `band`.
    void clearBand(const QString &band);

    /// The identifier a run-time tool was added with (0 for the tools of the table).
    static int toolId(const QAction *tool);
    /// A tool's help-context number.
    static int helpContext(const QAction *tool);
    static void setHelpContext(QAction *tool, int helpContext);

    /// A combo tool's list; setting it leaves no item selected and signals nothing.
    QStringList comboItems(const QString &band, const QString &name) const;
    void setComboItems(const QString &band, const QString &name, const QStringList &items);
    /// The selected index of a combo tool, -1 for none.
    int comboIndex(const QString &band, const QString &name) const;
    /// Selects an item (-1 for none). Selecting an item signals comboChanged, also when it
    /// was already selected.
    void setComboIndex(const QString &band, const QString &name, int index);

    /// A text tool's text.
    QString toolText(const QString &band, const QString &name) const;
    void setToolText(const QString &band, const QString &name, const QString &text);

    /// Shows a popup band as a menu at `position` (global), by default at the cursor.
    /// bandOpened comes before it shows.
    void popup(const QString &band, const QPoint &position = QCursor::pos());

    /// Gives the tool `name` the keys `keys`, as the bar gives the tools that mean the same in
    /// every window theirs: its first copy in a tool bar (else in the menu bar, else the first)
    /// runs them in the whole window, the other copies show them.
    void setToolKeys(const QString &name, const QList<QKeySequence> &keys);

    /// Gives the tool `name` of `band` the keys `keys`, which run it while `control` has the
    /// focus (a list's Delete removes its row); its menu shows them.
    void setControlKeys(const QString &band, const QString &name, const QList<QKeySequence> &keys,
                        QWidget &control);

    /// Hands a key press of the window to the bar: triggers the enabled, visible tool whose
    /// shortcut it is, unless the key is bound to a control. True when a tool took it.
    bool keyDown(const QKeyEvent &event);

signals:
    /// A tool was clicked (or triggered by its key): its band, its name and its QAction, which
    /// carries its id, help-context number and caption.
    void toolClicked(const QString &band, const QString &tool, QAction *action);
    /// A combo tool's item was selected by the user or by setComboIndex.
    void comboChanged(const QString &band, const QString &tool, int index);
    /// A popup band is about to show; its tools may still be changed.
    void bandOpened(const QString &band);

protected:
    /// Gives the window's focus to its own first control when it first shows (focusFirstControl).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *makeTool(QWidget *band, const QString &bandName, const ToolSpec &spec);
    /// Gives `action` of a menu or the menu bar `band` a letter that no other entry of the band
    /// uses, unless its caption has one (withAccessKey).
    static void giveAccessKey(const QWidget &band, QAction &action);
    void focusFirstControl();
    void assignKeys(const QList<BandSpec> &bands);
    /// The first tool named `name`, in the order in which the bands' copies hold keys; none
    /// for none.
    QAction *firstTool(const QString &name) const;
    /// The copy of the tool `name` that runs its keys in the whole window; null for none.
    QAction *keyRunner(const QString &name) const;
    template <typename Widget> Widget *toolWidget(const QString &band, const QString &name) const;

    QMainWindow &m_window;
    QHash<QString, QWidget *> m_bands;
    /// The bands in the order in which their copies of a tool hold its keys: tool bars, the
    /// menu bar, the popups.
    QList<std::pair<QString, BandKind>> m_ranked;
};
