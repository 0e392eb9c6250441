#include "dataserver/vuvIVUManual.h"

vuvIVUManual::vuvIVUManual() : RecordObject("ManualConfig", "ManualQuerys") {}
