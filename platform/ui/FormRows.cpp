#include "platform/ui/FormRows.h"

#include <QLabel>

FormRows::FormRows(QWidget *parent) : QGridLayout(parent)
{
    setColumnStretch(1, 1);
}

QLabel *FormRows::addRow(const QString &labelName, const QString &caption, QWidget *field)
{
    auto *label = new QLabel(caption, parentWidget());
    label->setObjectName(labelName);
    label->setBuddy(field);
    addWidget(label, m_rows, 0);
    addWidget(field, m_rows++, 1);
    return label;
}

void FormRows::addWide(QWidget *widget)
{
    addWidget(widget, m_rows++, 0, 1, 2);
}

void FormRows::finish()
{
    setRowStretch(m_rows, 1);
}
