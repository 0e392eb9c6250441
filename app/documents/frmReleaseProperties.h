#pragma once

#include <QDialog>
#include <QIcon>

class Program;
class QFrame;
class QLabel;

/// The copy number of a manual copy's entry in a user's released copies: the part of the
/// entry's key after its first "C" (either letter case); the whole key when it holds none.
QString manualCopyNumber(const QString &key);

/// "Release Properties": what a user holds in one released copy, read-only. For a document
/// copy the document's number, the level of the copy and the document's current level with
/// its date; for a manual copy its copy number. The window that shows a user's copies makes a
/// new one for every request, fills it through showDocumentCopy or showManualCopy and shows it
/// modeless; it closes through its frame (or Escape). F1 shows its help topic, 21.
class frmReleaseProperties : public QDialog
{
    Q_OBJECT
public:
    explicit frmReleaseProperties(Program &program, QWidget *parent = nullptr);

    /// Fills the dialog for the copy `entryText` of the document `DocumentID` (number
    /// `DocumentNumber`) held at `heldLevel`: the picture `current`, or `older` when the
    /// document's current level is another one.
    void showDocumentCopy(const QString &entryText, const QString &DocumentID,
                          const QString &DocumentNumber, const QString &heldLevel,
                          const QIcon &current, const QIcon &older);
    /// Fills the dialog for the manual copy `entryText` whose entry's key is `key`, with the
    /// picture `manual`; the current-revision frame is hidden.
    void showManualCopy(const QString &entryText, const QString &key, const QIcon &manual);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setPicture(const QIcon &picture, int number);

    Program &m_program;
    QFrame *Picture3 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QFrame *Frame1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label9 = nullptr;
    QLabel *Label10 = nullptr;
    QFrame *Frame2 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label8 = nullptr;
};
