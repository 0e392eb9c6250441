#pragma once

#include <QString>

// The menu entries that open the document and the manual list stand in the View menu of most
// windows, captioned with the names the database gives a document and a manual. Each keeps
// one letter in every window, so that the same keys open the same list wherever the user is.

/// The text of the entry that opens the document list, `document` being the control text of
/// the database's name for a document ("Document" gives "&Document List").
QString documentListCaption(const QString &document);

/// The text of the entry that opens the manual list ("Manual" gives "&Manual List").
QString manualListCaption(const QString &manual);

/// The control text `text` with `letter` as its access key where the text holds it (at a
/// word's start where it can), else the first letter or digit that is none of the View menus'
/// list letters (D, M, U, P). The letter depends on the text alone, not on the other entries
/// of the menu it stands in.
QString listEntryCaption(const QString &text, QChar letter);
