#pragma once

#include "dataserver/RecordObject.h"

/// The session's object for manuals.
class vuvIVUManual : public RecordObject
{
public:
    vuvIVUManual();
};
