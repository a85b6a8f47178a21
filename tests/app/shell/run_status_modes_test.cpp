// Every batch mode and automatic run tells the truth by its exit status, as a
// script sees it: the built program started as a real process in a working
// folder with every Config file and a recording stand-in under each outside
// program's name in "EXE", on a folder of small logs with an auto-test
// configuration that asks for the Static, Noise and Continue items.
//
// One table crosses the modes with the faults that can reach them. Each row
// names the mode, the fault, what the fault hits (a program of "EXE", a file
// of "Config", a log of the logs' folder), the status the program must end
// with and a word standard error must hold. Rows are grouped by fault
// family; a cell that cannot apply to a mode is left out, not filled.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/auto_test_config.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "tests/app/pages/held_while_reading.h"
#include "tests/app/pages/noise/noise_stand_ins.h"
#include "tests/app/pages/quorvix_process.h"
#include "tests/support/fixture_writer.h"
#include "tests/support/full_file_system.h"
#include "tests/support/read_override.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::Outcome;

enum class Mode { Static, Continue, Kml, RangeSingle, RangeRef, RangeCompare, Heading, Test, Mfg, N, RS, CT, Auto };

const char* ModeName(Mode m) {
    switch (m) {
        case Mode::Static: return "Static";
        case Mode::Continue: return "Continue";
        case Mode::Kml: return "Kml";
        case Mode::RangeSingle: return "RangeplotSingle";
        case Mode::RangeRef: return "RangeplotRef";
        case Mode::RangeCompare: return "RangeplotCompare";
        case Mode::Heading: return "Heading";
        case Mode::Test: return "Test";
        case Mode::Mfg: return "Mfg";
        case Mode::N: return "N";
        case Mode::RS: return "RS";
        case Mode::CT: return "CT";
        case Mode::Auto: return "Auto";
    }
    return "";
}

enum class Fault {
    None,                // the usual set-up (paths as given, ...)
    ProgramEnds3,        // `target` in EXE ends with 3
    ProgramCannotStart,  // `target` in EXE is not executable
    ProgramMissing,      // `target` is not in EXE
    ProgramFolder,       // a folder stands for `target` in EXE
    ProgramFifo,         // a FIFO stands for `target` in EXE
    TemplateMissing,     // `target` is not in Config
    TemplateNotRegular,  // a folder stands for `target` in Config
    LogMissing,          // `target` is not in the logs' folder
    LogNotRegular,       // a folder stands for `target` in the logs' folder
    LogUnreadable,       // `target` in the logs' folder may not be read by the program (mode 000)
    OutputReadOnly,      // the logs' folder, where every run writes, is read-only
    DiskFull,            // the logs' folder is on a full file system
    RefusedBatchLine,    // the logs' folder is named so that a batch line is refused
    UncarriedWorkingFolder,  // the working folder is named `target`, which no batch line carries whole
    Argument,            // the row's own arguments hold a number that cannot be used
    LongLogList,         // the auto-test configuration lists `target` logs, each "a.log"
    MemoryLimit,         // the address space is limited to `target` KB ("ulimit -v")
    ProgramDanglingLink,  // `target` in EXE is a symbolic link that leads nowhere
    LongLogFolder,        // the log `target` (a path in the logs' folder) lies in folders longer than 255 characters
    ByteOrderMark,        // the auto-test configuration file `target` begins with a UTF-8 byte-order mark
    ConversionFails,      // the converter `target` writes its ".BIN" and ends with 3
    ConversionWritesNothing,  // the converter `target` ends with 0 and writes nothing, where an
                              // earlier run's ".BIN" of every log lies
    LogReadFails,             // reads of `target` in the logs' folder fail (EIO) past its first half
    LogCutWhileRead,          // `target`, a long log, is cut to its first lines while the program reads it
    LogRewrittenWhileRead,    // `target`, a long log, is written anew in place (its size kept) while it is read
    TableCut,                 // `target` holds GGA sentences alone, and no file the program writes may grow
                              // past a size between the log's and its position table's ("ulimit -f")
    FileReadFails,            // reads of `target` ("<logs>/..." or "<work>/...", a file a run rests on: a
                              // configuration, a table, a parameter file) fail (EIO) from the end of the line
                              // that reaches its middle on
    CopyReadFails,            // reads of the copy of `target` that the run makes in its run folder fail (EIO)
                              // past its first half
};

const char* FaultName(Fault f) {
    switch (f) {
        case Fault::None: return "";
        case Fault::ProgramEnds3: return "ProgramEnds3";
        case Fault::ProgramCannotStart: return "ProgramCannotStart";
        case Fault::ProgramMissing: return "ProgramMissing";
        case Fault::ProgramFolder: return "ProgramFolder";
        case Fault::ProgramFifo: return "ProgramFifo";
        case Fault::TemplateMissing: return "TemplateMissing";
        case Fault::TemplateNotRegular: return "TemplateNotRegular";
        case Fault::LogMissing: return "LogMissing";
        case Fault::LogNotRegular: return "LogNotRegular";
        case Fault::LogUnreadable: return "LogUnreadable";
        case Fault::OutputReadOnly: return "OutputReadOnly";
        case Fault::DiskFull: return "DiskFull";
        case Fault::RefusedBatchLine: return "RefusedBatchLine";
        case Fault::UncarriedWorkingFolder: return "UncarriedWorkingFolder";
        case Fault::Argument: return "Argument";
        case Fault::LongLogList: return "LongLogList";
        case Fault::MemoryLimit: return "MemoryLimit";
        case Fault::ProgramDanglingLink: return "ProgramDanglingLink";
        case Fault::LongLogFolder: return "LongLogFolder";
        case Fault::ByteOrderMark: return "ByteOrderMark";
        case Fault::ConversionFails: return "ConversionFails";
        case Fault::ConversionWritesNothing: return "ConversionWritesNothing";
        case Fault::LogReadFails: return "LogReadFails";
        case Fault::LogCutWhileRead: return "LogCutWhileRead";
        case Fault::LogRewrittenWhileRead: return "LogRewrittenWhileRead";
        case Fault::TableCut: return "TableCut";
        case Fault::FileReadFails: return "FileReadFails";
        case Fault::CopyReadFails: return "CopyReadFails";
    }
    return "";
}

struct Cell {
    Mode mode;
    Fault fault;
    const char* target;  // what the fault hits; "" when it needs nothing named
    int status;
    const char* word;  // on standard error ("<logs>" as in the arguments); "" asks nothing
    // The arguments ("<logs>" stands for the logs' folder); empty: the
    // mode's usual ones (UsualArguments).
    std::vector<std::string> args = {};
    // An argument an outside program must have been given ("<logs>" as in
    // the arguments); null asks nothing.
    const char* given = nullptr;
    // Tells rows of one mode and fault apart in the test's name.
    const char* tag = "";
    // A program of EXE that is missing besides the fault; null: none.
    const char* missingToo = nullptr;
};

const std::vector<std::string> kPosition = {"22.5", "113.25", "30.5"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<std::string> UsualArguments(Mode m) {
    switch (m) {
        case Mode::Static: return Join({{"<logs>/a.log"}, kPosition, kPosition, {"1", "static"}});
        case Mode::Continue: return {"<logs>/a.log", "<logs>/b.log", "continue"};
        case Mode::Kml: return {"<logs>/a.log", "2", "4", "3", "kml"};
        case Mode::RangeSingle: return {"<logs>/a.log", "0", "1", "single", "rangeplot"};
        case Mode::RangeRef: return {"<logs>/a.log", "0", "1", "ref", "rangeplot"};
        case Mode::RangeCompare: return {"<logs>/a.log", "<logs>/b.log", "0", "1", "0", "1", "0", "compare", "rangeplot"};
        case Mode::Heading: return Join({{"<logs>/a.log"}, kPosition, kPosition, kPosition, {"heading"}});
        case Mode::Test: return Join({{"0", "3", "1", "300_180", "5_6", "10_20"}, kPosition, {"<logs>/ttff_1.log", "test"}});
        case Mode::Mfg:
            return Join({{"<logs>/a.log", "<logs>", "KE242", "7.5", "11", "21", "3", "0.6"}, kPosition, {"3", "0", "mfg"}});
        case Mode::N: return {"-N", "-PATH", "<logs>"};
        case Mode::RS: return {"-RS", "-PATH", "<logs>"};
        case Mode::CT: return {"-CT", "-PATH", "<logs>"};
        case Mode::Auto: return {"-AUTO", "-PATH", "<logs>"};
    }
    return {};
}

// The mode's usual arguments with argument `number` (counted from 1) given as `text`.
std::vector<std::string> WithArgument(Mode m, std::size_t number, const char* text) {
    std::vector<std::string> args = UsualArguments(m);
    args.at(number - 1) = text;
    return args;
}

const std::vector<std::string> kStaticTail = Join({kPosition, kPosition, {"1", "static"}});
// "static" on a.log for the board type `board`.
std::vector<std::string> StaticBoard(const char* board) {
    return Join({{"<logs>/a.log"}, kPosition, kPosition, {board, "static"}});
}
const std::vector<std::string> kHeadingTail = Join({kPosition, kPosition, kPosition, {"heading"}});
const std::vector<std::string> kTestHead = Join({{"0", "3", "1", "300_180", "5_6", "10_20"}, kPosition});
const std::vector<std::string> kMfgHead = {"<logs>/a.log", "<logs>", "KE242", "7.5"};

// Start-up test logs in folders longer than a fixed field of 256 or 1024
// characters would hold (each folder name within the system's 255).
const std::string kLongLog = std::string(200, 'd') + "/" + std::string(100, 'e') + "/TTFF3.log";
const std::string kLongLogGiven = "<logs>/" + kLongLog;
const std::string kLongerLog = std::string(250, 'f') + "/" + std::string(250, 'g') + "/" + std::string(250, 'h') + "/" +
                               std::string(250, 'i') + "/" + std::string(100, 'j') + "/TTFF3.log";
const std::string kLongerLogGiven = "<logs>/" + kLongerLog;

// clang-format off
const Cell kCells[] = {
    // ---- the usual set-up: every mode does its work ----
    {Mode::Static, Fault::None, "", 0, ""},
    {Mode::Continue, Fault::None, "", 0, ""},
    {Mode::Continue, Fault::None, "", 0, "", {"../logs/a.log", "../logs/b.log", "continue"}, nullptr, "RelativeLogs"},
    {Mode::Kml, Fault::None, "", 0, ""},
    {Mode::RangeSingle, Fault::None, "", 0, ""},
    {Mode::RangeRef, Fault::None, "", 0, ""},
    {Mode::RangeCompare, Fault::None, "", 0, ""},
    {Mode::Heading, Fault::None, "", 0, ""},
    {Mode::Heading, Fault::None, "", 0, "", Join({{"../logs/a.log"}, kHeadingTail}), "<logs>/a.log", "RelativeLog"},
    {Mode::Test, Fault::None, "", 0, ""},
    {Mode::Test, Fault::None, "", 0, "", Join({kTestHead, {"../logs/ttff_1.log", "test"}}), "<logs>/ttff_1.log", "RelativeLog"},
    {Mode::Mfg, Fault::None, "", 0, ""},
    {Mode::N, Fault::None, "", 0, ""},
    {Mode::RS, Fault::None, "", 0, ""},
    {Mode::CT, Fault::None, "", 0, ""},
    {Mode::Auto, Fault::None, "", 0, ""},

    // ---- outside programs: one ends with 3, cannot start, is missing ----
    {Mode::Static, Fault::ProgramEnds3, "Zembrik.exe", 5, "ended with status 3"},
    {Mode::Static, Fault::ProgramCannotStart, "Zembrik.exe", 5, "cannot start program"},
    {Mode::Static, Fault::ProgramMissing, "Zembrik.exe", 4, "Plotting program not found"},
    {Mode::Static, Fault::ProgramMissing, "Zembrik.exe", 4, "Plotting program not found",
     Join({{"../logs/a.log"}, kStaticTail}), nullptr, "RelativeLog"},
    {Mode::Continue, Fault::ProgramEnds3, "Jorvenna.exe", 5, "ended with status 3"},
    {Mode::Continue, Fault::ProgramCannotStart, "Jorvenna.exe", 5, "cannot start program"},
    {Mode::Continue, Fault::ProgramMissing, "Jorvenna.exe", 4, "Jorvenna.exe"},
    {Mode::RangeSingle, Fault::ProgramEnds3, "Skellard.exe", 5, "ended with status 3"},
    {Mode::RangeSingle, Fault::ProgramCannotStart, "Skellard.exe", 5, "cannot start program"},
    {Mode::RangeSingle, Fault::ProgramMissing, "Skellard.exe", 4, "Skellard.exe"},
    {Mode::RangeCompare, Fault::ProgramEnds3, "Skellwyn.exe", 5, "ended with status 3"},
    {Mode::RangeCompare, Fault::ProgramCannotStart, "Skellwyn.exe", 5, "cannot start program"},
    {Mode::RangeCompare, Fault::ProgramMissing, "Skellwyn.exe", 4, "Skellwyn.exe"},
    {Mode::Heading, Fault::ProgramEnds3, "Caskaro.exe", 5, "ended with status 3"},
    {Mode::Heading, Fault::ProgramCannotStart, "Caskaro.exe", 5, "cannot start program"},
    {Mode::Heading, Fault::ProgramMissing, "Caskaro.exe", 4, "Caskaro.exe"},
    {Mode::Test, Fault::ProgramEnds3, "Gristane.exe", 5, "ended with status 3"},
    {Mode::Test, Fault::ProgramCannotStart, "Gristane.exe", 5, "cannot start program"},
    {Mode::Test, Fault::ProgramMissing, "Gristane.exe", 4, "Gristane.exe"},
    {Mode::Mfg, Fault::ProgramEnds3, "Vimbrel.exe", 5, "ended with status 3"},
    {Mode::Mfg, Fault::ProgramCannotStart, "Vimbrel.exe", 5, "cannot start program"},
    {Mode::Mfg, Fault::ProgramMissing, "Vimbrel.exe", 4, "Vimbrel.exe"},
    {Mode::N, Fault::ProgramEnds3, "Yandrel.exe", 5, "ended with status 3"},
    {Mode::N, Fault::ProgramCannotStart, "Yandrel.exe", 5, "cannot start program"},
    {Mode::N, Fault::ProgramMissing, "Yandrel.exe", 4, "Yandrel.exe"},
    {Mode::RS, Fault::ProgramEnds3, "Zembrik.exe", 5, "ended with status 3"},
    {Mode::RS, Fault::ProgramCannotStart, "Zembrik.exe", 5, "cannot start program"},
    {Mode::RS, Fault::ProgramMissing, "Zembrik.exe", 4, "Plotting program not found"},
    {Mode::CT, Fault::ProgramEnds3, "Jorvenna.exe", 5, "ended with status 3"},
    {Mode::CT, Fault::ProgramCannotStart, "Jorvenna.exe", 5, "cannot start program"},
    {Mode::CT, Fault::ProgramMissing, "Jorvenna.exe", 4, "Jorvenna.exe"},
    {Mode::Auto, Fault::ProgramEnds3, "Jorvenna.exe", 5, "ended with status 3"},
    {Mode::Auto, Fault::ProgramCannotStart, "Zembrik.exe", 5, "cannot start program"},
    {Mode::Auto, Fault::ProgramMissing, "Vimbrel.exe", 4, "Vimbrel.exe"},

    // ---- outside programs: a folder or a FIFO stands in the program's place (there, but cannot start) ----
    {Mode::Static, Fault::ProgramFolder, "Zembrik.exe", 5, "Zembrik.exe"},
    {Mode::Static, Fault::ProgramFifo, "Zembrik.exe", 5, "Zembrik.exe"},
    {Mode::Continue, Fault::ProgramFolder, "Jorvenna.exe", 5, "Jorvenna.exe"},
    {Mode::Continue, Fault::ProgramFifo, "Jorvenna.exe", 5, "Jorvenna.exe"},
    {Mode::RangeSingle, Fault::ProgramFolder, "Skellard.exe", 5, "Skellard.exe"},
    {Mode::RangeSingle, Fault::ProgramFifo, "Skellard.exe", 5, "Skellard.exe"},
    {Mode::RangeCompare, Fault::ProgramFolder, "Skellwyn.exe", 5, "Skellwyn.exe"},
    {Mode::RangeCompare, Fault::ProgramFifo, "Skellwyn.exe", 5, "Skellwyn.exe"},
    {Mode::Heading, Fault::ProgramFolder, "Caskaro.exe", 5, "Caskaro.exe"},
    {Mode::Heading, Fault::ProgramFifo, "Caskaro.exe", 5, "Caskaro.exe"},
    {Mode::Test, Fault::ProgramFolder, "Gristane.exe", 5, "Gristane.exe"},
    {Mode::Test, Fault::ProgramFifo, "Gristane.exe", 5, "Gristane.exe"},
    {Mode::Mfg, Fault::ProgramFolder, "Vimbrel.exe", 5, "Vimbrel.exe"},
    {Mode::Mfg, Fault::ProgramFifo, "Vimbrel.exe", 5, "Vimbrel.exe"},
    {Mode::Mfg, Fault::ProgramFolder, "Trevanik.exe", 5, "Trevanik.exe", {}, nullptr, "Processor"},
    {Mode::N, Fault::ProgramFolder, "Yandrel.exe", 5, "Yandrel.exe"},
    {Mode::N, Fault::ProgramFifo, "Yandrel.exe", 5, "Yandrel.exe"},
    {Mode::N, Fault::ProgramFolder, "Vimbrel.exe", 5, "Vimbrel.exe", {}, nullptr, "Plotter"},
    {Mode::N, Fault::ProgramFifo, "Vimbrel.exe", 5, "Vimbrel.exe", {}, nullptr, "Plotter"},
    {Mode::RS, Fault::ProgramFolder, "Zembrik.exe", 5, "Zembrik.exe"},
    {Mode::RS, Fault::ProgramFifo, "Zembrik.exe", 5, "Zembrik.exe"},
    {Mode::CT, Fault::ProgramFolder, "Jorvenna.exe", 5, "Jorvenna.exe"},
    {Mode::CT, Fault::ProgramFifo, "Jorvenna.exe", 5, "Jorvenna.exe"},
    {Mode::Auto, Fault::ProgramFolder, "Zembrik.exe", 5, "Zembrik.exe"},
    {Mode::Auto, Fault::ProgramFifo, "Vimbrel.exe", 5, "Vimbrel.exe"},

    // ---- report templates and the production line's files of Config: missing, no regular file ----
    {Mode::Static, Fault::TemplateMissing, "Static_report.xlsx", 4, "Static_report.xlsx"},
    {Mode::Static, Fault::TemplateNotRegular, "Static_report.xlsx", 5, "Static_report.xlsx"},
    {Mode::Heading, Fault::TemplateMissing, "Heading_report.xlsx", 4, "Heading_report.xlsx"},
    {Mode::Heading, Fault::TemplateNotRegular, "Heading_report.xlsx", 5, "Heading_report.xlsx"},
    // "-RS" makes no report: its template is no part of that run.
    {Mode::RS, Fault::TemplateMissing, "Static_report.xlsx", 0, ""},

    // ---- logs: missing, no regular file ----
    {Mode::Static, Fault::LogMissing, "a.log", 5, "<logs>/a.log: it does not exist"},
    {Mode::Static, Fault::LogNotRegular, "a.log", 5, "<logs>/a.log: it is no regular file"},
    {Mode::Continue, Fault::LogMissing, "b.log", 5, "<logs>/b.log: it does not exist"},
    {Mode::Continue, Fault::LogMissing, "b.log", 5, "Cannot read the log", {}, nullptr, "BesideAMissingProgram",
     "Jorvenna.exe"},
    {Mode::Continue, Fault::LogNotRegular, "b.log", 5, "<logs>/b.log: it is no regular file"},
    {Mode::Kml, Fault::LogMissing, "a.log", 5, "<logs>/a.log: it does not exist"},
    {Mode::Kml, Fault::LogNotRegular, "a.log", 5, "<logs>/a.log: it is no regular file"},
    {Mode::RangeSingle, Fault::LogMissing, "a.log", 1, "<logs>/a.log: it does not exist"},
    {Mode::RangeSingle, Fault::LogNotRegular, "a.log", 1, "<logs>/a.log: it is no regular file"},
    {Mode::RangeRef, Fault::LogMissing, "a.log", 1, "<logs>/a.log: it does not exist"},
    {Mode::RangeRef, Fault::LogNotRegular, "a.log", 1, "<logs>/a.log: it is no regular file"},
    {Mode::RangeCompare, Fault::LogMissing, "b.log", 1, "<logs>/b.log: it does not exist"},
    {Mode::RangeCompare, Fault::LogNotRegular, "b.log", 1, "<logs>/b.log: it is no regular file"},
    {Mode::Heading, Fault::LogMissing, "a.log", 1, "<logs>/a.log\" does not exist"},
    {Mode::Heading, Fault::LogNotRegular, "a.log", 1, "no regular file"},
    {Mode::Test, Fault::LogMissing, "ttff_1.log", 1, "<logs>/ttff_1.log\" does not exist"},
    {Mode::Test, Fault::LogNotRegular, "ttff_1.log", 1, "no regular file"},
    {Mode::Mfg, Fault::LogMissing, "a.log", 1, "<logs>/a.log\" does not exist"},
    {Mode::Mfg, Fault::LogNotRegular, "a.log", 1, "<logs>/a.log\" is no regular file"},
    {Mode::N, Fault::LogMissing, "b.log", 5, "<logs>/b.log"},
    {Mode::N, Fault::LogNotRegular, "b.log", 5, "<logs>/b.log"},
    {Mode::RS, Fault::LogMissing, "b.log", 5, "<logs>/b.log: it does not exist"},
    {Mode::RS, Fault::LogNotRegular, "b.log", 5, "<logs>/b.log: it is no regular file"},
    {Mode::CT, Fault::LogMissing, "b.log", 5, "<logs>/b.log: it does not exist"},
    {Mode::CT, Fault::LogNotRegular, "b.log", 5, "<logs>/b.log: it is no regular file"},
    {Mode::Auto, Fault::LogNotRegular, "b.log", 5, "<logs>/b.log"},

    // ---- logs the program may not read: a loss, or refused before anything runs ----
    {Mode::Static, Fault::LogUnreadable, "a.log", 5, "<logs>/a.log: it cannot be read"},
    {Mode::Continue, Fault::LogUnreadable, "b.log", 5, "<logs>/b.log: it cannot be read"},
    {Mode::Kml, Fault::LogUnreadable, "a.log", 5, "<logs>/a.log: it cannot be read"},
    {Mode::RangeSingle, Fault::LogUnreadable, "a.log", 1, "<logs>/a.log: it cannot be read"},
    {Mode::RangeRef, Fault::LogUnreadable, "a.log", 1, "<logs>/a.log: it cannot be read"},
    {Mode::RangeCompare, Fault::LogUnreadable, "b.log", 1, "<logs>/b.log: it cannot be read"},
    {Mode::Heading, Fault::LogUnreadable, "a.log", 1, "<logs>/a.log\" cannot be read"},
    {Mode::Test, Fault::LogUnreadable, "ttff_1.log", 1, "<logs>/ttff_1.log\" cannot be read"},
    {Mode::Mfg, Fault::LogUnreadable, "a.log", 1, "<logs>/a.log\" cannot be read"},
    {Mode::Mfg, Fault::LogUnreadable, "b.log", 1, "<logs>/b.log\" cannot be read", {}, nullptr, "InTheFolder"},
    {Mode::N, Fault::LogUnreadable, "b.log", 5, "<logs>/b.log: it cannot be read"},
    {Mode::RS, Fault::LogUnreadable, "b.log", 5, "<logs>/b.log: it cannot be read"},
    {Mode::CT, Fault::LogUnreadable, "b.log", 5, "<logs>/b.log: it cannot be read"},
    {Mode::Auto, Fault::LogUnreadable, "b.log", 5, "<logs>/b.log"},

    // ---- the output folder is read-only ----
    {Mode::Static, Fault::OutputReadOnly, "", 5, "<logs>/"},
    {Mode::Continue, Fault::OutputReadOnly, "", 5, "<logs>/"},
    {Mode::Kml, Fault::OutputReadOnly, "", 5, "<logs>/"},
    {Mode::RangeSingle, Fault::OutputReadOnly, "", 5, "<logs>/"},
    {Mode::RangeRef, Fault::OutputReadOnly, "", 5, "<logs>/"},
    {Mode::RangeCompare, Fault::OutputReadOnly, "", 5, "<logs>/"},
    {Mode::Heading, Fault::OutputReadOnly, "", 5, "<logs>/"},
    {Mode::Test, Fault::OutputReadOnly, "", 5, "<logs>/"},
    {Mode::Mfg, Fault::OutputReadOnly, "", 5, "<logs>/"},
    {Mode::N, Fault::OutputReadOnly, "", 5, "<logs>/"},
    {Mode::RS, Fault::OutputReadOnly, "", 5, "<logs>/"},
    {Mode::CT, Fault::OutputReadOnly, "", 5, "<logs>/"},
    {Mode::Auto, Fault::OutputReadOnly, "", 5, "<logs>/"},

    // ---- a full disk under the output folder ----
    {Mode::Static, Fault::DiskFull, "", 5, "<logs>/"},
    {Mode::Continue, Fault::DiskFull, "", 5, "<logs>/"},
    {Mode::Kml, Fault::DiskFull, "", 5, "<logs>/"},
    {Mode::RangeSingle, Fault::DiskFull, "", 5, "<logs>/"},
    {Mode::RangeRef, Fault::DiskFull, "", 5, "<logs>/"},
    {Mode::RangeCompare, Fault::DiskFull, "", 5, "<logs>/"},
    {Mode::Heading, Fault::DiskFull, "", 5, "<logs>/"},
    {Mode::Test, Fault::DiskFull, "", 5, "<logs>/"},
    {Mode::Mfg, Fault::DiskFull, "", 5, "<logs>/"},
    {Mode::N, Fault::DiskFull, "", 5, "<logs>/"},
    {Mode::RS, Fault::DiskFull, "", 5, "<logs>/"},
    {Mode::CT, Fault::DiskFull, "", 5, "<logs>/"},
    {Mode::Auto, Fault::DiskFull, "", 5, "<logs>/"},

    // ---- outside programs, templates and batch lines the batch runner refuses ----
    // (rows for mends of the runs of outside programs and of batch lines go here)
    {Mode::Mfg, Fault::TemplateMissing, "MFGResult.xlsx", 4, "Config/MFGResult.xlsx is missing"},
    {Mode::Mfg, Fault::TemplateNotRegular, "MFGResult.xlsx", 5, "Config/MFGResult.xlsx is no regular file"},
    {Mode::Mfg, Fault::TemplateMissing, "config.txt", 0, "Config/config.txt is missing", {}, nullptr,
     "Configuration"},
    {Mode::Mfg, Fault::TemplateNotRegular, "config.txt", 5, "Config/config.txt is no regular file", {}, nullptr,
     "Configuration"},
    {Mode::N, Fault::TemplateMissing, "MFGResult.xlsx", 4, "Config/MFGResult.xlsx is missing"},
    {Mode::N, Fault::TemplateNotRegular, "MFGResult.xlsx", 5, "Config/MFGResult.xlsx is no regular file"},
    {Mode::Test, Fault::TemplateMissing, "Init_report.xlsx", 4, "Config/Init_report.xlsx is missing"},
    {Mode::Test, Fault::TemplateNotRegular, "Init_report.xlsx", 5, "Config/Init_report.xlsx is no regular file"},
    {Mode::RangeCompare, Fault::None, "", 5, "<logs>/REF: a \"ref\" run makes them",
     {"<logs>/a.log", "<logs>/b.log", "0", "1", "0", "1", "1", "compare", "rangeplot"}, nullptr,
     "ReferenceFolderWithoutSeries"},

    // ---- a working folder that no batch line can carry (its programs are named in the batch lines) ----
    // An executable is planted where "<root>/work\" dir/EXE/..." splits: nothing runs, nothing is written.
    {Mode::Static, Fault::UncarriedWorkingFolder, "work\" dir", 1, "holds a double quote before a blank", {}, nullptr, "QuoteBlank"},
    {Mode::Static, Fault::UncarriedWorkingFolder, "work\rdir", 1, "holds a line break", {}, nullptr, "CR"},
    {Mode::Static, Fault::UncarriedWorkingFolder, "work\ndir", 1, "holds a line break", {}, nullptr, "LF"},
    {Mode::Continue, Fault::UncarriedWorkingFolder, "work\" dir", 1, "holds a double quote before a blank", {}, nullptr, "QuoteBlank"},
    {Mode::Continue, Fault::UncarriedWorkingFolder, "work\rdir", 1, "holds a line break", {}, nullptr, "CR"},
    {Mode::Continue, Fault::UncarriedWorkingFolder, "work\ndir", 1, "holds a line break", {}, nullptr, "LF"},
    {Mode::Kml, Fault::UncarriedWorkingFolder, "work\" dir", 1, "holds a double quote before a blank", {}, nullptr, "QuoteBlank"},
    {Mode::Kml, Fault::UncarriedWorkingFolder, "work\rdir", 1, "holds a line break", {}, nullptr, "CR"},
    {Mode::Kml, Fault::UncarriedWorkingFolder, "work\ndir", 1, "holds a line break", {}, nullptr, "LF"},
    {Mode::RangeSingle, Fault::UncarriedWorkingFolder, "work\" dir", 1, "holds a double quote before a blank", {}, nullptr, "QuoteBlank"},
    {Mode::RangeSingle, Fault::UncarriedWorkingFolder, "work\rdir", 1, "holds a line break", {}, nullptr, "CR"},
    {Mode::RangeSingle, Fault::UncarriedWorkingFolder, "work\ndir", 1, "holds a line break", {}, nullptr, "LF"},
    {Mode::RangeRef, Fault::UncarriedWorkingFolder, "work\" dir", 1, "holds a double quote before a blank", {}, nullptr, "QuoteBlank"},
    {Mode::RangeRef, Fault::UncarriedWorkingFolder, "work\rdir", 1, "holds a line break", {}, nullptr, "CR"},
    {Mode::RangeRef, Fault::UncarriedWorkingFolder, "work\ndir", 1, "holds a line break", {}, nullptr, "LF"},
    {Mode::RangeCompare, Fault::UncarriedWorkingFolder, "work\" dir", 1, "holds a double quote before a blank", {}, nullptr, "QuoteBlank"},
    {Mode::RangeCompare, Fault::UncarriedWorkingFolder, "work\rdir", 1, "holds a line break", {}, nullptr, "CR"},
    {Mode::RangeCompare, Fault::UncarriedWorkingFolder, "work\ndir", 1, "holds a line break", {}, nullptr, "LF"},
    {Mode::Heading, Fault::UncarriedWorkingFolder, "work\" dir", 1, "holds a double quote before a blank", {}, nullptr, "QuoteBlank"},
    {Mode::Heading, Fault::UncarriedWorkingFolder, "work\rdir", 1, "holds a line break", {}, nullptr, "CR"},
    {Mode::Heading, Fault::UncarriedWorkingFolder, "work\ndir", 1, "holds a line break", {}, nullptr, "LF"},
    {Mode::Test, Fault::UncarriedWorkingFolder, "work\" dir", 1, "holds a double quote before a blank", {}, nullptr, "QuoteBlank"},
    {Mode::Test, Fault::UncarriedWorkingFolder, "work\rdir", 1, "holds a line break", {}, nullptr, "CR"},
    {Mode::Test, Fault::UncarriedWorkingFolder, "work\ndir", 1, "holds a line break", {}, nullptr, "LF"},
    {Mode::Mfg, Fault::UncarriedWorkingFolder, "work\" dir", 1, "holds a double quote before a blank", {}, nullptr, "QuoteBlank"},
    {Mode::Mfg, Fault::UncarriedWorkingFolder, "work\rdir", 1, "holds a line break", {}, nullptr, "CR"},
    {Mode::Mfg, Fault::UncarriedWorkingFolder, "work\ndir", 1, "holds a line break", {}, nullptr, "LF"},
    {Mode::N, Fault::UncarriedWorkingFolder, "work\" dir", 1, "holds a double quote before a blank", {}, nullptr, "QuoteBlank"},
    {Mode::N, Fault::UncarriedWorkingFolder, "work\rdir", 1, "holds a line break", {}, nullptr, "CR"},
    {Mode::N, Fault::UncarriedWorkingFolder, "work\ndir", 1, "holds a line break", {}, nullptr, "LF"},
    {Mode::RS, Fault::UncarriedWorkingFolder, "work\" dir", 1, "holds a double quote before a blank", {}, nullptr, "QuoteBlank"},
    {Mode::RS, Fault::UncarriedWorkingFolder, "work\rdir", 1, "holds a line break", {}, nullptr, "CR"},
    {Mode::RS, Fault::UncarriedWorkingFolder, "work\ndir", 1, "holds a line break", {}, nullptr, "LF"},
    {Mode::CT, Fault::UncarriedWorkingFolder, "work\" dir", 1, "holds a double quote before a blank", {}, nullptr, "QuoteBlank"},
    {Mode::CT, Fault::UncarriedWorkingFolder, "work\rdir", 1, "holds a line break", {}, nullptr, "CR"},
    {Mode::CT, Fault::UncarriedWorkingFolder, "work\ndir", 1, "holds a line break", {}, nullptr, "LF"},
    {Mode::Auto, Fault::UncarriedWorkingFolder, "work\" dir", 1, "holds a double quote before a blank", {}, nullptr, "QuoteBlank"},
    {Mode::Auto, Fault::UncarriedWorkingFolder, "work\rdir", 1, "holds a line break", {}, nullptr, "CR"},
    {Mode::Auto, Fault::UncarriedWorkingFolder, "work\ndir", 1, "holds a line break", {}, nullptr, "LF"},

    // ---- numeric arguments: nan, inf, out of range, not a number ----
    {Mode::Static, Fault::Argument, "latitude", 1, "is no latitude",
     Join({{"<logs>/a.log", "91", "113.25", "30.5"}, kPosition, {"1", "static"}}), nullptr, "Latitude91"},
    {Mode::Static, Fault::Argument, "longitude", 1, "is no longitude",
     Join({{"<logs>/a.log"}, kPosition, {"22.5", "nan", "30.5", "1", "static"}}), nullptr, "LongitudeNan"},
    {Mode::Test, Fault::Argument, "latitude", 1, "is no latitude",
     {"0", "3", "1", "300_180", "5_6", "10_20", "91", "113.25", "30.5", "<logs>/ttff_1.log", "test"}, nullptr,
     "Latitude91"},
    {Mode::Test, Fault::Argument, "height", 1, "is no height",
     {"0", "3", "1", "300_180", "5_6", "10_20", "22.5", "113.25", "inf", "<logs>/ttff_1.log", "test"}, nullptr,
     "HeightInf"},
    {Mode::Mfg, Fault::Argument, "start offset", 1, "start offset",
     Join({kMfgHead, {"11", "21", "3", "0.6"}, kPosition, {"40000000", "0", "mfg"}}), nullptr, "StartOffsetOverflows"},
    {Mode::Mfg, Fault::Argument, "start offset", 1, "is no start offset",
     Join({kMfgHead, {"11", "21", "3", "0.6"}, kPosition, {"nan", "0", "mfg"}}), nullptr, "StartOffsetNan"},
    {Mode::Mfg, Fault::Argument, "INS switch", 1, "INS switch",
     Join({kMfgHead, {"11", "21", "3", "0.6"}, kPosition, {"3", "1e300", "mfg"}}), nullptr, "InsSwitch1e300"},
    {Mode::Mfg, Fault::Argument, "threshold", 1, "is not a number",
     Join({kMfgHead, {"20&", "21", "3", "0.6"}, kPosition, {"3", "0", "mfg"}}), nullptr, "ThresholdNotANumber"},
    {Mode::Kml, Fault::Argument, "colour", 1, "colour index", {"<logs>/a.log", "2", "11", "2", "kml"}, nullptr,
     "Colour11"},
    {Mode::Kml, Fault::Argument, "line width", 1, "line width", {"<logs>/a.log", "2", "0", "-2", "kml"}, nullptr,
     "LineWidthNegative"},
    {Mode::Auto, Fault::Argument, "-PATH", 2, "takes exactly the words -AUTO -PATH <folder>", {"-AUTO", "-x", "<logs>"},
     nullptr, "WithoutPath"},
    // Every number argument of every mode: nan, inf, out of range, not a number ("continue" and the
    // automatic runs take none).
    {Mode::Static, Fault::Argument, "latitude", 1, "is no latitude",
     WithArgument(Mode::Static, 2, "nan"), nullptr, "LatitudeNan"},
    {Mode::Static, Fault::Argument, "latitude", 1, "is no latitude",
     WithArgument(Mode::Static, 5, "inf"), nullptr, "LatitudeInf"},
    {Mode::Static, Fault::Argument, "latitude", 1, "is not a number",
     WithArgument(Mode::Static, 2, "north"), nullptr, "LatitudeNotANumber"},
    {Mode::Static, Fault::Argument, "longitude", 1, "is no longitude",
     WithArgument(Mode::Static, 3, "-inf"), nullptr, "LongitudeInf"},
    {Mode::Static, Fault::Argument, "longitude", 1, "is no longitude",
     WithArgument(Mode::Static, 6, "180.5"), nullptr, "LongitudeOutOfRange"},
    {Mode::Static, Fault::Argument, "longitude", 1, "is not a number",
     WithArgument(Mode::Static, 3, "east"), nullptr, "LongitudeNotANumber"},
    {Mode::Static, Fault::Argument, "height", 1, "is no height",
     WithArgument(Mode::Static, 4, "nan"), nullptr, "HeightNan"},
    {Mode::Static, Fault::Argument, "height", 1, "is no height",
     WithArgument(Mode::Static, 7, "inf"), nullptr, "HeightInf"},
    {Mode::Static, Fault::Argument, "height", 1, "is no height",
     WithArgument(Mode::Static, 4, "1e999"), nullptr, "HeightOutOfRange"},
    {Mode::Static, Fault::Argument, "height", 1, "is not a number",
     WithArgument(Mode::Static, 4, "high"), nullptr, "HeightNotANumber"},
    {Mode::Static, Fault::Argument, "board type", 1, "is no board type",
     WithArgument(Mode::Static, 8, "nan"), nullptr, "BoardTypeNan"},
    {Mode::Static, Fault::Argument, "board type", 1, "is no board type",
     WithArgument(Mode::Static, 8, "inf"), nullptr, "BoardTypeInf"},
    {Mode::Static, Fault::Argument, "board type", 1, "is no board type",
     WithArgument(Mode::Static, 8, "99"), nullptr, "BoardType99"},
    {Mode::Static, Fault::Argument, "board type", 1, "is no board type",
     WithArgument(Mode::Static, 8, "-1"), nullptr, "BoardTypeNegative"},
    {Mode::Static, Fault::Argument, "board type", 1, "is not a number",
     WithArgument(Mode::Static, 8, "abc"), nullptr, "BoardTypeNotANumber"},
    {Mode::Heading, Fault::Argument, "latitude", 1, "is no latitude",
     WithArgument(Mode::Heading, 2, "nan"), nullptr, "LatitudeNan"},
    {Mode::Heading, Fault::Argument, "latitude", 1, "is no latitude",
     WithArgument(Mode::Heading, 5, "inf"), nullptr, "LatitudeInf"},
    {Mode::Heading, Fault::Argument, "latitude", 1, "is no latitude",
     WithArgument(Mode::Heading, 8, "-90.5"), nullptr, "LatitudeOutOfRange"},
    {Mode::Heading, Fault::Argument, "latitude", 1, "is not a number",
     WithArgument(Mode::Heading, 2, "north"), nullptr, "LatitudeNotANumber"},
    {Mode::Heading, Fault::Argument, "longitude", 1, "is no longitude",
     WithArgument(Mode::Heading, 3, "nan"), nullptr, "LongitudeNan"},
    {Mode::Heading, Fault::Argument, "longitude", 1, "is no longitude",
     WithArgument(Mode::Heading, 6, "-inf"), nullptr, "LongitudeInf"},
    {Mode::Heading, Fault::Argument, "longitude", 1, "is no longitude",
     WithArgument(Mode::Heading, 9, "200"), nullptr, "LongitudeOutOfRange"},
    {Mode::Heading, Fault::Argument, "longitude", 1, "is not a number",
     WithArgument(Mode::Heading, 3, "east"), nullptr, "LongitudeNotANumber"},
    {Mode::Heading, Fault::Argument, "height", 1, "is no height",
     WithArgument(Mode::Heading, 4, "nan"), nullptr, "BaseHeightNan"},
    {Mode::Heading, Fault::Argument, "height", 1, "is no height",
     WithArgument(Mode::Heading, 7, "inf"), nullptr, "Ant1HeightInf"},
    {Mode::Heading, Fault::Argument, "height", 1, "is no height",
     WithArgument(Mode::Heading, 10, "-inf"), nullptr, "Ant2HeightMinusInf"},
    {Mode::Heading, Fault::Argument, "height", 1, "is no height",
     WithArgument(Mode::Heading, 4, "1e999"), nullptr, "HeightOutOfRange"},
    {Mode::Heading, Fault::Argument, "height", 1, "is not a number",
     WithArgument(Mode::Heading, 4, "high"), nullptr, "HeightNotANumber"},
    {Mode::Test, Fault::Argument, "log type", 1, "is not a number",
     WithArgument(Mode::Test, 1, "nan"), nullptr, "LogTypeNan"},
    {Mode::Test, Fault::Argument, "log type", 1, "is not a number",
     WithArgument(Mode::Test, 2, "inf"), nullptr, "LogTypeInf"},
    {Mode::Test, Fault::Argument, "log type", 1, "is no \"LogType\" row",
     WithArgument(Mode::Test, 1, "11"), nullptr, "LogTypeOutOfRange"},
    {Mode::Test, Fault::Argument, "log type", 1, "is not a number",
     WithArgument(Mode::Test, 1, "x"), nullptr, "LogTypeNotANumber"},
    {Mode::Test, Fault::Argument, "chip type", 1, "is not a number",
     WithArgument(Mode::Test, 3, "nan"), nullptr, "ChipTypeNan"},
    {Mode::Test, Fault::Argument, "chip type", 1, "is not a number",
     WithArgument(Mode::Test, 3, "inf"), nullptr, "ChipTypeInf"},
    {Mode::Test, Fault::Argument, "chip type", 1, "is no \"ChipType\" row",
     WithArgument(Mode::Test, 3, "2"), nullptr, "ChipTypeOutOfRange"},
    {Mode::Test, Fault::Argument, "chip type", 1, "is not a number",
     WithArgument(Mode::Test, 3, "x"), nullptr, "ChipTypeNotANumber"},
    {Mode::Test, Fault::Argument, "on/off pair", 1, "is not a number",
     WithArgument(Mode::Test, 4, "nan_1"), nullptr, "OnTimesNan"},
    {Mode::Test, Fault::Argument, "on/off pair", 1, "is not a number",
     WithArgument(Mode::Test, 4, "inf_inf"), nullptr, "OnTimesInf"},
    {Mode::Test, Fault::Argument, "on/off pair", 1, "is no pair of on times",
     WithArgument(Mode::Test, 4, "99999999999_1"), nullptr, "OnTimesOverflow"},
    {Mode::Test, Fault::Argument, "on/off pair", 1, "is no pair of off times",
     WithArgument(Mode::Test, 5, "-1_-1"), nullptr, "OffTimesNegative"},
    {Mode::Test, Fault::Argument, "on/off pair", 1, "is no pair of test counts",
     WithArgument(Mode::Test, 6, "1_99999999999"), nullptr, "TestCountsOverflow"},
    {Mode::Test, Fault::Argument, "on/off pair", 1, "is not a number",
     WithArgument(Mode::Test, 4, "x_y"), nullptr, "OnTimesNotANumber"},
    {Mode::Test, Fault::Argument, "latitude", 1, "is no latitude",
     WithArgument(Mode::Test, 7, "nan"), nullptr, "LatitudeNan"},
    {Mode::Test, Fault::Argument, "latitude", 1, "is no latitude",
     WithArgument(Mode::Test, 7, "inf"), nullptr, "LatitudeInf"},
    {Mode::Test, Fault::Argument, "latitude", 1, "is not a number",
     WithArgument(Mode::Test, 7, "north"), nullptr, "LatitudeNotANumber"},
    {Mode::Test, Fault::Argument, "longitude", 1, "is no longitude",
     WithArgument(Mode::Test, 8, "nan"), nullptr, "LongitudeNan"},
    {Mode::Test, Fault::Argument, "longitude", 1, "is no longitude",
     WithArgument(Mode::Test, 8, "-inf"), nullptr, "LongitudeInf"},
    {Mode::Test, Fault::Argument, "longitude", 1, "is no longitude",
     WithArgument(Mode::Test, 8, "180.5"), nullptr, "LongitudeOutOfRange"},
    {Mode::Test, Fault::Argument, "longitude", 1, "is not a number",
     WithArgument(Mode::Test, 8, "east"), nullptr, "LongitudeNotANumber"},
    {Mode::Test, Fault::Argument, "height", 1, "is no height",
     WithArgument(Mode::Test, 9, "nan"), nullptr, "HeightNan"},
    {Mode::Test, Fault::Argument, "height", 1, "is no height",
     WithArgument(Mode::Test, 9, "1e999"), nullptr, "HeightOutOfRange"},
    {Mode::Test, Fault::Argument, "height", 1, "is not a number",
     WithArgument(Mode::Test, 9, "high"), nullptr, "HeightNotANumber"},
    {Mode::Mfg, Fault::Argument, "elevation mask", 1, "is no elevation mask",
     WithArgument(Mode::Mfg, 4, "nan"), nullptr, "ElevationMaskNan"},
    {Mode::Mfg, Fault::Argument, "elevation mask", 1, "is no elevation mask",
     WithArgument(Mode::Mfg, 4, "inf"), nullptr, "ElevationMaskInf"},
    {Mode::Mfg, Fault::Argument, "elevation mask", 1, "is no elevation mask",
     WithArgument(Mode::Mfg, 4, "1e999"), nullptr, "ElevationMaskOutOfRange"},
    {Mode::Mfg, Fault::Argument, "elevation mask", 1, "is not a number",
     WithArgument(Mode::Mfg, 4, "high"), nullptr, "ElevationMaskNotANumber"},
    {Mode::Mfg, Fault::Argument, "threshold", 1, "is no SubObsNum",
     WithArgument(Mode::Mfg, 6, "nan"), nullptr, "ThresholdNan"},
    {Mode::Mfg, Fault::Argument, "threshold", 1, "is no SubMaxCNO",
     WithArgument(Mode::Mfg, 7, "-inf"), nullptr, "ThresholdInf"},
    {Mode::Mfg, Fault::Argument, "threshold", 1, "is no SubTotalCNO",
     WithArgument(Mode::Mfg, 8, "1e999"), nullptr, "ThresholdOutOfRange"},
    {Mode::Mfg, Fault::Argument, "latitude", 1, "is no latitude",
     WithArgument(Mode::Mfg, 9, "nan"), nullptr, "LatitudeNan"},
    {Mode::Mfg, Fault::Argument, "latitude", 1, "is no latitude",
     WithArgument(Mode::Mfg, 9, "inf"), nullptr, "LatitudeInf"},
    {Mode::Mfg, Fault::Argument, "latitude", 1, "is no latitude",
     WithArgument(Mode::Mfg, 9, "95"), nullptr, "Latitude95"},
    {Mode::Mfg, Fault::Argument, "latitude", 1, "is not a number",
     WithArgument(Mode::Mfg, 9, "north"), nullptr, "LatitudeNotANumber"},
    {Mode::Mfg, Fault::Argument, "longitude", 1, "is no longitude",
     WithArgument(Mode::Mfg, 10, "nan"), nullptr, "LongitudeNan"},
    {Mode::Mfg, Fault::Argument, "longitude", 1, "is no longitude",
     WithArgument(Mode::Mfg, 10, "inf"), nullptr, "LongitudeInf"},
    {Mode::Mfg, Fault::Argument, "longitude", 1, "is no longitude",
     WithArgument(Mode::Mfg, 10, "200"), nullptr, "Longitude200"},
    {Mode::Mfg, Fault::Argument, "longitude", 1, "is not a number",
     WithArgument(Mode::Mfg, 10, "east"), nullptr, "LongitudeNotANumber"},
    {Mode::Mfg, Fault::Argument, "height", 1, "is no height",
     WithArgument(Mode::Mfg, 11, "nan"), nullptr, "HeightNan"},
    {Mode::Mfg, Fault::Argument, "height", 1, "is no height",
     WithArgument(Mode::Mfg, 11, "-inf"), nullptr, "HeightInf"},
    {Mode::Mfg, Fault::Argument, "height", 1, "is no height",
     WithArgument(Mode::Mfg, 11, "1e999"), nullptr, "HeightOutOfRange"},
    {Mode::Mfg, Fault::Argument, "height", 1, "is not a number",
     WithArgument(Mode::Mfg, 11, "high"), nullptr, "HeightNotANumber"},
    {Mode::Mfg, Fault::Argument, "start offset", 1, "is no start offset",
     WithArgument(Mode::Mfg, 12, "inf"), nullptr, "StartOffsetInf"},
    {Mode::Mfg, Fault::Argument, "start offset", 1, "is not a number",
     WithArgument(Mode::Mfg, 12, "soon"), nullptr, "StartOffsetNotANumber"},
    {Mode::Mfg, Fault::Argument, "INS switch", 1, "is no INS switch",
     WithArgument(Mode::Mfg, 13, "nan"), nullptr, "InsSwitchNan"},
    {Mode::Mfg, Fault::Argument, "INS switch", 1, "is no INS switch",
     WithArgument(Mode::Mfg, 13, "inf"), nullptr, "InsSwitchInf"},
    {Mode::Mfg, Fault::Argument, "INS switch", 1, "is not a number",
     WithArgument(Mode::Mfg, 13, "on"), nullptr, "InsSwitchNotANumber"},
    {Mode::Kml, Fault::Argument, "data type", 1, "is not a number",
     WithArgument(Mode::Kml, 2, "nan"), nullptr, "DataTypeNan"},
    {Mode::Kml, Fault::Argument, "data type", 1, "is not a number",
     WithArgument(Mode::Kml, 2, "inf"), nullptr, "DataTypeInf"},
    {Mode::Kml, Fault::Argument, "data type", 1, "is no data type code",
     WithArgument(Mode::Kml, 2, "22"), nullptr, "DataTypeOutOfRange"},
    {Mode::Kml, Fault::Argument, "data type", 1, "is not a number",
     WithArgument(Mode::Kml, 2, "x"), nullptr, "DataTypeNotANumber"},
    {Mode::Kml, Fault::Argument, "colour", 1, "is not a number",
     WithArgument(Mode::Kml, 3, "nan"), nullptr, "ColourNan"},
    {Mode::Kml, Fault::Argument, "colour", 1, "is not a number",
     WithArgument(Mode::Kml, 3, "inf"), nullptr, "ColourInf"},
    {Mode::Kml, Fault::Argument, "colour", 1, "is not a number",
     WithArgument(Mode::Kml, 3, "red"), nullptr, "ColourNotANumber"},
    {Mode::Kml, Fault::Argument, "line width", 1, "is not a number",
     WithArgument(Mode::Kml, 4, "nan"), nullptr, "LineWidthNan"},
    {Mode::Kml, Fault::Argument, "line width", 1, "is not a number",
     WithArgument(Mode::Kml, 4, "inf"), nullptr, "LineWidthInf"},
    {Mode::Kml, Fault::Argument, "line width", 1, "is not a number",
     WithArgument(Mode::Kml, 4, "wide"), nullptr, "LineWidthNotANumber"},
    {Mode::RangeSingle, Fault::Argument, "data type", 2, "is not a number",
     WithArgument(Mode::RangeSingle, 2, "nan"), nullptr, "DataTypeNan"},
    {Mode::RangeSingle, Fault::Argument, "data type", 2, "is not a number",
     WithArgument(Mode::RangeSingle, 2, "inf"), nullptr, "DataTypeInf"},
    {Mode::RangeSingle, Fault::Argument, "data type", 2, "is no data type",
     WithArgument(Mode::RangeSingle, 2, "9"), nullptr, "DataTypeOutOfRange"},
    {Mode::RangeSingle, Fault::Argument, "data type", 2, "is not a number",
     WithArgument(Mode::RangeSingle, 2, "x"), nullptr, "DataTypeNotANumber"},
    {Mode::RangeSingle, Fault::Argument, "board type", 2, "is not a number",
     WithArgument(Mode::RangeSingle, 3, "nan"), nullptr, "BoardTypeNan"},
    {Mode::RangeSingle, Fault::Argument, "board type", 2, "is not a number",
     WithArgument(Mode::RangeSingle, 3, "inf"), nullptr, "BoardTypeInf"},
    {Mode::RangeSingle, Fault::Argument, "board type", 2, "is no board type",
     WithArgument(Mode::RangeSingle, 3, "4"), nullptr, "BoardTypeOutOfRange"},
    {Mode::RangeSingle, Fault::Argument, "board type", 2, "is not a number",
     WithArgument(Mode::RangeSingle, 3, "x"), nullptr, "BoardTypeNotANumber"},
    {Mode::RangeRef, Fault::Argument, "data type", 2, "is not a number",
     WithArgument(Mode::RangeRef, 2, "nan"), nullptr, "DataTypeNan"},
    {Mode::RangeRef, Fault::Argument, "data type", 2, "is not a number",
     WithArgument(Mode::RangeRef, 2, "inf"), nullptr, "DataTypeInf"},
    {Mode::RangeRef, Fault::Argument, "data type", 2, "is no data type",
     WithArgument(Mode::RangeRef, 2, "9"), nullptr, "DataTypeOutOfRange"},
    {Mode::RangeRef, Fault::Argument, "data type", 2, "is not a number",
     WithArgument(Mode::RangeRef, 2, "x"), nullptr, "DataTypeNotANumber"},
    {Mode::RangeRef, Fault::Argument, "board type", 2, "is not a number",
     WithArgument(Mode::RangeRef, 3, "nan"), nullptr, "BoardTypeNan"},
    {Mode::RangeRef, Fault::Argument, "board type", 2, "is not a number",
     WithArgument(Mode::RangeRef, 3, "inf"), nullptr, "BoardTypeInf"},
    {Mode::RangeRef, Fault::Argument, "board type", 2, "is no board type",
     WithArgument(Mode::RangeRef, 3, "4"), nullptr, "BoardTypeOutOfRange"},
    {Mode::RangeRef, Fault::Argument, "board type", 2, "is not a number",
     WithArgument(Mode::RangeRef, 3, "x"), nullptr, "BoardTypeNotANumber"},
    {Mode::RangeCompare, Fault::Argument, "data type", 2, "is not a number",
     WithArgument(Mode::RangeCompare, 3, "nan"), nullptr, "DataTypeNan"},
    {Mode::RangeCompare, Fault::Argument, "data type", 2, "is not a number",
     WithArgument(Mode::RangeCompare, 3, "inf"), nullptr, "DataTypeInf"},
    {Mode::RangeCompare, Fault::Argument, "data type", 2, "is no data type",
     WithArgument(Mode::RangeCompare, 3, "9"), nullptr, "DataTypeOutOfRange"},
    {Mode::RangeCompare, Fault::Argument, "data type", 2, "is not a number",
     WithArgument(Mode::RangeCompare, 3, "x"), nullptr, "DataTypeNotANumber"},
    {Mode::RangeCompare, Fault::Argument, "board type", 2, "is not a number",
     WithArgument(Mode::RangeCompare, 4, "nan"), nullptr, "BoardTypeNan"},
    {Mode::RangeCompare, Fault::Argument, "board type", 2, "is not a number",
     WithArgument(Mode::RangeCompare, 4, "inf"), nullptr, "BoardTypeInf"},
    {Mode::RangeCompare, Fault::Argument, "board type", 2, "is no board type",
     WithArgument(Mode::RangeCompare, 4, "4"), nullptr, "BoardTypeOutOfRange"},
    {Mode::RangeCompare, Fault::Argument, "board type", 2, "is not a number",
     WithArgument(Mode::RangeCompare, 4, "x"), nullptr, "BoardTypeNotANumber"},
    {Mode::RangeCompare, Fault::Argument, "reference data type", 2, "is not a number",
     WithArgument(Mode::RangeCompare, 5, "nan"), nullptr, "RefDataTypeNan"},
    {Mode::RangeCompare, Fault::Argument, "reference data type", 2, "is not a number",
     WithArgument(Mode::RangeCompare, 5, "inf"), nullptr, "RefDataTypeInf"},
    {Mode::RangeCompare, Fault::Argument, "reference data type", 2, "is no reference data type",
     WithArgument(Mode::RangeCompare, 5, "6"), nullptr, "RefDataTypeOutOfRange"},
    {Mode::RangeCompare, Fault::Argument, "reference data type", 2, "is not a number",
     WithArgument(Mode::RangeCompare, 5, "x"), nullptr, "RefDataTypeNotANumber"},
    {Mode::RangeCompare, Fault::Argument, "board type", 2, "is not a number",
     WithArgument(Mode::RangeCompare, 6, "nan"), nullptr, "RefBoardTypeNan"},
    {Mode::RangeCompare, Fault::Argument, "board type", 2, "is not a number",
     WithArgument(Mode::RangeCompare, 6, "inf"), nullptr, "RefBoardTypeInf"},
    {Mode::RangeCompare, Fault::Argument, "board type", 2, "is no board type",
     WithArgument(Mode::RangeCompare, 6, "4"), nullptr, "RefBoardTypeOutOfRange"},
    {Mode::RangeCompare, Fault::Argument, "board type", 2, "is not a number",
     WithArgument(Mode::RangeCompare, 6, "x"), nullptr, "RefBoardTypeNotANumber"},
    // A rover position is read for log types 4 and 5 only.
    {Mode::Test, Fault::Argument, "height", 1, "is no height",
     Join({{"4", "3", "1", "300_180", "5_6", "10_20"}, kPosition, {"22.5", "113.25", "nan", "<logs>/ttff_1.log", "test"}}),
     nullptr, "RoverHeightNan"},

    // ---- the command line's shape: more arguments than the mode takes, a REF switch that is neither 0 nor 1,
    // an automatic run without "-PATH" ----
    {Mode::Kml, Fault::Argument, "", 2, "takes 5 arguments, 6 given", {"<logs>/a.log", "2", "4", "3", "extra", "kml"},
     nullptr, "ExtraArgument"},
    {Mode::Mfg, Fault::Argument, "", 2, "takes 14 arguments, 15 given",
     Join({kMfgHead, {"11", "21", "3", "0.6"}, kPosition, {"3", "0", "extra", "mfg"}}), nullptr, "ExtraArgument"},
    {Mode::RangeCompare, Fault::Argument, "REF switch", 2, "argument 7 \"nan\" is no switch",
     WithArgument(Mode::RangeCompare, 7, "nan"), nullptr, "RefSwitchNan"},
    {Mode::RangeCompare, Fault::Argument, "REF switch", 2, "argument 7 \"2\" is no switch",
     WithArgument(Mode::RangeCompare, 7, "2"), nullptr, "RefSwitch2"},
    {Mode::RangeCompare, Fault::Argument, "REF switch", 2, "argument 7 \"yes\" is no switch",
     WithArgument(Mode::RangeCompare, 7, "yes"), nullptr, "RefSwitchYes"},
    {Mode::RangeCompare, Fault::Argument, "REF switch", 2, "argument 7 \"01\" is no switch",
     WithArgument(Mode::RangeCompare, 7, "01"), nullptr, "RefSwitch01"},
    {Mode::N, Fault::Argument, "-PATH", 2, "takes exactly the words -N -PATH <folder>", {"-N", "T", "<logs>"}, nullptr,
     "WithoutPath"},
    {Mode::RS, Fault::Argument, "-PATH", 2, "takes exactly the words -RS -PATH <folder>", {"-RS", "T", "<logs>"},
     nullptr, "WithoutPath"},
    {Mode::CT, Fault::Argument, "-PATH", 2, "takes exactly the words -CT -PATH <folder>", {"-CT", "T", "<logs>"},
     nullptr, "WithoutPath"},

    // ---- a memory limit (the address space, in KB) ----
    {Mode::Static, Fault::MemoryLimit, "30000", 5, "could not go on"},
    {Mode::Continue, Fault::MemoryLimit, "25000", 5, "could not go on"},
    {Mode::Kml, Fault::MemoryLimit, "16000", 5, "could not go on"},
    {Mode::RangeSingle, Fault::MemoryLimit, "60000", 5, "could not go on"},
    {Mode::RangeRef, Fault::MemoryLimit, "40000", 5, "could not go on"},
    {Mode::RangeCompare, Fault::MemoryLimit, "40000", 5, "could not go on"},
    {Mode::Heading, Fault::MemoryLimit, "16000", 5, "could not go on"},
    {Mode::Test, Fault::MemoryLimit, "16000", 5, "could not go on"},
    {Mode::Mfg, Fault::MemoryLimit, "16000", 5, "could not go on"},
    {Mode::N, Fault::MemoryLimit, "16000", 5, "could not go on"},
    {Mode::RS, Fault::MemoryLimit, "30000", 5, "could not go on"},
    {Mode::CT, Fault::MemoryLimit, "25000", 5, "could not go on"},
    {Mode::Auto, Fault::MemoryLimit, "30000", 5, "could not go on"},

    // ---- a program copied beside a tool follows the rule of a started one: a file that may not be run is
    // there but cannot start (5, named), and so is a symbolic link that leads nowhere (something is in the
    // program's place) ----
    {Mode::Heading, Fault::ProgramCannotStart, "Molvane.exe", 5, "Molvane.exe", {}, nullptr, "Copied"},
    {Mode::Test, Fault::ProgramCannotStart, "Pomerly.exe", 5, "Pomerly.exe", {}, nullptr, "Copied"},
    {Mode::Test, Fault::ProgramCannotStart, "Molvane.exe", 5, "Molvane.exe", {}, nullptr, "CopiedToo"},
    {Mode::Mfg, Fault::ProgramCannotStart, "Trevanik.exe", 5, "Trevanik.exe", {}, nullptr, "Processor"},
    {Mode::Mfg, Fault::ProgramCannotStart, "Haldune.exe", 5, "Haldune.exe", {}, nullptr, "Copied"},
    {Mode::N, Fault::ProgramCannotStart, "Trevanik.exe", 5, "Trevanik.exe", {}, nullptr, "Processor"},
    {Mode::N, Fault::ProgramCannotStart, "Vimbrel.exe", 5, "Vimbrel.exe", {}, nullptr, "Plotter"},
    {Mode::Static, Fault::ProgramDanglingLink, "Zembrik.exe", 5, "Zembrik.exe"},
    {Mode::Continue, Fault::ProgramDanglingLink, "Jorvenna.exe", 5, "Jorvenna.exe"},
    {Mode::RangeSingle, Fault::ProgramDanglingLink, "Skellard.exe", 5, "Skellard.exe"},
    {Mode::RangeCompare, Fault::ProgramDanglingLink, "Skellwyn.exe", 5, "Skellwyn.exe"},
    {Mode::Heading, Fault::ProgramDanglingLink, "Caskaro.exe", 5, "Caskaro.exe"},
    {Mode::Heading, Fault::ProgramDanglingLink, "Molvane.exe", 5, "Molvane.exe", {}, nullptr, "Copied"},
    {Mode::Test, Fault::ProgramDanglingLink, "Gristane.exe", 5, "Gristane.exe"},
    {Mode::Test, Fault::ProgramDanglingLink, "Pomerly.exe", 5, "Pomerly.exe", {}, nullptr, "Copied"},
    {Mode::Test, Fault::ProgramDanglingLink, "Molvane.exe", 5, "Molvane.exe", {}, nullptr, "CopiedToo"},
    {Mode::Mfg, Fault::ProgramDanglingLink, "Vimbrel.exe", 5, "Vimbrel.exe"},
    {Mode::Mfg, Fault::ProgramDanglingLink, "Trevanik.exe", 5, "Trevanik.exe", {}, nullptr, "Processor"},
    {Mode::Mfg, Fault::ProgramDanglingLink, "Haldune.exe", 5, "Haldune.exe", {}, nullptr, "Copied"},
    {Mode::N, Fault::ProgramDanglingLink, "Yandrel.exe", 5, "Yandrel.exe"},
    {Mode::N, Fault::ProgramDanglingLink, "Vimbrel.exe", 5, "Vimbrel.exe", {}, nullptr, "Plotter"},
    {Mode::N, Fault::ProgramDanglingLink, "Trevanik.exe", 5, "Trevanik.exe", {}, nullptr, "Processor"},
    {Mode::RS, Fault::ProgramDanglingLink, "Zembrik.exe", 5, "Zembrik.exe"},
    {Mode::CT, Fault::ProgramDanglingLink, "Jorvenna.exe", 5, "Jorvenna.exe"},
    {Mode::Auto, Fault::ProgramDanglingLink, "Zembrik.exe", 5, "Zembrik.exe"},

    // ---- the log past the list's 100, given relative to the working folder, is named in full ----
    {Mode::Static, Fault::Argument, "", 1, "<logs>/a.log\"",
     Join({std::vector<std::string>(101, "../logs/a.log"), kStaticTail}), nullptr, "The101stLog"},
    {Mode::Continue, Fault::Argument, "", 1, "<logs>/a.log\"",
     Join({std::vector<std::string>(101, "../logs/a.log"), {"continue"}}), nullptr, "The101stLog"},
    {Mode::RS, Fault::LongLogList, "101", 1, "<logs>/a.log\"", {"-RS", "-PATH", "../logs"}, nullptr, "The101stLog"},
    {Mode::CT, Fault::LongLogList, "101", 1, "<logs>/a.log\"", {"-CT", "-PATH", "../logs"}, nullptr, "The101stLog"},

    // ---- a log in folders longer than a fixed field: the start-up program gets the whole path ----
    {Mode::Test, Fault::LongLogFolder, kLongLog.c_str(), 0, "", Join({kTestHead, {kLongLogGiven, "test"}}),
     kLongLogGiven.c_str(), "Past255"},
    {Mode::Test, Fault::LongLogFolder, kLongLog.c_str(), 0, "",
     Join({kTestHead, {kLongLogGiven, "<logs>/ttff_1.log", "test"}}), kLongLogGiven.c_str(), "Past255WithAShortLog"},
    {Mode::Test, Fault::LongLogFolder, kLongerLog.c_str(), 0, "",
     Join({kTestHead, {kLongerLogGiven, "<logs>/ttff_1.log", "test"}}), kLongerLogGiven.c_str(),
     "Past1023WithAShortLog"},

    // ---- an auto-test configuration saved with a UTF-8 byte-order mark (as Windows editors write it) is read
    // as without it: the item runs (its program ran in the item's run folder) ----
    {Mode::RS, Fault::ByteOrderMark, "mode.ini", 0, "", {}, "<logs>/RTKStatic"},
    {Mode::RS, Fault::ByteOrderMark, "filelist.ini", 0, "", {}, "<logs>/RTKStatic", "FileList"},
    {Mode::CT, Fault::ByteOrderMark, "filelist.ini", 0, "", {}, "<logs>/Continue"},
    {Mode::N, Fault::ByteOrderMark, "filelist.ini", 0, ""},
    {Mode::Auto, Fault::ByteOrderMark, "mode.ini", 0, "", {}, "<logs>/RTKStatic"},

    // ---- a conversion that failed (after writing its ".BIN") leaves its log without jobs ----
    {Mode::N, Fault::ConversionFails, "Yandrel.exe", 5, "ended with status 3"},
    {Mode::Auto, Fault::ConversionFails, "Yandrel.exe", 5, "exit status 5"},
    {Mode::N, Fault::ConversionWritesNothing, "Yandrel.exe", 5, "<logs>/a.BIN"},

    // ---- a log that cannot be read to its end, or changes while it is read: a loss in every reader, and no
    // outside program runs on what was made of a part of it ----
    {Mode::Static, Fault::LogReadFails, "a.log", 5, "Cannot read all of the log <logs>/a.log: input/output error"},
    {Mode::RS, Fault::LogReadFails, "a.log", 5, "Cannot read all of the log <logs>/a.log: input/output error"},
    {Mode::Continue, Fault::LogReadFails, "a.log", 5, "Cannot read all of the log <logs>/a.log: input/output error"},
    {Mode::CT, Fault::LogReadFails, "a.log", 5, "Cannot read all of the log <logs>/a.log: input/output error"},
    {Mode::Kml, Fault::LogReadFails, "a.log", 5, "Cannot read all of the log <logs>/a.log: input/output error"},
    {Mode::RangeSingle, Fault::LogReadFails, "a.log", 5, "Cannot read all of the log <logs>/a.log: input/output error"},
    {Mode::RangeRef, Fault::LogReadFails, "a.log", 5, "Cannot read all of the log <logs>/a.log: input/output error"},
    {Mode::RangeCompare, Fault::LogReadFails, "a.log", 5, "Cannot read all of the log <logs>/a.log: input/output error"},
    {Mode::Auto, Fault::LogReadFails, "a.log", 5, "Cannot read all of the log <logs>/a.log: input/output error"},
    // (The extraction engine of static, -RS and -AUTO's Static item has always told a cut log.)
    {Mode::Continue, Fault::LogCutWhileRead, "a.log", 5, "The log <logs>/a.log changed while it was read"},
    {Mode::CT, Fault::LogCutWhileRead, "a.log", 5, "The log <logs>/a.log changed while it was read"},
    {Mode::Kml, Fault::LogCutWhileRead, "a.log", 5, "The log <logs>/a.log changed while it was read"},
    {Mode::RangeSingle, Fault::LogCutWhileRead, "a.log", 5, "The log <logs>/a.log changed while it was read"},
    {Mode::RangeRef, Fault::LogCutWhileRead, "a.log", 5, "The log <logs>/a.log changed while it was read"},
    {Mode::RangeCompare, Fault::LogCutWhileRead, "a.log", 5, "The log <logs>/a.log changed while it was read"},
    {Mode::Static, Fault::LogRewrittenWhileRead, "a.log", 5, "The log <logs>/a.log changed while it was read"},
    {Mode::RS, Fault::LogRewrittenWhileRead, "a.log", 5, "The log <logs>/a.log changed while it was read"},
    {Mode::Continue, Fault::LogRewrittenWhileRead, "a.log", 5, "The log <logs>/a.log changed while it was read"},
    {Mode::CT, Fault::LogRewrittenWhileRead, "a.log", 5, "The log <logs>/a.log changed while it was read"},
    {Mode::Kml, Fault::LogRewrittenWhileRead, "a.log", 5, "The log <logs>/a.log changed while it was read"},
    {Mode::RangeSingle, Fault::LogRewrittenWhileRead, "a.log", 5, "The log <logs>/a.log changed while it was read"},
    {Mode::RangeRef, Fault::LogRewrittenWhileRead, "a.log", 5, "The log <logs>/a.log changed while it was read"},
    {Mode::RangeCompare, Fault::LogRewrittenWhileRead, "a.log", 5, "The log <logs>/a.log changed while it was read"},
    {Mode::Auto, Fault::LogRewrittenWhileRead, "a.log", 5, "The log <logs>/a.log changed while it was read"},
    // The Static page's own reads: the log's copy into its run folder (boards 2 Trimble, 3 NMEA and 4 GGA,
    // whose copy is converted into its position table) and the conversion; a table not written whole is
    // not plotted either.
    {Mode::Static, Fault::None, "", 0, "", StaticBoard("2"), nullptr, "Board2"},
    {Mode::Static, Fault::None, "", 0, "", StaticBoard("3"), nullptr, "Board3"},
    {Mode::Static, Fault::None, "", 0, "", StaticBoard("4"), nullptr, "Board4"},
    {Mode::Static, Fault::LogReadFails, "a.log", 5, "Cannot read all of the log <logs>/a.log: input/output error",
     StaticBoard("2"), nullptr, "Board2"},
    {Mode::Static, Fault::LogReadFails, "a.log", 5, "Cannot read all of the log <logs>/a.log: input/output error",
     StaticBoard("3"), nullptr, "Board3"},
    {Mode::Static, Fault::LogReadFails, "a.log", 5, "Cannot read all of the log <logs>/a.log: input/output error",
     StaticBoard("4"), nullptr, "Board4"},
    {Mode::Static, Fault::LogCutWhileRead, "a.log", 5, "The log <logs>/a.log changed while it was read",
     StaticBoard("2"), nullptr, "Board2"},
    {Mode::Static, Fault::LogCutWhileRead, "a.log", 5, "The log <logs>/a.log changed while it was read",
     StaticBoard("3"), nullptr, "Board3"},
    {Mode::Static, Fault::LogCutWhileRead, "a.log", 5, "The log <logs>/a.log changed while it was read",
     StaticBoard("4"), nullptr, "Board4"},
    {Mode::Static, Fault::LogRewrittenWhileRead, "a.log", 5, "The log <logs>/a.log changed while it was read",
     StaticBoard("2"), nullptr, "Board2"},
    {Mode::Static, Fault::LogRewrittenWhileRead, "a.log", 5, "The log <logs>/a.log changed while it was read",
     StaticBoard("3"), nullptr, "Board3"},
    {Mode::Static, Fault::LogRewrittenWhileRead, "a.log", 5, "The log <logs>/a.log changed while it was read",
     StaticBoard("4"), nullptr, "Board4"},
    {Mode::Static, Fault::TableCut, "a.log", 5, "Cannot convert the log <logs>/", StaticBoard("4"), nullptr, "Board4"},

    // ---- a file the run rests on (the auto-test configuration, the parameter file, the reference-position
    // table) whose reading fails partway: a loss, named, and nothing is run on the part that was read ----
    {Mode::RS, Fault::FileReadFails, "<logs>/AutoTestConfig/filelist.ini", 5,
     "Cannot read all of the auto-test configuration <logs>/AutoTestConfig/filelist.ini: input/output error"},
    {Mode::CT, Fault::FileReadFails, "<logs>/AutoTestConfig/filelist.ini", 5,
     "Cannot read all of the auto-test configuration <logs>/AutoTestConfig/filelist.ini: input/output error"},
    {Mode::N, Fault::FileReadFails, "<logs>/AutoTestConfig/filelist.ini", 5,
     "Cannot read all of the auto-test configuration <logs>/AutoTestConfig/filelist.ini: input/output error"},
    {Mode::Auto, Fault::FileReadFails, "<logs>/AutoTestConfig/filelist.ini", 5,
     "Cannot read all of the auto-test configuration <logs>/AutoTestConfig/filelist.ini: input/output error"},
    {Mode::RS, Fault::FileReadFails, "<logs>/AutoTestConfig/mode.ini", 5,
     "Cannot read all of the auto-test configuration <logs>/AutoTestConfig/mode.ini: input/output error", {},
     nullptr, "Mode"},
    {Mode::Test, Fault::FileReadFails, "<work>/Config/parameter.txt", 5,
     "Cannot read all of the parameter file <work>/Config/parameter.txt: input/output error"},
    {Mode::Static, Fault::FileReadFails, "<work>/Config/AllRealValue.txt", 5,
     "Cannot read all of the reference-position table <work>/Config/AllRealValue.txt: input/output error"},
    {Mode::RS, Fault::FileReadFails, "<work>/Config/AllRealValue.txt", 5,
     "Cannot read all of the reference-position table <work>/Config/AllRealValue.txt: input/output error", {},
     nullptr, "ReferenceTable"},
    {Mode::Static, Fault::CopyReadFails, "a.log", 5, "Cannot read all of the log <logs>/RTKStatic", StaticBoard("4"),
     nullptr, "Board4"},

    // ---- the production line's own reads: the plotter's result file its verdict lines are made of (a name
    // ending in "*" names the file the run makes under a name of its own), the head and tail of the first
    // log its control files take their start time from, and the look at a rover for INS data (argument 13
    // set): a read that fails partway is a loss, named, and nothing is made of what was read ----
    {Mode::Mfg, Fault::LogReadFails, "MFGResult_*", 5, "Cannot read all of the log <logs>/MFGResult_", {}, nullptr,
     "VerdictFile"},
    {Mode::Mfg, Fault::LogReadFails, "a.log", 5, "Cannot read all of the log <logs>/a.log: input/output error", {},
     nullptr, "StartTime"},
    {Mode::Mfg, Fault::LogReadFails, "b.log", 5, "Cannot read all of the log <logs>/b.log: input/output error",
     Join({kMfgHead, {"11", "21", "3", "0.6"}, kPosition, {"3", "1", "mfg"}}), nullptr, "InsLook"},
};
// clang-format on

// A log line of each kind the modes read: a position, a range observation
// and an NMEA position.
std::string LogLines(const char* seconds, const char* time) {
    testsupport::LongHeader range;
    range.seconds = seconds;
    return testsupport::LongHeaderLine("BESTPOSA", {},
                                       {"SOL_COMPUTED", "NARROW_INT", "40.1", "116.2", "50.1234", "-8.5000", "WGS84",
                                        "0.0123", "0.0111", "0.0234", "\"123\"", "1.500", "0.000", "20", "18", "16",
                                        "14", "7", "0b", "a1", "33"}) +
           testsupport::LongHeaderLine("RANGEA", range, {"1", "4", "0", "21491230.859"}) +
           testsupport::NmeaSentence({"GNGGA", time, "4552.65403", "S", "17030.00668", "W", "4", "12", "0.64", "14.2",
                                      "M", "1.8", "M", "", ""});
}

// Makes a folder read-only for this process: as root, which writes through
// any mode bits, by a read-only bind mount of the folder on itself (false
// where mounting is not allowed); otherwise by its mode bits.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string folder) : folder_(std::move(folder)) {
        if (geteuid() != 0) {
            held_ = ::chmod(folder_.c_str(), 0555) == 0;
            return;
        }
        if (::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
        mounted_ = true;
        held_ = ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyFolder() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
        else if (held_) ::chmod(folder_.c_str(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool held() const { return held_; }

private:
    std::string folder_;
    bool mounted_ = false;
    bool held_ = false;
};

// The working folder and the logs' folder of one row.
struct Bench {
    testsupport::TempFolder dir;
    std::string work;
    std::string logs;
    std::string err = dir.file("err.txt");
    std::unique_ptr<testsupport::FullFileSystem> full;

    explicit Bench(Fault fault, const std::string& workName = "work") : work(dir.file(workName)) {
        platform::createFolderTree(work + "/Config");
        platform::createFolderTree(work + "/KML");
        platform::createFolder(work + "/EXE");
        testsupport::writeWholeFile(work + "/Config/AllRealValue.txt", "Roof,22.5,113.25,30.5\n");
        testsupport::writeWholeFile(work + "/Config/parameter.txt", "Mask: 10\n");
        testsupport::writeWholeFile(work + "/Config/config.txt", "config");
        testsupport::writeWholeFile(work + "/KML/green04.png", "icon");
        for (const char* report : {"Static_report.xlsx", "Heading_report.xlsx", "Init_report.xlsx", "MFGResult.xlsx"})
            testsupport::writeWholeFile(work + "/Config/" + report, "report");
        // The production line's programs leave files the page reads on; the
        // others only record how they were started.
        EXPECT_TRUE(
            noisetest::InstallStandIns(work + "/EXE", {"Vimbrel.exe", "Trevanik.exe", "Haldune.exe", "Yandrel.exe"}));
        for (const char* tool : {"Zembrik.exe", "Jorvenna.exe", "Skellard.exe", "Skellwyn.exe", "Caskaro.exe",
                                 "Molvane.exe", "Gristane.exe", "Pomerly.exe"})
            Install(tool);
        if (fault == Fault::DiskFull) {
            full = std::make_unique<testsupport::FullFileSystem>(dir.file("small"));
            logs = dir.file("small/logs");
        } else if (fault == Fault::RefusedBatchLine) {
            logs = dir.file("lo\"gs");
        } else {
            logs = dir.file("logs");
        }
        platform::createFolder(logs);
        testsupport::writeWholeFile(logs + "/a.log", LogLines("100.000", "120000.00"));
        testsupport::writeWholeFile(logs + "/b.log", LogLines("200.000", "120001.00"));
        testsupport::writeWholeFile(logs + "/ttff_1.log", LogLines("300.000", "120002.00"));
        platform::createFolder(logs + "/AutoTestConfig");
        testsupport::writeWholeFile(logs + "/AutoTestConfig/filelist.ini", "FileList:2\r\r\na.log\r\r\nb.log\r\r\n\r\r\n");
        testsupport::writeWholeFile(logs + "/AutoTestConfig/mode.ini",
                                    "Static,1\r\r\nDynamic,0\r\r\nNoise,1\r\r\nInitial,0\r\r\nContinue,1\r\r\n"
                                    "Nmea,0\r\r\nRangePlot,0\r\r\n");
        testsupport::writeWholeFile(logs + "/AutoTestConfig/realvalue.ini", "22.5,113.25,30.5\r\r\n22.5,113.25,30.5\r\r\n");
        setenv("GW_STAND_IN_RECORD", dir.file("record.txt").c_str(), 1);
        setenv(noisetest::kRecordVariable, dir.file("noise.txt").c_str(), 1);
    }
    ~Bench() {
        unsetenv("GW_STAND_IN_RECORD");
        unsetenv(noisetest::kRecordVariable);
        unsetenv("GW_STAND_IN_STATUS");
        unsetenv(noisetest::kFailsVariable);
        unsetenv(noisetest::kWritesNothingVariable);
    }
    // The recording stand-in under `name` in EXE.
    void Install(const std::string& name) const {
        const std::string path = work + "/EXE/" + name;
        ::unlink(path.c_str());
        ASSERT_TRUE(platform::copyFile(GW_RECORDING_TOOL_PATH, path, false)) << path;
        ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    }
    // `text` with "<logs>" and "<work>" standing for those folders where they begin a path in it.
    std::string Placed(const std::string& text) const {
        std::string out = text;
        for (const auto& [mark, folder] : {std::pair<std::string, std::string>{"<logs>", logs}, {"<work>", work}})
            for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + folder.size()))
                out.replace(at, mark.size(), folder);
        return out;
    }
    std::vector<std::string> Arguments(const std::vector<std::string>& args) const {
        std::vector<std::string> out;
        for (const std::string& a : args) out.push_back(a.rfind("<logs>", 0) == 0 ? logs + a.substr(6) : a);
        return out;
    }
};

// The record lines the stand-ins left (both kinds write one line per run:
// name, folder, listing, arguments, split by 0x1F); "" when none ran.
std::string RecordedRuns(const Bench& b) {
    std::string runs;
    for (const char* record : {"record.txt", "noise.txt"})
        if (platform::fileExists(b.dir.file(record))) runs += testsupport::readWholeFile(b.dir.file(record));
    return runs;
}

// Whether a recorded run was started for the log `target` of the logs'
// folder: given the log or a file made from it ("b.BIN"), or run in or on a
// folder of its own (".../b").
bool RanFor(const std::string& runs, const Bench& b, const std::string& target) {
    const std::string stem = target.substr(0, target.rfind('.'));
    const auto endsWith = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    std::size_t field = 0;
    std::string word;
    for (std::size_t at = 0; at <= runs.size(); ++at) {
        const char c = at < runs.size() ? runs[at] : '\n';
        if (c != '\x1f' && c != '\n') {
            word += c;
            continue;
        }
        // The third field lists the run's folder, where other logs' files may lie.
        if (field != 2 && (word.rfind(b.logs + "/" + stem + ".", 0) == 0 || endsWith(word, "/" + stem))) return true;
        field = c == '\n' ? 0 : field + 1;
        word.clear();
    }
    return false;
}

using testsupport::HeldReadsAt;
using testsupport::PreloadedReads;
using testsupport::WhileReaderHeld;

// Changes the log `path` (cuts it to `keep` bytes, or writes its first byte
// anew) while a program reads it, where its reader holds itself.
bool ChangeWhileRead(pid_t program, const std::string& path, long long keep, bool cut) {
    return WhileReaderHeld(program, path, [&] {
        if (cut) return ::truncate(path.c_str(), static_cast<off_t>(keep)) == 0;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        const bool written = fd >= 0 && ::pwrite(fd, "%", 1, 0) == 1;
        if (fd >= 0) ::close(fd);
        return written;
    });
}

// The files under `folder` and its folders, by path.
std::vector<std::string> FilesUnder(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{})) {
        const std::string path = folder + "/" + e.name;
        if (!e.isFolder) {
            files.push_back(path);
            continue;
        }
        for (std::string& inner : FilesUnder(path)) files.push_back(std::move(inner));
    }
    return files;
}

std::string CellName(const Cell& c) { return std::string(ModeName(c.mode)) + FaultName(c.fault) + c.tag; }

void PrintTo(const Cell& c, std::ostream* out) { *out << CellName(c); }

class RunStatusCell : public ::testing::TestWithParam<Cell> {};

TEST_P(RunStatusCell, EndsWithItsStatusAndNamesTheProblem) {
    const Cell& cell = GetParam();
    if (cell.fault == Fault::MemoryLimit) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "a sanitizer's shadow memory takes more address space than the limit: the memory-limit "
                        "rows run in builds without a sanitizer";
#endif
    }
    Bench b(cell.fault, cell.fault == Fault::UncarriedWorkingFolder ? cell.target : "work");
    const std::string exe = b.work + "/EXE/" + cell.target;
    const std::string config = b.work + "/Config/" + cell.target;
    const std::string log = b.logs + "/" + cell.target;
    std::unique_ptr<ReadOnlyFolder> readOnly;
    long memoryLimitKb = 0;
    std::vector<std::string> environment;
    long long logLines = 0;
    long long logSize = 0;
    const bool whileRead = cell.fault == Fault::LogCutWhileRead || cell.fault == Fault::LogRewrittenWhileRead;
    const bool notReadWhole = whileRead || cell.fault == Fault::LogReadFails || cell.fault == Fault::TableCut ||
                              cell.fault == Fault::CopyReadFails;
    long long fileSizeLimit = 0;
    std::string copyLink;  // CopyReadFails: the link to the copy whose reads fail
    if (notReadWhole && cell.mode == Mode::Auto) {
        // The Static item alone: the copy that reads the log with the extraction engine.
        testsupport::writeWholeFile(b.logs + "/AutoTestConfig/mode.ini",
                                    "Static,1\r\r\nDynamic,0\r\r\nNoise,0\r\r\nInitial,0\r\r\nContinue,0\r\r\n"
                                    "Nmea,0\r\r\nRangePlot,0\r\r\n");
    }
    switch (cell.fault) {
        case Fault::None:
        case Fault::Argument:
        case Fault::RefusedBatchLine: break;
        case Fault::UncarriedWorkingFolder:
            // Where the program lines split: "<root>/work" for "work\" dir".
            ASSERT_TRUE(platform::copyFile(GW_RECORDING_TOOL_PATH, b.dir.file("work"), false));
            ASSERT_EQ(::chmod(b.dir.file("work").c_str(), 0755), 0);
            break;
        case Fault::ProgramEnds3:
            b.Install(cell.target);
            setenv("GW_STAND_IN_STATUS", "3", 1);
            break;
        case Fault::ProgramCannotStart: ASSERT_EQ(::chmod(exe.c_str(), 0644), 0) << exe; break;
        case Fault::ProgramMissing: ASSERT_EQ(::unlink(exe.c_str()), 0) << exe; break;
        case Fault::ProgramFolder:
            ASSERT_EQ(::unlink(exe.c_str()), 0) << exe;
            ASSERT_TRUE(platform::createFolder(exe));
            break;
        case Fault::ProgramFifo:
            ASSERT_EQ(::unlink(exe.c_str()), 0) << exe;
            ASSERT_EQ(::mkfifo(exe.c_str(), 0755), 0) << exe;
            break;
        case Fault::TemplateMissing: ASSERT_EQ(::unlink(config.c_str()), 0) << config; break;
        case Fault::TemplateNotRegular:
            ASSERT_EQ(::unlink(config.c_str()), 0) << config;
            ASSERT_TRUE(platform::createFolder(config));
            break;
        case Fault::LogMissing: ASSERT_EQ(::unlink(log.c_str()), 0) << log; break;
        case Fault::LogNotRegular:
            ASSERT_EQ(::unlink(log.c_str()), 0) << log;
            ASSERT_TRUE(platform::createFolder(log));
            break;
        case Fault::LogUnreadable:
            ASSERT_EQ(::chmod(log.c_str(), 0), 0) << log;
            // Root reads any file: the program runs without that power.
            if (!testsupport::UnreadableWithoutOverride(log))
                GTEST_SKIP() << "this system lets the program read " << log << " all the same";
            break;
        case Fault::OutputReadOnly:
            readOnly = std::make_unique<ReadOnlyFolder>(b.logs);
            if (!readOnly->held()) GTEST_SKIP() << "cannot make " << b.logs << " read-only here (no mount allowed)";
            break;
        case Fault::DiskFull:
            if (!b.full->mounted()) GTEST_SKIP() << "cannot mount a small file system here";
            ASSERT_TRUE(b.full->fill({}, {}));
            break;
        case Fault::MemoryLimit: memoryLimitKb = std::atol(cell.target); break;
        case Fault::LongLogList: {
            std::string list = std::string("FileList:") + cell.target + "\r\r\n";
            for (int i = 0; i < std::atoi(cell.target); ++i) list += "a.log\r\r\n";
            testsupport::writeWholeFile(b.logs + "/AutoTestConfig/filelist.ini", list + "\r\r\n");
            break;
        }
        case Fault::ProgramDanglingLink:
            ASSERT_EQ(::unlink(exe.c_str()), 0) << exe;
            ASSERT_EQ(::symlink((b.work + "/EXE/nowhere/" + cell.target).c_str(), exe.c_str()), 0) << exe;
            break;
        case Fault::LongLogFolder:
            ASSERT_TRUE(platform::createFolderTree(platform::parentPath(log))) << log;
            ASSERT_TRUE(platform::copyFile(b.logs + "/ttff_1.log", log, false)) << log;
            break;
        case Fault::ByteOrderMark: {
            const std::string file = b.logs + "/AutoTestConfig/" + cell.target;
            testsupport::writeWholeFile(file, "\xEF\xBB\xBF" + testsupport::readWholeFile(file));
            break;
        }
        case Fault::LogReadFails:
            // A file the run makes itself fails past its first line (the
            // plotter's result lines are shorter than 20 bytes).
            environment = PreloadedReads(
                {"GW_FAIL_READS_OF=" + log,
                 "GW_FAIL_READS_PAST=" + std::to_string(log.back() == '*' ? 20 : platform::fileSize(log).value_or(0) / 2)});
            break;
        case Fault::LogCutWhileRead:
        case Fault::LogRewrittenWhileRead:
            // The log's lines, then a hole (no blocks on disk) in whose
            // middle its reader holds itself for the change.
            logLines = static_cast<long long>(platform::fileSize(log).value_or(0));
            logSize = 32ll << 20;
            if (::truncate(log.c_str(), static_cast<off_t>(logSize)) != 0)
                GTEST_SKIP() << "the build folder cannot hold a sparse file of 32 MiB";
            environment = HeldReadsAt(log, logLines + (logSize - logLines) / 2);
            {
                // Written long ago: the change moves its times, however coarse
                // the system's clock for file times is.
                const struct timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
                ASSERT_EQ(::utimensat(AT_FDCWD, log.c_str(), longAgo, 0), 0);
            }
            break;
        case Fault::CopyReadFails:
            // The copy lies in a run folder named by the time: the reads of
            // a link to it fail, made while the log's copy is held at its
            // first read.
            copyLink = b.dir.file("copy of " + std::string(cell.target));
            environment = PreloadedReads(
                {"GW_FAIL_READS_OF=" + copyLink,
                 "GW_FAIL_READS_PAST=" + std::to_string(platform::fileSize(log).value_or(0) / 2),
                 "GW_HOLD_READS_OF=" + log, "GW_HOLD_READS_PAST=0"});
            break;
        case Fault::TableCut: {
            // Each fix's table line is longer than its sentence: the log and
            // its copy fit under the limit, the table does not.
            std::string gga;
            for (int i = 0; i < 2000; ++i) {
                char time[32];
                std::snprintf(time, sizeof time, "12%02d%02d.00", i / 60 % 60, i % 60);
                gga += testsupport::NmeaSentence({"GNGGA", time, "4552.65403", "S", "17030.00668", "W", "4", "12",
                                                  "0.64", "14.2", "M", "1.8", "M", "", ""});
            }
            testsupport::writeWholeFile(log, gga);
            fileSizeLimit = static_cast<long long>(gga.size()) * 11 / 10;
            break;
        }
        case Fault::FileReadFails: {
            const std::string file = b.Placed(cell.target);
            // Files long enough to be read in several lines; the list of the
            // configuration stays its own (two logs, one on each side of the middle).
            if (file == b.work + "/Config/parameter.txt") {
                std::string parameters;
                for (int i = 0; i < 600; ++i) parameters += "Parameter" + std::to_string(i) + ": " + std::to_string(i) + "\n";
                testsupport::writeWholeFile(file, parameters);
            } else if (file == b.work + "/Config/AllRealValue.txt") {
                std::string table;
                for (int i = 0; i < 20; ++i) table += "Station" + std::to_string(i) + ",22.5,113.25,30.5\n";
                testsupport::writeWholeFile(file, table);
            }
            const std::string bytes = testsupport::readWholeFile(file);
            const std::size_t lineEnd = bytes.find('\n', bytes.size() / 2);
            ASSERT_NE(lineEnd, std::string::npos) << file;
            ASSERT_LT(lineEnd + 1, bytes.size()) << file;
            environment = PreloadedReads({"GW_FAIL_READS_OF=" + file, "GW_FAIL_READS_PAST=" + std::to_string(lineEnd + 1)});
            break;
        }
        case Fault::ConversionFails: setenv(noisetest::kFailsVariable, cell.target, 1); break;
        case Fault::ConversionWritesNothing:
            setenv(noisetest::kWritesNothingVariable, cell.target, 1);
            for (const platform::FolderEntry& entry : platform::listFolder(b.logs).value_or(std::vector<platform::FolderEntry>{}))
                if (!entry.isFolder && platform::fileExtension(entry.name) == ".log")
                    testsupport::writeWholeFile(b.logs + "/" + platform::fileStem(entry.name) + ".BIN", "an earlier run's");
            break;
    }
    if (cell.missingToo != nullptr) {
        ASSERT_EQ(::unlink((b.work + "/EXE/" + cell.missingToo).c_str()), 0);
    }
    const std::vector<std::string> args = b.Arguments(cell.args.empty() ? UsualArguments(cell.mode) : cell.args);
    const std::vector<platform::FolderEntry> logsBefore = platform::listFolder(b.logs).value_or(
        std::vector<platform::FolderEntry>{});
    const pid_t program =
        testsupport::StartQuorvix(b.work, args, b.err, environment, memoryLimitKb, cell.fault == Fault::LogUnreadable,
                                  fileSizeLimit);
    ASSERT_GT(program, 0);
    const bool changed = whileRead && ChangeWhileRead(program, log, logLines, cell.fault == Fault::LogCutWhileRead);
    const bool linked = !copyLink.empty() && WhileReaderHeld(program, log, [&] {
        for (const platform::FolderEntry& e : platform::listFolder(b.logs).value_or(std::vector<platform::FolderEntry>{}))
            if (e.isFolder && e.name.rfind("RTKStatic", 0) == 0)
                return ::symlink((b.logs + "/" + e.name + "/" + platform::fileStem(cell.target) + "/" + cell.target).c_str(),
                                 copyLink.c_str()) == 0;
        return false;
    });
    const Outcome o = testsupport::WaitForQuorvix(program, b.err);
    if (whileRead) {
        ASSERT_TRUE(changed) << "the run ended before the log was changed: " << o.status << " " << o.err;
    }
    if (!copyLink.empty()) {
        ASSERT_TRUE(linked) << "the run ended before its copy's reads could be made to fail: " << o.status << " " << o.err;
    }
    EXPECT_EQ(o.status, cell.status) << o.err;
    // "<logs>" stands for the logs' folder wherever it is in the word.
    const std::string word = b.Placed(cell.word);
    EXPECT_NE(o.err.find(word), std::string::npos) << o.err;
    if (cell.fault == Fault::FileReadFails) {
        // Nothing of the part that was read reached an outside program, nor a file the programs read.
        EXPECT_EQ(RecordedRuns(b), "") << o.err;
        for (const std::string& file : FilesUnder(b.logs))
            EXPECT_NE(platform::fileName(file), "Control.txt") << file << "\n" << o.err;
    }
    if (cell.fault == Fault::LogUnreadable) {
        // A log the program may not read reaches no outside program: a
        // refused run starts none, a run that lost it plots nothing for it.
        const std::string runs = RecordedRuns(b);
        if (cell.status == 1) {
            EXPECT_EQ(runs, "");
        }
        EXPECT_FALSE(RanFor(runs, b, cell.target)) << runs;
    }
    if (notReadWhole) {
        // Nothing made of a part of the log reaches an outside program.
        const std::string runs = RecordedRuns(b);
        EXPECT_FALSE(RanFor(runs, b, cell.target)) << runs;
        if (cell.mode == Mode::RangeCompare) {
            EXPECT_EQ(runs, "");
        }
    }
    if (cell.mode == Mode::Mfg && cell.fault == Fault::LogReadFails) {
        // No verdict line is made of a part of the result file, and no
        // control file holds a start time of what was not read (week 0).
        const std::string target = cell.target;
        for (const std::string& file : FilesUnder(b.logs)) {
            const std::string name = platform::fileName(file);
            const std::string bytes = testsupport::readWholeFile(file);
            if (name.rfind("MFGResult_", 0) == 0 && target.back() == '*') {
                EXPECT_EQ(bytes.find("***********"), std::string::npos) << file << "\n" << bytes;
            }
            if (name == "control.txt") {
                EXPECT_EQ(bytes.find("SetStartTime 0 "), std::string::npos) << file << "\n" << bytes;
            }
        }
    }
    if (cell.fault == Fault::TableCut) {
        // The table that could not be written whole does not stay, cut.
        const std::size_t into = o.err.find(" into ");
        ASSERT_NE(into, std::string::npos) << o.err;
        const std::string table = o.err.substr(into + 6, o.err.find('\n', into) - into - 6);
        EXPECT_FALSE(platform::pathExists(table)) << table;
    }
    if (cell.fault == Fault::UncarriedWorkingFolder) {
        // Named in full (line breaks shown as \r and \n); nothing ran and nothing was written.
        std::string shown;
        for (char c : b.work) shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
        EXPECT_NE(o.err.find("the working folder \"" + shown + "\" " + cell.word), std::string::npos) << o.err;
        EXPECT_FALSE(platform::pathExists(b.dir.file("record.txt"))) << testsupport::readWholeFile(b.dir.file("record.txt"));
        EXPECT_FALSE(platform::pathExists(b.dir.file("noise.txt")));
        EXPECT_EQ(platform::listFolder(b.logs).value_or(std::vector<platform::FolderEntry>{}).size(), logsBefore.size());
    }
    if (cell.fault == Fault::ConversionFails || cell.fault == Fault::ConversionWritesNothing) {
        // Standard error names the failed conversion; no job ran on the ".BIN" it left.
        for (const noisetest::ToolRun& run : noisetest::ReadToolRuns(b.dir.file("noise.txt"))) {
            EXPECT_TRUE(run.program.rfind("Trevanik", 0) != 0 && run.program.rfind("Vimbrel", 0) != 0)
                << run.program << " ran in " << run.folder << "\n" << o.err;
        }
    }
    if (cell.given != nullptr) {
        // The program got the path that leads to the log from its own folder.
        const std::string record = testsupport::readWholeFile(b.dir.file("record.txt"));
        EXPECT_NE(record.find("\x1f" + b.Arguments({cell.given})[0]), std::string::npos) << record;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryModeAgainstEveryFault, RunStatusCell, ::testing::ValuesIn(kCells),
                         [](const ::testing::TestParamInfo<Cell>& info) { return CellName(info.param); });

// A "ref" run makes the reference a later compare takes from "<logs>/REF".
// One that lost its log (cut or failing while it was read) or was stopped
// leaves that folder as it was: no series of a part of the log are taken for
// a reference, no folder of the run's own stays beside it, and a compare from
// it afterwards compares the earlier reference or, without one, nothing.
enum class RefLoss { Cut, ReadFails, Stopped };
enum class RefBefore { Absent, Empty, Earlier };
struct RefCase {
    RefLoss loss;
    RefBefore before;
};

std::string RefCaseName(const RefCase& c) {
    const char* loss = c.loss == RefLoss::Cut ? "Cut" : c.loss == RefLoss::ReadFails ? "ReadFails" : "Stopped";
    const char* before = c.before == RefBefore::Absent ? "NoFolder" : c.before == RefBefore::Empty ? "EmptyFolder"
                                                                                                  : "EarlierReference";
    return std::string(loss) + "With" + before;
}

// The files of a folder and their bytes ("<folder>" for a folder); nothing
// when there is no folder.
std::optional<std::vector<std::pair<std::string, std::string>>> FolderBytes(const std::string& folder) {
    const auto entries = platform::listFolder(folder);
    if (!entries) return std::nullopt;
    std::vector<std::pair<std::string, std::string>> files;
    for (const platform::FolderEntry& e : *entries)
        files.emplace_back(e.name, e.isFolder ? std::string("<folder>") : testsupport::readWholeFile(folder + "/" + e.name));
    return files;
}

class ARefRunThatLostItsLog : public ::testing::TestWithParam<RefCase> {};

TEST_P(ARefRunThatLostItsLog, LeavesTheReferenceFolderAsItWas) {
    const RefCase c = GetParam();
    Bench b(Fault::None);
    const std::string ref = b.logs + "/REF";
    const std::string log = b.logs + "/a.log";
    if (c.before == RefBefore::Earlier) {
        const Outcome earlier = testsupport::RunQuorvix(b.work, {b.logs + "/b.log", "0", "1", "ref", "rangeplot"}, b.err);
        ASSERT_EQ(earlier.status, 0) << earlier.err;
        ASSERT_NE(testsupport::readWholeFile(ref + "/obsNum.rf"), "");
    } else if (c.before == RefBefore::Empty) {
        ASSERT_TRUE(platform::createFolder(ref));
    }
    const auto before = FolderBytes(ref);

    std::vector<std::string> environment;
    const long long logLines = static_cast<long long>(platform::fileSize(log).value_or(0));
    // A stop is held near the start of a long hole: the signal's handler may
    // run on another thread than the reader's, which a busy machine may give
    // the processor only after the reader read on, so much is left to read.
    const long long logSize = (c.loss == RefLoss::Stopped ? 128ll : 32ll) << 20;
    if (c.loss == RefLoss::ReadFails) {
        environment = PreloadedReads({"GW_FAIL_READS_OF=" + log, "GW_FAIL_READS_PAST=" + std::to_string(logLines / 2)});
    } else {
        // The log's lines, then a hole in which its reader holds itself.
        if (::truncate(log.c_str(), static_cast<off_t>(logSize)) != 0)
            GTEST_SKIP() << "the build folder cannot hold a sparse file of " << (logSize >> 20) << " MiB";
        environment = HeldReadsAt(log, c.loss == RefLoss::Stopped ? logLines + (1ll << 20)
                                                                  : logLines + (logSize - logLines) / 2);
        const struct timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, log.c_str(), longAgo, 0), 0);
    }
    const pid_t program = testsupport::StartQuorvix(b.work, {log, "0", "1", "ref", "rangeplot"}, b.err, environment);
    ASSERT_GT(program, 0);
    if (c.loss == RefLoss::Cut) {
        ASSERT_TRUE(ChangeWhileRead(program, log, logLines, true));
    } else if (c.loss == RefLoss::Stopped) {
        ASSERT_TRUE(WhileReaderHeld(program, log, [&] { return ::kill(program, SIGTERM) == 0; }));
    }
    const Outcome o = testsupport::WaitForQuorvix(program, b.err);
    EXPECT_EQ(o.status, 5) << o.err;
    const char* named = c.loss == RefLoss::Cut         ? "The log <logs>/a.log changed while it was read"
                        : c.loss == RefLoss::ReadFails ? "Cannot read all of the log <logs>/a.log: input/output error"
                                                       : "SIGTERM: the run was stopped";
    std::string word = named;
    if (const std::size_t at = word.find("<logs>"); at != std::string::npos) word.replace(at, 6, b.logs);
    EXPECT_NE(o.err.find(word), std::string::npos) << o.err;
    EXPECT_EQ(FolderBytes(ref), before) << o.err;
    for (const auto& e : platform::listFolder(b.logs).value_or(std::vector<platform::FolderEntry>{}))
        EXPECT_NE(e.name.rfind(".REF", 0), 0u) << e.name << " stays beside the reference folder";

    // A compare from the reference folder takes what was there before.
    const Outcome compare = testsupport::RunQuorvix(
        b.work, {b.logs + "/ttff_1.log", b.logs + "/b.log", "0", "1", "0", "1", "1", "compare", "rangeplot"}, b.err);
    const std::string runs = RecordedRuns(b);
    if (c.before != RefBefore::Earlier) {
        EXPECT_EQ(compare.status, 5) << compare.err;
        EXPECT_NE(compare.err.find("no reference series (*.rf) in " + ref), std::string::npos) << compare.err;
        EXPECT_EQ(runs.find("Skellwyn"), std::string::npos) << runs;
        return;
    }
    EXPECT_EQ(compare.status, 0) << compare.err;
    EXPECT_NE(runs.find("Skellwyn"), std::string::npos) << runs;
    std::string out;
    for (const auto& e : platform::listFolder(b.logs).value_or(std::vector<platform::FolderEntry>{}))
        if (e.isFolder && e.name.rfind("RangePlotCompare", 0) == 0) out = b.logs + "/" + e.name + "/ttff_1-bCompare";
    ASSERT_FALSE(out.empty());
    for (const auto& [name, bytes] : *before) {
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".rf") == 0) {
            EXPECT_EQ(testsupport::readWholeFile(out + "/" + name), bytes) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    CutFailingOrStopped, ARefRunThatLostItsLog,
    ::testing::Values(RefCase{RefLoss::Cut, RefBefore::Absent}, RefCase{RefLoss::Cut, RefBefore::Earlier},
                      RefCase{RefLoss::ReadFails, RefBefore::Absent}, RefCase{RefLoss::ReadFails, RefBefore::Empty},
                      RefCase{RefLoss::ReadFails, RefBefore::Earlier}, RefCase{RefLoss::Stopped, RefBefore::Absent},
                      RefCase{RefLoss::Stopped, RefBefore::Earlier}),
    [](const ::testing::TestParamInfo<RefCase>& info) { return RefCaseName(info.param); });

// A disk that fills while the run writes: each problem is said once, and a
// file the run could not write whole does not stay behind as if it were.
class CutByAFullDisk : public ::testing::TestWithParam<Mode> {};

TEST_P(CutByAFullDisk, EachProblemIsSaidOnceAndNoCutFileStays) {
    Bench b(Fault::None);
    const std::string disk = b.dir.file("disk");
    ASSERT_TRUE(platform::createFolder(disk));
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=512k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    struct Unmount {
        std::string folder;
        ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
    } unmount{disk};
    std::string log;
    for (int i = 0; i < 300; ++i) {
        const std::string s = std::to_string(100 + i) + ".000";
        char time[32];
        std::snprintf(time, sizeof time, "12%02d%02d.00", i / 60, i % 60);
        log += LogLines(s.c_str(), time);
    }
    testsupport::writeWholeFile(disk + "/a.log", log);
    // Everything but 16 KB is taken: the run's first tables fit, later ones are cut.
    testsupport::writeWholeFile(disk + "/spare", std::string(16 * 1024, 'x'));
    {
        std::FILE* filler = std::fopen((disk + "/filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        std::setvbuf(filler, nullptr, _IONBF, 0);
        const std::string block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
        }
        while (std::fwrite("x", 1, 1, filler) == 1) {
        }
        std::fclose(filler);
    }
    ASSERT_EQ(::unlink((disk + "/spare").c_str()), 0);
    std::vector<std::string> args = UsualArguments(GetParam());
    args[0] = disk + "/a.log";
    const Outcome o = testsupport::RunQuorvix(b.work, args, b.err);
    EXPECT_EQ(o.status, 5) << o.err;
    // No line of standard error is said twice.
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < o.err.size();) {
        const std::size_t end = o.err.find('\n', at);
        const std::string line = o.err.substr(at, end == std::string::npos ? std::string::npos : end - at);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 0) << "said twice: " << line << "\n" << o.err;
        lines.push_back(line);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    if (GetParam() == Mode::Static) {
        // An incomplete set of tables is not plotted.
        EXPECT_EQ(RecordedRuns(b), "") << o.err;
        // The tables are named one by one, not once more in a count.
        EXPECT_EQ(o.err.find("table(s)"), std::string::npos) << o.err;
        // Each table named as not written is gone, not left cut.
        for (const std::string& line : lines) {
            const std::string lead = "Cannot write the table ";
            if (line.rfind(lead, 0) == 0) {
                EXPECT_FALSE(platform::pathExists(line.substr(lead.size()))) << line;
            }
        }
    } else {
        // The file that could not be written is named.
        EXPECT_NE(o.err.find("the mix log " + disk + "/a_Mix.log"), std::string::npos) << o.err;
        // No track was made: no cut track or mix log stays beside the log.
        for (const auto& e : platform::listFolder(disk).value_or(std::vector<platform::FolderEntry>{})) {
            const bool made = e.name.size() > 4 && (e.name.substr(e.name.size() - 4) == ".kml" ||
                                                    e.name.find("_Mix.log") != std::string::npos);
            if (made) ADD_FAILURE() << e.name << " stays although no track was made\n" << o.err;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(StaticAndKml, CutByAFullDisk, ::testing::Values(Mode::Static, Mode::Kml),
                         [](const ::testing::TestParamInfo<Mode>& info) { return std::string(ModeName(info.param)); });

// SIGTERM while a GGA board's log (a large sparse file) is copied into its
// run folder: the copy stops with the piece it is copying, its partial file
// is removed, and the run ends at once with 5, the stop named as one while
// a log was copied; nothing is converted or plotted.
TEST(RunStatusModes, SigtermWhileALogIsCopiedEndsTheCopyAtOnce) {
    Bench b(Fault::None);
    const std::string log = b.logs + "/a.log";
    const long long size = 2ll << 30;
    if (::truncate(log.c_str(), static_cast<off_t>(size)) != 0)
        GTEST_SKIP() << "the build folder cannot hold a sparse file of 2 GiB";
    const pid_t program = testsupport::StartQuorvix(b.work, b.Arguments(StaticBoard("4")), b.err);
    ASSERT_GT(program, 0);
    const bool signalled = testsupport::SignalWhileReading(program, log, size, SIGTERM);
    const auto signalledAt = std::chrono::steady_clock::now();
    const Outcome o = testsupport::WaitForQuorvix(program, b.err);
    const auto took = std::chrono::steady_clock::now() - signalledAt;
    ASSERT_TRUE(signalled) << "the run was not held while it copied the log: " << o.status << " " << o.err;

    EXPECT_EQ(o.status, 5) << o.err;
    EXPECT_NE(o.err.find("quorvix: SIGTERM: the run was stopped while a log was copied into its run folder"),
              std::string::npos)
        << o.err;
    // A correctness bound, not a speed test: the rest of the copy is not waited for.
    EXPECT_LT(took, std::chrono::seconds(10)) << o.err;
    EXPECT_EQ(RecordedRuns(b), "") << o.err;
    for (const std::string& file : FilesUnder(b.logs)) {
        if (file == log) continue;
        const std::string name = platform::fileName(file);
        EXPECT_TRUE(name.find("a.log") == std::string::npos && name.rfind("a.txt", 0) != 0)
            << file << " stays after the stop\n" << o.err;
    }
}

// SIGTERM while the report template (a large sparse file) is copied into the
// run folder: the copy stops with the piece it is copying, its partial file
// is removed, and the run ends at once with 5, the stop named as one while a
// template was copied.
TEST(RunStatusModes, SigtermWhileTheReportTemplateIsCopiedEndsTheCopyAtOnce) {
    Bench b(Fault::None);
    const std::string report = b.work + "/Config/Static_report.xlsx";
    const long long size = 3ll << 30;
    if (::truncate(report.c_str(), static_cast<off_t>(size)) != 0)
        GTEST_SKIP() << "the build folder cannot hold a sparse file of 3 GiB";
    const pid_t program = testsupport::StartQuorvix(b.work, b.Arguments(UsualArguments(Mode::Static)), b.err);
    ASSERT_GT(program, 0);
    const bool signalled = testsupport::SignalWhileReading(program, report, size, SIGTERM);
    const auto signalledAt = std::chrono::steady_clock::now();
    const Outcome o = testsupport::WaitForQuorvix(program, b.err);
    const auto took = std::chrono::steady_clock::now() - signalledAt;
    ASSERT_TRUE(signalled) << "the run was not held while it copied the template: " << o.status << " " << o.err;

    EXPECT_EQ(o.status, 5) << o.err;
    EXPECT_NE(o.err.find("quorvix: SIGTERM: the run was stopped while a template was copied into its run folder; "
                         "the partial copy is removed"),
              std::string::npos)
        << o.err;
    // A correctness bound, not a speed test: the rest of the copy is not waited for.
    EXPECT_LT(took, std::chrono::seconds(10)) << o.err;
    EXPECT_EQ(RecordedRuns(b), "") << o.err;
    for (const std::string& file : FilesUnder(b.logs))
        EXPECT_EQ(platform::fileName(file).find("Static_report"), std::string::npos) << file << " stays after the stop\n"
                                                                                      << o.err;
}

// SIGTERM while each mode's report or result template is copied into its run
// folder: the copy passes the run's stop, so it ends with the piece it is
// copying, its partial file is removed, and the run ends with 5, the stop
// named as one while a template was copied. The template is a sparse file;
// the run holds itself at the copy's second piece (the read library), so no
// timing decides where the signal lands.
TEST(RunStatusModes, SigtermWhileEachModesTemplateIsCopiedEndsTheCopy) {
    struct Row {
        Mode mode;
        const char* templateName;
    };
    const Row rows[] = {
        {Mode::Static, "Static_report.xlsx"},
        {Mode::Heading, "Heading_report.xlsx"},
        {Mode::Test, "Init_report.xlsx"},
        {Mode::Mfg, "MFGResult.xlsx"},
        {Mode::N, "MFGResult.xlsx"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(ModeName(row.mode));
        Bench b(Fault::None);
        const std::string from = b.work + "/Config/" + row.templateName;
        const long long size = 64ll << 20;
        if (::truncate(from.c_str(), static_cast<off_t>(size)) != 0)
            GTEST_SKIP() << "the build folder cannot hold a sparse file of 64 MiB";
        const pid_t program = testsupport::StartQuorvix(b.work, b.Arguments(UsualArguments(row.mode)), b.err,
                                                        HeldReadsAt(from, 1ll << 20));
        ASSERT_GT(program, 0);
        const bool signalled = WhileReaderHeld(program, from, [&] { return ::kill(program, SIGTERM) == 0; });
        const Outcome o = testsupport::WaitForQuorvix(program, b.err);
        ASSERT_TRUE(signalled) << "the run was not held while it copied the template: " << o.status << " " << o.err;
        EXPECT_EQ(o.status, 5) << o.err;
        EXPECT_NE(o.err.find("quorvix: SIGTERM: the run was stopped while a template was copied into its run folder; "
                             "the partial copy is removed"),
                  std::string::npos)
            << o.err;
        const std::string stem = platform::fileName(from).substr(0, platform::fileName(from).find('.'));
        for (const std::string& file : FilesUnder(b.logs))
            EXPECT_EQ(platform::fileName(file).find(stem), std::string::npos) << file << " stays after the stop\n"
                                                                             << o.err;
    }
}

// A static run holds at most 32 logs: the 33rd is refused when it is added,
// not dropped silently.
TEST(RunStatusModes, HeadingRefusesThe33rdLog) {
    Bench b(Fault::None);
    std::vector<std::string> args(33, b.logs + "/a.log");
    for (int i = 0; i < 3; ++i) args.insert(args.end(), kPosition.begin(), kPosition.end());
    args.push_back("heading");
    const Outcome o = testsupport::RunQuorvix(b.work, args, b.err);
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.err.find("at most 32 logs"), std::string::npos) << o.err;
}

// Two logs of one name get their own run folders, "x" and "x_2".
TEST(RunStatusModes, HeadingLogsOfOneNameGetTheirOwnFolders) {
    Bench b(Fault::None);
    platform::createFolder(b.logs + "/other");
    testsupport::writeWholeFile(b.logs + "/other/a.log", "log");
    std::vector<std::string> args = {b.logs + "/a.log", b.logs + "/other/a.log"};
    for (int i = 0; i < 3; ++i) args.insert(args.end(), kPosition.begin(), kPosition.end());
    args.push_back("heading");
    const Outcome o = testsupport::RunQuorvix(b.work, args, b.err);
    EXPECT_EQ(o.status, 0) << o.err;
    std::string run;
    for (const auto& e : platform::listFolder(b.logs).value_or(std::vector<platform::FolderEntry>{}))
        if (e.isFolder && e.name.rfind("Heading", 0) == 0) run = b.logs + "/" + e.name;
    ASSERT_FALSE(run.empty());
    EXPECT_TRUE(platform::fileExists(run + "/a/HeadingControl.txt"));
    EXPECT_TRUE(platform::fileExists(run + "/a_2/HeadingControl.txt"));
}

// "-N" for a configuration that does not ask for the noise test ends 0 at
// once, whatever is in "EXE", and says on standard error that nothing was
// asked; so does the "AUTO" run over it.
TEST(RunStatusModes, ACopyWhoseItemIsNotSetEndsZero) {
    Bench b(Fault::None);
    CAutoTestConfig config;
    config.m_folder = b.logs.c_str();
    config.m_runStatic = false;
    config.m_runContinue = false;
    config.m_runNoise = false;
    ASSERT_TRUE(config.Save());
    for (const char* item : {"-RS", "-CT", "-N", "-AUTO"}) {
        const Outcome o = testsupport::RunQuorvix(b.work, {item, "-PATH", b.logs}, b.err);
        EXPECT_EQ(o.status, 0) << item << "\n" << o.err;
        EXPECT_NE(o.err.find("the auto-test configuration " + b.logs + "/AutoTestConfig/mode.ini does not set the "),
                  std::string::npos)
            << item << "\n" << o.err;
    }
}

// "-N" refuses a configuration that lists fewer than 2 or more than 100
// logs before anything runs or is made: no program ran, no ".BIN" and no
// result file were left.
TEST(RunStatusModes, NRefusesItsLogCountBeforeItRunsOrMakesAnything) {
    for (const int count : {1, 101}) {
        Bench b(Fault::None);
        std::string list = "FileList:" + std::to_string(count) + "\r\r\n";
        for (int i = 0; i < count; ++i) list += std::string(i % 2 == 0 ? "a.log" : "b.log") + "\r\r\n";
        testsupport::writeWholeFile(b.logs + "/AutoTestConfig/filelist.ini", list + "\r\r\n");
        const Outcome o = testsupport::RunQuorvix(b.work, {"-N", "-PATH", b.logs}, b.err);
        EXPECT_EQ(o.status, 1) << count << " logs\n" << o.err;
        EXPECT_NE(o.err.find("must list 2 to 100 logs"), std::string::npos) << o.err;
        for (const char* record : {"noise.txt", "record.txt"}) {
            EXPECT_FALSE(platform::pathExists(b.dir.file(record)))
                << count << " logs: a program ran\n" << testsupport::readWholeFile(b.dir.file(record));
        }
        for (const std::string& folder : {b.logs, b.dir.path()}) {
            for (const auto& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{})) {
                const bool made = e.name.find(".BIN") != std::string::npos || e.name.find(".bat") != std::string::npos ||
                                  e.name.rfind("MFGResult_", 0) == 0;
                EXPECT_FALSE(made) << count << " logs: " << folder << "/" << e.name << " was made";
            }
        }
    }
}

// The production line's result file is taken at the start of a run; a run
// whose plotter writes no line into it leaves no empty file behind.
TEST(RunStatusModes, AProductionRunWhosePlotterWritesNothingLeavesNoEmptyResultFile) {
    for (const Mode mode : {Mode::Mfg, Mode::N}) {
        Bench b(Fault::None);
        b.Install("Vimbrel.exe");  // records how it was started and writes nothing
        const Outcome o = testsupport::RunQuorvix(b.work, b.Arguments(UsualArguments(mode)), b.err);
        // The plotter was handed the run's result file.
        EXPECT_NE(testsupport::readWholeFile(b.dir.file("record.txt")).find("/MFGResult_"), std::string::npos)
            << ModeName(mode) << "\n" << o.err;
        for (const std::string& folder : {b.logs, b.dir.path()}) {
            for (const auto& e : platform::listFolder(folder).value_or(std::vector<platform::FolderEntry>{})) {
                EXPECT_NE(e.name.rfind("MFGResult_", 0), 0u)
                    << ModeName(mode) << ": " << folder << "/" << e.name << " stays, empty\n" << o.err;
            }
        }
    }
}

}  // namespace
