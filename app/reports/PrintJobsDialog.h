#pragma once

#include "platform/report/PrintJobFollower.h"

#include <QDialog>
#include <QList>

class QLabel;
class QTreeWidget;

/// The prints of the session and what became of each (objectName "PrintJobs"), newest first:
/// when, the report, the printer and the state, with the whole of the selected one's last
/// message below the list, so that a text the status bar cuts is read whole.
///
/// Controls: "jobs" (the list), "jobText" (the selected print's message).
class PrintJobsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PrintJobsDialog(const QList<PrintJobNote> &notes, QWidget *parent = nullptr);

    /// The word for `state` in the list ("Held", "Printed").
    static QString stateName(PrintJobNote::State state);

private:
    QTreeWidget *m_jobs;
    QLabel *m_text;
};
