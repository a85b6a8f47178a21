// The extraction engine as the "Static" page's runs call it: one argument
// vector per log, the page's CRC boxes and PERFSTAT header flag, and the
// board type of the log being read for the raw IMU scale.
#pragma once

#include <atomic>

#include "app/pages/accuracy/static_generate.h"

namespace accuracy {

// `headerPending` is the page's PERFSTAT header flag (may be null); it must
// outlive the returned function, and so must `stop` (may be null: the run
// cannot be stopped), which ends a run after a whole line when it is set.
// The function returns what the run lost (see ExtractFunction).
ExtractFunction EngineExtractFunction(int crcCheck, int nmeaCrcCheck, int* headerPending,
                                      const std::atomic<bool>* stop = nullptr);

}  // namespace accuracy
