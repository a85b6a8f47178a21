// The option words the "Static" page hands the extraction engine for each
// process type (the words after output folder, "-i" and the log).
#pragma once

#include <string_view>
#include <vector>

#include "app/pages/accuracy/static_run_files.h"  // accuracy::StaticProcessType

namespace accuracy {

// The words of one process type; every value without a list of its own gets
// the "Acuracy" list.
const std::vector<std::string_view>& ProcessOptionWords(int processType);

}  // namespace accuracy
