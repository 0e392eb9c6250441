/*
 * Asks about one misspelled word, showing its context, a replacement field and a list of
 * suggestions. The constructor copies the question, builds the controls, lists the question's
 * suggestions and fills the field with the first suggestion, or with the word itself when there is
 * none. Each deciding button goes through decide, which stores the action with the field's text as
 * the answer and accepts; Cancel rejects and leaves the default answer. Suggest asks the question
 * for suggestions for the field's text and keeps the dialog open. updateButtons runs on every edit
 * of the field.
 */
#include "platform/ui/SpellWordDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

/// How much text the dialog shows on either side of the word, at most.
constexpr qsizetype contextReach = 80;

/// The text around the word, cut at blanks, as rich text with the word marked.
QString contextHtml(const QString &text, qsizetype offset, qsizetype length)
{
    // The start is at most contextReach (80) characters before the word, and never below 0.
    qsizetype from = qMax<qsizetype>(0, offset - contextReach);
    // Moves the start past the first blank after it, so the context begins at a word. Example:
    // offset 200 gives from 120; a blank at 125 gives 126; if the first blank is at 203, inside or
    // past the word, the start stays at 120.
    if (from > 0) {
        const qsizetype blank = text.indexOf(u' ', from);
        from = blank < 0 || blank >= offset ? from : blank + 1;
    }
    // The end is at most 80 characters after the word, clamped to the text's size.
    qsizetype to = qMin(text.size(), offset + length + contextReach);
    if (to < text.size()) {
        const qsizetype blank = text.lastIndexOf(u' ', to);
        // Cuts back to the last blank at or before the end, unless that blank lies within or
        // before the word. Example: offset 200, length 5 and a 1000-character text give 285; a
        // blank at 280 gives 280.
        to = blank <= offset + length ? to : blank;
    }
    // simplified() turns line breaks and runs of blanks into one blank and trims both ends.
    // Escaping makes characters such as < and & show as text in the rich-text label.
    const auto plain = [&](qsizetype start, qsizetype end) {
        return text.mid(start, end - start).simplified().toHtmlEscaped();
    };
    // An ellipsis marks each side where the text was cut.
    const QString before = (from > 0 ? QStringLiteral("… ") : QString()) + plain(from, offset);
    const QString after =
        plain(offset + length, to) + (to < text.size() ? QStringLiteral(" …") : QString());
    // simplified() drops the blanks next to the word: put back those that were there.
    const QString gapBefore =
        offset > from && text[offset - 1].isSpace() ? QStringLiteral(" ") : QString();
    const QString gapAfter =
        offset + length < to && text[offset + length].isSpace() ? QStringLiteral(" ") : QString();
    // The word is escaped too, and marked in bold red.
    return before + gapBefore + QStringLiteral("<b><font color=\"#c00000\">") +
           text.mid(offset, length).toHtmlEscaped() + QStringLiteral("</font></b>") + gapAfter +
           after;
}

} // namespace

SpellWordDialog::SpellWordDialog(const MisspelledWordQuestion &question, QWidget *parent)
    : QDialog(parent), m_question(question)
{
    setObjectName(QStringLiteral("SpellWordDialog"));
    setWindowTitle(tr("Spelling"));
    buildControls();
    // "(no suggestions)" appears only if the question says suggestions were actually sought.
    showSuggestions(m_question.suggestions, m_question.suggested);
    // When there are no suggestions the field holds the word itself, so updateButtons leaves
    // Change and Change All disabled.
    m_changeTo->setText(m_question.suggestions.value(0, m_question.word));
    // Selected and focused, so typing at once replaces the proposal.
    m_changeTo->selectAll();
    m_changeTo->setFocus();
    updateButtons();
}

void SpellWordDialog::buildControls()
{
    m_context = new QLabel(contextHtml(m_question.text, m_question.offset, m_question.word.size()));
    m_context->setObjectName(QStringLiteral("context"));
    m_context->setTextFormat(Qt::RichText);
    m_context->setWordWrap(true);
    m_context->setFrameShape(QFrame::StyledPanel);
    // Together with word wrap, this keeps a long context from shrinking the label to a narrow
    // column.
    m_context->setMinimumWidth(320);
    m_context->setMargin(4);
    m_changeTo = new QLineEdit;
    m_changeTo->setObjectName(QStringLiteral("changeTo"));
    m_suggestions = new QListWidget;
    m_suggestions->setObjectName(QStringLiteral("suggestions"));

    const auto label = [](const QString &text, QWidget *buddy) {
        auto *shown = new QLabel(text);
        shown->setBuddy(buddy);
        return shown;
    };
    auto *fields = new QVBoxLayout;
    if (!m_question.notice.isEmpty()) {
        auto *notice = new QLabel(m_question.notice);
        notice->setObjectName(QStringLiteral("notice"));
        // Plain text, so the notice is never read as markup.
        notice->setTextFormat(Qt::PlainText);
        notice->setWordWrap(true);
        fields->addWidget(notice);
    }
    fields->addWidget(new QLabel(tr("Not in dictionary:")));
    fields->addWidget(m_context);
    // The buddy lets the label's mnemonic move focus to the field.
    fields->addWidget(label(tr("C&hange to:"), m_changeTo));
    fields->addWidget(m_changeTo);
    fields->addWidget(label(tr("Suggestio&ns:"), m_suggestions));
    fields->addWidget(m_suggestions, 1);

    auto *buttons = new QVBoxLayout;
    const auto button = [&](const QString &name, const QString &text) {
        auto *made = new QPushButton(text);
        made->setObjectName(name);
        buttons->addWidget(made);
        return made;
    };
    m_ignore = button(QStringLiteral("ignore"), tr("&Ignore"));
    m_ignoreAll = button(QStringLiteral("ignoreAll"), tr("I&gnore All"));
    m_change = button(QStringLiteral("change"), tr("&Change"));
    m_changeAll = button(QStringLiteral("changeAll"), tr("Change A&ll"));
    m_add = button(QStringLiteral("add"), tr("&Add"));
    m_suggest = button(QStringLiteral("suggest"), tr("&Suggest"));
    buttons->addStretch(1);
    m_cancel = button(QStringLiteral("cancel"), tr("Cancel"));
    // updateButtons disables Add from canAdd; this tip is given only when no notice is shown.
    if (!m_question.canAdd && m_question.notice.isEmpty())
        m_add->setToolTip(tr("No custom dictionary is chosen in the spelling options."));

    auto *layout = new QGridLayout(this);
    layout->addLayout(fields, 0, 0);
    layout->addLayout(buttons, 0, 1);
    // Only the fields column takes extra width; the buttons keep theirs.
    layout->setColumnStretch(0, 1);

    connect(m_ignore, &QPushButton::clicked, this, [this] { decide(WordAction::Ignore); });
    connect(m_ignoreAll, &QPushButton::clicked, this, [this] { decide(WordAction::IgnoreAll); });
    connect(m_change, &QPushButton::clicked, this, [this] { decide(WordAction::Change); });
    connect(m_changeAll, &QPushButton::clicked, this, [this] { decide(WordAction::ChangeAll); });
    connect(m_add, &QPushButton::clicked, this, [this] { decide(WordAction::Add); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Stays open. lookedFor is true, so an empty result shows "(no suggestions)".
    connect(m_suggest, &QPushButton::clicked, this,
            [this] { showSuggestions(m_question.suggest(m_changeTo->text()), true); });
    connect(m_changeTo, &QLineEdit::textChanged, this, &SpellWordDialog::updateButtons);
    // The placeholder item has NoItemFlags, so choosing it does not copy its text into the field.
    // currentItem is null after the list is cleared.
    connect(m_suggestions, &QListWidget::currentTextChanged, this, [this](const QString &text) {
        if (m_suggestions->currentItem() &&
            (m_suggestions->currentItem()->flags() & Qt::ItemIsEnabled))
            m_changeTo->setText(text);
    });
    // The single click that came before has already put the item's text into the field, which
    // decide then reads.
    connect(m_suggestions, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        if (item->flags() & Qt::ItemIsEnabled)
            decide(WordAction::Change);
    });
}

void SpellWordDialog::showSuggestions(const QStringList &suggestions, bool lookedFor)
{
    // Clearing first replaces the old list instead of adding to it.
    m_suggestions->clear();
    m_suggestions->addItems(suggestions);
    if (suggestions.isEmpty() && lookedFor) {
        auto *none = new QListWidgetItem(tr("(no suggestions)"), m_suggestions);
        none->setFlags(Qt::NoItemFlags);
    }
}

void SpellWordDialog::updateButtons()
{
    // Example: with the word "teh" and "teh" in the field, Change and Change All are disabled and
    // Ignore is the default button.
    const bool changed = m_changeTo->text() != m_question.word;
    m_change->setEnabled(changed);
    m_changeAll->setEnabled(changed);
    m_add->setEnabled(m_question.canAdd);
    // Enter takes the replacement when there is one, and passes the word otherwise.
    m_change->setDefault(changed);
    m_ignore->setDefault(!changed);
}

void SpellWordDialog::decide(WordAction action)
{
    // The field's text is stored with every action, including Ignore and Add.
    m_answer = {action, m_changeTo->text()};
    accept();
}
