#pragma once

#include <QString>
#include <memory>

class Recordset;

/// What a revision window needs of the document window that opened it: the document's row,
/// the title and file location the window shows, and the refreshes it asks for. The document
/// window implements it; the revision window keeps that window as a QPointer and finds this
/// interface with dynamic_cast, so a document window that has closed is asked nothing.
class DocumentForm
{
public:
    virtual ~DocumentForm() = default;

    /// The recordset that holds the document's row (the document list's rows, as a rule), on
    /// any row; the revision window puts it back on the row it found it on.
    virtual std::shared_ptr<Recordset> DocumentRows() const = 0;
    /// The document's title as the window shows it (txtDocTitle).
    virtual QString DocumentTitle() const = 0;
    /// The location of the document's file as the window shows it (txtDocLocation).
    virtual QString DocumentLocation() const = 0;

    /// Stores what the person changed in the window and did not store yet (a new Location
    /// typed, for one), with the questions saving asks; true when nothing waits to be stored.
    /// False when the edits stay unstored: the save was refused (told) or cancelled.
    virtual bool StoreEdits() = 0;

    /// Reads the document's revisions again into its list (a revision window closed).
    virtual void LoadRevisionsList() = 0;
    /// Loads the document `DocumentID` again (its revision became the current one).
    virtual void LoadDocInfo(const QString &DocumentID) = 0;
};
