#include "app/pages/nmea_kml/nmea_extract.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/extraction/log_checks.h"
#include "app/extraction/text_helpers.h"
#include "app/pages/common/log_list.h"
#include "app/pages/common/log_reading.h"
#include "app/pages/nmea_kml/text_mode_io.h"
#include "platform/base/files.h"
#include "platform/base/text_file.h"
#include "platform/base/whole_read.h"

namespace nemakml {

namespace {

std::string StemPath(const std::string& logPath) {
    const std::size_t slash = logPath.find_last_of('/');
    const std::size_t dot = logPath.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return logPath.substr(0, dot);
    return logPath;
}

// The longest span from "$" to "*": 90 bytes with both.
constexpr std::size_t kNmeaSpan = 90;
constexpr int kLineBuffer = 10240;

// 1 for a log read whole; -1 with its loss handed on otherwise.
int Whole(const std::string& loss, std::string* lost) {
    if (loss.empty()) return 1;
    if (lost != nullptr) *lost = loss;
    return -1;
}

// `result` with the reason of a failure handed on.
int Failed(int result, const std::string& why, std::string* lost) {
    if (lost != nullptr) *lost = why;
    return result;
}

std::string ErrnoWords(int error) { return platform::readErrorWords(error != 0 ? error : EIO); }

std::string CannotMake(const char* what, const std::string& path, int error) {
    return std::string("Cannot make ") + what + " " + path + ": " + ErrnoWords(error);
}

}  // namespace

std::string ExtractionOutputPath(const std::string& logPath, const char* suffix) { return StemPath(logPath) + suffix; }

int ExtractNmeaLog(const std::string& logPath, std::string* lost) {
    platform::WholeFileReader in;
    if (!in.open(logPath)) return Failed(-1, pages::CannotReadLogText(logPath), lost);
    const std::string outPath = ExtractionOutputPath(logPath, "_NEMA.log");
    TextModeWriter out;
    if (!out.open(outPath, "w")) return Failed(-1, CannotMake("the file", outPath, out.error()), lost);
    std::string block;
    std::size_t at = 0;
    bool eof = false;
    constexpr std::size_t kBlock = 1 << 20;
    for (;;) {
        // Keep at least a whole span and the two check characters ahead.
        if (!eof && block.size() - at < kNmeaSpan + 2) {
            block.erase(0, at);
            at = 0;
            const std::size_t had = block.size();
            block.resize(had + kBlock);
            const std::size_t got = in.readFull(block.data() + had, kBlock);
            block.resize(had + got);
            if (got < kBlock) eof = true;
        }
        if (at >= block.size()) break;
        const void* dollar = std::memchr(block.data() + at, '$', block.size() - at);
        if (dollar == nullptr) {
            at = block.size();
            continue;
        }
        const std::size_t i = static_cast<std::size_t>(static_cast<const char*>(dollar) - block.data());
        if (!eof && block.size() - i < kNmeaSpan + 2) {
            at = i;  // refill first
            block.erase(0, at);
            at = 0;
            const std::size_t had = block.size();
            block.resize(had + kBlock);
            const std::size_t got = in.readFull(block.data() + had, kBlock);
            block.resize(had + got);
            if (got < kBlock) eof = true;
            continue;
        }
        if (i + 2 >= block.size()) break;
        const std::string_view pair(block.data() + i + 1, 2);
        if (pair != "GP" && pair != "GN" && pair != "BD" && pair != "GL") {
            at = i + 1;
            continue;
        }
        const std::size_t window = std::min(kNmeaSpan, block.size() - i);
        const void* star = std::memchr(block.data() + i, '*', window);
        if (star == nullptr) {
            at = i + 1;
            continue;
        }
        const std::size_t j = static_cast<std::size_t>(static_cast<const char*>(star) - block.data());
        if (j + 2 >= block.size()) break;  // the end of the file cuts the sentence
        out.write(std::string_view(block.data() + i, j + 3 - i));
        out.write("\n");
        at = j + 3;
    }
    if (!out.close()) return Failed(-1, "Cannot write " + outPath + ": " + out.failureWords(), lost);
    return Whole(pages::LogReadLoss(logPath, in.end(), in.error()), lost);
}

int ExtractGgaSentences(const std::string& logPath, int start, int end, GgaFilter filter, int checkSums,
                        long long& failedLine, std::string* lost) {
    failedLine = -1;
    pages::TextModeLogLines log;
    if (!log.open(logPath)) return Failed(-1, pages::CannotReadLogText(logPath), lost);
    const char* suffix = filter == GgaFilter::All     ? "_GGA.log"
                         : filter == GgaFilter::Fixed ? "_GGAE4.log"
                         : filter == GgaFilter::Float ? "_GGAE5.log"
                                                      : "_GGAE45.log";
    const std::string outPath = ExtractionOutputPath(logPath, suffix);
    TextModeWriter out;
    if (!out.open(outPath, "w")) return Failed(-1, CannotMake("the file", outPath, out.error()), lost);
    std::vector<char> line(kLineBuffer);
    long long number = 0;
    while (log.gets(line.data(), kLineBuffer)) {
        const long long index = number++;
        std::size_t length = std::strlen(line.data());
        int dollars = 0;
        std::size_t lastDollar = 0, lastStar = 0;
        bool star = false;
        for (std::size_t k = 0; k < length; ++k) {
            if (line[k] == '$') {
                ++dollars;
                lastDollar = k;
            } else if (line[k] == '*') {
                star = true;
                lastStar = k;
            }
        }
        if (dollars > 1) {
            failedLine = index;
            out.close();
            return Failed(0,
                          "The log " + logPath + " holds more than one \"$\" in its line " +
                              std::to_string(index + 1) + " (counted from 1)",
                          lost);
        }
        if (dollars != 1 || !star || lastStar < lastDollar) continue;
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
        const std::size_t sentenceEnd = std::min(lastStar + 3, length);
        const std::string_view sentence(line.data() + lastDollar, sentenceEnd - lastDollar);
        if (sentence.substr(0, 6) != "$GNGGA" && sentence.substr(0, 6) != "$GPGGA") continue;
        if (checkSums != 0 && !CheckNmeaChecksum(sentence.data(), static_cast<int>(sentence.size()),
                                                 static_cast<int>(lastStar - lastDollar)))
            continue;
        char field[32] = {};
        if (GetNmeaField(line.data(), field, 2, sizeof field) != 0) continue;
        const int time = std::atoi(field);
        if (time < start || time > end) continue;
        std::memset(field, 0, sizeof field);
        GetNmeaField(line.data(), field, 7, sizeof field);
        const int quality = std::atoi(field);
        if ((filter == GgaFilter::Fixed && quality != 4) || (filter == GgaFilter::Float && quality != 5) ||
            (filter == GgaFilter::Rtk && quality != 4 && quality != 5))
            continue;
        out.write(sentence);
        out.write("\n");
    }
    if (!out.close()) return Failed(-1, "Cannot write " + outPath + ": " + out.failureWords(), lost);
    return Whole(log.loss(logPath), lost);
}

int ReadTextLine(pages::TextModeLogLines& file, char* buffer, int& length) {
    int n = 0;
    for (;;) {
        const int c = file.getc();
        if (c == EOF) {
            buffer[n] = '\0';
            length = n;
            return 0;
        }
        buffer[n++] = c == 0 ? ' ' : static_cast<char>(c);
        if (c == '\n' || n == kLineBuffer - 1) break;
    }
    buffer[n] = '\0';
    length = n;
    return 1;
}

int GetCsvField(const char* text, char* out, int n) {
    int commas = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != ',') continue;
        if (++commas == n) {
            std::memset(out, 0, 255);
            int k = 0;
            for (const char* q = p + 1; *q != '\0' && *q != ',' && k < 254; ++q) out[k++] = *q;
            return 1;
        }
    }
    return 0;
}

namespace {

// A part file of a split, opened for appending (text mode). A step that
// fails keeps its reason in `failure`.
struct Part {
    std::FILE* f = nullptr;
    std::string path;
    std::string failure;
    ~Part() { close(); }
    bool open(const std::string& folder, long long number) {
        close();
        path = folder + "/Split" + std::to_string(number) + ".txt";
        f = platform::openTextModeFile(path, "a");
        if (f == nullptr) failure = CannotMake("the part", path, errno);
        return f != nullptr;
    }
    void close() {
        if (f != nullptr) std::fclose(f);
        f = nullptr;
    }
    bool write(const char* line, int length) {
        if (std::fwrite(line, 1, static_cast<std::size_t>(length), f) == static_cast<std::size_t>(length)) return true;
        failure = "Cannot write the part " + path + ": " + ErrnoWords(errno);
        return false;
    }
};

// "" when the folder is there or was made; otherwise why not.
std::string MakeFolder(const std::string& folder) {
    if (platform::folderExists(folder) || platform::createFolder(folder)) return {};
    return CannotMake("the folder", folder, errno);
}

// Week (field 5) and seconds (field 6) of a line without its first character.
void WeekAndSeconds(const char* line, int& week, double& seconds) {
    week = 0;
    seconds = 0;
    if (line[0] == '\0') return;
    char field[255] = {};
    if (GetCsvField(line + 1, field, 5)) week = std::atoi(field);
    if (GetCsvField(line + 1, field, 6)) seconds = std::atof(field);
}

}  // namespace

int SplitByFixedString(const std::string& logPath, const std::string& text, std::string* lost) {
    pages::TextModeLogLines log;
    if (!log.open(logPath)) return Failed(0, pages::CannotReadLogText(logPath), lost);
    const std::string folder = StemPath(logPath) + "_FixedString";
    if (const std::string notMade = MakeFolder(folder); !notMade.empty()) return Failed(0, notMade, lost);
    Part part;
    long long number = 0;
    if (!part.open(folder, number)) return Failed(0, part.failure, lost);
    std::vector<char> line(kLineBuffer);
    int length = 0;
    while (ReadTextLine(log, line.data(), length) != 0) {
        if (!part.write(line.data(), length)) return Failed(0, part.failure, lost);
        if (std::strstr(line.data(), text.c_str()) == nullptr) continue;
        if (!part.open(folder, ++number) || !part.write(line.data(), length)) return Failed(0, part.failure, lost);
    }
    return Whole(log.loss(logPath), lost) == 1 ? 1 : 0;
}

int SplitByFixedPeriod(const std::string& logPath, int period, std::string* lost) {
    if (period <= 0) return Failed(0, "A split period of " + std::to_string(period) + " seconds splits nothing", lost);
    pages::TextModeLogLines log;
    if (!log.open(logPath)) return Failed(0, pages::CannotReadLogText(logPath), lost);
    const std::string folder = StemPath(logPath) + "_FixedPeriod";
    if (const std::string notMade = MakeFolder(folder); !notMade.empty()) return Failed(0, notMade, lost);
    Part part;
    long long current = 0;
    if (!part.open(folder, current)) return Failed(0, part.failure, lost);
    std::vector<char> line(kLineBuffer);
    int length = 0;

    // The reference epoch: the first CRC-checked line with a week and
    // seconds of week; failing that the last CRC-checked line.
    int referenceWeek = 0;
    double referenceSeconds = 0;
    while (ReadTextLine(log, line.data(), length) != 0) {
        const char* star = std::strchr(line.data(), '*');
        if (star == nullptr || !CheckLogCrc(line.data(), length, static_cast<int>(star - line.data()))) continue;
        WeekAndSeconds(line.data(), referenceWeek, referenceSeconds);
        if (referenceWeek != 0 && referenceSeconds > 0 && referenceSeconds <= 604800) break;
    }
    log.rewind();
    while (ReadTextLine(log, line.data(), length) != 0) {
        const char* text = line.data();
        if (std::strstr(text, "#BASERANGE") != nullptr || std::strstr(text, "[COM") != nullptr ||
            std::strstr(text, "[ICOM") != nullptr) {
            if (!part.write(text, length)) return Failed(0, part.failure, lost);
            continue;
        }
        int week = 0;
        double seconds = 0;
        WeekAndSeconds(text, week, seconds);
        if (week != 0 && seconds >= 0 && seconds <= 604800) {
            const double elapsed = (week - referenceWeek) * 604800.0 + seconds - referenceSeconds;
            const long long k = static_cast<long long>(elapsed) / period;
            if (k != current) {
                if (!part.write(text, length) || !part.open(folder, k)) return Failed(0, part.failure, lost);
                current = k;
            }
        }
        if (!part.write(text, length)) return Failed(0, part.failure, lost);
    }
    return Whole(log.loss(logPath), lost) == 1 ? 1 : 0;
}

}  // namespace nemakml
