#pragma once

#include "app/settings/DatabaseSettings.h"

#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>

class Program;
class QLabel;

/// The settings of a page by key, each in the form the page shows it: a text, true or false,
/// or the text of the entry chosen.
using SettingValues = QVariantMap;

/// A page of the database settings window (frmAdministrator): one panel of controls for a
/// group of settings. The window shows a page through loadPage(), and applies it by
/// checkPage(), then storePage() inside DatabaseSettings::apply, then pageApplied().
///
/// Other administrators may change the settings while the page shows them. The page keeps the
/// values it loaded, and an apply stores, over what is stored now, only the settings its user
/// changed against them; a setting the user changed that another session stored since with
/// another value refuses the apply (3197), naming it by its caption. Either way the page then
/// shows what is stored now in the settings its user left alone and keeps the user's values
/// in the others, which the next apply stores knowingly (takeStoredValues, as the record
/// windows do).
class SettingsPage : public QWidget
{
    Q_OBJECT
public:
    SettingsPage(Program &program, DatabaseSettings &settings, QWidget *parent = nullptr);

    /// Shows the stored values. Called each time the page is shown, after the held settings
    /// were read again.
    virtual void loadPage();

    /// Checks the page's input and asks what must be asked before it is stored; false when the
    /// page refuses its input, having told the user why. Nothing is written here.
    virtual bool checkPage() { return true; }

    /// Puts the settings its user changed into the held settings, the others as stored now
    /// (the apply has read them again in its transaction), and shows these values. Runs inside
    /// the apply and asks nothing. Throws DataError 3197 when another session stored since
    /// another value of a setting the user changed; nothing is put then.
    void storePage();

    /// The switch of the user and action data set that the apply makes, as checkPage()
    /// decided it; none by default.
    virtual std::optional<UserDataSetSwitch> pendingSwitch() const { return std::nullopt; }

    /// The apply stored the page: what is stored now is what the page loaded. A page that
    /// tells the user what follows from the apply does so here.
    virtual void pageApplied();

    /// The caption of a setting whose control or label reads `text`: what it shows, without a
    /// closing colon or full stop.
    static QString captionText(const QString &text);

signals:
    /// The user changed something the page has not stored yet.
    void edited();

protected:
    /// The page's settings as held (stored), by key; none for a page that acts at once.
    virtual SettingValues storedValues() const { return {}; }
    /// The page's settings as its controls show them, with the keys of storedValues().
    virtual SettingValues shownValues() const { return {}; }
    /// Shows `values` (every setting of the page) in the controls.
    virtual void showValues(const SettingValues &values) { Q_UNUSED(values) }
    /// Puts `values` (every setting of the page) into the held settings.
    virtual void storeValues(const SettingValues &values) { Q_UNUSED(values) }
    /// The caption of the setting `key`, as the page shows it.
    virtual QString settingCaption(const QString &key) const { return key; }

    /// Runs a command of the page's own (a button), showing what it throws; false when it
    /// threw or another command of the page was running.
    bool command(const std::function<void()> &run);

    /// A heading label in word-wrapped text, named `name`.
    static QLabel *heading(const QString &name, const QString &text);

    Program &m_program;
    DatabaseSettings &m_settings;

private:
    bool m_commandBusy = false;
    /// The values the page loaded, or found stored after an apply.
    SettingValues m_loaded;
};
