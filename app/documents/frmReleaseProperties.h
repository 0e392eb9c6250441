#pragma once

#include <QDialog>

class Program;
class QFrame;
class QLabel;

/// What a user holds in one released copy, read-only: for a document copy its number, the
/// revision level of the copy and the document's current level with its effective date; for
/// a manual copy its copy number. The window that opens it makes a new one for each request,
/// fills its labels and picture, and shows it modeless; it closes through its frame and
/// deletes itself.
class frmReleaseProperties : public QDialog
{
    Q_OBJECT
public:
    explicit frmReleaseProperties(Program &program, QWidget *parent = nullptr);

    /// The copy's title.
    QLabel *Label1 = nullptr;
    /// "Hard Copy" or "Virtual Copy".
    QLabel *Label2 = nullptr;
    /// The captions (Label3 .. Label6) and values (Label9, Label10, Label7, Label8) of the
    /// copy's frame (the first value and the held level) and of the current revision's frame
    /// (its level and effective date).
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Label9 = nullptr;
    QLabel *Label10 = nullptr;
    /// The kind of copy, as a picture.
    QLabel *Image1 = nullptr;
    /// The copy's frame and the current revision's frame (hidden for a manual copy).
    QFrame *Frame1 = nullptr;
    QFrame *Frame2 = nullptr;
    /// Holds the picture and both frames.
    QFrame *Picture3 = nullptr;

private:
    void buildControls();
};
