#pragma once

#include "dataserver/RecordObject.h"

/// The session's object for revisions.
class vuvIVURevision : public RecordObject
{
public:
    vuvIVURevision();
};
