#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// The field captions that the label pages of the settings window edit: which configuration
// row and column each caption box stands for, in the order the pages load, check and store
// them, and the type codes of the users' own fields.

/// The configuration rows that hold captions.
enum class LabelTable { Document, Manual, Revision, User };

/// One caption box: the field's built-in name beside it and the column it edits.
struct FieldLabel
{
    LabelTable table;
    /// The box's index in its control array (`txtDocumentLabel(4)`).
    int index;
    QString builtInName;
    QString column;
    /// False for the document rows that are loaded, checked and stored but not shown.
    bool shown = true;
};

/// The Labels page, in its order: the document, manual and revision box of each index 0 to 6,
/// then the document boxes 7 to 10 (the three last not shown).
const QList<FieldLabel> &labelsPageFields();

/// The caption boxes of the User Labels page by index: "User Field 1" .. "User Field 12"
/// (`User00` .. `User11`) at 0 to 11, then the built-in fields "User Name" .. "E-Mail" at 12
/// to 16.
const QList<FieldLabel> &userLabelsPageFields();

/// The longest caption the column of `table` holds.
int captionLength(LabelTable table, const QString &column);

/// The first of `texts` (one per labelsPageFields() entry, in that order) that holds only
/// blanks; -1 when every one holds more. The Labels page stores nothing then.
int firstMissingLabel(const QStringList &texts);

/// The kinds of the user's own fields, as `TypeUser00` .. `TypeUser11` store them.
enum UserFieldType { uftText = 1, uftValidated = 2, uftNumber = 3, uftDate = 4 };

/// A kind of user field with the name its type box shows.
struct UserFieldTypeName
{
    UserFieldType type;
    QString text;
};

/// The four types, in the order the type boxes list them: 1 "Text", 2 "Validated Text",
/// 3 "Number", 4 "Date".
const QList<UserFieldTypeName> &userFieldTypes();

/// The type code stored for a field as a position in userFieldTypes(); -1 for none, Null or a
/// code outside 1 to 4.
int userFieldTypeIndex(const QVariant &storedCode);

/// The column of the user's own field n (0 to 11): "User00" .. "User11"; `prefix` "TypeUser"
/// gives its type column.
QString userFieldColumn(int n, const QString &prefix = QStringLiteral("User"));

/// The scroll value that brings the band from `top` to `bottom` of a scrolled frame into a
/// viewport `viewport` high, from the scroll value `value` (0 to `maximum`), moving in steps of
/// `step`: up while `top` lies above the visible band (to 0 at the least), then down while
/// `bottom` lies below it (to `maximum` at the most). All in one unit (twips).
int scrollToShow(int value, int maximum, int viewport, int top, int bottom, int step = 1000);
