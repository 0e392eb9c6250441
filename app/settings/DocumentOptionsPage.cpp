#include "app/settings/DocumentOptionsPage.h"

#include "platform/ui/KeyedTreeWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString byNumber = QStringLiteral("Document Number");
const QString byTitle = QStringLiteral("Document Title");

} // namespace

DocumentOptionsPage::DocumentOptionsPage(Program &program, DatabaseSettings &settings,
                                         QWidget *parent)
    : SettingsPage(program, settings, parent)
{
    buildControls();
}

void DocumentOptionsPage::buildControls()
{
    chkAllowUncontrolled =
        new QCheckBox(tr("Allow some documents to be classified as &uncontrolled documents."));
    chkAllowUncontrolled->setObjectName(QStringLiteral("chkAllowUncontrolled"));
    connect(chkAllowUncontrolled, &QCheckBox::clicked, this, &SettingsPage::edited);

    Combo3 = new QComboBox;
    Combo3->setObjectName(QStringLiteral("Combo3"));
    connect(Combo3, &QComboBox::activated, this, &SettingsPage::edited);
    auto *sortLabel = new QLabel(tr("Within a manual, documents should be &sorted by :"));
    sortLabel->setBuddy(Combo3);

    treeviewOwnerRights = new QTreeWidget;
    treeviewOwnerRights->setObjectName(QStringLiteral("treeviewOwnerRights"));
    treeviewOwnerRights->setHeaderHidden(true);
    treeviewOwnerRights->setRootIsDecorated(false);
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
    const DocumentOptions options = m_settings.documentOptions();
    chkAllowUncontrolled->setChecked(options.allowUncontrolled);
    Combo3->clear();
    Combo3->addItems({byNumber, byTitle});
    Combo3->setCurrentText(options.sortByNumber ? byNumber : byTitle);
    treeviewOwnerRights->clear();
    for (const OwnerRight &right : options.ownerRights) {
        auto *node = new QTreeWidgetItem(treeviewOwnerRights, {right.text});
        KeyedTreeWidget::setTag(node, right.number);
        node->setCheckState(0, right.granted ? Qt::Checked : Qt::Unchecked);
    }
}

void DocumentOptionsPage::storePage()
{
    DocumentOptions options;
    options.allowUncontrolled = chkAllowUncontrolled->isChecked();
    options.sortByNumber = Combo3->currentText() == byNumber;
    for (int i = 0; i < treeviewOwnerRights->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *node = treeviewOwnerRights->topLevelItem(i);
        options.ownerRights.append({qint16(KeyedTreeWidget::tag(node).toInt()), node->text(0),
                                    node->checkState(0) == Qt::Checked});
    }
    m_settings.setDocumentOptions(options);
}
