// The state of one run of the extraction engine, shared by the engine's read
// loop and its dispatch actions. Internal to the engine.
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <string_view>

#include "app/pages/accuracy/engine_dispatch.h"
#include "app/pages/accuracy/extraction_engine.h"

class ExtractionState;

namespace engine {

struct EngineRun {
    EngineRun(const ExtractionSettings& s, ExtractionState& st) : settings(s), state(st) {}

    const ExtractionSettings& settings;
    ExtractionState& state;
    int ownHeaderPendingFlag = 1;  // used when the caller passes none

    std::array<bool, kOptCount> given{};
    int outputCount = 0;
    std::array<std::string, kSlotCount> paths{};
    std::array<std::FILE*, kSlotCount> files{};
    // The path each open table was opened under (for write-error reports).
    std::array<std::string, kSlotCount> openPaths{};
    // The write buffers of the open tables (they outlive the streams, which
    // are closed before the run ends).
    std::array<std::unique_ptr<char[]>, kSlotCount> fileBuffers{};
    // Tables that could not be created (reported with the unwritten ones).
    std::vector<std::string> notOpened;

    // Rebuilt lines of the navigation-form logs (position and velocity).
    std::array<char, kMaxRebuiltLineLength + 1> rebuiltPosition{};
    std::array<char, kMaxRebuiltLineLength + 1> rebuiltVelocity{};

    std::FILE* file(Slot slot) const { return files[static_cast<int>(slot)]; }
    bool has(Opt opt) const { return given[static_cast<int>(opt)]; }
    int* headerPendingFlag() {
        return settings.headerPendingFlag ? settings.headerPendingFlag : &ownHeaderPendingFlag;
    }
};

// Hands one kept line to the extractor(s) of a dispatch entry. `line` is
// zero-terminated and holds its "*", check digits and line end.
void PerformAction(EngineRun& run, Action action, const char* line, std::size_t length);

// The entry of block 'A', 'B' or 'C' (its index in kBlockA, kBlockB or
// kBlockC) that the indexed dispatch hands the line to, or -1 when none takes
// it; the options are the run's. The dispatch itself goes through here.
int IndexedEntry(const EngineRun& run, char block, std::string_view line);

}  // namespace engine
