/*
 * Builds a dialog whose controls start from a SpellChecker's options and, once the user accepts,
 * copies them back into it. The constructor reads the checker once, through buildControls, and
 * keeps no link to it afterwards. applyTo later writes the state of the controls into whatever
 * checker it is given. edit joins the two around a DialogRunner, so the checker is only touched
 * when the user accepts.
 */
#include "platform/ui/SpellOptionsDialog.h"

#include "platform/spell/HunspellDictionary.h"
#include "platform/spell/SpellChecker.h"
#include "platform/ui/DialogRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The box is added to a layout that already belongs to a group box, so that group box becomes its
// parent and deletes it.
QCheckBox *checkBox(const QString &name, const QString &text, bool checked, QLayout *layout)
{
    auto *box = new QCheckBox(text);
    box->setObjectName(name);
    box->setChecked(checked);
    layout->addWidget(box);
    return box;
}

} // namespace

SpellOptionsDialog::SpellOptionsDialog(const SpellChecker &spell, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SpellOptionsDialog"));
    setWindowTitle(tr("Spelling Options"));
    buildControls(spell);
}

void SpellOptionsDialog::buildControls(const SpellChecker &spell)
{
    auto *ignore = new QGroupBox(tr("Do not check"));
    auto *ignoreLayout = new QVBoxLayout(ignore);
    m_ignoreFullCaps = checkBox(QStringLiteral("IgnoreFullCaps"), tr("Words in &capitals"),
                                spell.IgnoreFullCaps(), ignoreLayout);
    m_ignorePartialNumbers =
        checkBox(QStringLiteral("IgnorePartialNumbers"), tr("Words with &digits"),
                 spell.IgnorePartialNumbers(), ignoreLayout);
    // This option and ExactMatch are bits of SpellOptions() rather than getters of their own; the
    // masked value becomes the box's checked state, where nonzero means checked.
    m_ignorePureNumbers =
        checkBox(QStringLiteral("IgnorePureNumbers"), tr("&Numbers"),
                 spell.SpellOptions() & SpellChecker::IgnorePureNumbers, ignoreLayout);

    auto *checking = new QGroupBox(tr("Checking"));
    auto *checkingLayout = new QVBoxLayout(checking);
    m_exactMatch = checkBox(QStringLiteral("ExactMatch"), tr("Letter case must &match"),
                            spell.SpellOptions() & SpellChecker::ExactMatch, checkingLayout);
    m_allowJoinedWords = checkBox(QStringLiteral("AllowJoinedWords"), tr("Accept &joined words"),
                                  spell.AllowJoinedWords(), checkingLayout);
    m_replaceRecheck = checkBox(QStringLiteral("ReplaceRecheck"), tr("&Recheck replacements"),
                                spell.ReplaceRecheck(), checkingLayout);
    m_autoSuggest = checkBox(QStringLiteral("AutoSuggest"), tr("&Suggest replacements at once"),
                             spell.AutoSuggest(), checkingLayout);
    m_suggestionsLimit = new QSpinBox;
    m_suggestionsLimit->setObjectName(QStringLiteral("SuggestionsLimit"));
    // setValue clamps a stored limit outside 0 to 32767 to the nearest end, and applyTo then
    // writes back the clamped value.
    m_suggestionsLimit->setRange(0, 32767);
    m_suggestionsLimit->setValue(spell.SuggestionsLimit());
    auto *limitRow = new QFormLayout;
    limitRow->addRow(tr("Suggestions at m&ost:"), m_suggestionsLimit);
    checkingLayout->addLayout(limitRow);

    auto *dictionaries = new QGroupBox(tr("Dictionaries"));
    auto *dictionaryRows = new QFormLayout(dictionaries);
    m_standardDictionary = new QComboBox;
    m_standardDictionary->setObjectName(QStringLiteral("StandardDictionary"));
    // The list holds the installed dictionaries; below, the stored name is appended when it is
    // missing, so setCurrentText always has an item to select.
    m_standardDictionary->addItems(HunspellDictionary::installedNames());
    // A stored dictionary that is not installed stays visible, so that it is not changed
    // unnoticed.
    if (m_standardDictionary->findText(spell.StandardDictionary()) < 0)
        m_standardDictionary->addItem(spell.StandardDictionary());
    m_standardDictionary->setCurrentText(spell.StandardDictionary());
    m_customDictionary = new QLineEdit(spell.CustomDictionary());
    m_customDictionary->setObjectName(QStringLiteral("CustomDictionary"));
    m_customDictionary->setPlaceholderText(tr("None"));
    // About 32 average characters wide, so a typical file name shows without scrolling.
    m_customDictionary->setMinimumWidth(fontMetrics().averageCharWidth() * 32);
    m_customDictionary->setToolTip(tr("The file of the words you add, in your data folder "
                                      "(%1) unless you give a full path.")
                                       .arg(QDir::toNativeSeparators(spell.userFolder())));
    dictionaryRows->addRow(tr("S&tandard:"), m_standardDictionary);
    dictionaryRows->addRow(tr("C&ustom:"), m_customDictionary);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    // The dialog takes its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(ignore);
    layout->addWidget(checking);
    layout->addWidget(dictionaries);
    layout->addWidget(buttons);
}

// Every option is written from its control, whether or not the user changed it.
void SpellOptionsDialog::applyTo(SpellChecker &spell) const
{
    spell.setIgnoreFullCaps(m_ignoreFullCaps->isChecked());
    spell.setIgnorePartialNumbers(m_ignorePartialNumbers->isChecked());
    spell.setAllowJoinedWords(m_allowJoinedWords->isChecked());
    spell.setReplaceRecheck(m_replaceRecheck->isChecked());
    spell.setAutoSuggest(m_autoSuggest->isChecked());
    spell.setSuggestionsLimit(m_suggestionsLimit->value());
    // IgnorePureNumbers and ExactMatch share one setter, which takes the flag and the box's state.
    spell.setSpellOptions(SpellChecker::IgnorePureNumbers, m_ignorePureNumbers->isChecked());
    spell.setSpellOptions(SpellChecker::ExactMatch, m_exactMatch->isChecked());
    spell.setStandardDictionary(m_standardDictionary->currentText());
    // Blanks at either end alone do not count as a change: with "user.dic" stored, " user.dic "
    // makes no call. When the name differs otherwise, the text is passed as typed.
    if (m_customDictionary->text().trimmed() != spell.CustomDictionary())
        spell.setCustomDictionary(m_customDictionary->text());
}

// The dialog lives on the stack for this one run; on anything but acceptance `spell` is left
// untouched and false is returned.
bool SpellOptionsDialog::edit(DialogRunner &dialogs, SpellChecker &spell, QWidget *parent)
{
    SpellOptionsDialog dialog(spell, parent);
    if (dialogs.exec(dialog) != QDialog::Accepted)
        return false;
    dialog.applyTo(spell);
    return true;
}
