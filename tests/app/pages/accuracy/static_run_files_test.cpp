/*
 * Checks the run folder's name, the file of master and slave positions, and the batch texts for
 * plotting and clean-up. The batch builders return plain text with bare line feeds, so most cases
 * compare strings without touching the disk. WriteBatchFile then stores such a text with CR LF
 * line ends, and the platform's batch runner executes it in the cases that look at which files
 * survive. Each case that needs files works in its own temporary folder.
 */
#include "app/pages/accuracy/static_run_files.h"

#include <gtest/gtest.h>

#include "platform/base/batch_runner.h"
#include "platform/base/files.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

namespace accuracy {
namespace {

TEST(StaticRunFolder, NamedByTheSaveFolderTheTypedFolderOrTheFirstLog) {
    struct Case {
        std::string save, edit, change;
        int processType;
        bool ppp;
        std::string expected;
    };
    // The save folder wins over the typed one, and either keeps the name made from process type
    // and time. "roof" counts only when both are empty, and then replaces that whole name: type 1
    // with PPP gives Static_roof, not Ephema101500_PPP. The slash after "/typed/" is not doubled.
    const Case cases[] = {
        {"", "", "", 0, false, "/logs/day1/RTKStatic101500"},
        {"", "", "", 1, true, "/logs/day1/Ephema101500_PPP"},
        {"", "", "roof", 1, true, "/logs/day1/Static_roof"},
        {"/out", "/typed", "roof", 0, true, "/out/RTKStatic101500_PPP"},
        {"", "/typed/", "roof", 3, false, "/typed/RTKStatic101500"},
    };
    for (const auto& c : cases) {
        RunFolderInputs in{c.save, c.edit, c.change, "/logs/day1/", c.processType, "101500", c.ppp};
        EXPECT_EQ(StaticRunFolder(in), c.expected) << c.save << "|" << c.edit << "|" << c.change;
    }
}

TEST(RealValueFile, MasterThenSlaveWithLineFeedsAlone) {
    testsupport::TempFolder dir;
    // Latitude and longitude keep 11 decimals and the height 6, so 121.123456789012 loses its last
    // digit and -5 becomes -5.000000.
    ASSERT_TRUE(WriteRealValueFile(dir.file("realvalue.txt"), {31.5, 121.123456789012, 12.25}, {-33.9, -70.6, -5}));
    EXPECT_EQ(testsupport::readWholeFile(dir.file("realvalue.txt")),
              "31.50000000000,121.12345678901,12.250000\n-33.90000000000,-70.60000000000,-5.000000\n");
    EXPECT_FALSE(WriteRealValueFile(dir.file("no/such/realvalue.txt"), {}, {}));
}

TEST(PlotBatch, FourLinesWithEveryPathQuotedCrLfOnDisk) {
    testsupport::TempFolder dir;
    PlotCommand acc{"/w/run 1/log%a$b`c`", "/w/EXE/Zembrik.exe", 10, 2, 7};
    ASSERT_TRUE(WriteBatchFile(dir.file("p.bat"), PlotBatchText(acc)));
    EXPECT_EQ(testsupport::readWholeFile(dir.file("p.bat")),
              "\r\ncd \"/w/run 1/log%a$b`c`\"\r\n"
              "\"/w/EXE/Zembrik.exe\"  \"/w/run 1/log%a$b`c`\" JPG  realvalue.txt 10 2 7\r\nexit\r\n");
    // Here 1, 1, 3 collapse into the single argument 5, while 10, 2, 7 above are passed on in
    // order.
    PlotCommand eph{"/w/r/l", "/w/EXE/Zembrik.exe", 1, 1, 3};
    EXPECT_EQ(PlotBatchText(eph), "\ncd \"/w/r/l\"\n\"/w/EXE/Zembrik.exe\"  \"/w/r/l\" JPG  realvalue.txt 5\nexit\n");
}

TEST(CleanupBatch, BlocksAsTheBoxesSay) {
    struct Case {
        bool copy, txt, fig;
        std::string ext;
        std::string expected;
        bool run;
    };
    const std::string enter = "\ncd \"/r/L 1\"\n";
    // The second cd is relative, so this block works only after a cd into the output folder.
    const std::string fig = "del Zembrik.exe\n\ncd \"L 1/FIG\"\ndel *.fig\n";
    // The text is built even when neither txt nor fig is set, but run is then false; copy alone
    // does not set it. The fig block drops out only for txt without fig.
    const Case cases[] = {
        {false, false, false, ".log", enter + fig + "exit\n", false},
        {true, false, false, ".log", enter + "del *.log\n" + enter + fig + "exit\n", false},
        {false, true, false, ".log", enter + "del *.txt\nexit\n", true},
        {false, false, true, ".log", enter + fig + "exit\n", true},
        {true, true, true, ".log", enter + "del *.log\n" + enter + "del *.txt\n" + fig + "exit\n", true},
        {true, false, true, ".log", enter + "del *.log\n" + fig + "exit\n", true},
        // A log without extension: the copy is named, never "del *".
        {true, true, false, "", enter + "del \"L 1\"\n" + enter + "del *.txt\nexit\n", true},
    };
    for (const auto& c : cases) {
        const CleanupBatch b = CleanupBatchFor({"/r/L 1", "L 1", c.ext, c.copy, c.txt, c.fig});
        EXPECT_EQ(b.text, c.expected) << c.copy << c.txt << c.fig << c.ext;
        EXPECT_EQ(b.run, c.run);
        EXPECT_EQ(b.deletePlotBatch, c.fig);
    }
}

// Run for real: only the log's output folder loses files, and only those asked for.
TEST(CleanupBatch, NeverDeletesOutsideTheLogsFolder) {
    testsupport::TempFolder dir;
    // The blank and "$x" show that the cd takes the path literally; an expanded "$x" would lead to
    // another folder.
    const std::string out = dir.file("run $x/L 1");
    ASSERT_TRUE(platform::createFolderTree(out + "/L 1/FIG"));
    for (const char* f : {"L 1.log", "table.txt", "Zembrik.exe", "keep.dat", "L 1/FIG/a.fig", "L 1/FIG/b.png"}) {
        testsupport::writeWholeFile(out + "/" + f, "x");
    }
    // Each of these matches one of the del patterns (*.txt, *.log, *.fig), so a del running in the
    // wrong folder could take it.
    for (const char* f : {"run $x/other.txt", "run $x/L 2.log", "outside.fig"}) testsupport::writeWholeFile(dir.file(f), "x");
    const CleanupBatch b = CleanupBatchFor({out, "L 1", ".log", true, true, true});
    ASSERT_TRUE(WriteBatchFile(out + "/Del.bat", b.text));
    platform::BatchOptions quiet;
    quiet.reportToStandardError = false;
    const auto r = platform::RunBatchFile(out + "/Del.bat", quiet);
    // front() is evaluated only when the check fails, thus never on an empty list.
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    for (const char* gone : {"L 1.log", "table.txt", "Zembrik.exe", "L 1/FIG/a.fig"}) {
        EXPECT_FALSE(platform::fileExists(out + "/" + gone)) << gone;
    }
    for (const char* kept : {"keep.dat", "L 1/FIG/b.png", "Del.bat"}) EXPECT_TRUE(platform::fileExists(out + "/" + kept));
    for (const char* kept : {"run $x/other.txt", "run $x/L 2.log", "outside.fig"}) EXPECT_TRUE(platform::fileExists(dir.file(kept)));
}

// A missing output folder: the cd fails and no del runs in the starting folder.
TEST(CleanupBatch, MissingFolderDeletesNothing) {
    testsupport::TempFolder dir;
    testsupport::writeWholeFile(dir.file("a.txt"), "x");
    // With ".txt" as the log's extension, both del lines are "del *.txt" and would hit a.txt.
    const CleanupBatch b = CleanupBatchFor({dir.file("gone"), "L", ".txt", true, true, false});
    platform::BatchOptions o;
    // Starting beside a.txt gives the check its force: elsewhere the file would survive even if a
    // del ran.
    o.workingFolder = dir.path();
    o.reportToStandardError = false;
    platform::RunBatchText(b.text, o);
    EXPECT_TRUE(platform::fileExists(dir.file("a.txt")));
}

TEST(BoardType, RowTexts) {
    EXPECT_STREQ(BoardTypeText(8), "ADIS16465");
    EXPECT_STREQ(BoardTypeText(10), "EPSON365");
    EXPECT_STREQ(BoardTypeText(11), "Korvana");
}

}  // namespace
}  // namespace accuracy
