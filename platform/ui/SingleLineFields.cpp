#include "platform/ui/SingleLineFields.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QValidator>

namespace {

/// Takes every text, made as the field shows it.
class ShownTextValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &) const override
    {
        input = SingleLineFields::shownText(input);
        return Acceptable;
    }
};

} // namespace

SingleLineFields::SingleLineFields(QApplication &application)
{
    application.installEventFilter(this);
}

QString SingleLineFields::shownText(QString text)
{
    // The characters a line edit draws as blanks (QLineEdit's display text), and the tab, which
    // it draws as a run of blanks that no stored value should hold.
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
            c == QChar::ObjectReplacementCharacter)
            c = QLatin1Char(' ');
    }
    return text;
}

bool SingleLineFields::eventFilter(QObject *receiver, QEvent *event)
{
    // Every widget is polished once, before it is first shown, when its window has set it up.
    if (event->type() == QEvent::Polish) {
        auto *edit = qobject_cast<QLineEdit *>(receiver);
        if (edit && !edit->validator() && edit->echoMode() == QLineEdit::Normal)
            edit->setValidator(new ShownTextValidator(edit));
    }
    return false;
}
