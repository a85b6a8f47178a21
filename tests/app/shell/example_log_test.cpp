// The example log that the README's run command processes: the shipped file
// is the one the fixture writer makes, its reference point is the one in the
// shipped table, and the engine finds its solutions.
// GW_WRITE_EXAMPLES=1 writes the file anew (after a change of the generator).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/extraction/extraction_state.h"
#include "app/pages/accuracy/extraction_engine.h"
#include "tests/support/example_log.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

std::string examplePath() { return testsupport::SourceDir() + "/examples/static_example.log"; }

int countLines(const std::string& bytes) {
    int lines = 0;
    for (char c : bytes) lines += c == '\n';
    return lines;
}

TEST(ExampleLogTest, TheShippedLogIsTheGeneratedOne) {
    const std::string generated = testsupport::ExampleStaticLog();
    if (const char* write = std::getenv("GW_WRITE_EXAMPLES"); write && std::string(write) == "1") {
        std::ofstream(examplePath(), std::ios::binary) << generated;
    }
    EXPECT_EQ(countLines(generated), 3 * testsupport::kExampleLogEpochs);
    EXPECT_EQ(testsupport::readWholeFile(examplePath()), generated)
        << "examples/static_example.log differs from its generator; run this test with GW_WRITE_EXAMPLES=1";
}

TEST(ExampleLogTest, TheShippedReferenceTableHoldsTheLogsPoint) {
    // The run command takes the master and slave position from this entry.
    const std::string table = testsupport::readWholeFile(testsupport::SourceDir() + "/examples/Config/AllRealValue.txt");
    char name[64] = {};
    double lat = 0, lon = 0, height = 0;
    ASSERT_EQ(std::sscanf(table.c_str(), "%63[^,],%lf,%lf,%lf", name, &lat, &lon, &height), 4);
    const testsupport::ExampleLogPoint point;
    EXPECT_EQ(lat, point.latitude);
    EXPECT_EQ(lon, point.longitude);
    EXPECT_EQ(height, point.height);
}

TEST(ExampleLogTest, TheEngineExtractsEveryEpoch) {
    testsupport::TempFolder out;
    const std::string log = examplePath();
    const std::vector<std::string> words = {out.path(), "-i", log, "-BP", "bestpos.txt", "-PP", "psrpos.txt",
                                            "-GG", "gngga.txt"};
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    TheExtractionState().ResetAll();
    ::testing::internal::CaptureStdout();
    const ExtractionOutcome outcome =
        RunExtractionEngine(static_cast<int>(argv.size()), argv.data(), ExtractionSettings{}, TheExtractionState());
    ::testing::internal::GetCapturedStdout();
    // Position logs and GGA sentences describe one point: their mean heights
    // (height field plus undulation, altitude plus geoid separation) lie
    // within centimetres of the reference height, not an undulation apart.
    const testsupport::ExampleLogPoint point;
    const auto& sums = TheExtractionState().PositionMeanSums;
    EXPECT_NEAR(sums[PositionKind::BestPos].MeanHeight(), point.height, 0.02);
    EXPECT_NEAR(sums[PositionKind::Gga].MeanHeight(), point.height, 0.02);
    EXPECT_NEAR(sums[PositionKind::BestPos].MeanLatitude(), point.latitude, 1e-7);
    TheExtractionState().ResetAll();
    ASSERT_EQ(outcome, ExtractionOutcome::Extracted);
    for (const char* table : {"bestpos.txt", "psrpos.txt", "gngga.txt"})
        EXPECT_EQ(countLines(testsupport::readWholeFile(out.file(table))), testsupport::kExampleLogEpochs) << table;
}

}  // namespace
