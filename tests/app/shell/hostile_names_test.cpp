// Hostile names in log and folder names, through every mode that writes a
// batch file, as scripts start them: the built program runs as a real
// process in a working folder whose own name holds a blank, with recording
// stand-ins for the outside programs. A name the batch runner can carry
// reaches the program whole, byte for byte, and nothing else runs (an
// executable is planted where a split name would lead); a name holding a
// line break (or a double quote before a blank) is refused with 1, named,
// before anything is written or run.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "tests/app/pages/noise/noise_stand_ins.h"
#include "tests/app/pages/quorvix_process.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/receiver_log_lines.h"
#include "tests/support/temp_folder.h"

namespace {

using noisetest::ToolRun;
using testsupport::Outcome;
using testsupport::BestPosLine;
using testsupport::RangeLog;

const std::vector<std::string> kPositions = {"22.5", "113.25", "30.5"};

// A hostile name: the test folder's name and the stem of the logs in it.
struct Name {
    const char* label;
    std::string folder;
    std::string stem;
    bool carried;  // false: the run is refused
};

const Name kNames[] = {
    {"a blank", "d b", "a b", true},
    {"a double quote", "d\"q", "a\"b", true},
    {"a double quote at the end", "d\"", "a\"", true},
    {"&", "d&e", "a&b", true},
    {"|", "d|e", "a|b", true},
    {"%", "%PATH%", "a%PATH%b", true},
    {";", "d;e", "a;b", true},
    {"-x", "-x", "-x", true},
    {"a trailing blank", "d ", "a ", true},
    {"CR in the folder", "T\rx", "a", false},
    {"LF in the folder", "T\nx", "a", false},
    {"CR in the log", "d", "a\rb", false},
    {"LF in the log", "d", "a\nb", false},
    {"a double quote before a blank", "d\" e", "a", false},
};

// The working folder ("work dir": an unquoted path to its programs would
// start "<root>/work") and the test folder of one hostile name.
struct Bench {
    testsupport::TempFolder dir;
    std::string work = dir.file("work dir");
    std::string folder;
    std::string record = dir.file("record.txt");
    std::string noiseRecord = dir.file("noise.txt");

    explicit Bench(const Name& name) : folder(dir.file(name.folder)) {
        platform::createFolderTree(work + "/Config");
        platform::createFolder(work + "/EXE");
        EXPECT_TRUE(platform::createFolder(folder)) << name.label;
        testsupport::writeWholeFile(work + "/Config/AllRealValue.txt", "Roof,22.5,113.25,30.5\n");
        testsupport::writeWholeFile(work + "/Config/parameter.txt", "Mask: 10\n");
        testsupport::writeWholeFile(work + "/Config/config.txt", "config");
        for (const char* report : {"Static_report.xlsx", "Heading_report.xlsx", "Init_report.xlsx", "MFGResult.xlsx"})
            testsupport::writeWholeFile(work + "/Config/" + report, "report");
        for (const char* tool : {"Zembrik.exe", "Caskaro.exe", "Molvane.exe", "Jorvenna.exe", "Gristane.exe",
                                 "Pomerly.exe", "Skellard.exe"})
            Plant(work + "/EXE/" + tool);
        EXPECT_TRUE(noisetest::InstallStandIns(work + "/EXE", {"Vimbrel.exe", "Trevanik.exe", "Haldune.exe",
                                                               "Yandrel.exe"}));
        // Where split names would lead: "<root>/work" (the working folder cut
        // at its blank) and "x/a.log" in the working folder (the rest of a
        // "T<LF>x" test folder's line).
        Plant(dir.file("work"));
        platform::createFolder(work + "/x");
        Plant(work + "/x/a.log");
        setenv("GW_STAND_IN_RECORD", record.c_str(), 1);
        setenv(noisetest::kRecordVariable, noiseRecord.c_str(), 1);
    }
    ~Bench() {
        unsetenv("GW_STAND_IN_RECORD");
        unsetenv(noisetest::kRecordVariable);
    }

    static void Plant(const std::string& path) {
        ASSERT_TRUE(platform::copyFile(GW_RECORDING_TOOL_PATH, path, false)) << path;
        ASSERT_EQ(::chmod(path.c_str(), 0755), 0) << path;
    }

    std::string Log(const std::string& fileName, const std::string& text) const {
        const std::string path = folder + "/" + fileName;
        testsupport::writeWholeFile(path, text);
        return path;
    }

    // The auto-test configuration of the test folder, asking for one item.
    void Configure(const std::vector<std::string>& names, const char* item) const {
        platform::createFolderTree(folder + "/AutoTestConfig");
        std::string list = "FileList:" + std::to_string(names.size()) + "\r\r\n";
        for (const std::string& n : names) list += n + "\r\r\n";
        testsupport::writeWholeFile(folder + "/AutoTestConfig/filelist.ini", list + "\r\r\n");
        std::string modes;
        for (const char* m : {"Static", "Dynamic", "Noise", "Initial", "Continue", "Nmea", "RangePlot"})
            modes += std::string(m) + (std::string(m) == item ? ",1" : ",0") + "\r\r\n";
        testsupport::writeWholeFile(folder + "/AutoTestConfig/mode.ini", modes);
        testsupport::writeWholeFile(folder + "/AutoTestConfig/realvalue.ini", "22.5,113.25,30.5\r\r\n22.5,113.25,30.5\r\r\n");
    }

    std::vector<ToolRun> Runs() const {
        std::vector<ToolRun> runs = noisetest::ReadToolRuns(record);
        for (const ToolRun& r : noisetest::ReadToolRuns(noiseRecord)) runs.push_back(r);
        return runs;
    }

    // The one entry of the test folder whose name begins with `prefix`.
    std::string Made(const std::string& prefix) const {
        for (const auto& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}))
            if (e.isFolder && e.name.rfind(prefix, 0) == 0) return folder + "/" + e.name;
        return {};
    }

    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{}))
            names.push_back(e.name);
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A mode: its arguments for the hostile name (writing its logs), the
// programs it may start, and the run that must have been handed the path
// whole: `program` with its `count` arguments, one of them equal to
// `expected` (worked out after the run from what the run made).
struct Mode {
    const char* name;
    std::function<std::vector<std::string>(Bench&, const Name&)> args;
    std::set<std::string> programs;
    const char* program;
    std::size_t count;
    std::function<std::string(const Bench&, const Name&)> expected;
    // Modes that take their logs from an auto-test configuration, whose
    // list is one name a line: a line feed in a name cannot be written there.
    bool configured = false;
    // What a run left that it should not have (empty: nothing).
    std::function<std::string(const Bench&)> left = nullptr;
};

// The production line's clean-up "cd"s into each job folder and deletes the
// processor copies of its sub-folders: a copy still there means a "cd" that
// was not run.
std::string ProcessorCopiesLeft(const Bench& b) {
    std::string left;
    std::error_code error;
    for (const auto& e : std::filesystem::recursive_directory_iterator(b.folder, error))
        if (e.path().filename() == "Trevanik.exe") left += e.path().string() + "\n";
    return left;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::string Stem(const Name& n) { return n.stem; }

const std::set<std::string> kNoisePrograms = {"Trevanik.exe", "Vimbrel.exe", "Haldune.exe", "Yandrel.exe"};

std::vector<Mode> Modes() {
    const auto staticLog = [](Bench& b, const Name& n) { return b.Log(n.stem + ".log", BestPosLine()); };
    const auto rangeLog = [](Bench& b, const Name& n, const std::string& suffix, const char* seconds) {
        return b.Log(n.stem + suffix, RangeLog(seconds));
    };
    return {
        {"static",
         [&](Bench& b, const Name& n) {
             return Join({{staticLog(b, n)}, kPositions, kPositions, {"1", "static"}});
         },
         {"Zembrik.exe"}, "Zembrik.exe", 6,
         [](const Bench& b, const Name& n) { return b.Made("RTKStatic") + "/" + Stem(n); }},
        {"heading",
         [&](Bench& b, const Name& n) {
             return Join({{staticLog(b, n)}, kPositions, kPositions, kPositions, {"heading"}});
         },
         {"Caskaro.exe", "Molvane.exe"}, "Caskaro.exe", 6,
         [](const Bench& b, const Name& n) { return b.folder + "/" + n.stem + ".log"; }},
        {"continue",
         [&](Bench& b, const Name& n) {
             const std::string log = staticLog(b, n);
             return std::vector<std::string>{log, log, "continue"};
         },
         {"Jorvenna.exe"}, "Jorvenna.exe", 1,
         [](const Bench& b, const Name& n) { return b.Made("Continue") + "/" + Stem(n); }},
        {"test",
         [](Bench& b, const Name& n) {
             return Join({{"0", "3", "1", "300_180", "5_6", "10_20"}, kPositions,
                          {b.Log("TTFF" + n.stem + ".log", BestPosLine()), "test"}});
         },
         {"Gristane.exe", "Pomerly.exe", "Molvane.exe"}, "Gristane.exe", 3,
         [](const Bench& b, const Name& n) { return b.folder + "/TTFF" + n.stem + ".log"; }},
        {"rangeplot",
         [&](Bench& b, const Name& n) {
             return std::vector<std::string>{rangeLog(b, n, ".log", "100.000"), "0", "0", "single", "rangeplot"};
         },
         {"Skellard.exe"}, "Skellard.exe", 2,
         [](const Bench& b, const Name& n) { return b.Made("RangePlot") + "/" + Stem(n) + "/"; }},
        {"mfg",
         [&](Bench& b, const Name& n) {
             rangeLog(b, n, "1.bin", "1000.000");
             rangeLog(b, n, "2.bin", "2000.000");
             return Join({{"", b.folder, "KE242", "7.5", "11", "21", "3", "0.6"}, kPositions, {"3", "0", "mfg"}});
         },
         kNoisePrograms, "Trevanik.exe", 6,
         [](const Bench& b, const Name& n) { return b.folder + "/" + n.stem + "1.bin"; }, false,
         ProcessorCopiesLeft},
        {"-N",
         [&](Bench& b, const Name& n) {
             rangeLog(b, n, "a.log", "100.000");
             rangeLog(b, n, "b.log", "200.000");
             b.Configure({n.stem + "a.log", n.stem + "b.log"}, "Noise");
             return std::vector<std::string>{"-N", "-PATH", b.folder};
         },
         kNoisePrograms, "Yandrel.exe", 3,
         [](const Bench& b, const Name& n) { return b.folder + "/" + n.stem + "a.log"; }, true,
         ProcessorCopiesLeft},
        {"-RS",
         [&](Bench& b, const Name& n) {
             staticLog(b, n);
             b.Configure({n.stem + ".log"}, "Static");
             return std::vector<std::string>{"-RS", "-PATH", b.folder};
         },
         {"Zembrik.exe"}, "Zembrik.exe", 6,
         [](const Bench& b, const Name& n) { return b.Made("RTKStatic") + "/" + Stem(n); }, true},
        {"-CT",
         [&](Bench& b, const Name& n) {
             staticLog(b, n);
             b.Log(n.stem + "2.log", BestPosLine());
             b.Configure({n.stem + ".log", n.stem + "2.log"}, "Continue");
             return std::vector<std::string>{"-CT", "-PATH", b.folder};
         },
         {"Jorvenna.exe"}, "Jorvenna.exe", 1,
         [](const Bench& b, const Name& n) { return b.Made("Continue") + "/" + Stem(n); }, true},
    };
}

TEST(HostileNames, ReachTheProgramWholeOrAreRefusedBeforeAnythingIsWritten) {
    for (const Mode& mode : Modes()) {
        for (const Name& name : kNames) {
            if (mode.configured && name.stem.find('\n') != std::string::npos) continue;
            const std::string what = std::string(mode.name) + ", " + name.label;
            Bench b(name);
            const std::vector<std::string> args = mode.args(b, name);
            const std::vector<std::string> before = b.Entries();
            const Outcome o = testsupport::RunQuorvixWithin(b.work, args, b.dir.file("err.txt"));
            const std::vector<ToolRun> runs = b.Runs();
            // Nothing but the mode's own programs ran.
            for (const ToolRun& run : runs)
                EXPECT_EQ(mode.programs.count(run.program), 1u) << what << ": " << run.program << " ran in " << run.folder;
            if (!name.carried) {
                EXPECT_EQ(o.status, 1) << what << "\n" << o.err;
                EXPECT_TRUE(o.err.find("line break") != std::string::npos ||
                            o.err.find("double quote before a blank") != std::string::npos)
                    << what << "\n" << o.err;
                EXPECT_TRUE(runs.empty()) << what;
                EXPECT_EQ(b.Entries(), before) << what;
                continue;
            }
            EXPECT_EQ(o.status, 0) << what << "\n" << o.err;
            // No batch line was refused by the runner (it names each on standard error).
            EXPECT_EQ(o.err.find("batch /"), std::string::npos) << what << "\n" << o.err;
            const std::string expected = mode.expected(b, name);
            bool found = false;
            for (const ToolRun& run : runs)
                if (run.program == mode.program && run.args.size() == mode.count &&
                    std::find(run.args.begin(), run.args.end(), expected) != run.args.end())
                    found = true;
            if (mode.left) {
                EXPECT_EQ(mode.left(b), "") << what;
            }
            EXPECT_TRUE(found) << what << ": no " << mode.program << " run was given \"" << expected << "\"";
            if (!found)
                for (const ToolRun& run : runs) {
                    std::string given;
                    for (const std::string& a : run.args) given += "[" + a + "]";
                    ADD_FAILURE() << what << ": " << run.program << " " << given;
                }
        }
    }
}

// "kml" writes no batch file, but a log path with a line break is refused as
// in every other mode, before the mix log is made beside it.
TEST(HostileNames, KmlRefusesALogPathWithALineBreak) {
    for (const Name& name : kNames) {
        if (name.carried) continue;
        Bench b(name);
        const std::string log = b.Log(name.stem + ".log", BestPosLine());
        const std::vector<std::string> before = b.Entries();
        const Outcome o = testsupport::RunQuorvixWithin(b.work, {log, "2", "0", "2", "kml"}, b.dir.file("err.txt"));
        EXPECT_EQ(o.status, 1) << name.label << "\n" << o.err;
        EXPECT_EQ(b.Entries(), before) << name.label;
    }
}

// The automatic run itself refuses a test folder whose name holds a line break.
TEST(HostileNames, AutoRefusesAFolderWithALineBreak) {
    const Name& name = kNames[10];
    ASSERT_EQ(name.folder, "T\nx");
    Bench b(name);
    const Outcome o = testsupport::RunQuorvixWithin(b.work, {"-AUTO", "-PATH", b.folder}, b.dir.file("err.txt"));
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.err.find("T\\nx\" holds a line break"), std::string::npos) << o.err;
    EXPECT_TRUE(b.Runs().empty());
}

}  // namespace
