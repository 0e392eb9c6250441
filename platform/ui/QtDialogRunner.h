#pragma once

#include "platform/ui/DialogRunner.h"

/// Runs a dialog with QDialog::exec.
class QtDialogRunner : public DialogRunner
{
public:
    int exec(QDialog &dialog) override;
};
