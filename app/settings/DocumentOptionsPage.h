#pragma once

#include "app/settings/SettingsPage.h"

class QCheckBox;
class QComboBox;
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
    void storePage() override;

private:
    void buildControls();

    QCheckBox *chkAllowUncontrolled = nullptr;
    QComboBox *Combo3 = nullptr;
    QTreeWidget *treeviewOwnerRights = nullptr;
};
