#pragma once

#include "app/settings/SettingsPage.h"

#include <QList>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QScrollArea;

/// A page of caption boxes in a frame that scrolls inside a fixed viewport. A box that gets
/// the focus is scrolled into view and has its whole text selected. Each box is a setting of
/// the page, captioned by its field's built-in name.
class ScrolledLabelsPage : public SettingsPage
{
    Q_OBJECT
public:
    ScrolledLabelsPage(Program &program, DatabaseSettings &settings, QWidget *parent = nullptr);

protected:
    SettingValues storedValues() const override;
    SettingValues shownValues() const override;
    void showValues(const SettingValues &values) override;
    void storeValues(const SettingValues &values) override;
    QString settingCaption(const QString &key) const override;

    /// Scrolls the frame, in steps of 1000 twips, until the band from `top` to `bottom`
    /// (twips within the frame) is in view.
    void scrollToBand(int top, int bottom);
    /// Scrolls `control`, a control of the frame, into view.
    void scrollToControl(const QWidget *control);
    /// A caption box for `label`, whose changes mark the page edited.
    QLineEdit *captionBox(const QString &name, const FieldLabel &label);
    bool eventFilter(QObject *watched, QEvent *event) override;

    struct CaptionBox
    {
        FieldLabel label;
        QLineEdit *box;
    };
    /// The caption box of the setting `key`; null for none.
    const CaptionBox *captionBoxOf(const QString &key) const;
    /// Every caption box, in the order they were made.
    QList<CaptionBox> m_captionBoxes;

    /// The viewport and its scroll bar, named by the page.
    QScrollArea *m_viewport = nullptr;
    /// The frame of rows that moves inside the viewport.
    QWidget *m_frame = nullptr;
    QGridLayout *m_rows = nullptr;
};

/// The Labels page (page 2): the captions of the documents', manuals' and revisions' fields.
/// Apply refuses the page when any caption, also of the rows not shown, holds only blanks.
class LabelsPage : public ScrolledLabelsPage
{
    Q_OBJECT
public:
    LabelsPage(Program &program, DatabaseSettings &settings, QWidget *parent = nullptr);

    bool checkPage() override;

    /// Brings the band from `top` to `bottom` (twips within the frame) into view.
    void ScrollToLabel(int top, int bottom);

protected:
    /// The field's name with its group: "Category (Documents)".
    QString settingCaption(const QString &key) const override;

private:
    void buildControls();

    QList<QLineEdit *> txtDocumentLabel, txtManualLabel, txtRevisionLabel;
};

/// The User Labels page (page 7): the captions of the users' fields and the types of the
/// twelve fields of their own.
class UserLabelsPage : public ScrolledLabelsPage
{
    Q_OBJECT
public:
    UserLabelsPage(Program &program, DatabaseSettings &settings, QWidget *parent = nullptr);

    void loadPage() override;

    /// Brings the band from `top` to `bottom` (twips within the frame) into view.
    void ScrollToUserLabel(int top, int bottom);

protected:
    /// The caption boxes and, as the text of the entry chosen, the types.
    SettingValues storedValues() const override;
    SettingValues shownValues() const override;
    void showValues(const SettingValues &values) override;
    /// A type without an entry leaves the stored type.
    void storeValues(const SettingValues &values) override;
    QString settingCaption(const QString &key) const override;

private:
    void buildControls();

    /// By the index of userLabelsPageFields().
    QList<QLineEdit *> txtUserLabel;
    QList<QComboBox *> Combo1;
};
