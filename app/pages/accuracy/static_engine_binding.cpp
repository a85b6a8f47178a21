/*
 * Adapts the extraction engine to the function type that the page's runs call. Each call builds
 * its argument vector, settings and hooks afresh but works on the one state from
 * TheExtractionState(), so what a run leaves there is visible afterwards.
 */
#include "app/pages/accuracy/static_engine_binding.h"

#include <cstdio>

#include "app/pages/accuracy/extraction_engine.h"

namespace accuracy {

ExtractFunction EngineExtractFunction(int crcCheck, int nmeaCrcCheck, int* headerPending,
                                      const std::atomic<bool>* stop) {
    // The two CRC values are frozen when the function is made; `headerPending` and `stop` are
    // copied as pointers, so later changes behind them are seen.
    return [=](const std::vector<std::string>& words, int boardType) {
        // The pointers refer to the strings in `words`, which must stay unchanged until the engine
        // returns.
        std::vector<const char*> argv;
        argv.reserve(words.size());
        for (const auto& w : words) argv.push_back(w.c_str());
        ExtractionSettings settings;
        settings.crcFlag = crcCheck;
        settings.nmeaCrcFlag = nmeaCrcCheck;
        settings.rawImuBoardType = boardType;
        settings.headerPendingFlag = headerPending;
        std::vector<std::string> lost;
        ExtractionHooks hooks;
        hooks.stop = stop;
        hooks.onTableNotWritten = [&lost](const std::string& table) { lost.push_back("Cannot write the table " + table); };
        hooks.onLogNotReadWhole = [&lost](const std::string& loss) { lost.push_back(loss); };
        RunExtractionEngine(static_cast<int>(argv.size()), argv.data(), settings, TheExtractionState(), {}, hooks);
        return lost;
    };
}

}  // namespace accuracy
