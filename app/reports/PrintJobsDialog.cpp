/*
 * Lists the print jobs of this session, newest first, with their time, report, printer and state,
 * and shows the selected job's full message below the list. Each row keeps its message in the
 * first column's user data; the current-item signal copies it into the label, and the first row is
 * made current so that a message is shown when the dialog opens.
 */
#include "app/reports/PrintJobsDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTreeWidget>
#include <QVBoxLayout>

PrintJobsDialog::PrintJobsDialog(const QList<PrintJobNote> &notes, QWidget *parent)
    : QDialog(parent), m_jobs(new QTreeWidget(this)), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("PrintJobs"));
    setWindowTitle(tr("Prints"));
    auto *caption = new QLabel(tr("&Prints of this session:"), this);
    caption->setBuddy(m_jobs);
    m_jobs->setObjectName(QStringLiteral("jobs"));
    m_jobs->setRootIsDecorated(false);
    m_jobs->setHeaderLabels({tr("Time"), tr("Report"), tr("Printer"), tr("State")});
    m_jobs->setAccessibleName(tr("Prints of this session"));
    m_text->setObjectName(QStringLiteral("jobText"));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Room for four lines keeps a long message readable, and the text can be selected to copy it.
    m_text->setMinimumHeight(m_text->fontMetrics().lineSpacing() * 4);
    m_text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The notes are read from the end so that the last note becomes the top row.
    for (auto note = notes.crbegin(); note != notes.crend(); ++note) {
        auto *item = new QTreeWidgetItem(
            m_jobs, {QLocale().toString(note->at.time(), QLocale::ShortFormat), note->job.title,
                     note->job.printer, stateName(note->state)});
        // The first column holds the whole message for the label; the report column shows it as a
        // tooltip.
        item->setData(0, Qt::UserRole, note->text);
        item->setToolTip(1, note->text);
    }
    m_jobs->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(m_jobs, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        m_text->setText(item ? item->data(0, Qt::UserRole).toString() : QString());
    });
    // If there are no rows, the label explains why the list is empty.
    if (m_jobs->topLevelItemCount() > 0)
        m_jobs->setCurrentItem(m_jobs->topLevelItem(0));
    else
        m_text->setText(tr("No report was printed on a printer in this session."));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_jobs, 1);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    resize(560, 360);
}

QString PrintJobsDialog::stateName(PrintJobNote::State state)
{
    switch (state) {
    case PrintJobNote::State::Sent:
        return tr("Sent");
    case PrintJobNote::State::Held:
        return tr("Held");
    case PrintJobNote::State::Stopped:
        return tr("Printer paused");
    case PrintJobNote::State::Done:
        return tr("Printed");
    case PrintJobNote::State::Cancelled:
        return tr("Cancelled");
    case PrintJobNote::State::Aborted:
        return tr("Aborted");
    }
    // Reached only for a value outside the cases above, and gives an empty name.
    return {};
}
