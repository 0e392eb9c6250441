/*
 * Fills a two-column grid one row at a time, with m_rows as the next free row; finish makes the
 * row after the last the only one that stretches.
 */
#include "platform/ui/FormRows.h"

#include <QAbstractScrollArea>
#include <QLabel>

FormRows::FormRows(QWidget *parent) : QGridLayout(parent)
{
    // Only the field column takes spare width, so labels keep their natural width.
    setColumnStretch(1, 1);
}

QLabel *FormRows::addRow(const QString &labelName, const QString &caption, QWidget *field)
{
    auto *label = new QLabel(caption, parentWidget());
    label->setObjectName(labelName);
    label->setBuddy(field);
    // A scroll area's first line sits below its frame, so the label is pushed down by the frame
    // width plus two pixels and aligned to the top.
    if (const auto *area = qobject_cast<QAbstractScrollArea *>(field)) {
        // Beside a field of many lines, the label stands level with its first line.
        label->setContentsMargins(0, area->frameWidth() + 2, 0, 0);
        addWidget(label, m_rows, 0, Qt::AlignTop);
    } else {
        addWidget(label, m_rows, 0);
    }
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
