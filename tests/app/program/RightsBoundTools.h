#pragma once

#include <QStringList>

/// The main window's tools, as "band/tool", whose state depends on the user's rights alone
/// when view 1 shows nothing selected.
inline const QStringList rightsBoundTools = {"bndView/Master Document List",
                                             "bndAddTo/DocList",
                                             "bndView/Manual List",
                                             "bndAddTo/ManList",
                                             "bndView/User List",
                                             "bndAddTo/Remove from Personal List",
                                             "Band2/View",
                                             "Band2/ViewM",
                                             "Band2/Add to Personal",
                                             "bndFile/Administrative Tools",
                                             "bndTools/Change My Password"};
