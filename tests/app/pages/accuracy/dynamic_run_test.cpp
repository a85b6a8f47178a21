// The files of a "Dynamic" run as their bytes: the reference words of each
// combo row, "duration.txt" and a pair's batch file.
#include "app/pages/accuracy/dynamic_run.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "tests/app/pages/failing_reads_child.h"
#include "tests/support/temp_folder.h"

namespace accuracy {
namespace {

TEST(DynamicRun, ReferenceWordsOfEveryRow) {
    struct Case {
        DynamicReference kind;
        int row;
        const char* word;
    };
    const Case cases[] = {
        {DynamicReference::Position, 0, "auto "},     {DynamicReference::Position, 1, "matchedpos "},
        {DynamicReference::Position, 2, "rtkpos "},   {DynamicReference::Position, 3, "bestpos "},
        {DynamicReference::Position, 4, "psrpos "},   {DynamicReference::Position, 5, "gga "},
        {DynamicReference::Position, 6, "sban "},     {DynamicReference::Position, 7, "drpva "},
        {DynamicReference::Position, 8, "ppppos "},   {DynamicReference::Position, 9, "INS "},
        {DynamicReference::Position, 10, "inspva "},  {DynamicReference::Position, 11, "inspvax "},
        {DynamicReference::Position, 12, "inspvas "}, {DynamicReference::Position, 13, "ksxt "},
        {DynamicReference::Position, 14, "BestPosNarrowInt "}, {DynamicReference::Position, 15, "none "},
        {DynamicReference::Position, 16, "auto "},    {DynamicReference::Position, -1, "auto "},
        {DynamicReference::Velocity, 0, "auto "},     {DynamicReference::Velocity, 1, "bestvel "},
        {DynamicReference::Velocity, 2, "rtkvel "},   {DynamicReference::Velocity, 3, "psrvel "},
        {DynamicReference::Velocity, 4, "gnrmc "},    {DynamicReference::Velocity, 5, "drpva "},
        {DynamicReference::Velocity, 6, "inspva "},   {DynamicReference::Velocity, 7, "rtkdopplervel "},
        {DynamicReference::Velocity, 8, "inspvax "},  {DynamicReference::Velocity, 9, "inspvas "},
        {DynamicReference::Velocity, 10, "ksxt "},    {DynamicReference::Velocity, 11, "none "},
        {DynamicReference::Velocity, 12, "canspeed "}, {DynamicReference::Velocity, 13, "auto "},
        {DynamicReference::Attitude, 0, "auto "},     {DynamicReference::Attitude, 1, "inspva "},
        {DynamicReference::Attitude, 2, "drpva "},    {DynamicReference::Attitude, 3, "heading "},
        {DynamicReference::Attitude, 4, "rtkvel "},   {DynamicReference::Attitude, 5, "psrvel "},
        {DynamicReference::Attitude, 6, "inspvax "},  {DynamicReference::Attitude, 7, "inspvas "},
        {DynamicReference::Attitude, 8, "codeangle "}, {DynamicReference::Attitude, 9, "auto "},
    };
    for (const Case& c : cases) EXPECT_STREQ(DynamicReferenceWord(c.kind, c.row), c.word) << c.row;
}

TEST(DynamicRun, TypeTextsOfTheLists) {
    const char* sources[] = {"Korvana", "Novatel", "Trimble", "Korvana", "Korvana"};
    const char* references[] = {"Novatel", "Trimble", "SiNan", "Else", "Novatel"};
    for (int type = 0; type < 5; ++type) {
        EXPECT_STREQ(DynamicSourceTypeText(type), sources[type]);
        EXPECT_STREQ(DynamicReferenceTypeText(type), references[type]);
    }
}

TEST(DynamicRun, DurationAndBatchFileBytes) {
    EXPECT_EQ(DurationText(0, 0.0, 0, 0.0), "0,0.000\n0,0.000\n");
    EXPECT_EQ(DurationText(2449, 345600.1236, 2450, -1.5), "2449,345600.124\n2450,-1.500\n");
    // Huge seconds keep their whole printf text and both lines.
    char huge[400];
    std::snprintf(huge, sizeof huge, "%.3f", 1e300);
    EXPECT_EQ(DurationText(1, 1e300, 2, 0.0), std::string("1,") + huge + "\n2,0.000\n");
    // A quote, a blank and "$" in a name the batch line carries whole.
    DynamicPair pair{"a-b", "/logs/src \"x\"$HOME .log", "/ref/b.log", 14, 7, 3};
    EXPECT_EQ(DynamicBatchText("/out/RTKDynamic101500/a-b", pair, 3),
              "\n"
              "cd \"/out/RTKDynamic101500/a-b\"\n"
              "Fenwarra.exe \"/ref/b.log\" \"/logs/src \"x\"$HOME .log\" BestPosNarrowInt rtkdopplervel heading  3\n"
              "cd \"/out/RTKDynamic101500/a-b\"\n"
              "move *.fig ./FIG\n"
              "exit\n");
    EXPECT_EQ(FolderFailedMessage("/out/x"), "Creat Folder/out/xis Failed!");
}

// Without a chosen folder the run folder lies beside source log 0; an empty
// run reports a folder it cannot make and writes nothing.
TEST(DynamicRun, RunFolderThatCannotBeMadeEndsTheRun) {
    DynamicRunSettings s;
    s.sourceCount = s.referenceCount = 1;
    s.pairPicks = 2;
    s.pairs = {{"a-b", "/x/a.log", "/x/b.log", 0, 0, 0}};
    s.firstSourceFolder = "/nonexistent folder/";
    s.timeText = "101500";
    std::vector<std::string> messages;
    DynamicRunHooks hooks;
    hooks.message = [&](const std::string& m) { messages.push_back(m); };
    const DynamicRunResult r = RunDynamicProcess(s, hooks);
    EXPECT_FALSE(r.refused);
    EXPECT_EQ(r.runFolder, "/nonexistent folder/RTKDynamic101500");
    EXPECT_EQ(messages, (std::vector<std::string>{"Creat Folder/nonexistent folder/RTKDynamic101500is Failed!"}));
    EXPECT_TRUE(r.pairs.empty());
}

// A stop asked for once the run is under way (the window closed, SIGTERM)
// begins no more pairs: no pair folder, copy or batch file is made after it.
TEST(DynamicRun, AStopBeginsNoMorePairs) {
    testsupport::TempFolder dir;
    testsupport::writeWholeFile(dir.file("Fenwarra.exe"), "tool");
    DynamicRunSettings s;
    s.sourceCount = s.referenceCount = 2;
    s.pairPicks = 4;
    s.pairs = {{"a-b", dir.file("a.log"), dir.file("b.log"), 0, 0, 0},
               {"c-d", dir.file("c.log"), dir.file("d.log"), 0, 0, 0}};
    s.saveFolder = dir.file("RTKDynamic101500");
    s.timeText = "101500";
    s.toolPath = dir.file("Fenwarra.exe");
    s.extractToolPath = dir.file("Molvane.exe");
    std::atomic<bool> stop{false};
    DynamicRunHooks hooks;
    hooks.stop = &stop;
    hooks.status = [&](const std::string& text) {
        if (text == "Status: Processing") stop = true;
    };
    const DynamicRunResult r = RunDynamicProcess(s, hooks);
    EXPECT_TRUE(r.stopped);
    EXPECT_TRUE(platform::folderExists(s.saveFolder));
    for (const char* pair : {"a-b", "c-d"}) EXPECT_FALSE(platform::pathExists(s.saveFolder + "/" + pair)) << pair;
    for (const DynamicPairRun& run : r.pairs) EXPECT_FALSE(run.started);
}

constexpr const char* kHeldTemplateVariable = "GW_TEST_DYNAMIC_HELD_TEMPLATE";

std::atomic<bool> g_runStop{false};
void AskTheRunToStop(int) { g_runStop.store(true); }

// Run with the reads of the template held at its second piece; SIGUSR1 sets
// the run's own stop (hooks.stop), not the program's.
TEST(DynamicTemplateCopyHeld, EndsAtTheRunsStop) {
    const char* held = std::getenv(kHeldTemplateVariable);
    if (held == nullptr) GTEST_SKIP() << "run by DynamicRun.AStopWhileTheTemplateIsCopiedEndsTheCopy";
    struct sigaction action {};
    action.sa_handler = AskTheRunToStop;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &action, nullptr), 0);
    const std::string folder = platform::parentPath(held);
    DynamicRunSettings s;
    s.sourceCount = s.referenceCount = 1;
    s.pairPicks = 2;
    s.pairs = {{"a-b", folder + "/a.log", folder + "/b.log", 0, 0, 0}};
    s.saveFolder = folder + "/RTKDynamic101500";
    s.timeText = "101500";
    s.reportWanted = true;
    s.reportTemplatePath = held;
    s.toolPath = folder + "/Fenwarra.exe";
    s.extractToolPath = folder + "/Molvane.exe";
    DynamicRunHooks hooks;
    hooks.stop = &g_runStop;
    const DynamicRunResult r = RunDynamicProcess(s, hooks);
    EXPECT_TRUE(g_runStop.load()) << "the signal did not reach the run";
    EXPECT_TRUE(r.stopped);
    std::vector<std::string> names;
    for (const auto& e : platform::listFolder(s.saveFolder).value_or(std::vector<platform::FolderEntry>{}))
        names.push_back(e.name);
    EXPECT_EQ(names, std::vector<std::string>{}) << "the copy went on after the run's stop";
}

// The run's stop, asked for while the report template (a large sparse file)
// is copied into the run folder, ends the copy with the piece it is copying
// and leaves nothing of it; the run begins no pair. The copy holds itself
// at its second piece (the read library), so no timing decides where the
// stop lands.
TEST(DynamicRun, AStopWhileTheTemplateIsCopiedEndsTheCopy) {
    testsupport::TempFolder dir;
    const std::string report = dir.file("Dynamic_report.xlsx");
    testsupport::writeWholeFile(report, "");
    ASSERT_EQ(::truncate(report.c_str(), 64ll << 20), 0);
    const std::string test = "DynamicTemplateCopyHeld.EndsAtTheRunsStop";
    const pid_t child = testsupport::StartWithReadLibrary(
        test, report, {"GW_HOLD_READS_OF=" + report, "GW_HOLD_READS_PAST=" + std::to_string(1 << 20)},
        kHeldTemplateVariable);
    ASSERT_GT(child, 0);
    const bool held = testsupport::ActWhereHeld(child, [&] { ::kill(child, SIGUSR1); });
    ASSERT_TRUE(held) << "the copy was not held";
    std::string told;
    EXPECT_TRUE(testsupport::ChildPassed(child, test, report, told)) << told;
}

}  // namespace
}  // namespace accuracy
