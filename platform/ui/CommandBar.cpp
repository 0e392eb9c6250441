#include "platform/ui/CommandBar.h"

#include "platform/files/ShareWait.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/ScreenReader.h"
#include "platform/ui/ToolKeys.h"
#include "platform/ui/WrappingToolBar.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QShortcutEvent>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>
#include <stdexcept>

namespace {

const char *const toolIdProperty = "toolId";

[[noreturn]] void missing(const QString &what)
{
    throw std::out_of_range(what.toStdString());
}

/// A tool name that means the same in every window, with its keys.
struct CommonTool
{
    QString name;
    QList<QKeySequence> keys;
};

QList<CommonTool> commonTools()
{
    return {
        {QStringLiteral("Find"), desktopKeys(QKeySequence::Find)},
        {QStringLiteral("Help"), desktopKeys(QKeySequence::HelpContents)},
        {QStringLiteral("Previous"), desktopKeys(QKeySequence::Back)},
        {QStringLiteral("Next"), desktopKeys(QKeySequence::Forward)},
        {QStringLiteral("Query"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)}},
        {QStringLiteral("Add To"), {QKeySequence(Qt::CTRL | Qt::Key_D)}},
        {QStringLiteral("Acknowledge"), {QKeySequence(Qt::CTRL | Qt::Key_Return)}},
    };
}

/// Where a band's copy of a tool stands in line for running the tool's key.
int keyRank(BandKind kind)
{
    switch (kind) {
    case BandKind::ToolBar:
        return 0;
    case BandKind::MenuBar:
        return 1;
    case BandKind::Popup:
        break;
    }
    return 2;
}

} // namespace

CommandBar::CommandBar(QMainWindow &window, const QList<BandSpec> &bands)
    : QObject(&window), m_window(window)
{
    window.installEventFilter(this);
    // The window's own context menu would only offer to hide its tool bars, for good: nothing
    // shows them again.
    window.setContextMenuPolicy(Qt::NoContextMenu);
    // Every band exists before any tool, so a tool may open a band listed after it.
    for (const BandSpec &spec : bands) {
        QWidget *band = nullptr;
        switch (spec.kind) {
        case BandKind::MenuBar:
            band = new QMenuBar(&window);
            window.setMenuBar(static_cast<QMenuBar *>(band));
            break;
        case BandKind::ToolBar: {
            auto *toolBar = new WrappingToolBar(&window);
            window.addToolBar(toolBar);
            band = toolBar;
            break;
        }
        case BandKind::Popup: {
            auto *menu = new QMenu(&window);
            const QString name = spec.name;
            connect(menu, &QMenu::aboutToShow, this, [this, name] { emit bandOpened(name); });
            band = menu;
            break;
        }
        }
        band->setObjectName(spec.name);
        m_bands.insert(spec.name, band);
    }
    for (const BandSpec &spec : bands) {
        for (const ToolSpec &tool : spec.tools)
            makeTool(m_bands.value(spec.name), spec.name, tool);
        if (auto *toolBar = qobject_cast<QToolBar *>(m_bands.value(spec.name)))
            showKeysInToolTips(*toolBar);
    }
    // Once a menu holds all its entries, those the table gives no letter take free ones.
    for (QWidget *band : std::as_const(m_bands)) {
        if (qobject_cast<QMenu *>(band)) {
            for (QAction *action : band->actions()) {
                if (!action->isSeparator())
                    giveAccessKey(*band, *action);
            }
        }
    }
    assignKeys(bands);
}

bool CommandBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && event->type() == QEvent::Show)
        focusFirstControl();
    if (event->type() == QEvent::Shortcut && static_cast<QShortcutEvent *>(event)->isAmbiguous()) {
        // While the menu bar has the focus (after Alt alone), the copies that only show a key in
        // its menus match the key too, and Qt runs none of the tools that claim it.
        if (QAction *runner = keyRunner(watched->objectName())) {
            if (runner->isEnabled() && runner->isVisible())
                runner->trigger();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QAction *CommandBar::keyRunner(const QString &name) const
{
    for (const auto &[band, kind] : m_ranked) {
        for (QAction *action : m_bands.value(band)->actions()) {
            if (action->objectName().compare(name, Qt::CaseInsensitive) == 0 &&
                !action->shortcuts().isEmpty() && action->shortcutContext() == Qt::WindowShortcut)
                return action;
        }
    }
    return nullptr;
}

void CommandBar::focusFirstControl()
{
    // The bands, and their text and combo tools, are made before the window's own controls,
    // so they come first in its focus chain and would take the focus when it first shows.
    const QWidget *central = m_window.centralWidget();
    if (!central || m_window.focusWidget())
        return;
    for (QWidget *widget = m_window.nextInFocusChain(); widget != &m_window;
         widget = widget->nextInFocusChain()) {
        if (central->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) &&
            widget->isEnabled() && widget->isVisibleTo(&m_window)) {
            widget->setFocus();
            return;
        }
    }
}

void CommandBar::assignKeys(const QList<BandSpec> &bands)
{
    QList<BandSpec> ranked = bands;
    std::stable_sort(ranked.begin(), ranked.end(), [](const BandSpec &a, const BandSpec &b) {
        return keyRank(a.kind) < keyRank(b.kind);
    });
    for (const BandSpec &spec : std::as_const(ranked))
        m_ranked.append({spec.name, spec.kind});
    QList<CommonTool> common = commonTools();
    auto *box = qobject_cast<QWidgetAction *>(firstTool(QStringLiteral("Find Text")));
    if (auto *edit = box ? qobject_cast<QLineEdit *>(box->defaultWidget()) : nullptr) {
        // The find key leads to the find box, where Enter runs the bar's first "Find".
        const auto find = std::find_if(common.begin(), common.end(), [](const CommonTool &tool) {
            return tool.name == QLatin1String("Find");
        });
        box->setShortcuts(find->keys);
        edit->setToolTip(QStringLiteral("%1 (%2)").arg(
            edit->toolTip(), find->keys.value(0).toString(QKeySequence::NativeText)));
        // "Find" finds the next record that holds the box's text.
        find->keys = desktopKeys(QKeySequence::FindNext);
        connect(edit, &QLineEdit::returnPressed, this, [this] {
            QAction *find = firstTool(QStringLiteral("Find"));
            if (find && find->isEnabled())
                find->trigger();
        });
    }
    for (const CommonTool &tool : std::as_const(common))
        setToolKeys(tool.name, tool.keys);
}

void CommandBar::setToolKeys(const QString &name, const QList<QKeySequence> &keys)
{
    bool claimed = false;
    for (const auto &[band, kind] : std::as_const(m_ranked)) {
        for (QAction *action : m_bands.value(band)->actions()) {
            if (action->objectName().compare(name, Qt::CaseInsensitive) != 0 ||
                (kind == BandKind::MenuBar && action->menu()))
                continue;
            action->setShortcuts(keys);
            // A band takes no focus, so a copy bound to its band only shows the key.
            action->setShortcutContext(claimed ? Qt::WidgetShortcut : Qt::WindowShortcut);
            action->installEventFilter(this);
            claimed = true;
        }
    }
}

QAction *CommandBar::firstTool(const QString &name) const
{
    for (const auto &[band, kind] : m_ranked) {
        for (QAction *action : m_bands.value(band)->actions()) {
            if (action->objectName() == name)
                return action;
        }
    }
    return nullptr;
}

QWidget *CommandBar::band(const QString &band) const
{
    QWidget *widget = m_bands.value(band);
    if (!widget)
        missing(QStringLiteral("No band \"%1\"").arg(band));
    return widget;
}

QMenu *CommandBar::menu(const QString &band) const
{
    auto *menu = qobject_cast<QMenu *>(this->band(band));
    if (!menu)
        missing(QStringLiteral("The band \"%1\" is not a popup band").arg(band));
    return menu;
}

QAction *CommandBar::tool(const QString &band, const QString &name) const
{
    for (QAction *action : this->band(band)->actions()) {
        if (action->objectName() == name)
            return action;
    }
    missing(QStringLiteral("No tool \"%1\" in band \"%2\"").arg(name, band));
}

QList<QAction *> CommandBar::tools(const QString &band) const
{
    QList<QAction *> list;
    for (QAction *action : this->band(band)->actions()) {
        if (!action->isSeparator())
            list.append(action);
    }
    return list;
}

QAction *CommandBar::makeTool(QWidget *band, const QString &bandName, const ToolSpec &spec)
{
    QAction *action = nullptr;
    if (spec.kind == ToolKind::Combo || spec.kind == ToolKind::Text) {
        auto *holder = new QWidgetAction(band);
        QWidget *field = nullptr;
        if (spec.kind == ToolKind::Combo) {
            auto *combo = new QComboBox;
            combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            combo->setMinimumContentsLength(12);
            connect(combo, &QComboBox::activated, this,
                    [this, bandName, name = spec.name](int index) {
                        emit comboChanged(bandName, name, index);
                    });
            field = combo;
        } else {
            auto *edit = new QLineEdit;
            edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 16);
            field = edit;
        }
        field->setObjectName(spec.name);
        field->setToolTip(spec.tooltip);
        // No label stands beside a field of a band: a screen reader reads it by its tip.
        SetReadName(*field, spec.caption.isEmpty() ? spec.tooltip : captionOf(spec.caption));
        holder->setDefaultWidget(field);
        action = holder;
    } else {
        action = new QAction(band);
    }
    action->setObjectName(spec.name);
    action->setText(spec.caption.isEmpty() ? spec.name : spec.caption);
    if (!spec.tooltip.isEmpty())
        action->setToolTip(spec.tooltip);
    action->setCheckable(spec.kind == ToolKind::Check);
    setHelpContext(action, spec.helpContext);
    if (!spec.opens.isEmpty())
        action->setMenu(menu(spec.opens));
    if (spec.beginsGroup) {
        auto *separator = new QAction(band);
        separator->setSeparator(true);
        band->addAction(separator);
    }
    band->addAction(action);
    if (auto *toolBar = qobject_cast<WrappingToolBar *>(band); toolBar && action->menu()) {
        if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action)))
            button->setPopupMode(QToolButton::InstantPopup);
    }
    if (spec.kind == ToolKind::Text) {
        // A text tool is not clicked: its key puts the focus into it, ready to be typed over.
        auto *edit =
            static_cast<QLineEdit *>(static_cast<QWidgetAction *>(action)->defaultWidget());
        connect(action, &QAction::triggered, edit, [edit] {
            edit->setFocus(Qt::ShortcutFocusReason);
            edit->selectAll();
        });
    } else {
        connect(action, &QAction::triggered, this, [this, bandName, action] {
            // What a wait for a share tells, should the command wait for one: the window the
            // bar belongs to, which a menu, a window of its own, is not.
            QString caption = captionOf(action->text()).trimmed();
            while (caption.endsWith(QLatin1Char('.')))
                caption.chop(1);
            const ShareWait::Step step(
                QStringLiteral("\"%1\" in %2").arg(caption, m_window.windowTitle()));
            emit toolClicked(bandName, action->objectName(), action);
        });
    }
    return action;
}

void CommandBar::setToolCaption(const QString &band, const QString &name, const QString &text)
{
    QAction *action = tool(band, name);
    action->setText(text);
    giveAccessKey(*this->band(band), *action);
}

QAction *CommandBar::addTool(const QString &band, const ToolSpec &tool, int id)
{
    QWidget *widget = this->band(band);
    QAction *action = makeTool(widget, band, tool);
    action->setProperty(toolIdProperty, id);
    giveAccessKey(*widget, *action);
    return action;
}

void CommandBar::giveAccessKey(const QWidget &band, QAction &action)
{
    if (qobject_cast<const QToolBar *>(&band))
        return;
    QSet<QChar> taken;
    for (const QAction *other : band.actions()) {
        if (other != &action)
            taken.insert(accessKeyOf(other->text()));
    }
    action.setText(withAccessKey(action.text(), taken));
}

void CommandBar::clearBand(const QString &band)
{
    // Deleting a QAction takes it out of its band; a submenu it opens stays with the bar.
    qDeleteAll(this->band(band)->actions());
}

int CommandBar::toolId(const QAction *tool)
{
    return tool->property(toolIdProperty).toInt();
}

int CommandBar::helpContext(const QAction *tool)
{
    return tool->data().toInt();
}

void CommandBar::setHelpContext(QAction *tool, int helpContext)
{
    tool->setData(helpContext);
}

template <typename Widget>
Widget *CommandBar::toolWidget(const QString &band, const QString &name) const
{
    auto *holder = qobject_cast<QWidgetAction *>(tool(band, name));
    auto *widget = holder ? qobject_cast<Widget *>(holder->defaultWidget()) : nullptr;
    if (!widget) {
        missing(QStringLiteral("The tool \"%1\" of band \"%2\" is not a %3 tool")
                    .arg(name, band,
                         std::is_same_v<Widget, QComboBox> ? QStringLiteral("combo")
                                                           : QStringLiteral("text")));
    }
    return widget;
}

QStringList CommandBar::comboItems(const QString &band, const QString &name) const
{
    const QComboBox *combo = toolWidget<QComboBox>(band, name);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

void CommandBar::setComboItems(const QString &band, const QString &name, const QStringList &items)
{
    QComboBox *combo = toolWidget<QComboBox>(band, name);
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(-1); // a filled combo box selects its first item by itself
}

int CommandBar::comboIndex(const QString &band, const QString &name) const
{
    return toolWidget<QComboBox>(band, name)->currentIndex();
}

void CommandBar::setComboIndex(const QString &band, const QString &name, int index)
{
    QComboBox *combo = toolWidget<QComboBox>(band, name);
    combo->setCurrentIndex(index);
    if (index >= 0 && combo->currentIndex() == index)
        emit comboChanged(band, name, index);
}

QString CommandBar::toolText(const QString &band, const QString &name) const
{
    return toolWidget<QLineEdit>(band, name)->text();
}

void CommandBar::setToolText(const QString &band, const QString &name, const QString &text)
{
    toolWidget<QLineEdit>(band, name)->setText(text);
}

void CommandBar::popup(const QString &band, const QPoint &position)
{
    menu(band)->popup(position);
}

void CommandBar::setControlKeys(const QString &band, const QString &name,
                                const QList<QKeySequence> &keys, QWidget &control)
{
    QAction *action = tool(band, name);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    control.addAction(action);
}

bool CommandBar::keyDown(const QKeyEvent &event)
{
    const QKeySequence pressed(event.keyCombination());
    for (QWidget *band : std::as_const(m_bands)) {
        for (QAction *action : band->actions()) {
            // A key bound to a control or a band runs only there.
            if (action->isEnabled() && action->isVisible() &&
                action->shortcutContext() != Qt::WidgetShortcut &&
                action->shortcuts().contains(pressed)) {
                action->trigger();
                return true;
            }
        }
    }
    return false;
}
