/*
 * Shows and edits the company name and the report logo. The name goes through the SettingsPage
 * value methods under the single key companyName, so it is saved only with the page's values. The
 * logo is not a setting value but a file at ReportLogoPath; it is shown unscaled in a fixed box
 * and replaced by Change Logo at once.
 */
#include "app/settings/GeneralPage.h"

#include "app/common/FileChoosers.h"
#include "app/common/Program.h"
#include "app/common/WindowHelpers.h"
#include "app/reports/ReportFiles.h"
#include "platform/files/FileOps.h"
#include "platform/ui/FormRows.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

namespace {

/// The box the logo is shown in, in pixels: the logo is shown as it is, not scaled.
constexpr QSize logoBox(180, 90);
// Longer text that is typed or pasted is cut to 50 characters by the line edit.
constexpr int companyNameLength = 50;
const QString companyName = QStringLiteral("CompanyName");

} // namespace

GeneralPage::GeneralPage(Program &program, DatabaseSettings &settings, QWidget *parent)
    : SettingsPage(program, settings, parent)
{
    buildControls();
}

void GeneralPage::buildControls()
{
    txtCompanyName = new QLineEdit;
    txtCompanyName->setObjectName(QStringLiteral("txtCompanyName"));
    txtCompanyName->setMaxLength(companyNameLength);
    connect(txtCompanyName, &QLineEdit::textEdited, this, &SettingsPage::edited);

    Picture2 = new QLabel;
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setFixedSize(logoBox);
    Picture2->setFrameShape(QFrame::StyledPanel);
    Picture2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture2->setBackgroundRole(QPalette::Base);
    Picture2->setAutoFillBackground(true);

    cmdChangeLogo = new QPushButton(tr("Change &Logo"));
    cmdChangeLogo->setObjectName(QStringLiteral("cmdChangeLogo"));
    connect(cmdChangeLogo, &QPushButton::clicked, this,
            [this] { command([this] { changeLogo(); }); });

    auto *rows = new FormRows(this);
    Label2 = rows->addRow(QStringLiteral("Label2"), tr("Your company &name is:"), txtCompanyName);
    rows->addRow(QStringLiteral("Label3"), tr("Use this logo on reports:"), Picture2);
    rows->addRow(QStringLiteral("Label4"), {}, cmdChangeLogo);
    // The picture (row 1) and the button (row 2) keep their own size at the left of the field
    // column.
    rows->itemAtPosition(2, 1)->setAlignment(Qt::AlignLeft);
    rows->itemAtPosition(1, 1)->setAlignment(Qt::AlignLeft);
    rows->addWide(heading(QStringLiteral("Label5"),
                          tr("Note: Scale your logo to fit within the box on this screen")));
    rows->finish();
}

void GeneralPage::loadPage()
{
    // The logo is outside the value maps, so each load shows it again from its file.
    SettingsPage::loadPage();
    showLogo();
}

SettingValues GeneralPage::storedValues() const
{
    return {{companyName, m_settings.companyName()}};
}

SettingValues GeneralPage::shownValues() const
{
    return {{companyName, txtCompanyName->text()}};
}

void GeneralPage::showValues(const SettingValues &values)
{
    ShowFieldText(txtCompanyName, values.value(companyName).toString());
}

void GeneralPage::storeValues(const SettingValues &values)
{
    m_settings.setCompanyName(values.value(companyName).toString());
}

// The name is the page's only setting, so every key gets the caption of its label.
QString GeneralPage::settingCaption(const QString &) const
{
    return captionText(Label2->text());
}

void GeneralPage::showLogo()
{
    const QString path = ReportLogoPath(m_program);
    // A missing file leaves the box empty, and so does a file QPixmap cannot read.
    Picture2->setPixmap(QFileInfo::exists(path) ? QPixmap(path) : QPixmap());
}

void GeneralPage::changeLogo()
{
    const QString chosen = BrowseOpenFile(m_program, tr("Bitmap Files (*.bmp)"));
    // An empty path means the user cancelled, so the logo stays as it is.
    if (chosen.isEmpty())
        return;
    const QString logo = ReportLogoPath(m_program);
    // The logo beside the database is shared as the database is.
    if (!files::isSameFile(chosen, logo))
        files::copyFile(chosen, logo, true, m_program.cDatabasePath);
    // Reloaded from the logo path, so the box shows what is now on disk whether or not a copy was
    // made.
    showLogo();
}
