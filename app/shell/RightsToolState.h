#pragma once

#include <QString>

/// A field or tool of a record window whose state follows the user's rights: a control
/// (`band` empty, `name` its objectName) or the tool `name` of `band`.
struct RightsToolState
{
    QString band;
    QString name;
    bool enabled;

    bool operator==(const RightsToolState &) const = default;
};
