#pragma once

class QDialog;

/// Runs modal dialogs. Windows never call QDialog::exec themselves: they hand the dialog to
/// this service, which tests replace by one that fills the dialog in and answers at once.
class DialogRunner
{
public:
    virtual ~DialogRunner() = default;

    /// Shows `dialog` modally and returns its result (QDialog::Accepted or Rejected, or the
    /// value the dialog gave QDialog::done).
    virtual int exec(QDialog &dialog) = 0;
};
