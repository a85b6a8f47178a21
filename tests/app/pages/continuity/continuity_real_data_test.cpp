// The "Continue" run over the real text logs of ../shared/data/oem with
// every log kind selected: each time file holds one row per line of its
// kind that passes its CRC-32 (counted here independently, with the fixture
// writer's bit-by-bit CRC), and no file holds any other row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/pages/continuity/continuity_run.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

// The time file of each log name the captures hold ("" for names without one).
const std::map<std::string, std::string> kFileOfName = {
    {"RANGEA", "RangeTime.txt"},   {"BESTPOSA", "BestPosTime.txt"},   {"BESTVELA", "BestVelTime.txt"},
    {"PSRPOSA", "PsrPosTime.txt"}, {"PSRDOPA", "PsrDopTime.txt"},     {"SATVISA", "SatvisTime.txt"},
    {"VERSIONA", "VersionTime.txt"}, {"GPSEPHEMA", "GpsEphemTime.txt"}, {"RANGECMPA", "RangecmpTime.txt"},
};

// Rows per time file expected from the log's text.
std::map<std::string, int> ExpectedRows(const std::string& text) {
    std::map<std::string, int> rows;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // Text after the last newline is left out of the count, so the comparison expects no row
        // for an unfinished last line.
        if (end == std::string::npos) break;
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line[0] != '#' || line.find("UNKNOWN") != std::string::npos) continue;
        const std::size_t star = line.rfind('*');
        // Eight check digits must follow the star: with the star at index 2 the line needs at
        // least 11 characters.
        if (star == std::string::npos || star + 9 > line.size()) continue;
        const unsigned long crc = std::strtoul(line.substr(star + 1, 8).c_str(), nullptr, 16);
        // The CRC covers the text between "#" and "*": with the star at index 10 that is
        // characters 1 to 9.
        if (testsupport::FixtureCrc32(std::string_view(line).substr(1, star - 1)) != crc) continue;
        // In "#RANGEA,..." the comma is at index 7, so the name is the 6 characters after "#".
        const std::string name = line.substr(1, line.find(',') - 1);
        const auto file = kFileOfName.find(name);
        if (file != kFileOfName.end()) ++rows[file->second];
    }
    return rows;
}

// Counting line feeds gives one per row whether the row ends in CR LF or CR CR LF.
int Rows(const std::string& bytes) {
    int n = 0;
    for (const char c : bytes) n += c == '\n';
    return n;
}

TEST(ContinuityRealData, EveryTimeFileHoldsOneRowPerCheckedLineOfItsKind) {
    const std::string folder = testsupport::sharedDataDir().empty() ? "" : testsupport::sharedDataDir() + "/oem";
    if (folder.empty() || !platform::folderExists(folder)) GTEST_SKIP() << "real captures oem/ not found";
    int logsRead = 0;
    for (const auto& entry : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{})) {
        if (platform::fileExtension(entry.name) != ".ASC") continue;
        const std::string path = folder + "/" + entry.name;
        // A new folder per log keeps one log's rows out of the next one's count.
        testsupport::TempFolder out;
        continuity::ContinuityRunSettings s;
        s.logs.push_back({folder + "/", platform::fileStem(entry.name), path});
        s.lines.mask.setAll();
        s.ticked.fill(true);
        s.timeText = "000000";
        s.outputRoot = out.path();
        // Nothing creates this file, so no tool is started; the time files are made without it.
        s.toolPath = out.file("no-tool");
        const continuity::ContinuityRunResult r = continuity::RunContinuity(s, {});
        ASSERT_EQ(r.logs.size(), 1u);
        ASSERT_EQ(r.logs[0].readResult, continuity::kReadDone) << path;
        ++logsRead;

        const std::map<std::string, int> want = ExpectedRows(testsupport::readWholeFile(path));
        int total = 0;
        const std::string logFolder = r.logs[0].outFolder;
        for (const auto& e : platform::listFolder(logFolder).value_or(std::vector<platform::FolderEntry>{})) {
            if (e.isFolder) {
                // The expected counts know the files directly in the log's folder, so files in its
                // subfolders must be empty. A size that cannot be read counts as 1 and fails.
                for (const auto& f :
                     platform::listFolder(logFolder + "/" + e.name).value_or(std::vector<platform::FolderEntry>{}))
                    EXPECT_EQ(platform::fileSize(logFolder + "/" + e.name + "/" + f.name).value_or(1), 0u)
                        << entry.name << ": " << e.name << "/" << f.name;
                continue;
            }
            if (platform::fileExtension(e.name) != ".txt") continue;
            const int rows = Rows(testsupport::readWholeFile(logFolder + "/" + e.name));
            const auto expected = want.find(e.name);
            // A file that the log's text gives no rows for must be empty, which catches rows
            // written under the wrong kind.
            EXPECT_EQ(rows, expected == want.end() ? 0 : expected->second) << entry.name << ": " << e.name;
            total += rows;
        }
        int wantTotal = 0;
        for (const auto& [name, n] : want) wantTotal += n;
        // The loop above sees just the files that exist. If an expected file were missing, its
        // rows would be absent from the total and this comparison would fail.
        EXPECT_EQ(total, wantTotal) << entry.name;
    }
    // Without a lower bound, a folder holding no matching captures would pass with nothing
    // compared.
    EXPECT_GE(logsRead, 3);
}

}  // namespace
