#include "dataserver/vuvIVURevision.h"

vuvIVURevision::vuvIVURevision() : RecordObject("RevisionConfig", "") {}
