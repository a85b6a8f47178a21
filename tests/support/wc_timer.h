// Times `wc -l` over a file, the yardstick the throughput benchmarks print
// their figures against. The program is started from an argument vector (no
// shell) with its output thrown away.
#pragma once

#include <string>

namespace testsupport {

// Seconds `wc -l path` took, or -1 when it could not be run or failed.
double TimeWcLines(const std::string& path);

}  // namespace testsupport
