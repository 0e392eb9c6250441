/*
 * Shows and edits the document options held in DatabaseSettings: the uncontrolled-documents flag,
 * the sort order of documents within a manual, and the owner rights. Every value passes through a
 * flat SettingValues map. storedValues reads the settings, shownValues reads the controls,
 * showValues fills the controls and storeValues writes the settings back. The sort order travels
 * as the text of the combo entry, and each owner right travels under a key built from its number,
 * which is kept as the tag of its tree row. The rows are created from the settings in loadPage, so
 * storeValues takes each right's number and text from the rows and only its granted flag from the
 * map.
 */
#include "app/settings/DocumentOptionsPage.h"

#include "platform/ui/KeyedTreeWidget.h"
#include "platform/ui/WrappingButtons.h"
#include "platform/ui/WrappingItems.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The two entries of the sort combo. The sort order value is one of these texts, and storeValues
// treats only an exact match of byNumber as sorting by number.
const QString byNumber = QStringLiteral("Document Number");
const QString byTitle = QStringLiteral("Document Title");

// Keys of the two fixed settings in the value maps.
const QString allowUncontrolled = QStringLiteral("AllowUncontrolled");
const QString sortOrder = QStringLiteral("SortOrder");

/// The key of the setting of owner right n.
QString ownerRightKey(int n)
{
    // Pads the number to two digits: right 3 gives OwnerRight.03 and right 12 gives OwnerRight.12.
    return QStringLiteral("OwnerRight.%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

DocumentOptionsPage::DocumentOptionsPage(Program &program, DatabaseSettings &settings,
                                         QWidget *parent)
    : SettingsPage(program, settings, parent)
{
    buildControls();
}

void DocumentOptionsPage::buildControls()
{
    chkAllowUncontrolled = new WrappingCheckBox(
        tr("Allow some documents to be classified as &uncontrolled documents."));
    chkAllowUncontrolled->setObjectName(QStringLiteral("chkAllowUncontrolled"));
    // clicked fires only on a user action, not on setChecked, so showValues does not report an
    // edit.
    connect(chkAllowUncontrolled, &QCheckBox::clicked, this, &SettingsPage::edited);

    Combo3 = new QComboBox;
    Combo3->setObjectName(QStringLiteral("Combo3"));
    // activated fires only when the user picks an entry, not on setCurrentText.
    connect(Combo3, &QComboBox::activated, this, &SettingsPage::edited);
    auto *sortLabel = m_sortLabel =
        new QLabel(tr("Within a manual, documents should be &sorted by :"));
    sortLabel->setWordWrap(true);
    sortLabel->setBuddy(Combo3);

    treeviewOwnerRights = new QTreeWidget;
    treeviewOwnerRights->setObjectName(QStringLiteral("treeviewOwnerRights"));
    treeviewOwnerRights->setHeaderHidden(true);
    treeviewOwnerRights->setRootIsDecorated(false);
    wrapItemTexts(*treeviewOwnerRights);
    // itemChanged also fires when code sets a check state, which is why showValues blocks the
    // tree's signals.
    connect(treeviewOwnerRights, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem *, int column) {
                if (column == 0)
                    emit edited();
            });
    auto *rightsLabel = heading(
        QStringLiteral("Label9"),
        tr("Select the User Rights listed below that you would like to apply to document "
           "owners.  These rights will be applied when a user is working on a document that "
           "he/she owns."));
    rightsLabel->setBuddy(treeviewOwnerRights);

    auto *sortRow = new QHBoxLayout;
    sortRow->addWidget(sortLabel);
    sortRow->addWidget(Combo3, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(chkAllowUncontrolled);
    layout->addLayout(sortRow);
    layout->addWidget(rightsLabel);
    layout->addWidget(treeviewOwnerRights, 1);
}

void DocumentOptionsPage::loadPage()
{
    Combo3->clear();
    Combo3->addItems({byNumber, byTitle});
    treeviewOwnerRights->clear();
    for (const OwnerRight &right : m_settings.documentOptions().ownerRights) {
        // Each row carries the right's number as its tag, and the key of its setting is built from
        // that number. The row shows no check box until showValues sets its check state.
        auto *node = new QTreeWidgetItem(treeviewOwnerRights, {right.text});
        KeyedTreeWidget::setTag(node, right.number);
    }
    // The rows exist before the base load runs, so any showing of values it leads to finds them.
    SettingsPage::loadPage();
}

SettingValues DocumentOptionsPage::storedValues() const
{
    const DocumentOptions options = m_settings.documentOptions();
    SettingValues values{{allowUncontrolled, options.allowUncontrolled},
                         {sortOrder, options.sortByNumber ? byNumber : byTitle}};
    for (const OwnerRight &right : options.ownerRights)
        values.insert(ownerRightKey(right.number), right.granted);
    return values;
}

SettingValues DocumentOptionsPage::shownValues() const
{
    SettingValues values{{allowUncontrolled, chkAllowUncontrolled->isChecked()},
                         {sortOrder, Combo3->currentText()}};
    for (int i = 0; i < treeviewOwnerRights->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *node = treeviewOwnerRights->topLevelItem(i);
        // Only Qt::Checked counts as granted; any other state reads as false.
        values.insert(ownerRightKey(KeyedTreeWidget::tag(node).toInt()),
                      node->checkState(0) == Qt::Checked);
    }
    return values;
}

void DocumentOptionsPage::showValues(const SettingValues &values)
{
    chkAllowUncontrolled->setChecked(values.value(allowUncontrolled).toBool());
    // A text that matches no entry leaves the current entry as it is.
    Combo3->setCurrentText(values.value(sortOrder).toString());
    const QSignalBlocker blocker(treeviewOwnerRights); // the user checks nothing here
    for (int i = 0; i < treeviewOwnerRights->topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = treeviewOwnerRights->topLevelItem(i);
        const bool granted =
            values.value(ownerRightKey(KeyedTreeWidget::tag(node).toInt())).toBool();
        node->setCheckState(0, granted ? Qt::Checked : Qt::Unchecked);
    }
}

void DocumentOptionsPage::storeValues(const SettingValues &values)
{
    // Starts from a default DocumentOptions. The rights list is rebuilt from the tree rows in row
    // order, and a key missing from the map reads as false.
    DocumentOptions options;
    options.allowUncontrolled = values.value(allowUncontrolled).toBool();
    // Any text but byNumber, even an empty one, means sorting by title.
    options.sortByNumber = values.value(sortOrder).toString() == byNumber;
    for (int i = 0; i < treeviewOwnerRights->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *node = treeviewOwnerRights->topLevelItem(i);
        const int number = KeyedTreeWidget::tag(node).toInt();
        options.ownerRights.append(
            {qint16(number), node->text(0), values.value(ownerRightKey(number)).toBool()});
    }
    m_settings.setDocumentOptions(options);
}

QString DocumentOptionsPage::settingCaption(const QString &key) const
{
    if (key == allowUncontrolled)
        return captionText(chkAllowUncontrolled->text());
    if (key == sortOrder)
        return captionText(m_sortLabel->text());
    for (int i = 0; i < treeviewOwnerRights->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *node = treeviewOwnerRights->topLevelItem(i);
        if (ownerRightKey(KeyedTreeWidget::tag(node).toInt()) == key)
            return node->text(0);
    }
    // A key that belongs to no shown setting is returned unchanged.
    return key;
}
