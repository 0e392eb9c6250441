#pragma once

#include <QString>
#include <optional>

/// A change of the state of a window's tool or control: the tool `name` of the band `band`,
/// or, with `band` empty, the control named `name`. A state not given stays as it is.
struct ToolState
{
    QString band;
    QString name;
    std::optional<bool> enabled = {};
    std::optional<bool> visible = {};

    bool operator==(const ToolState &) const = default;
};
