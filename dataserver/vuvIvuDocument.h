#pragma once

#include "dataserver/RecordObject.h"

/// The session's object for documents.
class vuvIvuDocument : public RecordObject
{
public:
    vuvIvuDocument();
};
