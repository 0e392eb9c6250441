#pragma once

#include "dbadmin/vuvIVUDataBase.h"

#include <QString>
#include <functional>
#include <ostream>
#include <vector>

/// One maintenance operation of Vantry with a fixture file to run it on, for the tests that
/// treat every operation alike.
struct MaintenanceOperation
{
    const char *name;
    QString suffix; ///< of the file it builds beside the original
    /// Writes a file at the path for the operation to work on.
    std::function<void(const QString &path)> writeFixture;
    std::function<void(const QString &path)> run;
    /// True when the file holds the complete result of the operation.
    std::function<bool(const QString &path)> isComplete;
    /// The operation keeps the file it replaces as a numbered backup.
    bool keepsBackup;
    /// The operation as messages name it ("compaction").
    QString step;
    /// `run` with a progress that is told how far it got and may stop it.
    std::function<void(const QString &path, const vuvIVUDataBase::Progress &progress)> runWatched;
};

/// Compaction, repair, rebuild and conversion, each with a fixture of some thousand rows, so
/// that the operation takes a while.
const std::vector<MaintenanceOperation> &maintenanceOperations();

void PrintTo(const MaintenanceOperation &operation, std::ostream *os);
