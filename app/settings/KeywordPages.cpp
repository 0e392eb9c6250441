/*
 * Implements the two keyword pages. KeywordsPageBase builds the combo, the list and the three
 * buttons. Its Add, Delete and Delete All handlers ask the subclass which fields are chosen, which
 * KeywordList to change and how long a keyword may be. Each change runs as a command and is
 * followed by reload, so the list shows what is stored. KeywordsPage chooses one document or
 * manual field by the data of the combo entry. UserKeywordsPage chooses every user field whose
 * caption equals the combo's text, and it works on the main user's keyword list.
 */
#include "app/settings/KeywordPages.h"

#include "app/common/ColumnSizes.h"
#include "app/common/ListControls.h"
#include "app/common/Program.h"
#include "app/common/frmGetInfo.h"
#include "app/settings/KeywordFields.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/KeywordList.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Recordset.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ScreenReader.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

/// The text Delete All hands the keyword list; it is not used when the whole list goes.
const QString anyKeyword = QStringLiteral("WhatsUp");

} // namespace

// --- What both pages share ------------------------------------------------------------------

void KeywordsPageBase::buildControls(const QString &headingText, const QString &comboName,
                                     const QString &listName, const QStringList &buttonNames)
{
    m_fields = new QComboBox;
    m_fields->setObjectName(comboName);
    m_keywords = new QListWidget;
    m_keywords->setObjectName(listName);
    // The heading names the fields' box; the list holds the keywords of the field chosen.
    SetReadName(*m_fields, tr("Validated field"), headingText);
    m_keywords->setAccessibleName(tr("Keywords"));

    // Captions, actions and buttonNames are matched by index, so buttonNames must hold at least
    // three names.
    const QString captions[] = {tr("&Add"), tr("&Delete"), tr("De&lete All")};
    const std::function<void()> actions[] = {[this] { addKeyword(); }, [this] { deleteKeyword(); },
                                             [this] { deleteAllKeywords(); }};
    auto *buttons = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(captions[i]);
        button->setObjectName(buttonNames[i]);
        connect(button, &QPushButton::clicked, this, actions[i]);
        buttons->addWidget(button);
    }
    buttons->addStretch();

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins({});
    // The heading spans both columns, and row 2 stretches so the list takes the spare height.
    layout->addWidget(heading(QStringLiteral("Label8"), headingText), 0, 0, 1, 2);
    layout->addWidget(m_fields, 1, 0);
    layout->addWidget(m_keywords, 2, 0);
    layout->addLayout(buttons, 2, 1);
    layout->setRowStretch(2, 1);
}

void KeywordsPageBase::showKeywords(const QString &field)
{
    const std::shared_ptr<Recordset> rs = keywords().Recordset(field);
    LoadCombo(*m_keywords, rs.get(), QStringLiteral("Keyword"), {});
}

// The reload runs as a second command whether or not the change succeeded, so the list shows the
// stored state even after a failure. Only the first command's result is returned.
bool KeywordsPageBase::change(const std::function<void()> &change)
{
    const bool changed = command(change);
    command([this] { reload(); });
    return changed;
}

void KeywordsPageBase::addKeyword()
{
    const QStringList fields = chosenFields();
    // With no field chosen it beeps and does not ask for a keyword.
    if (fields.isEmpty()) {
        m_program.messages().beep();
        return;
    }
    QString keyword;
    // Cancelling or entering an empty keyword adds nothing.
    if (!GetInfo(m_program, keyword, tr("New Keyword"), tr("Please enter the new keyword"), {},
                 keywordLength()) ||
        keyword.isEmpty())
        return;
    // The stored lists decide, not the one shown: another session may have added the keyword
    // since it was read.
    bool added = false;
    // AddKeyword stands left of the || so it runs for every field. With fields A and B, if A takes
    // the keyword, the other order would skip B.
    const bool stored = change([&] {
        for (const QString &field : fields)
            added = keywords().AddKeyword(field, keyword) || added;
    });
    // The message needs the change to have run, so a failed change shows none.
    if (stored && !added) {
        m_program.messages().beep();
        m_program.messages().inform(keyword + tr(" is already in this list"), MsgIcon::Exclamation,
                                    this);
    }
}

void KeywordsPageBase::deleteKeyword()
{
    const QStringList fields = chosenFields();
    const QListWidgetItem *selected = m_keywords->currentItem();
    // With no field or no selected keyword there is nothing to delete, so it beeps.
    if (fields.isEmpty() || !selected) {
        m_program.messages().beep();
        return;
    }
    const QString keyword = selected->text();
    change([&] {
        for (const QString &field : fields)
            keywords().DeleteKeyword(field, keyword, false);
    });
}

void KeywordsPageBase::deleteAllKeywords()
{
    const QStringList fields = chosenFields();
    // Unlike Add and Delete, an empty list or an unchosen field returns without a beep.
    if (fields.isEmpty() || m_keywords->count() == 0)
        return;
    change([&] {
        for (const QString &field : fields)
            keywords().DeleteKeyword(field, anyKeyword, true);
    });
}

// --- Keywords of documents and manuals ----------------------------------------------------

KeywordsPage::KeywordsPage(Program &program, DatabaseSettings &settings, QWidget *parent)
    : KeywordsPageBase(program, settings, parent)
{
    buildControls(tr("Add or delete keywords for any of the following 'Validated Text' fields."),
                  QStringLiteral("comboValidatedFields"), QStringLiteral("ListKeywords"),
                  {QStringLiteral("cmdAddKeyword"), QStringLiteral("cmdDeleteKeyword"),
                   QStringLiteral("cmdDeleteAllKeywords")});
    // activated fires only when the user picks an entry.
    connect(m_fields, &QComboBox::activated, this, [this] { command([this] { LoadKeywords(); }); });
}

void KeywordsPage::loadPage()
{
    m_fields->clear();
    for (const KeywordField &field : documentKeywordFields(m_settings))
        m_fields->addItem(field.text, field.field);
    // documentKeywordFields returns four entries, so index 0 exists.
    m_fields->setCurrentIndex(0);
    LoadKeywords();
}

void KeywordsPage::LoadKeywords()
{
    // With no entry chosen, the list is left as it is.
    if (m_fields->currentIndex() >= 0)
        showKeywords(m_fields->currentData().toString());
}

QStringList KeywordsPage::chosenFields() const
{
    if (m_fields->currentIndex() < 0)
        return {};
    return {m_fields->currentData().toString()};
}

KeywordList &KeywordsPage::keywords() const
{
    return *m_settings.session().DataServer()->Keyword();
}

int KeywordsPage::keywordLength() const
{
    // The longest keyword allowed is the size of the Keyword column of ZADKeywords.
    return ColumnSize(QStringLiteral("ZADKeywords"), QStringLiteral("Keyword"));
}

// --- Keywords of the users' own fields ----------------------------------------------------

UserKeywordsPage::UserKeywordsPage(Program &program, DatabaseSettings &settings, QWidget *parent)
    : KeywordsPageBase(program, settings, parent)
{
    buildControls(
        tr("Add or delete keywords for any of the following User 'Validated Text' fields."),
        QStringLiteral("comboUserValidatedFields"), QStringLiteral("lstUserKeywords"),
        {QStringLiteral("cmdAddUserKeyword"), QStringLiteral("cmdDeleteUserKeyword"),
         QStringLiteral("cmdDeleteAlluserKeywords")});
    // The text can be typed or picked but is never added as an entry. Each change of the text
    // reloads the list, so keywords appear only while the text equals a caption.
    m_fields->setEditable(true);
    m_fields->setInsertPolicy(QComboBox::NoInsert);
    connect(m_fields, &QComboBox::editTextChanged, this,
            [this] { command([this] { LoadUserKeywords(); }); });
}

void UserKeywordsPage::loadPage()
{
    // Signals are blocked so that clearing the combo and blanking its text do not reload the
    // keywords.
    const QSignalBlocker blocker(m_fields);
    m_fields->clear();
    m_keywords->clear();
    m_fields->addItems(userKeywordCaptions(m_settings));
    // No entry is chosen and the text is blank, so the page opens with an empty list until a
    // caption is picked.
    m_fields->setCurrentIndex(-1);
    m_fields->setEditText({});
}

void UserKeywordsPage::LoadUserKeywords()
{
    const QString caption = m_fields->currentText();
    // A blank text returns before the list is cleared, so the last list stays shown.
    if (caption.trimmed().isEmpty())
        return;
    m_keywords->clear();
    for (const QString &field : userFieldsCaptioned(m_settings, caption))
        showKeywords(field);
}

QStringList UserKeywordsPage::chosenFields() const
{
    // A field is chosen by its caption; a blank text chooses none (not the unlabelled fields).
    const QString caption = m_fields->currentText();
    // Text made only of spaces counts as blank.
    if (caption.trimmed().isEmpty())
        return {};
    return userFieldsCaptioned(m_settings, caption);
}

KeywordList &UserKeywordsPage::keywords() const
{
    // User keywords come from the main user's data server, not from the database's keyword list.
    return *m_settings.session().MainUser()->DataServer()->Keyword();
}

int UserKeywordsPage::keywordLength() const
{
    return ColumnSize(QStringLiteral("UserKeywords"), QStringLiteral("KeyWord"));
}
