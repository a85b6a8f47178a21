// What the "Continue" page tests share: one log's time files written into a
// temporary folder from lines, and their bytes read back.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "app/pages/continuity/line_times.h"
#include "app/pages/continuity/log_kinds.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace continuitytest {

inline continuity::LogTimeMask MaskOf(std::initializer_list<int> bits) {
    continuity::LogTimeMask mask;
    for (const int b : bits) mask.set(b);
    return mask;
}

// Every box ticked.
inline continuity::BoxTicks AllTicked() {
    continuity::BoxTicks t{};
    t.fill(true);
    return t;
}

// One log's files in a folder of their own.
struct TimeFolder {
    testsupport::TempFolder dir;
    continuity::TimeFileSet files;
    continuity::LineSettings settings;

    explicit TimeFolder(const continuity::LogTimeMask& mask, const continuity::BoxTicks& ticked = AllTicked(),
                        bool otherGga = false) {
        settings.mask = mask;
        settings.otherGga = otherGga;
        files.Open(dir.path(), mask, ticked);
    }
    // Runs the lines through the classifier and the time rows, then closes the files.
    void Write(const std::vector<std::string>& lines) {
        continuity::LogTimeWriter writer(files, settings);
        for (const std::string& line : lines) writer.ProcessLine(line.c_str(), static_cast<int>(line.size()));
        files.Close();
    }
    std::string Bytes(const std::string& name) const { return testsupport::readWholeFile(dir.file(name)); }
};

}  // namespace continuitytest
