/*
 * Maps the words of a batch command line to a row of one mode table and to the argument count that
 * row needs. SelectBatchMode gives the row index, which LeastArgumentsFor then uses to look at the
 * arguments themselves, since two modes need more for some inputs. The switch test and the time
 * text stand apart from the table and keep no state.
 */
#include "app/shell/batch_dispatch.h"

#include "app/pages/accuracy/heading_batch.h"
#include "app/pages/accuracy/static_batch.h"
#include "app/pages/common/run_arguments.h"
#include "app/pages/continuity/continue_batch.h"
#include "app/pages/nmea_kml/nema_batch.h"
#include "app/pages/receiver_tests/initial_batch.h"
#include "app/pages/noise/mfg_batch.h"
#include "app/pages/receiver_tests/rangeplot_batch.h"
#include "app/shell/file_util.h"

#include <cctype>
#include <iterator>
#include <ctime>

const BatchModeRow kBatchModes[7] = {
    {"heading", "Heading", 10, &RunHeadingBatchMode},
    {"rangeplot", "RangePlot", 5, &RunRangePlotBatchMode},
    {"static", "Static", 8, &RunStaticBatchMode},
    {"continue", "Continue", 2, &RunContinueBatchMode},
    {"kml", "Nema", 5, &RunKmlBatchMode, 5},
    {"test", "Initial", 10, &RunTestBatchMode},
    {"mfg", "Noise", 14, &RunMfgBatchMode, 14},
};

// The earliest row wins, not the earliest word: "teststatic" holds both "test" and "static" and
// gives 2, the static row, so reordering rows can change the mode chosen.
int SelectBatchMode(std::string_view lowered) {
    for (int i = 0; i < static_cast<int>(std::size(kBatchModes)); ++i)
        if (lowered.find(kBatchModes[i].keyword) != std::string_view::npos) return i;
    return -1;
}

// The mode indexes the table unchecked, so a -1 from SelectBatchMode must be turned away before
// this call.
int LeastArgumentsFor(int mode, const BatchArguments& args) {
    const std::string_view keyword = kBatchModes[mode].keyword;
    const int n = static_cast<int>(args.size());
    if (keyword == "rangeplot" && n >= 2) {
        std::string sub = args[static_cast<std::size_t>(n - 2)];
        for (char& c : sub) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // "single" or "ref" outranks "compare": "refcompare" keeps the table's 5.
        if (sub.find("single") == std::string::npos && sub.find("ref") == std::string::npos &&
            sub.find("compare") != std::string::npos)
            return 9;
    }
    if (keyword == "test" && n >= 1) {
        // Read as the mode reads it; a log type it refuses counts as no heading type.
        const auto firstLogType = pages::ReadWholeNumber(1, args[0], 0, 10, "\"LogType\" row");
        if (firstLogType.ok() && (firstLogType.value == 4 || firstLogType.value == 5)) return 13;
    }
    return kBatchModes[mode].leastArguments;
}

bool IsAutomaticRunSwitch(std::string_view word) {
    return word == "-AUTO" || word == "-RS" || word == "-CT" || word == "-N";
}

CString BatchTimeText() {
    const std::time_t now = TimeTextNow();
    std::tm local{};
    localtime_r(&now, &local);
    CString text;
    // At 14:37 this gives "140000".
    text.Format("%02d0000", local.tm_hour);
    return text;
}
