// The production-line board table, the job plans (golden and ring, and the
// "-N" start's batch) and the verdict lines appended to the result file.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/pages/noise/mfg_mode.h"
#include "app/pages/noise/noise_boards.h"
#include "platform/base/files.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace {

using noise::MfgStep;

TEST(MfgBoardTable, RowsNamesAndMarks) {
    const std::vector<std::pair<int, std::string>> rows = {
        {1, "KA120"},  {3, "KA131"},  {5, "KA132"},   {6, "KA122"},   {7, "INS"},           {8, "KA172"},
        {9, "KE220"},  {10, "KE200"}, {11, "KE202"},  {12, "KA178"},  {13, "KI400"},        {14, "KE210"},
        {15, "KE212"}, {16, "KA142"}, {17, "KA110"},  {18, "KE212D"}, {19, "KA178M"},       {20, "TORM-B"},
        {21, "KY5100"}, {22, "KQ61000"}, {23, "KA178m-Custom"}, {24, "KE230L"}, {25, "KE240"}, {26, "KE242"},
        {27, "KI410"}, {28, "KE230"}, {29, "KE230_RAW"}, {30, "KE241"}, {31, "KE240H"}, {32, "KED242"},
        {33, "KED230"},
    };
    const std::set<int> self = {1, 6};
    const std::set<int> rh = {8, 11, 15, 16, 18, 21, 22, 26, 32};
    const std::set<int> haldune = {25, 26, 30, 31, 32, 33};
    for (const auto& [row, name] : rows) {
        const noise::MfgBoard byRow = noise::ResolveMfgBoard(row, "");
        EXPECT_EQ(byRow.row, row);
        EXPECT_EQ(byRow.name, name) << row;
        const noise::MfgBoard byName = noise::ResolveMfgBoard(-1, name);
        EXPECT_EQ(byName.row, row) << name;
        EXPECT_EQ(byName.self, self.count(row) == 1) << name;
        EXPECT_EQ(byName.rh, rh.count(row) == 1) << name;
        EXPECT_EQ(byName.rhGoldenOnly, row == 20) << name;
        EXPECT_EQ(byName.haldune, haldune.count(row) == 1) << name;
    }
    EXPECT_EQ(noise::ResolveMfgBoard(-1, "KA110").row, 17);
    for (const auto& [index, text] : std::vector<std::pair<int, std::string>>{
             {-1, "XYZ"}, {0, ""}, {2, "Novatel"}, {4, "KA160"}, {-1, "KE230L_RAWDATA"}}) {
        const noise::MfgBoard none = noise::ResolveMfgBoard(index, text);
        EXPECT_EQ(none.row, 0) << text;
        EXPECT_STREQ(none.name, "KA150") << text;
    }
    // The first row in table order that matches wins: an index naming an
    // earlier row beats a name of a later one, and the other way round.
    EXPECT_STREQ(noise::ResolveMfgBoard(8, "KE242").name, "KA172");
    EXPECT_STREQ(noise::ResolveMfgBoard(26, "KA120").name, "KA120");
}

// Steps as "J base rover row RH" and "V base rover".
std::vector<std::string> Steps(const noise::MfgPlan& plan) {
    std::vector<std::string> out;
    for (const MfgStep& s : plan.steps) {
        out.push_back(s.kind == MfgStep::Job ? "J " + s.base + " " + s.rover + " " + std::to_string(s.row) +
                                                   (s.onlyRH ? " RH" : "")
                                             : "V " + s.base + " " + s.rover);
    }
    return out;
}

using V = std::vector<std::string>;

TEST(MfgPlans, RingPlans) {
    const auto plain = noise::ResolveMfgBoard(3, "");
    EXPECT_EQ(Steps(noise::MfgRingPlan({"a", "b"}, plain, false)), (V{"J a b 0"}));
    EXPECT_EQ(Steps(noise::MfgRingPlan({"a", "b", "c"}, plain, false)), (V{"J a b 0", "J b c 0", "J c a 0"}));
    // "OnlyRH" stays as the user left it for boards without the RH mark.
    EXPECT_EQ(Steps(noise::MfgRingPlan({"a", "b"}, plain, true)), (V{"J a b 0 RH"}));
    // Self boards: every log against itself after the ring.
    EXPECT_EQ(Steps(noise::MfgRingPlan({"a", "b", "c"}, noise::ResolveMfgBoard(6, ""), false)),
              (V{"J a b 0", "J b c 0", "J c a 0", "J a a 0", "J b b 0", "J c c 0"}));
    // RH boards: the plain job, the "OnlyRH" job with the board row and a verdict per pair; no self jobs.
    const noise::MfgPlan rh = noise::MfgRingPlan({"a", "b", "c"}, noise::ResolveMfgBoard(26, ""), true);
    EXPECT_EQ(Steps(rh), (V{"J a b 0", "J a b 26 RH", "V a b", "J b c 0", "J b c 26 RH", "V b c", "J c a 0",
                            "J c a 26 RH", "V c a"}));
    EXPECT_FALSE(rh.onlyRhAfter);
    // "TORM-B" counts as RH only with a golden log.
    EXPECT_EQ(Steps(noise::MfgRingPlan({"a", "b"}, noise::ResolveMfgBoard(20, ""), false)), (V{"J a b 0"}));
}

TEST(MfgPlans, GoldenPlans) {
    // A golden log inside the folder is skipped as a rover.
    EXPECT_EQ(Steps(noise::MfgGoldenPlan({"/f/a.bin", "/f/g.bin", "/f/b.bin"}, "/f/g.bin", noise::ResolveMfgBoard(3, ""),
                                         false)),
              (V{"J /f/g.bin /f/a.bin 3", "J /f/g.bin /f/b.bin 3"}));
    // One outside the folder is compared with every log; the comparison is case-sensitive.
    EXPECT_EQ(Steps(noise::MfgGoldenPlan({"/f/a.bin", "/f/G.bin"}, "/g/G.bin", noise::ResolveMfgBoard(1, ""), false)),
              (V{"J /g/G.bin /f/a.bin 1", "J /f/a.bin /f/a.bin 0", "J /g/G.bin /f/G.bin 1", "J /f/G.bin /f/G.bin 0"}));
    const noise::MfgPlan torm = noise::MfgGoldenPlan({"a", "b"}, "g", noise::ResolveMfgBoard(20, ""), true);
    EXPECT_EQ(Steps(torm), (V{"J g a 20 RH", "J g a 20 RH", "V g a", "J g b 20", "J g b 20 RH", "V g b"}));
    EXPECT_FALSE(torm.onlyRhAfter);
}

TEST(MfgPlans, TheAutomaticStartsBatch) {
    EXPECT_EQ(Steps(noise::MfgCommandLinePlan({"a", "g", "b"}, "g", false, false)), (V{"J g a 0", "J g b 0"}));
    EXPECT_EQ(Steps(noise::MfgCommandLinePlan({"a", "b"}, "g", true, false)),
              (V{"J g a 0", "J a a 0", "J g b 0", "J b b 0"}));
    EXPECT_EQ(Steps(noise::MfgCommandLinePlan({"a", "b", "c"}, "", true, false)),
              (V{"J a b 0", "J b c 0", "J c a 0", "J a a 0", "J b b 0", "J c c 0"}));
}

TEST(MfgVerdict, VerdictLines) {
    EXPECT_EQ(noise::MfgVerdictLine("L1", "NG", "xNGx"), "***********L1,NG,**************\n");
    EXPECT_EQ(noise::MfgVerdictLine("L1", "Yes", "Yes"), "***********L1,Yes,**************\n");
    EXPECT_EQ(noise::MfgVerdictLine("L1", "NG", "Yes"), "***********L1,No,**************\n");
    EXPECT_EQ(noise::MfgVerdictLine("L1", "Yes", "NG"), "***********L1,No,**************\n");
    EXPECT_EQ(noise::MfgVerdictLine("L1", "", ""), "***********L1,No,**************\n");
}

TEST(MfgVerdict, AppendedAfterThePlottersLines) {
    testsupport::TempFolder dir;
    const std::string rover = "/line/L1.bin";
    struct Case {
        const char* name;
        std::string file;
        std::string appended;  // "" when nothing may be appended
    };
    const Case cases[] = {
        {"NG and NG", "head\r\nt1,L1,NG,4,5\r\nt2,L1,NG,6\r\n", "***********L1,NG,**************\r\n"},
        {"NG and Yes", "t1,L1,NG,4\r\nt2,L1,Yes,6\r\n", "***********L1,No,**************\r\n"},
        {"Yes and Yes", "t1,L1,Yes,4\r\nt2,L1,Yes,6\r\n", "***********L1,Yes,**************\r\n"},
        {"last name not in the rover path", "t1,L1,Yes,4\r\nt2,L9,Yes,6\r\n", ""},
        {"first name not in the rover path", "t1,g,Yes,4\r\nt2,L1,Yes,6\r\n", ""},
        {"one line only", "t2,L1,Yes,6\r\n", ""},
        {"a line without three fields", "t1,L1\r\nt2,L1,Yes,6\r\n", ""},
        {"a long third field is cut, not overrun", "t1,L1,YesYesYesYes,4\r\nt2,L1,Yes,6\r\n",
         "***********L1,Yes,**************\r\n"},
        // Read in pieces of at most 1023 characters, a line of 1100 counts as
        // two; the two lines after it are still the last two.
        {"after a line of 1100 characters", "t0,L1,Yes," + std::string(1088, 'x') + "\r\nt1,L1,NG,4\r\nt2,L1,NG,6\r\n",
         "***********L1,NG,**************\r\n"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("MFGResult_101010.txt");
        testsupport::writeWholeFile(path, c.file);
        EXPECT_EQ(noise::AppendMfgVerdict(path, "/line/g.bin", rover), !c.appended.empty()) << c.name;
        EXPECT_EQ(testsupport::readWholeFile(path), c.file + c.appended) << c.name;
    }
    EXPECT_FALSE(noise::AppendMfgVerdict(dir.file("missing.txt"), "/line/g.bin", rover));
    const std::string path = dir.file("r.txt");
    testsupport::writeWholeFile(path, "t1,L1,Yes,4\r\nt2,L1,Yes,6\r\n");
    EXPECT_FALSE(noise::AppendMfgVerdict(path, "", rover));
    EXPECT_FALSE(noise::AppendMfgVerdict(path, "/line/g.bin", ""));
}

}  // namespace
