#pragma once

#include "platform/data/DataError.h"

#include <QString>
#include <exception>

/// The text of `error` for the user: a DataError's description, the text of any other error.
inline QString ErrorDescription(const std::exception &error)
{
    if (const auto *dataError = dynamic_cast<const DataError *>(&error))
        return dataError->description();
    return QString::fromUtf8(error.what());
}

/// True when `error` refused a save because another user changed the same fields since they
/// were read: the window then shows the record as it now stands, with its user's changes.
inline bool IsWriteConflict(const std::exception &error)
{
    const auto *dataError = dynamic_cast<const DataError *>(&error);
    return dataError && dataError->number() == EngineError::WriteConflict;
}

/// True when `error` says that another user deleted the record.
inline bool IsRecordDeleted(const std::exception &error)
{
    const auto *dataError = dynamic_cast<const DataError *>(&error);
    return dataError && dataError->number() == EngineError::RecordDeleted;
}
