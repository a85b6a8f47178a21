/*
 * Runs the extraction engine on small hand-built logs and compares its outcome, printed text, kept
 * lines and written tables with what is expected; the functions that rebuild navigation and time
 * lines are called directly. The fixture writes a log into one temporary folder, passes the output
 * folder, "-i", the log path and the option words as an argument vector, and gathers what the
 * engine prints and hands to its hook. Table contents are read back from disk after the run. The
 * engine keeps its state in one process-wide object, reset around each fixture test but not
 * between two runs inside a test, so a test that needs equal starting conditions resets it itself.
 */
#include "app/pages/accuracy/extraction_engine.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/extraction/extraction_state.h"
#include "app/pages/accuracy/engine_tables.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/shared_data.h"
#include "tests/support/temp_folder.h"

using testsupport::LongHeader;
using testsupport::LongHeaderLine;
using testsupport::MillisecondHeader;
using testsupport::MillisecondHeaderLine;
using testsupport::NmeaSentence;
using testsupport::TempFolder;

namespace {

// Gives the names in a set, so the order in which readdir returns them doesn't matter. A folder
// that can't be opened gives an empty set, the same answer as an empty folder.
std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(dir);
    }
    return names;
}

// Built from the engine's own table of fixed files, so a row added there changes the expected
// names in these tests without an edit here.
std::set<std::string> FixedFileNames() {
    std::set<std::string> names;
    for (const auto& row : engine::kFixedFiles) names.insert(std::string(row.name));
    return names;
}

// What one run leaves in memory: the engine's return value, everything it printed, and a copy of
// each line passed to onKeptLine, in the order of the calls. Tables aren't part of it; tests read
// them from the output folder.
struct RunResult {
    ExtractionOutcome outcome;
    std::string stdoutText;
    std::vector<std::string> keptLines;
};

// Fixture for tests that need a log file and an output folder. A test calls WriteLog first and
// then Run or RunVector; without WriteLog the log path names a file that doesn't exist, which the
// missing-log test relies on.
class EngineTest : public ::testing::Test {
protected:
    // The state is shared by the whole process, so it is reset before a test, against leftovers of
    // earlier tests, and again after it, so that flags set here, such as GenerateFlag, don't reach
    // tests of other suites.
    void SetUp() override { TheExtractionState().ResetAll(); }
    void TearDown() override { TheExtractionState().ResetAll(); }

    // Runs the engine over `words` (the output folder and the log are put in
    // front: folder, "-i", log, words...).
    RunResult Run(const std::vector<std::string>& words, const ExtractionSettings& settings = {},
                  const ExtractionBufferSizes& sizes = {}) {
        std::vector<std::string> all = {out.path(), "-i", logPath};
        all.insert(all.end(), words.begin(), words.end());
        return RunVector(all, settings, sizes);
    }

    // Passes the words exactly as given, with the output folder as word 0 and no program name in
    // front. It doesn't reset the state: values a test sets in TheExtractionState() beforehand
    // reach the engine, and what a run leaves there is still present in the next one.
    RunResult RunVector(const std::vector<std::string>& all, const ExtractionSettings& settings = {},
                        const ExtractionBufferSizes& sizes = {}) {
        // The pointers refer to the strings in `all`, so that vector must stay alive and unchanged
        // until the engine returns.
        std::vector<const char*> argv;
        for (const std::string& w : all) argv.push_back(w.c_str());
        RunResult result{};
        ExtractionHooks hooks;
        // Each line is copied into a string because a string_view owns no bytes and says nothing
        // about how long the engine keeps them. The hook refers to the local `result`, so it may
        // only be called while the engine runs.
        hooks.onKeptLine = [&](std::string_view line) { result.keptLines.emplace_back(line); };
        ::testing::internal::CaptureStdout();
        result.outcome = RunExtractionEngine(static_cast<int>(argv.size()), argv.data(), settings,
                                             TheExtractionState(), sizes, hooks);
        // Ends the capture begun before the engine call. GoogleTest permits one stdout capture at
        // a time, so the two calls must stay paired with no return between them.
        result.stdoutText = ::testing::internal::GetCapturedStdout();
        return result;
    }

    void WriteLog(const std::string& bytes) { testsupport::writeWholeFile(logPath, bytes); }

    // The log has a folder of its own, so listings of `out` show only what the engine created.
    // `logs` must stay declared before `logPath`, since members are initialised in declaration
    // order and the path is made from the folder.
    TempFolder logs;
    TempFolder out;
    std::string logPath = logs.file("log.txt");
};

// --- Usage and option scan --------------------------------------------------

TEST_F(EngineTest, FewerThanTwoWordsPrintsTheUsageAndOpensNothing) {
    // The vector holds one word, the output folder, so the engine gets a count of 1 and must show
    // the usage before it opens anything.
    const RunResult r = RunVector({out.path()});
    EXPECT_EQ(r.outcome, ExtractionOutcome::UsageShown);
    EXPECT_EQ(r.stdoutText,
              "***********************************\n"
              " -i inputFlie;\n\n\n -R extract RTKPos file name;\n -M extract MATCHPos file name;\n"
              " -B extract BESTPos file name;\n"
              " -V extract RTKVEL file name;\n"
              " -0 extract BASERANGE file name;\n"
              " -1 extract RANGE file name;\n"
              "************************************\n");
    EXPECT_TRUE(FilesIn(out.path()).empty());
}

TEST_F(EngineTest, OptionWordsOpenTheirTables) {
    WriteLog("");
    struct Case {
        std::vector<std::string> words;
        bool generate;
        std::set<std::string> optionFiles;  // besides the fixed files (outside Generate)
        std::string messages;
    };
    // Each rejected word adds one message and the scan goes on: {"-KX", "x.txt", "-T", "t.txt"}
    // expects a single "*****command error" and still opens t.txt. The name after an option isn't
    // used by every option: "-BP" opens bestpos.txt although "ignored.txt" follows it. The last
    // two cases run in Generate mode, where "-MP" opens its match table.
    const std::vector<Case> cases = {
        {{"-BP", "ignored.txt"}, false, {"bestpos.txt", "BstPosXY.txt"}, ""},
        {{"-RP", "rtk.txt"}, false, {"rtk.txt", "ttff.txt", "RtkPosXY.txt"}, ""},
        {{"-1", "r.txt", "f.txt"}, false, {"r.txt", "f.txt"}, ""},
        {{"-PP", "psr.txt"}, false, {"psr.txt", "tpfinfo.txt", "tsvnum.txt"}, ""},
        {{"-RI", "imux.txt"}, false, {"imux.txt", "RawImuxC.txt", "RawImuxP.txt"}, ""},
        {{"-PS", "load.txt", "names.txt"}, false, {"load.txt", "names.txt"}, ""},
        {{"-EV", "named.txt"}, false, {}, ""},
        {{"-S1"}, false, {}, ""},
        {{"-M", "match.txt", "-GG", "gga.txt"}, false, {"gga.txt"}, ""},
        {{"-KX", "x.txt", "-T", "t.txt"}, false, {"t.txt"}, "*****command error\n"},
        {{"-0", "-V", "-Sa"}, false, {"RTK.txt"}, "*****command error\n*****command error\n"},
        {{"-Czz", "clk.txt", "-ZA", "-AG"}, false, {"clk.txt", "ppppos.txt", "agric.txt"}, ""},
        {{"-MP", "match.txt"}, true, {"match.txt"}, ""},
        {{"-BP", "-GG", "gga.txt"}, true, {"bestpos.txt", "BstPosXY.txt", "gga.txt"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        // A new folder for each case, because files opened by an earlier case would otherwise be
        // listed as files of this one.
        TempFolder folder;
        TheExtractionState().GenerateFlag = c.generate ? 1 : 0;
        std::vector<std::string> all = {folder.path(), "-i", logPath};
        all.insert(all.end(), c.words.begin(), c.words.end());
        const RunResult r = RunVector(all);
        EXPECT_EQ(r.outcome, ExtractionOutcome::Extracted);
        EXPECT_EQ(r.stdoutText, c.messages);
        std::set<std::string> expected = c.optionFiles;
        // Outside Generate mode a run with at least one output also opens all the fixed files,
        // even for an empty log. In Generate mode only the tables of the options appear.
        if (!c.generate) {
            const std::set<std::string> fixed = FixedFileNames();
            expected.insert(fixed.begin(), fixed.end());
        }
        EXPECT_EQ(FilesIn(folder.path()), expected);
    }
}

TEST_F(EngineTest, NoOutputFileEndsTheRunWithItsMessage) {
    WriteLog("");
    // None of these word lists opens a table: no words, an "-M" with its name, a second "-i" with
    // nothing behind it, and a plain word. The run must stop before the fixed files are opened,
    // which is why the folder is still empty after all four.
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{}, {"-M", "match.txt"}, {"-i"}, {"plain"}}) {
        const RunResult r = Run(words);
        EXPECT_EQ(r.outcome, ExtractionOutcome::NoOutputFile);
        EXPECT_EQ(r.stdoutText, "no out file !\n");
    }
    EXPECT_TRUE(FilesIn(out.path()).empty());
}

TEST_F(EngineTest, ANameOptionAtTheEndOfTheVectorReadsNoFurtherWord) {
    WriteLog("");
    // "-MP" is the last of the four words, so the name it takes would lie past the end of the
    // vector. The run still counts as having an output: it ends as Extracted with the fixed files
    // open, not as NoOutputFile.
    const RunResult r = Run({"-MP"});
    EXPECT_EQ(r.outcome, ExtractionOutcome::Extracted);
    EXPECT_EQ(FilesIn(out.path()), FixedFileNames());
}

TEST_F(EngineTest, RangeOptionClearsTheLatestRangeEpoch) {
    WriteLog("");
    // The log is empty, so no line can touch the epoch and a change can only come from the option
    // scan. "-T" must leave week 2200 in place, while "-RI" must set both week and seconds to
    // zero.
    TheExtractionState().LatestRangeEpoch = {2200, 5.0};
    Run({"-T", "t.txt"});
    EXPECT_EQ(TheExtractionState().LatestRangeEpoch.week, 2200);
    Run({"-RI", "imux.txt"});
    EXPECT_EQ(TheExtractionState().LatestRangeEpoch.week, 0);
    EXPECT_EQ(TheExtractionState().LatestRangeEpoch.seconds, 0.0);
}

// --- Failures ---------------------------------------------------------------

TEST_F(EngineTest, AMissingLogClosesEveryTableEmpty) {
    // Starts at 0 and must still be 0 afterwards: a run that can't read its log doesn't set the
    // flag, whereas a run that reads one sets it to 1, as a later test checks.
    int pending = 0;
    ExtractionSettings settings;
    settings.headerPendingFlag = &pending;
    const RunResult r = Run({"-BP"}, settings);
    EXPECT_EQ(r.outcome, ExtractionOutcome::LogNotReadable);
    // Searching with rfind from position 0 tests for a prefix. The text behind it isn't compared
    // because it depends on the temporary path.
    EXPECT_EQ(r.stdoutText.rfind("Cannot open  read  file:\n***   ", 0), 0u);
    EXPECT_EQ(pending, 0);
    struct stat st {};
    // The table must exist with a size of zero, so it was created although the log couldn't be
    // opened.
    ASSERT_EQ(stat(out.file("bestpos.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
}

TEST_F(EngineTest, AMissingOutputFolderReportsEachTableAndReadsOn) {
    WriteLog(LongHeaderLine("BESTPOSA", {}, {"SOL_COMPUTED"}));
    // The folder "missing" is never created, so opening the tables for writing fails. The kept
    // line shows that reading continues when there is nowhere to write.
    const RunResult r = RunVector({out.file("missing"), "-i", logPath, "-BP"});
    EXPECT_EQ(r.outcome, ExtractionOutcome::Extracted);
    EXPECT_NE(r.stdoutText.find("Cannot open write  file:\n***   "), std::string::npos);
    EXPECT_EQ(r.keptLines.size(), 1u);
}

// --- Read loop ----------------------------------------------------------------

std::string MixedLog(std::vector<std::string>& goodLines) {
    LongHeader h;
    // The lines a run must keep, in log order. They use different header forms and line ends:
    // TIMEA ends in a line feed alone and ANGVELA in a carriage return alone, so the cutter can't
    // rely on one kind of line end.
    goodLines = {
        LongHeaderLine("BESTPOSA", h, {"SOL_COMPUTED", "SINGLE", "40.1", "-105.2", "1600.5"}),
        NmeaSentence({"GPGGA", "123519.00", "4807.038", "N", "01131.000", "E", "1", "08", "0.9", "545.4", "M"}),
        LongHeaderLine("TIMEA", h, {"VALID", "1.0", "0.0", "18"}, "\n"),
        testsupport::ShortHeaderLine("ANGVELA", 2200, 1000, {"aa", "bb"}, "\r"),
        MillisecondHeaderLine("HWSTATUSA", {}, {"1", "2", "3"}),
    };
    std::string log;
    log += goodLines[0];
    log += testsupport::BinaryFrame({}, std::string(40, 'x'));  // a binary frame between text lines
    log += goodLines[1];
    // This text and the one beginning with two blanks are missing from goodLines, so a run that
    // keeps either of them fails the comparison.
    log += "garbage without any start\r\n";
    log += goodLines[2];
    log += "  #TWOBLANKS,1*00000000\r\n";
    log += goodLines[3];
    log += goodLines[4];
    return log;
}

TEST_F(EngineTest, LinesAreCutTheSameWhateverThePieceAndViewSizes) {
    std::vector<std::string> good;
    WriteLog(MixedLog(good));
    // The first entry uses the default sizes; the others include sizes of 1, 3, 5, 7 and 13 bytes,
    // far shorter than a line, so that a line, its line end or the binary frame is split at many
    // different places. The result must equal the same list each time.
    for (const ExtractionBufferSizes sizes : {ExtractionBufferSizes{}, ExtractionBufferSizes{7, 3},
                                              ExtractionBufferSizes{4096, 1}, ExtractionBufferSizes{13, 204800},
                                              ExtractionBufferSizes{1, 5}}) {
        SCOPED_TRACE(std::to_string(sizes.viewBytes) + "/" + std::to_string(sizes.pieceBytes));
        const RunResult r = Run({"-T", "t.txt"}, {}, sizes);
        EXPECT_EQ(r.keptLines, good);
    }
}

// A log cut (or removed, or replaced) while it is read is a loss, never a
// log read to its end: the run says so, its tables are closed, the lines it
// read before the cut are all it extracted and the cut last line is not
// completed as if the log ended there. The reader is held at its first kept
// line (its first piece) while the log is changed behind it.
TEST_F(EngineTest, ALogChangedWhileItIsReadIsALoss) {
    std::string log;
    std::vector<std::string> lines;
    for (int k = 0; k < 40; ++k) {
        // The number 40 + k makes each of the 40 lines different, so the comparison of kept lines
        // shows which ones were read and not just how many.
        lines.push_back(LongHeaderLine("BESTPOSA", {}, {"SOL_COMPUTED", "SINGLE", std::to_string(40 + k), "-105.2", "1600.5"}));
        log += lines.back();
    }
    const std::size_t cut = log.size() / 2;
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas can't capture anything and get the path and the
        // cut position as parameters. They return void because the fatal ASSERT macros need that.
        void (*change)(const std::string& path, std::size_t cut);
    };
    const Case cases[] = {
        {"cut", [](const std::string& path, std::size_t at) { ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(at)), 0); }},
        {"removed", [](const std::string& path, std::size_t) { ASSERT_EQ(::unlink(path.c_str()), 0); }},
        {"replaced",
         [](const std::string& path, std::size_t) {
             // The new content is written beside the log and renamed over it, so the path names
             // another file at once. On POSIX systems a descriptor opened before the rename or an
             // unlink still reaches the old bytes, so these two changes don't show as a short
             // read.
             testsupport::writeWholeFile(path + ".new", "other");
             ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TheExtractionState().ResetAll();
        WriteLog(log);
        const std::vector<std::string> all = {out.path(), "-i", logPath, "-BP", "bestpos.txt"};
        std::vector<const char*> argv;
        for (const std::string& w : all) argv.push_back(w.c_str());
        std::vector<std::string> kept;
        ExtractionHooks hooks;
        hooks.onKeptLine = [&](std::string_view line) {
            // The line is stored only after this check, so the change happens exactly once, during
            // the call for the first kept line.
            if (kept.empty()) c.change(logPath, cut);
            kept.emplace_back(line);
        };
        ::testing::internal::CaptureStdout();
        const ExtractionOutcome outcome = RunExtractionEngine(static_cast<int>(argv.size()), argv.data(), {},
                                                              TheExtractionState(), ExtractionBufferSizes{4096, 300}, hooks);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(outcome, ExtractionOutcome::LogChanged);
        if (std::string(c.what) == "cut") {
            // Every line that lay wholly before the cut, and none after it.
            std::size_t whole = 0;
            for (std::size_t at = 0; whole < lines.size() && at + lines[whole].size() <= cut; ++whole) at += lines[whole].size();
            EXPECT_EQ(kept, std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(whole)));
        }
        // Holds for all three changes: even when the old bytes may still be readable, the run must
        // stop before it has kept all 40 lines.
        EXPECT_LT(kept.size(), lines.size());
        // The table was closed: what it holds ends with a whole line.
        const std::string table = testsupport::readWholeFile(out.file("bestpos.txt"));
        EXPECT_FALSE(table.empty());
        EXPECT_EQ(table.back(), '\n');
    }
}

TEST_F(EngineTest, TablesAreTheSameWhateverThePieceAndViewSizes) {
    // Lines that follow each other without a gap and end at every kind of
    // line end: each line is extracted where it lies, with a terminating zero
    // lent by the byte behind it, which must not change the next line.
    std::vector<std::string> good;
    std::string log = MixedLog(good);
    // Added so that the range and frequency tables also receive rows; MixedLog has no line of this
    // kind.
    log += LongHeaderLine("RANGEA", {}, {"2", "5", "0", "21491230.859", "0.050", "-111560708.203125", "0.006",
                                         "2814.695", "50.0", "1787.062", "08109c04", "5", "0", "21491234.062",
                                         "0.050", "-85097961.300781", "0.006", "2193.273", "43.0", "1745.625",
                                         "01309c0b"});
    log += NmeaSentence({"GPGGA", "123520.00", "4807.038", "N", "01131.000", "E", "1", "08", "0.9", "545.4", "M",
                         "46.9", "M", "", ""});
    WriteLog(log);
    const std::vector<std::string> words = {"-T", "t.txt", "-BP", "bestpos.txt", "-GG", "gga.txt", "-1", "range.txt",
                                            "FreqList.txt"};
    // The order matters: the first five are the tables named by the option words and must not be
    // empty. The last two are opened without an option and are only compared between sizes.
    const std::vector<std::string> tables = {"t.txt", "bestpos.txt", "gga.txt", "range.txt", "FreqList.txt",
                                             "hwstatus.txt", "angvel.txt"};
    std::vector<std::string> expected;
    for (const ExtractionBufferSizes sizes : {ExtractionBufferSizes{}, ExtractionBufferSizes{7, 3},
                                              ExtractionBufferSizes{4096, 1}, ExtractionBufferSizes{1, 5}}) {
        SCOPED_TRACE(std::to_string(sizes.viewBytes) + "/" + std::to_string(sizes.pieceBytes));
        TheExtractionState().ResetAll();
        Run(words, {}, sizes);
        std::vector<std::string> got;
        for (const std::string& table : tables) got.push_back(testsupport::readWholeFile(out.file(table)));
        // The first pass, with the default sizes, supplies the reference for the later ones.
        // Requiring content here keeps the test from passing on tables that are equal only because
        // nothing was written.
        if (expected.empty()) {
            expected = got;
            for (std::size_t k = 0; k < 5; ++k) EXPECT_FALSE(expected[k].empty()) << tables[k];
        }
        EXPECT_EQ(got, expected);
    }
}

TEST_F(EngineTest, ALineEndsAtItsFirstZeroByte) {
    const std::string good = LongHeaderLine("TIMEA", {}, {"VALID", "1.0", "0.0", "18"});
    const std::string text = good.substr(0, good.size() - 2);  // without its CR LF
    // Behind the check digits a zero byte ends the text: the line is kept up
    // to it and extracted as the line alone would be.
    WriteLog(text + std::string(1, '\0') + "junk\r\n" + good);
    RunResult r = Run({"-T", "t.txt"});
    EXPECT_EQ(r.keptLines, (std::vector<std::string>{text, good}));
    const std::string rows = testsupport::readWholeFile(out.file("t.txt"));
    // A zero byte before the star leaves a text without its check: passed over.
    WriteLog(good.substr(0, 30) + std::string(1, '\0') + good.substr(30));
    r = Run({"-T", "t.txt"});
    EXPECT_TRUE(r.keptLines.empty());
    // The rows of the line twice, each time whole.
    WriteLog(good + good);
    // Brings the state back to what it was before the first run, so that the two tables can differ
    // only through the lines read. The zero-ended line followed by a whole one must give the same
    // rows as two whole lines.
    TheExtractionState().ResetAll();
    Run({"-T", "t.txt"});
    const std::string twice = testsupport::readWholeFile(out.file("t.txt"));
    EXPECT_FALSE(twice.empty());
    EXPECT_EQ(rows, twice);
}

TEST_F(EngineTest, ChecksAreAppliedByTheFlags) {
    const std::string goodLog = LongHeaderLine("BESTPOSA", {}, {"SOL_COMPUTED"});
    std::string badLog = goodLog;
    // Picks '2' if the character is '1' and '1' otherwise, so the character surely changes
    // whatever the header holds there. The check digits at the end stay as they were and no longer
    // fit.
    badLog[20] = badLog[20] == '1' ? '2' : '1';  // one header character changed: CRC fails
    std::string badNmea = NmeaSentence({"GPGGA", "123519.00"});
    badNmea[8] = badNmea[8] == '1' ? '2' : '1';
    WriteLog(badLog + badNmea);

    struct Case {
        int crc, nmea;
        size_t kept;
    };
    // Both lines are damaged, so a line is kept only if its own check is off: {0, 1} keeps the "#"
    // line, {1, 0} keeps the NMEA line, {0, 0} keeps both and {1, 1} none.
    for (const Case c : {Case{1, 1, 0}, Case{0, 1, 1}, Case{1, 0, 1}, Case{0, 0, 2}}) {
        ExtractionSettings s;
        s.crcFlag = c.crc;
        s.nmeaCrcFlag = c.nmea;
        EXPECT_EQ(Run({"-T", "t.txt"}, s).keptLines.size(), c.kept) << c.crc << c.nmea;
    }
}

TEST_F(EngineTest, TheLastLineWithoutALineEndIsExtracted) {
    std::string last = LongHeaderLine("TIMEA", {}, {"VALID"}, "");
    WriteLog(LongHeaderLine("BESTPOSA", {}, {"SOL_COMPUTED"}) + last);
    const RunResult r = Run({"-T", "t.txt"});
    // An ASSERT, because the next line reads element 1 and must not run if there are fewer lines.
    // That element has a line feed which the log lacks: the engine completes the last line itself.
    ASSERT_EQ(r.keptLines.size(), 2u);
    EXPECT_EQ(r.keptLines[1], last + "\n");
}

TEST_F(EngineTest, DamagedLogsCostOnlyThemselves) {
    const std::string good = LongHeaderLine("TIMEA", {}, {"VALID"});
    std::string log = good;
    log += std::string(60000, 'A') + "\r\n";                 // a line longer than every limit
    log += "#" + std::string(30000, 'B') + "*12345678\r\n";  // a huge line with a star
    // A good line behind the two oversized ones shows that cutting finds its place again. The
    // damage after it reaches the end of the log, where the unfinished bytes must not be kept as a
    // last line.
    log += good;
    log += std::string("\xAA\x44\x12\x1C", 4) + std::string(10, '\0');  // a cut binary header
    log += std::string(5000, '\0');                                     // zero-filled tail
    WriteLog(log);
    const RunResult r = Run({"-T", "t.txt"}, {}, {4096, 1000});
    EXPECT_EQ(r.outcome, ExtractionOutcome::Extracted);
    EXPECT_EQ(r.keptLines, (std::vector<std::string>{good, good}));
}

TEST_F(EngineTest, EveryReadRunSetsTheHeaderPendingFlag) {
    WriteLog(LongHeaderLine("TIMEA", {}, {"VALID"}));
    int pending = 0;
    ExtractionSettings s;
    s.headerPendingFlag = &pending;
    Run({"-T", "t.txt"}, s);
    EXPECT_EQ(pending, 1);
}

// --- Engine steps -------------------------------------------------------------

TEST_F(EngineTest, HeaderSecondsComeFromRangeAndPositionLines) {
    // Only the first line may set the value. The BESTPOSA line is of a position kind but its time
    // status is UNKNOWN, so its 1.0 is ignored, and the TIMEA line has a good header but is of a
    // kind that doesn't count, so its 9.0 is ignored too.
    LongHeader h;
    h.seconds = "345678.500";
    LongHeader unknown = h;
    unknown.timeStatus = "UNKNOWN";
    unknown.seconds = "1.0";
    WriteLog(LongHeaderLine("PSRPOSA", h, {"SOL_COMPUTED"}) + LongHeaderLine("BESTPOSA", unknown, {"X"}) +
             LongHeaderLine("TIMEA", LongHeader{.seconds = "9.0"}, {"VALID"}));
    Run({"-T", "t.txt"});
    EXPECT_DOUBLE_EQ(TheExtractionState().LastHeaderSeconds, 345678.5);
}

TEST_F(EngineTest, FirstFixTimeComesFromTheFirstComputedNavigationLine) {
    // The expected time comes from the middle line: the one before it, at 1000 ms, has no computed
    // solution, and the one after it must not replace a time already found. Milliseconds become
    // seconds, so 7000500 gives 7000.5.
    MillisecondHeader first;
    first.week = 2201;
    first.milliseconds = 7000500;
    MillisecondHeader later = first;
    later.milliseconds = 9000000;
    WriteLog(MillisecondHeaderLine("BESTNAVA", MillisecondHeader{.milliseconds = 1000}, {"INSUFFICIENT_OBS"}) +
             MillisecondHeaderLine("BESTNAVA", first, {"SOL_COMPUTED"}) +
             MillisecondHeaderLine("BESTNAVA", later, {"SOL_COMPUTED"}));
    Run({"-T", "t.txt"});
    EXPECT_EQ(TheExtractionState().FirstFixTime.week, 2201);
    EXPECT_DOUBLE_EQ(TheExtractionState().FirstFixTime.seconds, 7000.5);
}

// --- Rebuilt navigation lines ---------------------------------------------------

TEST(RebuildTest, PairFormSplitsTheBodyAtItsTwentyFirstComma) {
    std::string body;
    for (int i = 1; i <= 30; ++i) body += (i > 1 ? "," : "") + std::to_string(i);
    const std::string line = "#BESTNAVA,88,GPS,FINE,2201,345678900,0,0,18,1;" + body + "*0badc0de\r\n";
    char position[1024];
    char velocity[1024];
    ASSERT_TRUE(RebuildLinePair(line, "BESTPOSA", "BESTVELA", position, velocity, sizeof(position)));
    EXPECT_STREQ(position,
                 "#BESTPOSA,COM1,0,88,FINE,2201,345678.900,929473751,3,18;"
                 "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21*abcdef12\r\n");
    EXPECT_STREQ(velocity, "#BESTVELA,COM1,0,88,FINE,2201,345678.900,929473751,3,18;22,23,24,25,26,27,28,29,30"
                           "*0badc0de\r\n");
}

TEST(RebuildTest, SingleFormKeepsTheWholeBody) {
    char out[1024];
    ASSERT_TRUE(RebuildSingleLine("#RECTIMEA,5,GPS,FINE,2100,1500,0,0,18,1;VALID,1.5*12345678\r\n", "TIMEA", out,
                                  sizeof(out)));
    EXPECT_STREQ(out, "#TIMEA,COM1,0,5,FINE,2100,1.500,929473751,3,18;VALID,1.5*12345678\r\n");
}

TEST(RebuildTest, ShortBodiesAndOverlongResultsAreNotRebuilt) {
    char a[1024];
    char b[1024];
    EXPECT_FALSE(RebuildLinePair("#BESTNAVA,1,GPS,FINE,1,1,0;1,2,3*00\r\n", "BESTPOSA", "BESTVELA", a, b, 1024));
    EXPECT_FALSE(RebuildSingleLine("#RECTIMEA no header at all", "TIMEA", a, 1024));
    // The body alone, with 2000 digits, is larger than the 1024-byte buffer. The function must
    // refuse such a line and return false, not deliver a shortened one.
    const std::string huge = "#RECTIMEA,5,GPS,FINE,2100,1500,0,0,18,1;" + std::string(2000, '1') + "*0\r\n";
    EXPECT_FALSE(RebuildSingleLine(huge, "TIMEA", a, 1024));
}

}  // namespace

namespace {

// --- Dispatch ---------------------------------------------------------------------

const std::vector<std::string> kPositionBody = {"SOL_COMPUTED", "NARROW_INT", "40.07900438611", "116.23679719722",
                                                "60.3014",      "-9.2000",    "WGS84",          "0.0090",
                                                "0.0073",       "0.0187",     "\"0\"",          "1.000",
                                                "0.000",        "31",         "26",             "26",
                                                "22",           "0",          "0",              "0",
                                                "33"};
// Nine values that follow the 21 of kPositionBody in the navigation lines below. The comma that
// joins the two lists is therefore the twenty-first of the body, exactly where the pair form
// splits it.
const std::vector<std::string> kVelocityBody = {"SOL_COMPUTED", "DOPPLER_VELOCITY", "0.150", "0.000",
                                                "0.0123",       "45.6",             "0.0045", "0.0", "0.1"};

// Takes `a` by value, so the shared constant passed in is copied and stays unchanged.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Listing names isn't enough for the routing test, since the fixed files are created even if no
// line reaches them; a size above zero shows that something was written.
std::set<std::string> NonEmptyFiles(const std::string& folder) {
    std::set<std::string> names;
    for (const std::string& name : FilesIn(folder)) {
        struct stat st {};
        if (stat((folder + "/" + name).c_str(), &st) == 0 && st.st_size > 0) names.insert(name);
    }
    return names;
}

// One log with its option words and mode. `written` holds the tables that must have content, apart
// from t.txt, which is left out of the comparison.
struct RouteCase {
    std::string what;
    std::string log;
    std::vector<std::string> words;
    bool generate;
    std::set<std::string> written;
};

TEST_F(EngineTest, LinesReachTheTablesOfTheirEntries) {
    LongHeader h;
    LongHeader usb = h;
    usb.port = "USB1";
    const std::string bestNav = MillisecondHeaderLine("BESTNAVA", {}, Concat(kPositionBody, kVelocityBody));
    const std::string bestPos = LongHeaderLine("BESTPOSA", h, kPositionBody);
    const std::string adrNav = MillisecondHeaderLine("ADRNAVA", {}, Concat(kPositionBody, kVelocityBody));
    const std::string gst =
        NmeaSentence({"GPGST", "082400.00", "1.2", "0.5", "0.4", "30.0", "0.5", "0.4", "0.9"});
    // The cases come in contrasting groups: the same line with and without its option, in and out
    // of Generate mode, or from another port. An empty set means that the line must leave no trace
    // in any table but t.txt.
    const std::vector<RouteCase> cases = {
        {"navigation pair with both options", bestNav, {"-BP", "-BV"}, false,
         {"bestnavpos.txt", "BstPosXY.txt", "bestnavvel.txt"}},
        {"navigation pair without its options", bestNav, {"-T", "t.txt"}, false, {}},
        {"navigation pair in Generate mode", bestNav, {"-BP"}, true, {}},
        {"best position in Generate mode", bestPos, {"-BP"}, true, {"bestpos.txt", "BstPosXY.txt"}},
        {"GST before every later entry", gst, {"-T", "t.txt"}, false, {"gst.txt"}},
        {"RTK position without its option", LongHeaderLine("RTKPOSA", h, kPositionBody), {"-T", "t.txt"}, false,
         {}},
        {"RTK position with its option", LongHeaderLine("RTKPOSA", h, kPositionBody), {"-RP", "rtk.txt"}, false,
         {"rtk.txt", "RtkPosXY.txt", "ttff.txt"}},
        {"carrier-phase navigation without -RP", adrNav, {"-T", "t.txt"}, false, {"adrnavpos.txt", "adrnavvel.txt"}},
        {"multi-frequency PPP position from a COM port", LongHeaderLine("MPPPPOSA", h, kPositionBody),
         {"-T", "t.txt"}, false, {"mppppos.txt"}},
        {"multi-frequency PPP position from elsewhere", LongHeaderLine("MPPPPOSA", usb, kPositionBody),
         {"-T", "t.txt"}, false, {}},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.what);
        TheExtractionState().ResetAll();
        // Set after ResetAll, so that the reset can't undo it.
        TheExtractionState().GenerateFlag = c.generate ? 1 : 0;
        WriteLog(c.log);
        TempFolder folder;
        std::vector<std::string> all = {folder.path(), "-i", logPath};
        all.insert(all.end(), c.words.begin(), c.words.end());
        RunVector(all);
        std::set<std::string> written = NonEmptyFiles(folder.path());
        // Many cases give "-T" only because a run without an output option ends with "no out file
        // !" before it reads the log.
        written.erase("t.txt");
        EXPECT_EQ(written, c.written);
    }
}

TEST_F(EngineTest, RawImuLinesUseTheBoardTypeOfTheLogBeingRead) {
    const std::string imu = LongHeaderLine(
        "RAWIMUA", {}, {"2200", "123456.000", "00000077", "-8153423", "-22566", "-15245", "-2171", "1460", "-1207"});
    WriteLog(imu);
    std::string rows[2];
    // The state isn't reset between the two runs, so the board type passed with the second run
    // must take effect by itself. If the type of the first run were still used, both tables would
    // hold the same rows and the last check would fail.
    for (int boardType : {0, 6}) {
        TempFolder folder;
        ExtractionSettings s;
        s.rawImuBoardType = boardType;
        RunVector({folder.path(), "-i", logPath, "-RM", "imu.txt"}, s);
        rows[boardType == 0 ? 0 : 1] = testsupport::readWholeFile(folder.file("imu.txt"));
    }
    EXPECT_FALSE(rows[0].empty());
    EXPECT_NE(rows[0], rows[1]);  // another IMU model scales the same counts differently
}

}  // namespace
