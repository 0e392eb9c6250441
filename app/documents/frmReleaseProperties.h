#pragma once

#include <QDialog>
#include <QIcon>

class Program;
class QFrame;
class QLabel;
class Recordset;

/// One released copy, as the window that lists it hands it over.
struct ReleasedCopy
{
    /// The copy's text in the caller's list.
    QString title;
    bool hardCopy = true;
    /// A document copy: the caller's rows of copies, which hold the copy's row (with
    /// "ReleaseID", "DocumentID", "DocumentNumber" and the held "RevisionLevel"), and the
    /// copy's ReleaseID. Null for a manual copy.
    Recordset *copies = nullptr;
    qint32 releaseId = 0;
    /// A manual hard copy: its copy number.
    QString copyNumber{};
};

/// The pictures of the caller's image list for the kinds of copy.
struct ReleasePictures
{
    QIcon document, outOfDate, manual;
};

/// What a user holds in one released copy, read-only: for a document copy its number, the
/// revision level of the copy and the document's current level with its effective date; for
/// a manual copy its copy number. A new one is made for each request (ShowCopy), shown
/// modeless; it closes through its frame and deletes itself.
class frmReleaseProperties : public QDialog
{
    Q_OBJECT
public:
    explicit frmReleaseProperties(Program &program, QWidget *parent = nullptr);

    /// Makes a new window over `parent` for `copy`, fills it and shows it. A document copy
    /// whose row is not among `copy.copies` shows no window: the recordset's error reaches the
    /// caller.
    static void ShowCopy(Program &program, QWidget *parent, const ReleasedCopy &copy,
                         const ReleasePictures &pictures);

private:
    void buildControls();
    /// Fills the window for a document copy from `release`, the copy's row, and the
    /// document's current revision; the out-of-date picture when the copy holds another level
    /// than the current one.
    void showDocumentCopy(const QString &title, Recordset &release,
                          const ReleasePictures &pictures);
    /// Fills the window for a manual copy: its name, and its copy number for a hard copy.
    void showManualCopy(const ReleasedCopy &copy, const QIcon &manual);

    void setPicture(const QIcon &picture);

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

    Program &m_program;
};
