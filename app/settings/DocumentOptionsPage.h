#pragma once

#include "app/settings/SettingsPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTreeWidget;

/// The Document Options page (page 5) of the settings window: whether documents may be
/// uncontrolled, how documents within a manual are sorted, and the rights that a document's
/// owners hold on it.
class DocumentOptionsPage : public SettingsPage
{
    Q_OBJECT
public:
    DocumentOptionsPage(Program &program, DatabaseSettings &settings, QWidget *parent = nullptr);

    void loadPage() override;

protected:
    /// The check box, the order as the entry's text and each owner right by its number.
    SettingValues storedValues() const override;
    SettingValues shownValues() const override;
    void showValues(const SettingValues &values) override;
    void storeValues(const SettingValues &values) override;
    QString settingCaption(const QString &key) const override;

private:
    void buildControls();

    QCheckBox *chkAllowUncontrolled = nullptr;
    QComboBox *Combo3 = nullptr;
    QLabel *m_sortLabel = nullptr;
    QTreeWidget *treeviewOwnerRights = nullptr;
};
