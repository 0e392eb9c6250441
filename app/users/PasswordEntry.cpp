/*
 * Builds a pair of masked password boxes laid out as labelled rows, and checks that the two
 * entries agree before a caller uses the password.
 */
#include "app/users/PasswordEntry.h"

#include "platform/ui/FormRows.h"
#include "platform/ui/MessageService.h"

#include <QLineEdit>

PasswordEntry::PasswordEntry(const QStringList &labelNames, const QStringList &captions,
                             QWidget *parent)
    : QWidget(parent), m_password(new QLineEdit), m_confirm(new QLineEdit)
{
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_confirm->setObjectName(QStringLiteral("txtConfirm"));
    auto *rows = new FormRows(this);
    rows->setContentsMargins(0, 0, 0, 0);
    const QList<QLineEdit *> boxes = {m_password, m_confirm};
    // labelNames and captions are read at indexes 0 and 1, so each list needs at least two
    // entries.
    for (int i = 0; i < boxes.size(); ++i) {
        boxes[i]->setEchoMode(QLineEdit::Password);
        rows->addRow(labelNames.at(i), captions.at(i), boxes[i]);
    }
    rows->finish();
}

bool PasswordEntry::confirmed(MessageService &messages) const
{
    // The comparison is exact and case-sensitive, and two empty boxes count as matching.
    if (m_password->text() == m_confirm->text())
        return true;
    messages.inform(QStringLiteral("Your password does not match your confirming password"),
                    MsgIcon::Exclamation, window());
    return false;
}
