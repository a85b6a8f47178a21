// Receiver-log lines that several batch-mode tests write into their logs.
#pragma once

#include <string>

#include "tests/support/fixture_writer.h"

namespace testsupport {

// A BESTPOSA line of a fixed narrow-lane solution at 40.1, 116.2.
inline std::string BestPosLine() {
    return LongHeaderLine("BESTPOSA", {},
                          {"SOL_COMPUTED", "NARROW_INT", "40.1", "116.2", "50.1234", "-8.5000", "WGS84", "0.0123",
                           "0.0111", "0.0234", "\"123\"", "1.500", "0.000", "20", "18", "16", "14", "7", "0b", "a1",
                           "33"});
}

// A RANGEA line of one observation, of week 2200 and the given seconds.
inline std::string RangeLog(const char* seconds) {
    LongHeader header;
    header.seconds = seconds;
    return LongHeaderLine("RANGEA", header, {"1", "4", "0", "21491230.859"});
}

}  // namespace testsupport
