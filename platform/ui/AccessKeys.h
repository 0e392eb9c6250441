#pragma once

#include <QChar>
#include <QSet>
#include <QString>

class QLabel;
class QWidget;

// Access keys (the letter that Alt and the letter reach) for captions that are not known
// before the program runs: the field and menu captions read from the database.

/// The letter that the single ampersand of `text` marks, in upper case; null for none.
QChar accessKeyOf(const QString &text);

/// The text of a control that reads `caption`: each ampersand doubled, so that it shows as one.
QString controlText(const QString &caption);

/// The caption that the control text `text` shows: its access key's ampersand left out, "&&"
/// as one ampersand. The opposite of controlText().
QString captionOf(const QString &text);

/// The text of a control `text` (where "&&" shows an ampersand) with an access key: its own,
/// or else one that `taken` does not hold: the first letter of its last word, else of an
/// earlier word, else its first letter or digit that is free. Without a free one it gets none.
QString withAccessKey(const QString &text, const QSet<QChar> &taken);

/// The access keys of the controls of `control`'s window that can be shown together with it
/// (not those on another page of a tab control or a stack of panels), its own left out.
QSet<QChar> accessKeysBeside(const QWidget &control);

/// Sets the text of `label`, the caption of a field, to `caption` with an access key that no
/// control shown with it uses, so that Alt and the letter put the focus into the field.
void setFieldCaption(QLabel &label, const QString &caption);
