// The extraction engine as the "Static" page's runs call it: one argument
// vector per log, the page's CRC boxes and PERFSTAT header flag, and the
// board type of the log being read for the raw IMU scale.
#pragma once

#include "app/pages/accuracy/static_generate.h"

namespace accuracy {

// `headerPending` is the page's PERFSTAT header flag (may be null); it must
// outlive the returned function.
ExtractFunction EngineExtractFunction(int crcCheck, int nmeaCrcCheck, int* headerPending);

}  // namespace accuracy
