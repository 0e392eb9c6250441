#pragma once

#include <QString>

/// Why `name` cannot be given to a record of the kind `what` ("user", "workgroup"): the record
/// `holder` (its name as stored) has it already, letter case aside.
/// `"managers" cannot be used: the workgroup "Managers" already has this name (letter case
/// aside). Please choose another name.`
QString nameTakenText(const QString &what, const QString &name, const QString &holder);
