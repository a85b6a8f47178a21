// "Generate": mean positions of the first listed log, one per checked kind
// of position log, written to "MeanValue.txt" beside the log.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/extraction/extraction_state.h"

namespace accuracy {

// The seven check boxes in the order in which they are extracted.
enum GenerateKind : int { kGenMatch = 0, kGenPsrPos, kGenRtkPos, kGenBestPos, kGenPppPos, kGenGga, kGenMatchH };
inline constexpr int kGenerateKindCount = 7;

// Runs the extraction engine on one argument vector (output folder first),
// with the board type of the log being read. What the run lost, each named
// with its path in full: a table it could not write whole (a cut one is
// removed), a log that could not be read whole.
using ExtractFunction = std::function<std::vector<std::string>(const std::vector<std::string>& words, int boardType)>;

struct GenerateRequest {
    std::string logFolder;  // folder of the first listed log
    std::string logPath;    // the first listed log; empty: no log chosen
    int boardType = 0;      // board type of the first listed log
    std::array<bool, kGenerateKindCount> checked{};
    std::string plotBatchPath;  // the page's "RTKSPlot<time>.bat", removed afterwards
};

struct GenerateResult {
    bool refused = false;  // no log chosen or no kind checked: nothing done
    bool written = false;
    // The status or refusal text for the person or the standard error.
    std::string message;
    // The mean of the last written kind that had epochs (psrpos, rtkpos,
    // matched, bestpos, ppppos, gga, matchposH order); false when none had.
    bool hasMean = false;
    double latitude = 0.0;
    double longitude = 0.0;
    double height = 0.0;
    // Kinds that were checked but counted no epoch.
    std::vector<std::string> emptyKinds;
};

// Zeroes each checked kind's sums, runs the engine once per checked kind
// with GenerateFlag set, writes "MeanValue.txt" and removes the kinds'
// tables again. The state's sums are read after each run.
GenerateResult RunGenerate(const GenerateRequest& request, const ExtractFunction& extract, ExtractionState& state);

}  // namespace accuracy
