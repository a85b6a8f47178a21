#include "app/pages/accuracy/static_engine_binding.h"

#include <cstdio>

#include "app/pages/accuracy/extraction_engine.h"

namespace accuracy {

ExtractFunction EngineExtractFunction(int crcCheck, int nmeaCrcCheck, int* headerPending,
                                      const std::atomic<bool>* stop) {
    return [=](const std::vector<std::string>& words, int boardType) {
        std::vector<const char*> argv;
        argv.reserve(words.size());
        for (const auto& w : words) argv.push_back(w.c_str());
        ExtractionSettings settings;
        settings.crcFlag = crcCheck;
        settings.nmeaCrcFlag = nmeaCrcCheck;
        settings.rawImuBoardType = boardType;
        settings.headerPendingFlag = headerPending;
        std::vector<std::string> notWritten;
        ExtractionHooks hooks;
        hooks.stop = stop;
        hooks.onTableNotWritten = [&notWritten](const std::string& table) { notWritten.push_back(table); };
        RunExtractionEngine(static_cast<int>(argv.size()), argv.data(), settings, TheExtractionState(), {}, hooks);
        return notWritten;
    };
}

}  // namespace accuracy
