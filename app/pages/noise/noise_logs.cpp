/*
 * Looks into receiver logs and drives the outside converter. ProbeInsData streams a binary log
 * block by block through SplitLogFrame and reduces it to a one-character state, while ConvertLog
 * writes a batch file beside the log, runs it, waits for it and judges the result by comparing
 * file stamps. The folder lister and the line splitter are plain helpers. The functions share no
 * state: what one hands to another goes through paths and files.
 */
#include "app/pages/noise/noise_logs.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "app/pages/common/batch_lines.h"
#include "app/pages/common/log_reading.h"
#include "app/pages/common/outside_run.h"
#include "app/extraction/ins_extractors.h"
#include "app/extraction/log_frames.h"
#include "platform/base/batch_runner.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/stop_request.h"
#include "platform/base/whole_read.h"

namespace noise {

namespace {

// The buffer holds two blocks: at most one block of unconsumed bytes stays in front and one more
// is read behind it, 102400 + 102400 = 204800. The two constants must change together.
constexpr std::size_t kReadBlock = 102400;
constexpr std::size_t kReadBuffer = 204800;

// Tests three consecutive 4-byte words: offset 44 covers bytes 44 to 55, offset 56 covers bytes 56
// to 67.
bool AnyNonZeroWord(const unsigned char* frame, int offset) {
    for (int i = 0; i < 3; ++i) {
        std::uint32_t word = 0;
        std::memcpy(&word, frame + offset + 4 * i, 4);
        if (word != 0) return true;
    }
    return false;
}

}  // namespace

std::string ProbeInsData(const std::string& path, std::string* loss) {
    if (loss != nullptr) loss->clear();
    if (path.empty()) return "0";
    platform::WholeFileReader file;
    if (!file.open(path)) return "0";
    auto buffer = std::make_unique<unsigned char[]>(kReadBuffer);
    auto frame = std::make_unique<unsigned char[]>(kLogFrameBufferSize);
    std::size_t kept = 0;
    bool seen = false;
    bool motion = false;
    // A log of many gigabytes is looked at for a long time: a stop ends the look.
    while (!motion && !platform::StopRequested()) {
        const std::size_t got = file.readFull(buffer.get() + kept, kReadBlock);
        if (got == 0) break;
        const unsigned char* data = buffer.get();
        std::uint32_t remaining = static_cast<std::uint32_t>(kept + got);
        while (remaining > 0 && !motion) {
            const unsigned char* next = data;
            int length = 0;
            int kind = 0;
            std::memset(frame.get(), 0, 64);
            // The loop counts on this call to move next and lower remaining. A result of 0 or -1
            // leaves the rest of the block until more has been read; another negative result only
            // skips the piece just consumed.
            const int result = SplitLogFrame(data, remaining, next, frame.get(), length, kind);
            if (result == 0 || result == -1) break;
            data = next;
            // The second group of words ends at byte 67, so a frame shorter than 68 bytes cannot
            // hold both groups.
            if (result < 0 || kind != kFrameBinary || length < 68) continue;
            // The id is little-endian in bytes 4 and 5: 268 is stored as 12, 1, since 12 + 1 * 256
            // = 268.
            const unsigned id = frame[4] | static_cast<unsigned>(frame[5]) << 8;
            if (id != 268 && id != 1461) continue;
            seen = true;
            if (AnyNonZeroWord(frame.get(), 44) && AnyNonZeroWord(frame.get(), 56)) motion = true;
        }
        // The unconsumed rest goes in front of the next block.
        kept = remaining <= kReadBlock ? remaining : 0;
        // The rest can overlap its new place, hence memmove. A rest longer than one block was
        // given up above (kept is 0), because a full block would no longer fit behind it.
        if (kept > 0) std::memmove(buffer.get(), data, kept);
    }
    // A stopped look is no loss of the log: the stop is named.
    if (!platform::StopRequested()) {
        // A loss overrides what was seen: even a log in which motion was found then gives "0".
        const std::string lost = pages::LogReadLoss(path, file.end(), file.error());
        if (!lost.empty()) {
            if (loss != nullptr) *loss = lost;
            return "0";
        }
    }
    return motion ? "2" : seen ? "1" : "0";
}

std::string ConvertedLogPath(const std::string& logPath, bool toBinary) {
    const std::string folder = platform::parentPath(logPath);
    const std::string stem = platform::fileStem(logPath);
    const std::string base = folder.empty() ? stem : platform::joinPath(folder, stem);
    return base + (toBinary ? ".BIN" : ".ASC");
}

ConvertRun ConvertLog(const std::string& logPath, bool toBinary, const std::string& workFolder) {
    // No run guard of its own: the automatic run that converts holds one
    // for the whole run (see noise_logs.h).
    ConvertRun run;
    const std::string folder = platform::parentPath(logPath);
    const std::string stem = platform::fileStem(logPath);
    const std::string base = folder.empty() ? stem : platform::joinPath(folder, stem);
    run.batchPath = base + ".bat";
    run.resultPath = ConvertedLogPath(logPath, toBinary);
    const std::string converter = platform::joinPath(workFolder, "EXE/Yandrel.exe");
    // The log is quoted: a name with blanks, or one such as "a.log -o x.bin",
    // must reach the converter as the one file to convert.
    run.command = pages::BatchLine().Path(converter, "").Path(logPath).Text(toBinary ? " -batch -b" : " -batch -a");
    run.converterFound = !pages::ProgramMissing(converter);
    if (!run.converterFound) return run;
    run.notWritten = pages::WriteBatchFile(run.batchPath, run.command);
    run.batchWritten = run.notWritten.empty();
    if (!run.batchWritten) return run;
    // Taken before the converter starts, so that an old result is not counted. No stamp before and
    // one after count as different, and so do two unlike stamps; equal stamps mean that this run
    // wrote nothing.
    const std::optional<platform::FileStamp> before = platform::fileStamp(run.resultPath);
    platform::ProcessHandle handle = platform::StartBatchFile(run.batchPath);
    run.started = handle.started();
    if (run.started) run.status = pages::WaitFor(handle);
    platform::deleteFile(run.batchPath);
    const std::optional<platform::FileStamp> after = platform::fileStamp(run.resultPath);
    run.resultMade = run.status == 0 && after && after != before;  // a status only once started
    return run;
}

void ListLogFiles(const std::string& folder, std::vector<std::string>& paths) {
    const auto entries = platform::listFolder(folder);
    if (!entries) return;
    for (const platform::FolderEntry& entry : *entries) {
        // Without the length test, size() - 4 would wrap around for a name of fewer than four
        // characters.
        if (entry.isFolder || entry.name.size() < 4) continue;
        std::string tail = entry.name.substr(entry.name.size() - 4);
        // The cast keeps tolower defined for name bytes above 127.
        for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == ".log" || tail == ".bin") paths.push_back(platform::joinPath(folder, entry.name));
    }
}

int SplitDrpvaGyoacc(const std::string& asciiLog, const std::string& outFolder) {
    std::FILE* log = platform::openFile(asciiLog, "r");
    std::FILE* drpva = platform::openFile(platform::joinPath(outFolder, "drpva.txt"), "w");
    std::FILE* gyoacc = platform::openFile(platform::joinPath(outFolder, "gyoacc.txt"), "w");
    int done = 0;
    if (log != nullptr && drpva != nullptr && gyoacc != nullptr) {
        char line[4096];
        while (std::fgets(line, sizeof line, log) != nullptr) {
            if (std::strstr(line, "#DRPVAA") != nullptr) {
                ExtractDrPva(line, drpva);
            } else if (std::strstr(line, "#GYOACC") != nullptr) {
                ExtractGyoAcc(line, gyoacc);
            }
        }
        // Tells only that all three files opened; a log without either kind of line also gives 1.
        done = 1;
    }
    // Each handle is tested on its own, since one open can fail while the others succeed.
    for (std::FILE* f : {log, drpva, gyoacc})
        if (f != nullptr) std::fclose(f);
    return done;
}

}  // namespace noise
