#pragma once

#include "platform/ui/CommandBar.h"

// Short forms of the rows of the windows' band tables.
namespace ToolSpecs {

/// A button tool; its caption is its name unless given.
inline ToolSpec tool(const QString &name, const QString &caption = {}, const QString &tooltip = {})
{
    return ToolSpec{name, caption, tooltip};
}

/// A tool that opens the band `band` as its submenu.
inline ToolSpec opener(const QString &name, const QString &caption, const QString &band)
{
    return ToolSpec{name, caption, {}, band};
}

/// `spec` with a separator before it.
inline ToolSpec group(ToolSpec spec)
{
    spec.beginsGroup = true;
    return spec;
}

} // namespace ToolSpecs
