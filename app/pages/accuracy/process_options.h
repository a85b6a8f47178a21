// The option words the "Static" page hands the extraction engine for each
// process type (the words after output folder, "-i" and the log).
#pragma once

#include <string_view>
#include <vector>

// StaticProcessType rows.
enum StaticProcessType : int { kAcuracy = 0, kEphema = 1, kCompareEphema = 2, kArtk = 3, kEvent = 4 };

// The words of one process type; every value without a list of its own gets
// the "Acuracy" list.
const std::vector<std::string_view>& ProcessOptionWords(int processType);
