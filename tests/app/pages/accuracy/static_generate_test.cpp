/*
 * Runs "Generate" against a fake engine in a temporary folder and checks both what it reports and
 * what it leaves on disk. The fake and the code under test share one ExtractionState: the fake
 * adds epochs to its sums, and the run turns those sums into means, writes "MeanValue.txt" and
 * clears the extracted tables away. The first test follows a run that succeeds; the others cover a
 * log read in part, a mean file that can neither be written nor put back, and requests that stop
 * before the engine is called.
 */
#include "app/pages/accuracy/static_generate.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/files_into_place.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace accuracy {
namespace {

// Stands in for the engine: each option adds known epochs to its kind and
// leaves its table (and the side files) in the output folder.
struct FakeEngine {
    // Has to be the very object handed to RunGenerate, since the means are worked out from the
    // sums added here.
    ExtractionState& state;
    // Keeps the full word list of each call, so that a test can check the order of the options as
    // well as the words.
    std::vector<std::vector<std::string>> calls;
    // The words used here are w[0], the output folder, w[3], the kind's option, and w[4], the name
    // of the table file to leave in that folder.
    std::vector<std::string> operator()(const std::vector<std::string>& w, int) {
        calls.push_back(w);
        // The flag must be up while the engine works; the tests check that it is back at 0 after
        // the run, after a failed one too.
        EXPECT_EQ(state.GenerateFlag, 1);
        testsupport::writeWholeFile(w[0] + "/" + w[4], "t");
        if (w[3] == "-RP") testsupport::writeWholeFile(w[0] + "/ttff.txt", "t");
        if (w[3] == "-MP") {
            // Two epochs, so that a real average is needed: (30 + 32) / 2 = 31, (120 + 122) / 2 =
            // 121 and (10 + 20) / 2 = 15.
            state.PositionMeanSums[PositionKind::Match].Add(30, 120, 10);
            state.PositionMeanSums[PositionKind::Match].Add(32, 122, 20);
        }
        // A single epoch with negative coordinates: the mean equals the epoch, and the signs must
        // survive into the file and the result.
        if (w[3] == "-BP") state.PositionMeanSums[PositionKind::BestPos].Add(-33.5, -70.25, 7.5);
        // An empty list tells the caller that nothing of the log was lost.
        return {};
    }
};

TEST(Generate, MeansInWritingOrderAndTablesRemoved) {
    testsupport::TempFolder dir;
    ExtractionState state;
    // Were this epoch still counted, the matched latitude would come out as (99 + 30 + 32) / 3,
    // about 53.67, and not as 31.
    state.PositionMeanSums[PositionKind::Match].Add(99, 99, 99);  // zeroed before the run
    FakeEngine engine{state, {}};
    GenerateRequest req;
    req.logFolder = dir.path();
    req.logPath = dir.file("a.log");
    req.checked[kGenMatch] = true;
    req.checked[kGenBestPos] = true;
    req.checked[kGenPppPos] = true;  // no epochs
    req.plotBatchPath = dir.file("RTKSPlot101500.bat");
    testsupport::writeWholeFile(req.plotBatchPath, "x");
    // Passed by std::ref so that the calls are recorded in this engine and not in a copy of it.
    const GenerateResult r = RunGenerate(req, std::ref(engine), state);
    ASSERT_TRUE(r.written);
    ASSERT_EQ(engine.calls.size(), 3u);
    EXPECT_EQ(engine.calls[0], (std::vector<std::string>{dir.path(), "-i", dir.file("a.log"), "-MP", "match.txt"}));
    EXPECT_EQ(engine.calls[2][3], "-ZA");
    // The kind without epochs still gets its header and a line of three "-nan", each padded to the
    // 13 characters of the number columns.
    EXPECT_EQ(testsupport::readWholeFile(dir.file("MeanValue.txt")),
              "matched mean value\r\n31.00000000000 121.00000000000 15.00000000000\r\n"
              "bestpos mean value\r\n-33.50000000000 -70.25000000000 7.50000000000\r\n"
              "ppppos mean value\r\n"
              "         -nan          -nan          -nan\r\n");
    // The last kind with epochs gives the position; the empty kind is named.
    ASSERT_TRUE(r.hasMean);
    // The position comes from BESTPOS and not from PPPPOS, although the latter is written last,
    // because it has no epochs to average.
    EXPECT_DOUBLE_EQ(r.latitude, -33.5);
    EXPECT_DOUBLE_EQ(r.height, 7.5);
    EXPECT_EQ(r.emptyKinds, std::vector<std::string>{"PPPPOS"});
    EXPECT_NE(r.message.find("PPPPOS"), std::string::npos);
    EXPECT_EQ(state.GenerateFlag, 0);
    EXPECT_FALSE(platform::fileExists(dir.file("match.txt")));
    EXPECT_FALSE(platform::fileExists(dir.file("bestpos.txt")));
    EXPECT_FALSE(platform::fileExists(req.plotBatchPath));
    EXPECT_TRUE(platform::fileExists(dir.file("ppppos.txt")));
}

// A log the engine could not read whole gives no mean at all: the earlier
// "MeanValue.txt" stays, the loss is named, and no position is taken.
TEST(Generate, ALogNotReadWholeWritesNoMean) {
    testsupport::TempFolder dir;
    ExtractionState state;
    FakeEngine engine{state, {}};
    const std::string loss = "Cannot read all of the log " + dir.file("a.log") + ": input/output error";
    // Lets the fake do its full work first, so sums and tables exist as after a good run; the
    // returned loss alone must hold the means back.
    const auto losing = [&](const std::vector<std::string>& w, int board) {
        std::vector<std::string> lost = engine(w, board);
        if (w[3] == "-BP") lost.push_back(loss);
        return lost;
    };
    GenerateRequest req;
    req.logFolder = dir.path();
    req.logPath = dir.file("a.log");
    req.checked[kGenMatch] = true;
    req.checked[kGenBestPos] = true;
    testsupport::writeWholeFile(dir.file("MeanValue.txt"), "earlier means\r\n");
    const GenerateResult r = RunGenerate(req, losing, state);
    EXPECT_FALSE(r.written);
    EXPECT_FALSE(r.refused);
    EXPECT_FALSE(r.hasMean);
    EXPECT_NE(r.message.find(loss), std::string::npos);
    EXPECT_EQ(testsupport::readWholeFile(dir.file("MeanValue.txt")), "earlier means\r\n");
    // The loss comes with the second option, so "-MP" had already been extracted without loss, and
    // its mean is withheld all the same.
    EXPECT_EQ(engine.calls.size(), 2u);
    EXPECT_EQ(state.GenerateFlag, 0);
    EXPECT_FALSE(platform::fileExists(dir.file("match.txt")));
    const auto entries = platform::listFolder(dir.path());
    ASSERT_TRUE(entries);
    // rfind with position 0 tests for a prefix: no half-made file whose name starts with
    // ".MeanValue" may stay behind in the log's folder.
    for (const auto& e : *entries) EXPECT_EQ(e.name.rfind(".MeanValue", 0), std::string::npos) << e.name;
}

// A "MeanValue.txt" with a second name (its text copied in) whose copy in
// fails and whose earlier text cannot be put back either: the message says
// why, that the file may be cut and where its earlier text lies, which
// stays whole.
TEST(Generate, AMeanFileWhosePutBackFailsNamesWhereTheEarlierTextLies) {
    testsupport::TempFolder dir;
    ExtractionState state;
    FakeEngine engine{state, {}};
    GenerateRequest req;
    req.logFolder = dir.path();
    req.logPath = dir.file("a.log");
    req.checked[kGenBestPos] = true;
    const std::string mean = dir.file("MeanValue.txt");
    testsupport::writeWholeFile(mean, "earlier means\r\n");
    // A hard link gives the file its second name, which is what makes the new text be copied in.
    ASSERT_EQ(::link(mean.c_str(), dir.file("second.txt").c_str()), 0);
    // The hook answers each placing step with an error number: EIO makes "copy in" and then "put
    // back" fail, while 0 lets the other steps go on.
    platform::setPlacingStepHook([](const char* step, const std::string&) {
        return std::strcmp(step, "copy in") == 0 || std::strcmp(step, "put back") == 0 ? EIO : 0;
    });
    const GenerateResult r = RunGenerate(req, std::ref(engine), state);
    // Taken off before the checks, because the hook is set for the whole program and would reach
    // into later tests.
    platform::setPlacingStepHook({});
    EXPECT_FALSE(r.written);
    const std::string lies = mean + " may be cut; its earlier text lies in " + dir.path() + "/.MeanValue.txt.earlier.";
    // Compared as a prefix, since the kept file's name goes on after ".earlier." with an ending
    // the test doesn't know beforehand.
    EXPECT_EQ(r.message.rfind("Cannot write " + mean + ": input/output error; " + lies, 0), 0u) << r.message;
    std::vector<std::string> kept;
    for (const platform::FolderEntry& e : platform::listFolder(dir.path()).value_or(std::vector<platform::FolderEntry>{}))
        if (e.name.rfind(".MeanValue.txt.earlier.", 0) == 0) kept.push_back(e.name);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(testsupport::readWholeFile(dir.file(kept[0])), "earlier means\r\n");
}

// One request is completed step by step, so each run meets the next obstacle: no log, then no kind
// checked, then a folder that doesn't exist. None of them may reach the engine.
TEST(Generate, RefusalsAndUncreatableMeanFile) {
    testsupport::TempFolder dir;
    ExtractionState state;
    FakeEngine engine{state, {}};
    GenerateRequest req;
    req.logFolder = dir.path();
    req.checked[kGenRtkPos] = true;
    GenerateResult r = RunGenerate(req, std::ref(engine), state);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.message, "Please choose ascii file firstly!");
    req.logPath = dir.file("a.log");
    req.checked = {};
    r = RunGenerate(req, std::ref(engine), state);
    EXPECT_EQ(r.message, "Please choose checkbox, MatchedPos PSRPos RTKFlag BESTFlag!");
    req.checked[kGenRtkPos] = true;
    req.logFolder = dir.file("missing");
    r = RunGenerate(req, std::ref(engine), state);
    EXPECT_FALSE(r.written);
    // A folder that is missing counts as a failure and not as a refusal: the request itself was
    // complete.
    EXPECT_FALSE(r.refused);
    EXPECT_NE(r.message.find("MeanValue.txt"), std::string::npos);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(state.GenerateFlag, 0);
}

}  // namespace
}  // namespace accuracy
