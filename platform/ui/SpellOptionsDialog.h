#pragma once

#include <QDialog>

class DialogRunner;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class SpellChecker;

/// The spelling options dialog: what the checker ignores, how it checks and suggests, and
/// its standard and custom dictionaries. The controls are named after the options.
class SpellOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    /// A dialog showing the options of `spell`.
    explicit SpellOptionsDialog(const SpellChecker &spell, QWidget *parent = nullptr);

    /// Gives the options shown to `spell`.
    void applyTo(SpellChecker &spell) const;

    /// Runs the dialog through `dialogs` and, when the user accepts it, gives the options to
    /// `spell`; returns whether the user accepted.
    static bool edit(DialogRunner &dialogs, SpellChecker &spell, QWidget *parent = nullptr);

private:
    void buildControls(const SpellChecker &spell);

    QCheckBox *m_ignoreFullCaps;
    QCheckBox *m_ignorePartialNumbers;
    QCheckBox *m_ignorePureNumbers;
    QCheckBox *m_autoSuggest;
    QCheckBox *m_allowJoinedWords;
    QCheckBox *m_replaceRecheck;
    QCheckBox *m_exactMatch;
    QSpinBox *m_suggestionsLimit;
    QComboBox *m_standardDictionary;
    QLineEdit *m_customDictionary;
};
