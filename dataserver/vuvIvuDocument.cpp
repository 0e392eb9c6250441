#include "dataserver/vuvIvuDocument.h"

vuvIvuDocument::vuvIvuDocument() : RecordObject("DocumentConfig", "DocumentQuerys") {}
