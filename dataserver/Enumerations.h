#pragma once

#include <QtGlobal>

// The code sets that the data server stores in its rows and that the windows read and write.

/// A revision's status (`Revisions.RevisionStatus`).
enum eRevisionStatus : qint16 {
    /// A former current revision.
    rsOutOfDate = 0,
    /// The revision in force for its document.
    rsCurrent = 1,
    rsBeingRevised = 2,
    rsAwaitingApproval = 3,
    rsApproved = 4,
    rsRejected = 5,
};

/// One approver's decision on a revision (`ApprovalRouting.ApprovalStatus`).
enum eApprovalStatus : qint16 {
    asPending = 0,
    asApproved = 1,
    asRejected = 2,
};

/// Which documents a stored document query selects (`DocumentQuerys.DocType`); any other code
/// selects every document too.
enum eDocType : qint16 {
    dtControlled = 0,
    dtUncontrolled = 1,
    dtAll = 2,
};

/// How a stored query compares a text criterion with its field (`Field1Key` .. `Field6Key`,
/// `Rev1Key`, and the operators of the user query's text fields); any other code adds nothing.
enum eQueryOperator : qint16 {
    qoEqual = 0,
    qoContains = 1,
    qoGreater = 2,
    qoLess = 3,
    qoNotEqual = 4,
};

/// How a stored query compares a date criterion (`Rev4Key`, and the operators of the user
/// query's number and date fields); "between" leaves out both ends. Any other code adds nothing.
enum eDateOperator : qint16 {
    doOn = 0,
    doAfter = 1,
    doBefore = 2,
    doBetween = 3,
};
