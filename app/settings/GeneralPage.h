#pragma once

#include "app/settings/SettingsPage.h"

class QLineEdit;
class QPushButton;

/// The General page (page 1) of the settings window: the company name printed on reports and
/// the report logo, the file "Logo.BMP" in the database's folder. The name waits for Apply;
/// Change Logo replaces the logo file at once.
class GeneralPage : public SettingsPage
{
    Q_OBJECT
public:
    GeneralPage(Program &program, DatabaseSettings &settings, QWidget *parent = nullptr);

    void loadPage() override;

protected:
    SettingValues storedValues() const override;
    SettingValues shownValues() const override;
    void showValues(const SettingValues &values) override;
    void storeValues(const SettingValues &values) override;
    QString settingCaption(const QString &key) const override;

private:
    void buildControls();
    void showLogo();
    void changeLogo();

    QLineEdit *txtCompanyName = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Picture2 = nullptr;
    QPushButton *cmdChangeLogo = nullptr;
};
