#pragma once

#include <QObject>
#include <QPointer>

class QDialog;
class QPrintDialog;

/// What the program changes in Qt's print dialog while the object lives:
/// - the dialog fits small screens: what lies above its buttons scrolls (ScrollAboveButtons),
///   and whenever it shows more (its printers filled in, its Options) it grows to show it, but
///   only as far as the screen (GrowWithinScreen); so does the dialog of a printer's
///   properties;
/// - the properties offer no paper, orientation or margins, which a print does not take from
///   there (a report is printed on the paper it was laid out on, with its own margins), but
///   keep pages per sheet, which the print system applies;
/// - where no printer is offered because the print server cannot be reached, the dialog says
///   so at its top ("printServerMissing"), with what to do.
class PrintDialogAdjuster : public QObject
{
    Q_OBJECT
public:
    explicit PrintDialogAdjuster(QPrintDialog &dialog);
    ~PrintDialogAdjuster() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Fits the properties dialog and takes out the page choices a print ignores.
    void adjustProperties(QDialog &properties);

    QPointer<QPrintDialog> m_dialog;
};
