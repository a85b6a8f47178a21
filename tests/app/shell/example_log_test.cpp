// The example log that the README's run command processes: the shipped file
// is the one the fixture writer makes, and the engine finds its solutions.
// GW_WRITE_EXAMPLES=1 writes the file anew (after a change of the generator).
#include <gtest/gtest.h>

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
    TheExtractionState().ResetAll();
    ASSERT_EQ(outcome, ExtractionOutcome::Extracted);
    for (const char* table : {"bestpos.txt", "psrpos.txt", "gngga.txt"})
        EXPECT_EQ(countLines(testsupport::readWholeFile(out.file(table))), testsupport::kExampleLogEpochs) << table;
}

}  // namespace
