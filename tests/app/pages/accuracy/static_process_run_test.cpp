#include "app/pages/accuracy/static_process_run.h"
#include "app/pages/accuracy/static_engine_binding.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/text_file.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"
#include "tests/app/pages/accuracy/stand_in_plotter.h"

namespace accuracy {
namespace {

using standin::kRecordVariable;
using standin::NowNs;

std::string NmeaSentence(const std::string& body) {
    unsigned sum = 0;
    for (const char c : body) sum ^= static_cast<unsigned char>(c);
    char star[8];
    std::snprintf(star, sizeof star, "*%02X", sum);
    return "$" + body + star + "\n";
}

// A working folder with "EXE/Zembrik.exe" and "Config", and a log folder
// whose name holds blanks, quotes, "%", "$" and backticks.
struct Workbench {
    testsupport::TempFolder dir;
    std::string logs = dir.file("logs $HOME `id` %PATH% \"q\"");
    std::string record = dir.file("plotter-record.txt");
    StaticRunSettings settings;
    std::mutex mutex;
    std::vector<std::pair<long long, long long>> extractions;
    std::vector<std::vector<std::string>> calls;
    std::string meet;  // the folder where a plot waits for the next extraction, when asked

    explicit Workbench(bool withPlotter = true) {
        platform::createFolder(dir.file("EXE"));
        platform::createFolder(dir.file("Config"));
        platform::createFolder(logs);
        if (withPlotter) {
            EXPECT_TRUE(standin::InstallStandInPlotter(dir.file("EXE")));
        }
        testsupport::writeWholeFile(dir.file("Config/Static_report.xlsx"), "report");
        testsupport::writeWholeFile(logs + "/a.log", "#BESTPOSA fixture\n");
        testsupport::writeWholeFile(logs + "/b 'c'.log",
                                    platform::toTextModeBytes(
                                        NmeaSentence("GPGGA,120000.00,3000.0000,S,12000.0000,W,4,10,1.0,5.0,M,1.0,M,2,0000") +
                                        NmeaSentence("GPZDA,120000.00,14,12,2026,00,00")));
        setenv(kRecordVariable, record.c_str(), 1);
        settings.logs = {{logs + "/", "a", logs + "/a.log", kBoardNovatel, kProcessAccuracy},
                         {logs + "/", "b 'c'", logs + "/b 'c'.log", kBoardNema, kProcessAccuracy}};
        settings.lastPath = logs + "/b 'c'.log";
        settings.lastExtension = ".log";
        settings.master = {31.5, 121.25, 10};
        settings.slave = {-33.5, -70.25, -2.5};
        settings.timeText = "101500";
        settings.plotToolPath = dir.file("EXE/Zembrik.exe");
        settings.reportTemplatePath = dir.file("Config/Static_report.xlsx");
        settings.dayOfWeek = 1;
    }
    ~Workbench() {
        unsetenv(kRecordVariable);
        unsetenv(standin::kMeetVariable);
    }

    // Each plot ends only once the extraction after it has started (a plot
    // started after it meets its mark at once): a run that extracted the
    // next log only after the plot had ended would have that plot wait its
    // minute out and end before the extraction.
    void PlotsMeetTheNextExtraction() {
        meet = dir.file("meet");
        platform::createFolder(meet);
        setenv(standin::kMeetVariable, (meet + ":2").c_str(), 1);
    }

    StaticRunHooks Hooks() {
        StaticRunHooks hooks;
        hooks.extract = [this](const std::vector<std::string>& words, int) {
            const long long start = NowNs();
            std::lock_guard<std::mutex> lock(mutex);
            // Every extraction after the first leaves its mark for the plot
            // of the log before it to meet (when meet is asked for).
            if (!meet.empty() && !extractions.empty())
                testsupport::writeWholeFile(meet + "/extraction " + std::to_string(extractions.size()), "");
            testsupport::writeWholeFile(words[0] + "/bestpos.txt", "table");
            calls.push_back(words);
            extractions.emplace_back(start, NowNs());
            return std::vector<std::string>{};
        };
        return hooks;
    }

    std::vector<std::vector<std::string>> PlotterRuns() const { return standin::ReadPlotterRuns(record); }
};

TEST(StaticProcessRun, FolderTreeFilesAndOnePlotPerLogOverlappingTheNextExtraction) {
    Workbench wb;
    wb.settings.reportWanted = true;
    ExtractionState state;
    state.NmeaDayState.gga.dayCount = 3;
    std::vector<std::string> statuses;
    StaticRunHooks hooks = wb.Hooks();
    hooks.status = [&](const std::string& s) { statuses.push_back(s); };
    // A third listed log that cannot be read gets its folder but no plot.
    wb.settings.logs.push_back({wb.logs + "/", "gone", wb.logs + "/gone.log", kBoardKorvana, kProcessArtk});
    const StaticRunResult r = RunStaticProcess(wb.settings, hooks, state);

    ASSERT_FALSE(r.refused);
    EXPECT_EQ(statuses, (std::vector<std::string>{"Status:Processing", "Status:Finished"}));
    EXPECT_EQ(r.runFolder, wb.logs + "/RTKStatic101500");
    EXPECT_EQ(testsupport::readWholeFile(r.runFolder + "/Static_report.xlsx"), "report");
    EXPECT_EQ(state.NmeaDayState.gga.dayCount, 0);
    const std::string outA = r.runFolder + "/a";
    const std::string outB = r.runFolder + "/b 'c'";
    for (const std::string& out : {outA, outB, r.runFolder + "/gone"}) {
        EXPECT_EQ(testsupport::readWholeFile(out + "/realvalue.txt"),
                  "31.50000000000,121.25000000000,10.000000\n-33.50000000000,-70.25000000000,-2.500000\n");
    }
    // The engine took the Novatel log with the full option list; the NMEA log was converted from its copy.
    ASSERT_EQ(wb.calls.size(), 1u);
    EXPECT_EQ(wb.calls[0].size(), 126u);
    EXPECT_EQ((std::vector<std::string>(wb.calls[0].begin(), wb.calls[0].begin() + 5)),
              (std::vector<std::string>{outA, "-i", wb.logs + "/a.log", "-RP", "rtkpos.txt"}));
    EXPECT_EQ(wb.calls[0].back(), "GNS.txt");
    EXPECT_FALSE(platform::fileExists(outA + "/a.log"));
    EXPECT_TRUE(platform::fileExists(outB + "/b 'c'.log"));
    EXPECT_NE(testsupport::readWholeFile(outB + "/b 'c'.txt").find("    2449    129600.0 "), std::string::npos);
    EXPECT_EQ(testsupport::readWholeFile(outA + "/RTKSPlot101500.bat"),
              "\r\ncd \"" + outA + "\"\r\n\"" + wb.settings.plotToolPath + "\"  \"" + outA +
                  "\" JPG  realvalue.txt 1 0 1\r\nexit\r\n");

    // The plotter ran once per readable log, in the log's folder, with its arguments literal.
    const auto runs = wb.PlotterRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], (std::vector<std::string>{runs[0][0], runs[0][1], outA, outA, "JPG", "realvalue.txt", "1", "0",
                                                 "1"}));
    EXPECT_EQ(runs[1], (std::vector<std::string>{runs[1][0], runs[1][1], outB, outB, "JPG", "realvalue.txt", "3", "0",
                                                 "2"}));
    EXPECT_FALSE(r.logs[2].readable);
    EXPECT_FALSE(r.logs[2].plotStarted);
    // The plots never overlap each other.
    EXPECT_LE(std::stoll(runs[0][1]), std::stoll(runs[1][0]));
    // Neither clean-up box: each folder keeps a clean-up batch that was not run, and the figures stay.
    EXPECT_EQ(testsupport::readWholeFile(outA + "/Del101500.bat"),
              "\r\ncd \"" + outA + "\"\r\ndel Zembrik.exe\r\n\r\ncd \"a/FIG\"\r\ndel *.fig\r\nexit\r\n");
    EXPECT_TRUE(platform::fileExists(outA + "/a/FIG/plot.fig"));
    EXPECT_FALSE(r.logs[0].cleanupRun);
}

TEST(StaticProcessRun, ExtractionOfTheNextLogOverlapsThePreviousPlot) {
    Workbench wb;
    wb.settings.logs[1].boardType = kBoardKorvana;
    wb.settings.logs[1].processType = kProcessEphemeris;
    wb.settings.copyAscii = true;
    wb.settings.deleteFig = true;
    wb.PlotsMeetTheNextExtraction();
    ExtractionState state;
    const StaticRunResult r = RunStaticProcess(wb.settings, wb.Hooks(), state);
    const auto runs = wb.PlotterRuns();
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(wb.extractions.size(), 2u);
    // Log 2 was extracted while log 1 was plotted; its plot started after log 1's had ended.
    EXPECT_LT(wb.extractions[1].first, std::stoll(runs[0][1]));
    EXPECT_LE(std::stoll(runs[0][1]), std::stoll(runs[1][0]));
    // Copies are read; the ephemeris type has its own words and command line.
    EXPECT_EQ(wb.calls[1], (std::vector<std::string>{r.runFolder + "/b 'c'", "-i", r.runFolder + "/b 'c'/b 'c'.log",
                                                     "-EG", "gpsephema.txt", "-EB", "bd2ephema.txt", "-EL",
                                                     "gloephemerisa.txt"}));
    EXPECT_EQ(runs[1].back(), "5");
    // "Del FIG Files" and copies: the clean-up ran and removed the copies, the figures, its own batch and the plot batch.
    for (const StaticLogRun& run : r.logs) {
        EXPECT_TRUE(run.cleanupRun);
        EXPECT_FALSE(platform::fileExists(run.cleanupBatchPath));
        EXPECT_FALSE(platform::fileExists(run.plotBatchPath));
        EXPECT_TRUE(platform::fileExists(run.outFolder + "/realvalue.txt"));
        EXPECT_TRUE(platform::fileExists(run.outFolder + "/bestpos.txt"));
        EXPECT_FALSE(platform::fileExists(run.copyPath));
    }
    EXPECT_FALSE(platform::fileExists(r.runFolder + "/a/a/FIG/plot.fig"));
    EXPECT_TRUE(platform::folderExists(r.runFolder + "/a/a/FIG"));
    // The logs themselves stay.
    EXPECT_TRUE(platform::fileExists(wb.logs + "/a.log"));
    EXPECT_TRUE(platform::fileExists(wb.logs + "/b 'c'.log"));
}

TEST(StaticProcessRun, MissingPlotterIsReportedAndTheTablesStay) {
    Workbench wb(false);
    ExtractionState state;
    testing::internal::CaptureStderr();
    const StaticRunResult r = RunStaticProcess(wb.settings, wb.Hooks(), state);
    const std::string err = testing::internal::GetCapturedStderr();
    // The status text stays as it is; the missing program is told beside it.
    EXPECT_EQ(r.message, "Status:Finished");
    EXPECT_TRUE(r.plotToolMissing);
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(r.notices, (std::vector<std::string>{"Plotting program not found: " + wb.settings.plotToolPath}));
    EXPECT_NE(err.find("Plotting program not found"), std::string::npos);
    EXPECT_TRUE(platform::fileExists(r.runFolder + "/a/bestpos.txt"));
    EXPECT_TRUE(wb.PlotterRuns().empty());
}

TEST(StaticProcessRun, RefusalsChangeNothing) {
    Workbench wb;
    ExtractionState state;
    wb.settings.editLatitudeText = "40*30#0.000000&";
    StaticRunResult r = RunStaticProcess(wb.settings, wb.Hooks(), state);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.message, "Please click transfer button, transfer the value to original");
    wb.settings.editLatitudeText = "40.5";
    wb.settings.lastPath.clear();
    r = RunStaticProcess(wb.settings, wb.Hooks(), state);
    EXPECT_EQ(r.message, "Please Choose ASCII File Firstly!");
    EXPECT_FALSE(platform::folderExists(wb.logs + "/RTKStatic101500"));
    EXPECT_TRUE(wb.calls.empty());
}

TEST(StaticProcessRun, OptionWordsPerProcessType) {
    EXPECT_EQ(ExtractionOptionWords(kProcessAccuracy).size(), 123u);
    EXPECT_EQ(ExtractionOptionWords(kProcessCompareEphemeris), ExtractionOptionWords(kProcessAccuracy));
    EXPECT_EQ(ExtractionOptionWords(kProcessArtk).front(), "-M");
    EXPECT_EQ(ExtractionOptionWords(kProcessEvent),
              (std::vector<std::string>{"-BP", "bestpos.txt", "-GG", "gngga.txt", "-EV", "event.txt"}));
}

}  // namespace
}  // namespace accuracy

namespace accuracy {
namespace {

// A real receiver log of another maker's format through the real engine.
TEST(StaticProcessRun, RealNovatelLogThroughTheEngine) {
    GW_REQUIRE_SHARED_DATA(real, "oem/gavlab_OneEach.ASC");
    Workbench wb;
    wb.settings.logs = {{platform::parentPath(real) + "/", "gavlab_OneEach", real, kBoardNovatel, kProcessAccuracy}};
    wb.settings.lastPath = real;
    wb.settings.lastExtension = ".ASC";
    wb.settings.saveFolder = wb.dir.file("out");
    ASSERT_TRUE(platform::createFolder(wb.settings.saveFolder));
    ExtractionState& state = TheExtractionState();
    state.ResetAll();
    int headerPending = 1;
    StaticRunHooks hooks;
    hooks.extract = EngineExtractFunction(1, 1, &headerPending);
    const StaticRunResult r = RunStaticProcess(wb.settings, hooks, state);
    const std::string out = wb.dir.file("out/RTKStatic101500/gavlab_OneEach");
    ASSERT_EQ(r.logs.size(), 1u);
    EXPECT_EQ(r.logs[0].outFolder, out);
    const auto entries = platform::listFolder(out);
    ASSERT_TRUE(entries.has_value());
    int tables = 0;
    for (const auto& e : *entries) {
        if (platform::fileExtension(e.name) == ".txt" && e.name != "realvalue.txt" && platform::fileSize(out + "/" + e.name).value_or(0) > 0) ++tables;
    }
    EXPECT_GT(tables, 0);
    EXPECT_EQ(wb.PlotterRuns().size(), 1u);
    state.ResetAll();
}

}  // namespace
}  // namespace accuracy
