#include "tests/support/ui/PrintDialogChoice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

template <typename Widget> Widget &child(QPrintDialog &dialog, const char *name)
{
    auto *widget = dialog.findChild<Widget *>(QString::fromLatin1(name));
    if (!widget)
        throw std::runtime_error(std::string("the print dialog has no ") + name);
    return *widget;
}

} // namespace

int choosePrint(QPrintDialog &dialog, const PrintDialogChoice &choice)
{
    dialog.show(); // lists the printers and the print to a file
    auto &printers = child<QComboBox>(dialog, "printers");
    const int printer = choice.printer.isEmpty()
                            ? printers.findText(QStringLiteral("Print to File (PDF)"))
                            : printers.findText(choice.printer);
    EXPECT_GE(printer, 0) << "no printer " << choice.printer.toStdString();
    printers.setCurrentIndex(printer);
    if (choice.printer.isEmpty())
        child<QLineEdit>(dialog, "filename").setText(choice.file);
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

    QTimer refused;
    QObject::connect(&refused, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "The print dialog said: " << box->text().toStdString();
            box->reject();
        }
    });
    refused.start(20);
    dialog.accept();
    dialog.hide();
    return dialog.result();
}
