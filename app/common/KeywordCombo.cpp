/*
 * Builds editable keyword combo boxes and offers to add a typed text to a keyword list. An event
 * filter on each box runs the given function on focus-out when LeavesField says the user left the
 * field. OfferNewKeyword checks the list, asks the user, and adds an accepted text to both the
 * list and the box. A file-wide flag marks a keyword question as up, so no second offer starts
 * meanwhile.
 */
#include "app/common/KeywordCombo.h"

#include "app/common/ListControls.h"
#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/KeywordList.h"
#include "outside/redoda/riRozaVaroze.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFocusEvent>
#include <QScopedValueRollback>
#include <QSignalBlocker>

namespace {

/// Runs a function when the user leaves the watched widget.
class FocusOutWatcher : public QObject
{
public:
    FocusOutWatcher(QObject *parent, std::function<void()> focusOut)
        : QObject(parent), m_focusOut(std::move(focusOut))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut && LeavesField(*static_cast<QFocusEvent *>(event)))
            m_focusOut();
        // Returning false lets the focus event reach the combo box as usual.
        return false;
    }

private:
    std::function<void()> m_focusOut;
};

/// True while a keyword question is up.
bool keywordQuestionUp = false;

/// True while a question is up: a keyword question, or a modal box over `window`.
bool questionUp(const QWidget *window)
{
    const QWidget *modal = QApplication::activeModalWidget();
    // A modal box that is the combo box's own window does not count, so a keyword field on a modal
    // dialog can still ask.
    return keywordQuestionUp || (modal && modal != window);
}

} // namespace

bool LeavesField(const QFocusEvent &event)
{
    switch (event.reason()) {
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
    case Qt::ActiveWindowFocusReason:
        return false;
    default:
        return true;
    }
}

QComboBox *KeywordBox(const QString &name)
{
    auto *combo = new QComboBox;
    combo->setObjectName(name);
    combo->setEditable(true);
    // NoInsert stops Enter from adding the typed text as an item; here only OfferNewKeyword adds
    // items.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(16);
    return combo;
}

QComboBox *NewKeywordCombo(Program &program, const QString &name,
                           const std::function<void()> &focusOut)
{
    QComboBox *combo = KeywordBox(name);
    combo->completer()->setCaseSensitivity(Qt::CaseSensitive);
    // The lambda holds `program` by reference, so the Program must outlive the combo box.
    QObject::connect(combo, &QComboBox::editTextChanged, combo,
                     [&program, combo] { LimitComboText(*combo, 50, program.messages()); });
    // The watcher is the combo box's child and is deleted with it.
    combo->installEventFilter(new FocusOutWatcher(combo, focusOut));
    return combo;
}

void OfferNewKeyword(Program &program, KeywordList &keywords, QComboBox &combo,
                     const QString &field, const QString &listName)
{
    const QString text = combo.currentText();
    if (text.trimmed().isEmpty() || questionUp(combo.window()))
        return;
    // The list is checked before asking, so a known keyword raises no question.
    if (keywords.Contains(field, text))
        return;
    // Sets the flag for the rest of this call and restores it on every exit, including an
    // exception.
    const QScopedValueRollback asking(keywordQuestionUp, true);
    // Another session may add the keyword while the question is up: then the list keeps one.
    if (!AskAddToList(program, text, listName) || !keywords.AddKeyword(field, text))
        return;
    // Blocked signals keep the new item and the restored text from firing editTextChanged, and so
    // from the length check. setEditText puts back the typed text, which adding the first item to
    // an empty combo box would replace.
    const QSignalBlocker block(&combo);
    combo.addItem(text);
    combo.setEditText(text);
}

void OfferNewKeyword(Program &program, QComboBox &combo, const QString &field,
                     const QString &listName)
{
    OfferNewKeyword(program, *program.oZAD->DataServer()->Keyword(), combo, field, listName);
}
