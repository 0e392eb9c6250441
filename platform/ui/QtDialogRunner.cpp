/*
 * Runs a dialog modally through QDialog::exec and returns its result code.
 */
#include "platform/ui/QtDialogRunner.h"

#include <QDialog>

int QtDialogRunner::exec(QDialog &dialog)
{
    return dialog.exec();
}
