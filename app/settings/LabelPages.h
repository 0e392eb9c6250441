#pragma once

#include "app/settings/SettingsPage.h"

#include <QList>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QScrollArea;

/// A page of caption boxes in a frame that scrolls inside a fixed viewport. A box that gets
/// the focus is scrolled into view and has its whole text selected.
class ScrolledLabelsPage : public SettingsPage
{
    Q_OBJECT
public:
    ScrolledLabelsPage(Program &program, DatabaseSettings &settings, QWidget *parent = nullptr);

protected:
    /// Scrolls the frame, in steps of 1000 twips, until the band from `top` to `bottom`
    /// (twips within the frame) is in view.
    void scrollToBand(int top, int bottom);
    /// Scrolls `control`, a control of the frame, into view.
    void scrollToControl(const QWidget *control);
    /// A caption box for `label`, whose changes mark the page edited.
    QLineEdit *captionBox(const QString &name, const FieldLabel &label);
    bool eventFilter(QObject *watched, QEvent *event) override;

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

    void loadPage() override;
    bool checkPage() override;
    void storePage() override;

    /// Brings the band from `top` to `bottom` (twips within the frame) into view.
    void ScrollToLabel(int top, int bottom);

private:
    void buildControls();

    QList<QLineEdit *> txtDocumentLabel, txtManualLabel, txtRevisionLabel;
    /// Every box in the order of labelsPageFields().
    QList<QLineEdit *> m_boxes;
};

/// The User Labels page (page 7): the captions of the users' fields and the types of the
/// twelve fields of their own.
class UserLabelsPage : public ScrolledLabelsPage
{
    Q_OBJECT
public:
    UserLabelsPage(Program &program, DatabaseSettings &settings, QWidget *parent = nullptr);

    void loadPage() override;
    void storePage() override;

    /// Brings the band from `top` to `bottom` (twips within the frame) into view.
    void ScrollToUserLabel(int top, int bottom);

private:
    void buildControls();

    /// By the index of userLabelsPageFields().
    QList<QLineEdit *> txtUserLabel;
    QList<QComboBox *> Combo1;
};
