#pragma once

#include "app/settings/SettingsPage.h"

class KeywordList;
class QComboBox;
class QListWidget;
class QPushButton;

/// What the two keyword pages share: a field chosen in a combo box, its keywords in a list,
/// and Add, Delete and Delete All, each stored at once and followed by the list shown again
/// from what is stored. Apply plays no part.
class KeywordsPageBase : public SettingsPage
{
    Q_OBJECT
public:
    using SettingsPage::SettingsPage;

protected:
    /// Builds the page's controls under `headingText`, with the names of the field combo,
    /// the list and the three buttons.
    void buildControls(const QString &headingText, const QString &comboName,
                       const QString &listName, const QStringList &buttonNames);

    /// The fields the combo box stands for now; empty when none is chosen.
    virtual QStringList chosenFields() const = 0;
    /// The keyword lists of the fields.
    virtual KeywordList &keywords() const = 0;
    /// The longest keyword the lists hold.
    virtual int keywordLength() const = 0;
    /// Shows the keywords stored for the chosen fields again.
    virtual void reload() = 0;

    /// Fills the list with the keywords of `field` (emptied first).
    void showKeywords(const QString &field);

    QComboBox *m_fields = nullptr;
    QListWidget *m_keywords = nullptr;

private:
    /// Asks for a new keyword and adds it to every chosen field whose stored list does not hold
    /// it yet in any letter case; tells the user when none took it.
    void addKeyword();
    /// Removes the selected keyword from every chosen field.
    void deleteKeyword();
    /// Removes every keyword of the chosen fields.
    void deleteAllKeywords();
    /// Runs `change` as a command, then shows the list again from what is stored; false when
    /// `change` threw or did not run.
    bool change(const std::function<void()> &change);
};

/// The Keywords page (page 3): the keyword lists of the validated fields of documents and
/// manuals (`DocUser1`, `DocUser2`, `ManUser1`, `ManUser2`), kept in the database.
class KeywordsPage : public KeywordsPageBase
{
    Q_OBJECT
public:
    KeywordsPage(Program &program, DatabaseSettings &settings, QWidget *parent = nullptr);

    void loadPage() override;

    /// Fills `ListKeywords` with the keywords of the field chosen in `comboValidatedFields`.
    void LoadKeywords();

protected:
    QStringList chosenFields() const override;
    KeywordList &keywords() const override;
    int keywordLength() const override;
    void reload() override { LoadKeywords(); }
};

/// The User Keywords page (page 8): the keyword lists of the users' own fields of the type
/// "Validated Text", kept in the user and action data set. A field is chosen by its caption;
/// fields that share the caption share the keywords.
class UserKeywordsPage : public KeywordsPageBase
{
    Q_OBJECT
public:
    UserKeywordsPage(Program &program, DatabaseSettings &settings, QWidget *parent = nullptr);

    void loadPage() override;

    /// Fills `lstUserKeywords` with the keywords of the fields whose caption is the text of
    /// `comboUserValidatedFields`; a blank text changes nothing.
    void LoadUserKeywords();

protected:
    QStringList chosenFields() const override;
    KeywordList &keywords() const override;
    int keywordLength() const override;
    void reload() override { LoadUserKeywords(); }
};
