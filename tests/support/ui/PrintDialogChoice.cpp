/*
 * Fills the print dialog's controls, found by objectName, from a PrintDialogChoice and clicks its
 * Print button, so the dialog's own accept path runs. It then hides the dialog and returns its
 * result. A control that cannot be found throws, naming the control.
 */
#include "tests/support/ui/PrintDialogChoice.h"

#include "app/reports/PrintDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

template <typename Widget> Widget &child(PrintDialog &dialog, const char *name)
{
    // Throws std::runtime_error, so a renamed control in PrintDialog stops the test with its name
    // instead of touching a null pointer.
    auto *widget = dialog.findChild<Widget *>(QString::fromLatin1(name));
    if (!widget)
        throw std::runtime_error(std::string("the print dialog has no ") + name);
    return *widget;
}

} // namespace

int choosePrint(PrintDialog &dialog, const PrintDialogChoice &choice)
{
    auto &printers = child<QComboBox>(dialog, "printers");
    // An empty printer means printing to file, picked by the dialog's to-file entry; findText
    // returns -1 when the text is absent, which the EXPECT reports.
    const int printer =
        printers.findText(choice.printer.isEmpty() ? PrintDialog::toFileEntry() : choice.printer);
    EXPECT_GE(printer, 0) << "no printer " << choice.printer.toStdString();
    printers.setCurrentIndex(printer);
    if (choice.printer.isEmpty())
        child<QLineEdit>(dialog, "filename").setText(choice.file);
    // Current Page wins when both it and a page range are set.
    if (choice.currentPage) {
        child<QAbstractButton>(dialog, "printCurrentPage").setChecked(true);
    } else if (!choice.pages.isEmpty()) {
        child<QAbstractButton>(dialog, "pagesRadioButton").setChecked(true);
        child<QLineEdit>(dialog, "pagesLineEdit").setText(choice.pages);
    }
    if (!choice.pageSet.isEmpty()) {
        auto &set = child<QComboBox>(dialog, "pageSetCombo");
        EXPECT_TRUE(set.isEnabled());
        set.setCurrentIndex(set.findText(choice.pageSet));
    }
    child<QSpinBox>(dialog, "copies").setValue(choice.copies);
    child<QCheckBox>(dialog, "collate").setChecked(choice.collate);
    // Only a button whose text is exactly "&Print" is clicked; the ampersand marks its access key.
    for (QAbstractButton *button : dialog.findChild<QDialogButtonBox *>()->buttons()) {
        if (button->text() == QStringLiteral("&Print"))
            button->click();
    }
    dialog.hide();
    return dialog.result();
}
