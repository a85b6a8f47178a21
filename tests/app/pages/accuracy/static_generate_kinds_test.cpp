// "Generate" over every kind of position log, against the kinds' table
// written out here literally: option word, table file, mean header and the
// number of decimals, the order of extraction and of writing, and which
// files each kind removes from the log's folder and which it keeps.
#include "app/pages/accuracy/static_generate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/files.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace accuracy {
namespace {

struct KindRow {
    GenerateKind box;
    const char* option;
    const char* table;
    const char* header;
    const char* mean;  // the mean line of the one epoch below, with the kind's decimals
};

// Extraction order (the check boxes' table).
const KindRow kRows[] = {
    {kGenMatch, "-MP", "match.txt", "matched mean value\r\n", "30.00000000000 120.00000000000 10.00000000000\r\n"},
    {kGenPsrPos, "-PP", "psrpos.txt", "psrpos mean value\r\n", "31.00000000000 121.00000000000 11.00000000000\r\n"},
    {kGenRtkPos, "-RP", "rtkpos.txt", "rtkpos mean value\r\n", "32.00000000000 122.00000000000 12.00000000000\r\n"},
    {kGenBestPos, "-BP", "bestpos.txt", "bestpos mean value\r\n", "33.00000000000 123.00000000000 13.00000000000\r\n"},
    {kGenPppPos, "-ZA", "ppppos.txt", "ppppos mean value\r\n", "34.0000000000 124.0000000000 14.0000000000\r\n"},
    {kGenGga, "-GG", "gngga.txt", "ggapos mean value\r\n", "35.0000000000 125.0000000000 15.0000000000\r\n"},
    {kGenMatchH, "-MH", "matchh.txt", "matchposH mean value\r\n", "36.0000000000 126.0000000000 16.0000000000\r\n"},
};
// Writing order of "MeanValue.txt", as indices into kRows.
const int kWriteOrder[] = {1, 2, 0, 3, 4, 5, 6};

// Stands in for the engine: the option's table and side files appear in the
// folder, and the kind's sums receive one epoch (30 + row, 120 + row, 10 + row).
struct FakeEngine {
    ExtractionState& state;
    std::vector<std::string> options;
    std::vector<std::string> operator()(const std::vector<std::string>& w, int) {
        options.push_back(w[3]);
        testsupport::writeWholeFile(w[0] + "/" + w[4], "t");
        if (w[3] == "-RP") {
            testsupport::writeWholeFile(w[0] + "/ttff.txt", "t");
            testsupport::writeWholeFile(w[0] + "/RtkPosXY.txt", "t");
        }
        if (w[3] == "-BP") testsupport::writeWholeFile(w[0] + "/BstPosXY.txt", "t");
        const PositionKind kinds[] = {PositionKind::Match,  PositionKind::PsrPos, PositionKind::RtkPos,
                                      PositionKind::BestPos, PositionKind::PppPos, PositionKind::Gga,
                                      PositionKind::MatchH};
        for (int r = 0; r < 7; ++r) {
            if (w[3] == kRows[r].option) state.PositionMeanSums[kinds[r]].Add(30.0 + r, 120.0 + r, 10.0 + r);
        }
        return {};
    }
};

// A log folder with the log "a.log", the engine's stand-in and a request
// for that log with no kind checked yet.
struct Generation {
    Generation() {
        req.logFolder = dir.path();
        req.logPath = dir.file("a.log");
        testsupport::writeWholeFile(req.logPath, "log");
    }
    testsupport::TempFolder dir;
    ExtractionState state;
    FakeEngine engine{state, {}};
    GenerateRequest req;
};

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}))
        names.push_back(e.name);
    return names;
}

// "MeanValue.txt" that cannot be made, or that cannot be put in place once
// the means are known (a folder put under its name meanwhile), is named with
// why; the folder stays.
TEST(GenerateKinds, AMeanFileThatCannotBeWrittenSaysWhy) {
    for (const bool meanwhile : {false, true}) {
        SCOPED_TRACE(meanwhile ? "a folder put there while the log is read" : "a folder there from the start");
        Generation g;
        auto& [dir, state, engine, req] = g;
        req.checked[kGenBestPos] = true;
        const std::string mean = dir.file("MeanValue.txt");
        if (!meanwhile) {
            ASSERT_TRUE(platform::createFolder(mean));
        }
        const GenerateResult r = RunGenerate(
            req,
            [&](const std::vector<std::string>& w, int board) {
                if (meanwhile) platform::createFolder(mean);
                return engine(w, board);
            },
            state);
        EXPECT_FALSE(r.written);
        EXPECT_EQ(r.message, (meanwhile ? "Cannot write " : "Cannot create ") + mean + ": is a directory");
        EXPECT_TRUE(platform::folderExists(mean));
    }
}

TEST(GenerateKinds, AllSevenKindsInTheirOrdersWithTheirFiles) {
    Generation g;
    auto& [dir, state, engine, req] = g;
    for (const KindRow& row : kRows) req.checked[row.box] = true;
    req.plotBatchPath = dir.file("RTKSPlot101500.bat");
    testsupport::writeWholeFile(req.plotBatchPath, "x");
    const GenerateResult r = RunGenerate(req, std::ref(engine), state);
    ASSERT_TRUE(r.written);
    EXPECT_EQ(engine.options, (std::vector<std::string>{"-MP", "-PP", "-RP", "-BP", "-ZA", "-GG", "-MH"}));
    std::string expected;
    for (const int i : kWriteOrder) expected += std::string(kRows[i].header) + kRows[i].mean;
    EXPECT_EQ(testsupport::readWholeFile(dir.file("MeanValue.txt")), expected);
    // The last kind written (matchposH) gives the position.
    EXPECT_DOUBLE_EQ(r.latitude, 36.0);
    EXPECT_DOUBLE_EQ(r.longitude, 126.0);
    EXPECT_DOUBLE_EQ(r.height, 16.0);
    // Removed: the six tables and "ttff.txt"; kept: "ppppos.txt", the plane tables, the log.
    EXPECT_EQ(FilesIn(dir.path()),
              (std::vector<std::string>{"BstPosXY.txt", "MeanValue.txt", "RtkPosXY.txt", "a.log", "ppppos.txt"}));
}

TEST(GenerateKinds, EachKindAloneRemovesOnlyItsOwnFiles) {
    const struct {
        GenerateKind box;
        std::vector<std::string> left;  // files in the log's folder afterwards
    } cases[] = {
        {kGenMatch, {"MeanValue.txt", "a.log"}},
        {kGenPsrPos, {"MeanValue.txt", "a.log"}},
        {kGenRtkPos, {"MeanValue.txt", "RtkPosXY.txt", "a.log"}},
        {kGenBestPos, {"BstPosXY.txt", "MeanValue.txt", "a.log"}},
        {kGenPppPos, {"MeanValue.txt", "a.log", "ppppos.txt"}},
        {kGenGga, {"MeanValue.txt", "a.log"}},
        {kGenMatchH, {"MeanValue.txt", "a.log"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.box));
        Generation g;
        auto& [dir, state, engine, req] = g;
        req.checked[c.box] = true;
        req.plotBatchPath = dir.file("RTKSPlot101500.bat");
        const GenerateResult r = RunGenerate(req, std::ref(engine), state);
        ASSERT_TRUE(r.written);
        EXPECT_EQ(FilesIn(dir.path()), c.left);
        const KindRow& row = kRows[static_cast<int>(c.box)];
        EXPECT_EQ(engine.options, std::vector<std::string>{row.option});
        EXPECT_EQ(testsupport::readWholeFile(dir.file("MeanValue.txt")), std::string(row.header) + row.mean);
    }
}

}  // namespace
}  // namespace accuracy
