#pragma once

#include <QGridLayout>

class QLabel;

/// The field area of a window: rows of a label and its field in two columns, fields growing
/// with the window, and a last row that takes the spare height so the rows stay at the top.
///
///     auto *rows = new FormRows(page);
///     rows->addRow(QStringLiteral("Label1"), tr("&Title:"), txtDocTitle);
///     rows->addWide(chkControlled);
///     rows->finish();
class FormRows : public QGridLayout
{
    Q_OBJECT
public:
    /// A layout of rows set on `parent`.
    explicit FormRows(QWidget *parent);

    /// Adds a row: a label named `labelName` with `caption` (its mnemonic focuses `field`)
    /// and the field. Returns the label, whose caption the window may change later.
    QLabel *addRow(const QString &labelName, const QString &caption, QWidget *field);
    /// Adds a row of one widget across both columns.
    void addWide(QWidget *widget);
    /// Adds the last row, which takes the spare height.
    void finish();

private:
    int m_rows = 0; // QGridLayout counts one row before any is added
};
