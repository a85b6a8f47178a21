// The engine over real receiver logs of public projects, with the option
// lists of the "Static" page: every table whose log kind is in the log gets
// one row per CRC-valid line of that kind, and nothing else is written.
#include <dirent.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/extraction/extraction_state.h"
#include "app/extraction/log_checks.h"
#include "app/pages/accuracy/extraction_engine.h"
#include "app/pages/accuracy/process_options.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace accuracy;

// Lines of each table that is not empty.
std::map<std::string, int> NonEmptyTables(const std::string& folder) {
    std::map<std::string, int> rows;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return rows;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::ifstream in(folder + "/" + name, std::ios::binary);
        std::string line;
        int count = 0;
        while (std::getline(in, line)) ++count;
        if (count > 0) rows[name] = count;
    }
    closedir(dir);
    return rows;
}

// CRC-valid lines of the log that begin with `prefix`.
int ValidLines(const std::string& path, const std::string& prefix) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) == 0 && CheckLogLineCrc(line + "\n")) ++count;
    }
    return count;
}

std::map<std::string, int> Extract(const std::string& log, int processType, const std::string& folder) {
    TheExtractionState().ResetAll();
    std::vector<std::string> words = {folder, "-i", log};
    for (std::string_view w : ProcessOptionWords(processType)) words.emplace_back(w);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    ::testing::internal::CaptureStdout();
    const ExtractionOutcome outcome =
        RunExtractionEngine(static_cast<int>(argv.size()), argv.data(), {}, TheExtractionState());
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(outcome, ExtractionOutcome::Extracted);
    return NonEmptyTables(folder);
}

struct RealCase {
    std::string file;
    int processType;
    // Table, and the log kind whose CRC-valid lines give its rows.
    std::vector<std::pair<std::string, std::string>> tables;
};

class EngineRealData : public ::testing::TestWithParam<RealCase> {};

TEST_P(EngineRealData, EveryTableOfAPresentLogKindGetsOneRowPerValidLine) {
    const RealCase& c = GetParam();
    GW_REQUIRE_SHARED_DATA(log, c.file);
    testsupport::TempFolder out;
    std::map<std::string, int> expected;
    for (const auto& [table, kind] : c.tables) expected[table] = ValidLines(log, kind);
    for (const auto& [table, count] : expected) ASSERT_GT(count, 0) << table;
    EXPECT_EQ(Extract(log, c.processType, out.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, EngineRealData,
    ::testing::Values(
        // BSLNXYZA there is not computed, PSRXYZA and BESTUTMA have no table.
        RealCase{"oem/gavlab_OneEach.ASC", kProcessAccuracy,
                 {{"bestpos.txt", "#BESTPOSA"}, {"BstPosXY.txt", "#BESTPOSA"}, {"bestvel.txt", "#BESTVELA"},
                  {"bestxyz.txt", "#BESTXYZA"}, {"rxstatus.txt", "#RXSTATUSA"}}},
        RealCase{"oem/gavlab_ParsingData.ASC", kProcessAccuracy,
                 {{"bestpos.txt", "#BESTPOSA"}, {"BstPosXY.txt", "#BESTPOSA"}, {"bestvel.txt", "#BESTVELA"},
                  {"psrdop.txt", "#PSRDOPA"}, {"psrpos.txt", "#PSRPOSA"}}},
        RealCase{"oem/gavlab_ParsingData.ASC", kProcessArtk,
                 {{"bestpos.txt", "#BESTPOSA"}, {"BstPosXY.txt", "#BESTPOSA"}, {"psrpos.txt", "#PSRPOSA"}}},
        RealCase{"oem/gavlab_test2_rcvr1_decompressed.ASC", kProcessAccuracy,
                 {{"range.txt", "#RANGEA"}, {"FreqList.txt", "#RANGEA"}, {"bestxyz.txt", "#BESTXYZA"}}},
        RealCase{"oem/gavlab_test2_rcvr1_decompressed.ASC", kProcessEphemeris, {{"gpsephema.txt", "#GPSEPHEMA"}}}));

}  // namespace
