#include "app/pages/nmea_kml/nmea_extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/extraction/log_checks.h"
#include "app/extraction/text_helpers.h"
#include "app/pages/common/log_list.h"
#include "app/pages/common/log_reading.h"
#include "app/pages/nmea_kml/text_mode_io.h"
#include "platform/base/files.h"
#include "platform/base/files_into_place.h"
#include "platform/base/folder_tree.h"
#include "platform/base/paths.h"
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

// `result` with the reason of a failure handed on.
int Failed(int result, const std::string& why, std::string* lost) {
    if (lost != nullptr) *lost = why;
    return result;
}

std::string ErrnoWords(int error) { return platform::readErrorWords(error != 0 ? error : EIO); }

std::string CannotMake(const char* what, const std::string& path, int error) {
    return std::string("Cannot make ") + what + " " + path + ": " + ErrnoWords(error);
}

bool Stopped(const std::atomic<bool>* stop) { return stop != nullptr && stop->load(std::memory_order_relaxed); }

// The end of an extraction whose log was read to its end: the output takes
// its place only when the log was read whole as it was opened.
int PlaceExtraction(TextModeWriter& out, const std::string& outPath, const std::string& loss, std::string* lost) {
    if (!loss.empty()) {
        out.discard();
        return Failed(-1, loss, lost);
    }
    if (!out.close()) return Failed(-1, "Cannot write " + outPath + ": " + out.failureWords(), lost);
    return 1;
}

}  // namespace

std::string ExtractionOutputPath(const std::string& logPath, const char* suffix) { return StemPath(logPath) + suffix; }

int ExtractNmeaLog(const std::string& logPath, std::string* lost, const std::atomic<bool>* stop) {
    platform::WholeFileReader in;
    if (!in.open(logPath)) return Failed(-1, pages::CannotReadLogText(logPath), lost);
    const std::string outPath = ExtractionOutputPath(logPath, "_NEMA.log");
    TextModeWriter out;
    if (!out.openWhole(outPath)) return Failed(-1, "Cannot make the file " + outPath + ": " + out.failureWords(), lost);
    std::string block;
    std::size_t at = 0;
    bool eof = false;
    constexpr std::size_t kBlock = 1 << 20;
    for (;;) {
        // Looked at before each sentence: what was written is given up.
        if (Stopped(stop)) return kExtractStopped;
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
    return PlaceExtraction(out, outPath, pages::LogReadLoss(logPath, in.end(), in.error()), lost);
}

int ExtractGgaSentences(const std::string& logPath, int start, int end, GgaFilter filter, int checkSums,
                        long long& failedLine, std::string* lost, const std::atomic<bool>* stop) {
    failedLine = -1;
    pages::TextModeLogLines log;
    if (!log.open(logPath)) return Failed(-1, pages::CannotReadLogText(logPath), lost);
    const char* suffix = filter == GgaFilter::All     ? "_GGA.log"
                         : filter == GgaFilter::Fixed ? "_GGAE4.log"
                         : filter == GgaFilter::Float ? "_GGAE5.log"
                                                      : "_GGAE45.log";
    const std::string outPath = ExtractionOutputPath(logPath, suffix);
    TextModeWriter out;
    if (!out.openWhole(outPath)) return Failed(-1, "Cannot make the file " + outPath + ": " + out.failureWords(), lost);
    std::vector<char> line(kLineBuffer);
    long long number = 0;
    while (!Stopped(stop) && log.gets(line.data(), kLineBuffer)) {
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
            // What came before the line is kept, as a file made stays when
            // a later step fails; a file that cannot be written is named.
            std::string why = "The log " + logPath + " holds more than one \"$\" in its line " +
                              std::to_string(index + 1) + " (counted from 1)";
            if (!out.close()) why += "; cannot write " + outPath + ": " + out.failureWords();
            return Failed(0, why, lost);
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
    if (Stopped(stop)) return kExtractStopped;
    return PlaceExtraction(out, outPath, log.loss(logPath), lost);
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

// The parts of one split. They are written into a folder of the run's own
// (private until placed): a part this split appends to first gets the
// earlier text of the part of its number in the split's folder, as an
// append to that part would have kept it. place() then puts them into the
// split's folder together (a missing folder is made of the run's own by
// one rename); without it (a stop, a loss, a write that failed) the run's
// folder is removed and the split's folder holds what it held. A step that
// fails keeps its reason in `failure`; a stop leaves it empty.
class SplitParts {
public:
    SplitParts(std::string folder, const std::atomic<bool>* stop) : folder_(std::move(folder)), stop_(stop) {}
    ~SplitParts() {
        close();
        if (!own_.empty()) platform::deleteFolderTree(own_);
    }
    SplitParts(const SplitParts&) = delete;
    SplitParts& operator=(const SplitParts&) = delete;

    std::string failure;

    // Makes the run's own folder: inside the split's folder where it is
    // there (found through its links, so that every part goes in by a
    // rename on its file system), beside it where it is not. A split's
    // folder the user may not write still takes appends to the parts it
    // holds, so there the run's folder is made in the temporary folder and
    // each part's new text is copied into its file when placed.
    bool begin() {
        existing_ = platform::folderExists(folder_);
        if (existing_) {
            const std::string inside = platform::folderThroughLinks(folder_);
            own_ = platform::createFolderBeside(inside.empty() ? folder_ : inside, ".Split.");
            if (own_.empty()) {
                const int error = errno;
                if (!platform::folderTakesNoFile(error)) {
                    failure = "Cannot make a folder in " + folder_ + " for the parts: " + ErrnoWords(error);
                    return false;
                }
                const std::string temporary = platform::temporaryFolder();
                own_ = platform::createFolderBeside(temporary, "." + platform::fileName(folder_) + ".");
                if (own_.empty()) {
                    failure = "Cannot make a folder in " + folder_ + " for the parts: " + ErrnoWords(error) +
                              ", nor in " + temporary + ": " + ErrnoWords(errno);
                    return false;
                }
                refused_ = error;
            }
        } else {
            std::string parent = platform::parentPath(folder_);
            if (parent.empty()) parent = ".";
            own_ = platform::createFolderBeside(parent, "." + platform::fileName(folder_) + ".");
            if (own_.empty()) failure = CannotMake("the folder", folder_, errno);
        }
        return !own_.empty();
    }
    bool open(long long number) {
        close();
        const std::string name = "/Split" + std::to_string(number) + ".txt";
        path_ = folder_ + name;
        const std::string own = own_ + name;
        struct stat there;
        if (refused_ != 0 && ::lstat(path_.c_str(), &there) != 0 && errno == ENOENT) {
            // A new part cannot be made in a folder that takes no file.
            failure = CannotMake("the part", path_, refused_);
            return false;
        }
        if (existing_ && !platform::pathExists(own) && platform::pathExists(path_)) {
            // A part this split appends to takes its new text only where the user may write it.
            if (::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0) {
                failure = "Cannot write the part " + path_ + ": " + ErrnoWords(errno);
                return false;
            }
            // The earlier text of the part, read whole as it was opened.
            const platform::WholeCopyEnd copied = platform::copyWholeFile(path_, own, false, stop_);
            if (!copied.written) {
                // Why, in words: a part that cannot be opened or read, or a
                // copy that cannot be written (the run's folder goes with
                // the run, so it is not named).
                const int error = errno;
                if (copied.stopped) {
                    failure.clear();
                } else if (copied.opened && copied.read != platform::ReadEnd::Whole) {
                    failure = platform::readLossText("part", path_, copied.read, copied.readError);
                } else {
                    failure = "Cannot keep the earlier text of the part " + path_ + ": " + ErrnoWords(error);
                    if (!copied.lossWords.empty()) failure += "; " + copied.lossWords;
                }
                return false;
            }
        }
        f_ = platform::openTextModeFile(own, "a");
        if (f_ == nullptr) failure = CannotMake("the part", path_, errno);
        return f_ != nullptr;
    }
    bool write(const char* line, int length) {
        if (std::fwrite(line, 1, static_cast<std::size_t>(length), f_) == static_cast<std::size_t>(length)) return true;
        failure = "Cannot write the part " + path_ + ": " + ErrnoWords(errno);
        return false;
    }
    // Every part in place together; false with the reason in `failure`.
    bool place() {
        if (!close()) return false;
        if (!existing_ && platform::moveFolderIntoPlace(own_, folder_)) {
            own_.clear();
            return true;
        }
        if (const int error = errno; !existing_ && !platform::folderExists(folder_)) {
            failure = CannotMake("the folder", folder_, error);
            return false;
        }
        // (A folder made meanwhile takes the parts as an existing one does.)
        // The move removes the run's folder itself, whatever it gives.
        std::string why, left;
        bool heldAsBefore = true;
        const bool placed = platform::moveFilesInto(own_, folder_, {}, why, heldAsBefore, &left);
        own_.clear();
        platform::noteLeftBehind(left);
        if (!placed) failure = why + (heldAsBefore ? "; " + folder_ + " holds what it held before" : "");
        return placed;
    }

private:
    bool close() {
        if (f_ == nullptr) return true;
        const bool closed = std::fclose(f_) == 0;
        f_ = nullptr;
        if (!closed) failure = "Cannot write the part " + path_ + ": " + ErrnoWords(errno);
        return closed;
    }
    std::string folder_;
    const std::atomic<bool>* stop_;
    bool existing_ = false;
    int refused_ = 0;   // why the split's folder took no folder of the run (0: it took one)
    std::string own_;   // the run's own folder, until the parts are placed
    std::string path_;  // the place of the part open now
    std::FILE* f_ = nullptr;
};

// The end of a split that read its log to its end: the parts go in place
// only when the log was read whole as it was opened.
int PlaceParts(SplitParts& parts, const std::string& loss, std::string* lost) {
    if (!loss.empty()) return Failed(0, loss, lost);
    if (!parts.place()) return Failed(0, parts.failure, lost);
    return 1;
}

// A step of a split that did not go on: the stop, or a failure named.
int PartFailed(const SplitParts& parts, const std::atomic<bool>* stop, std::string* lost) {
    if (parts.failure.empty() && Stopped(stop)) return kExtractStopped;
    return Failed(0, parts.failure, lost);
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

int SplitByFixedString(const std::string& logPath, const std::string& text, std::string* lost,
                       const std::atomic<bool>* stop) {
    pages::TextModeLogLines log;
    if (!log.open(logPath)) return Failed(0, pages::CannotReadLogText(logPath), lost);
    SplitParts parts(StemPath(logPath) + "_FixedString", stop);
    long long number = 0;
    if (!parts.begin() || !parts.open(number)) return PartFailed(parts, stop, lost);
    std::vector<char> line(kLineBuffer);
    int length = 0;
    while (ReadTextLine(log, line.data(), length) != 0) {
        if (!parts.write(line.data(), length)) return PartFailed(parts, stop, lost);
        // Looked at after each whole line: nothing of the split is placed.
        if (Stopped(stop)) return kExtractStopped;
        if (std::strstr(line.data(), text.c_str()) == nullptr) continue;
        if (!parts.open(++number) || !parts.write(line.data(), length)) return PartFailed(parts, stop, lost);
    }
    return PlaceParts(parts, log.loss(logPath), lost);
}

int SplitByFixedPeriod(const std::string& logPath, int period, std::string* lost, const std::atomic<bool>* stop) {
    if (period <= 0) return Failed(0, "A split period of " + std::to_string(period) + " seconds splits nothing", lost);
    pages::TextModeLogLines log;
    if (!log.open(logPath)) return Failed(0, pages::CannotReadLogText(logPath), lost);
    SplitParts parts(StemPath(logPath) + "_FixedPeriod", stop);
    long long current = 0;
    if (!parts.begin() || !parts.open(current)) return PartFailed(parts, stop, lost);
    std::vector<char> line(kLineBuffer);
    int length = 0;

    // The reference epoch: the first CRC-checked line with a week and
    // seconds of week; failing that the last CRC-checked line.
    int referenceWeek = 0;
    double referenceSeconds = 0;
    while (ReadTextLine(log, line.data(), length) != 0) {
        if (Stopped(stop)) return kExtractStopped;
        const char* star = std::strchr(line.data(), '*');
        if (star == nullptr || !CheckLogCrc(line.data(), length, static_cast<int>(star - line.data()))) continue;
        WeekAndSeconds(line.data(), referenceWeek, referenceSeconds);
        if (referenceWeek != 0 && referenceSeconds > 0 && referenceSeconds <= 604800) break;
    }
    log.rewind();
    while (ReadTextLine(log, line.data(), length) != 0) {
        if (Stopped(stop)) return kExtractStopped;
        const char* text = line.data();
        if (std::strstr(text, "#BASERANGE") != nullptr || std::strstr(text, "[COM") != nullptr ||
            std::strstr(text, "[ICOM") != nullptr) {
            if (!parts.write(text, length)) return PartFailed(parts, stop, lost);
            continue;
        }
        int week = 0;
        double seconds = 0;
        WeekAndSeconds(text, week, seconds);
        if (week != 0 && seconds >= 0 && seconds <= 604800) {
            const double elapsed = (week - referenceWeek) * 604800.0 + seconds - referenceSeconds;
            const long long k = static_cast<long long>(elapsed) / period;
            if (k != current) {
                if (!parts.write(text, length) || !parts.open(k)) return PartFailed(parts, stop, lost);
                current = k;
            }
        }
        if (!parts.write(text, length)) return PartFailed(parts, stop, lost);
    }
    return PlaceParts(parts, log.loss(logPath), lost);
}

}  // namespace nemakml
