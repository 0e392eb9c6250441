#pragma once

#include "app/common/FieldLabels.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class DataConfig;

// The rules of the query writers that need no window: which names a new or copied query may
// take, who may change a stored query, the state of the writers' buttons, the rows of the
// user fields and the values a criterion box may hold.

/// What the query-name dialog makes of a name typed for a query, compared exactly (letter case
/// counts) with the names that exist, the first of which is never given again.
enum class QueryNameCheck {
    Accepted,
    /// The first name listed: refused whatever the mode.
    Reserved,
    /// A later name while a copy is named: the user is asked whether to replace that query.
    Overwrite,
    /// A later name while a new query is named: refused.
    Taken,
};

/// `name` (blanks around it already removed) checked against `existing`; `modeNew` is true
/// for a new query, false for a copy of the query shown.
QueryNameCheck CheckQueryName(const QString &name, const QStringList &existing, bool modeNew);

/// Whether the logged-in user `userId` may change, replace or delete a stored query that
/// belongs to `ownerId`: the owner may, and a super user may change anyone's.
bool MayChangeQuery(const QVariant &ownerId, const QString &userId, bool superUser);

/// One command button: whether it is shown and whether it can be pressed.
struct ButtonState
{
    bool shown = true;
    bool enabled = true;
    bool operator==(const ButtonState &) const = default;
};

/// What decides the buttons of the document and manual query writers.
struct QueryButtonFacts
{
    /// A stored query is shown.
    bool hasQuery = false;
    /// The criteria are open for editing.
    bool editing = false;
    /// The user may change the shown query (MayChangeQuery).
    bool mayChange = false;
    /// The user holds the right to create queries of the writer's kind, which the data server
    /// also asks for deleting one.
    bool mayCreate = false;
};

/// The buttons of the document and manual query writers. Three pairs share one place each:
/// Edit / Clear, Save As / Save and Delete / Reset; New stands beside them.
struct QueryWriterButtons
{
    ButtonState cmdEdit, cmdClearFilter, cmdSaveAs, cmdSave, cmdDelete, cmdReset, cmdNew;
    /// Edit, Save As, Delete, Apply and OK need a query shown.
    bool queryCommands = false;
};

QueryWriterButtons queryWriterButtons(const QueryButtonFacts &facts);

/// What decides the buttons and criteria of the user query writer.
struct UserQueryFacts
{
    bool hasQuery = false;
    bool editing = false;
    /// The user is the shown query's author, or a super user.
    bool mayEdit = false;
    /// The user holds the right to create user queries (New, Save As, Delete).
    bool mayCreate = false;
    /// The user may make a query available to everyone.
    bool mayAssign = false;
};

/// The state of the user query writer's controls: the captions of the three buttons whose
/// command follows the mode, what can be pressed, and what can be edited.
struct UserQueryControls
{
    QString editClearCaption, saveCaption, deleteResetCaption;
    bool newEnabled = false;
    bool editClearEnabled = false;
    bool saveEnabled = false;
    bool deleteResetEnabled = false;
    bool criteriaEnabled = false;
    /// "Only the author" and its label.
    bool authorOptionEnabled = false;
    /// "Everyone".
    bool everyoneOptionEnabled = false;
};

UserQueryControls userQueryControls(const UserQueryFacts &facts);

/// One configured user field, a row of the user query writer.
struct UserFieldRow
{
    /// 0 .. 11.
    int number = 0;
    /// "User00" .. "User11".
    QString field;
    QString caption;
    UserFieldType type = uftText;
};

/// The user fields that are in use, in field order: those with a caption and a type code of 1
/// to 4 in `config` (the `UserConfig` row).
QList<UserFieldRow> userFieldRows(const DataConfig &config);

/// True when `text` is a number as the stored queries read one: a decimal number, blanks
/// around it aside, that is not too large to compare.
bool isNumberText(const QString &text);

// The messages that refuse a criterion as typed. `box` names the box as the user sees it: the
// caption of its criterion, and which box of a range it is.

/// `text` typed as a date (DateForm::refusal).
QString notADate(const QString &box, const QString &text);
/// `text` typed as a number.
QString notANumber(const QString &box, const QString &text);
/// The last value of the range `box` typed without its first one, which the query would not
/// read.
QString lastWithoutFirst(const QString &box);

/// The message telling that the stored query shown or chosen is gone.
QString queryGoneMessage();
