#pragma once

#include "platform/ui/CommandBar.h"

/// The main window's command bar: its menu bar, its tool bar "Band2" and its popup menus,
/// each with its tools in order. The band "bndReports" is filled at run time.
QList<BandSpec> personalBands();
