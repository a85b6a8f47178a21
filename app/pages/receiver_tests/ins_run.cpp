#include "app/pages/receiver_tests/ins_run.h"

#include <cstring>
#include <vector>

#include "app/pages/common/batch_lines.h"
#include "app/pages/common/log_list.h"
#include "app/pages/common/log_reading.h"
#include "app/extraction/imu_extractors.h"
#include "app/extraction/log_checks.h"
#include "platform/base/paths.h"
#include "platform/base/whole_read.h"

namespace instest {
namespace {

constexpr std::size_t kBlockBytes = 1 << 20;

// The characters "%s" stops at.
constexpr bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One whole word: the checks of the page, then the row.
void TakeWord(const char* word, std::size_t length, std::FILE* output) {
    if (length >= kCheckedWordLimit) return;
    if (word[0] != '#' && word[0] != '$') return;
    // Only RAWIMUXA records make a row; the check value of any other word
    // would be computed for nothing.
    if (length < 9 || std::memcmp(word + 1, "RAWIMUXA", 8) != 0) return;
    const char* star = static_cast<const char*>(memrchr(word, '*', length));
    if (star == nullptr) return;
    const int starPosition = static_cast<int>(star - word);
    if (starPosition <= 0 || static_cast<std::size_t>(starPosition) >= length) return;
    const int n = static_cast<int>(length);
    const bool valid = word[0] == '#' ? CheckLogCrc(word, n, starPosition) : CheckNmeaChecksum(word, n, starPosition);
    if (valid) ExtractRawImux(word, output);
}

}  // namespace

namespace {

// The words of the blocks `readBlock` gives (0 at the end) into `output`.
template <typename ReadBlock>
void FilterWords(ReadBlock readBlock, std::FILE* output) {
    std::vector<char> block(kBlockBytes);
    // The word being gathered (across blocks), with room for its closing zero.
    std::vector<char> word(kMaxWordLength + 1);
    std::size_t wordLength = 0;
    bool tooLong = false;
    auto endWord = [&] {
        if (wordLength > 0 && !tooLong) {
            word[wordLength] = '\0';
            TakeWord(word.data(), wordLength, output);
        }
        wordLength = 0;
        tooLong = false;
    };
    for (;;) {
        const std::size_t got = readBlock(block.data(), block.size());
        if (got == 0) break;
        const char* p = block.data();
        const char* end = p + got;
        while (p < end) {
            if (IsBlank(static_cast<unsigned char>(*p))) {
                endWord();
                ++p;
                continue;
            }
            const char* start = p;
            while (p < end && !IsBlank(static_cast<unsigned char>(*p))) ++p;
            const std::size_t n = static_cast<std::size_t>(p - start);
            if (!tooLong) {
                if (wordLength + n > kMaxWordLength) {
                    tooLong = true;
                } else {
                    std::memcpy(word.data() + wordLength, start, n);
                    wordLength += n;
                }
            }
        }
    }
    endWord();
}

}  // namespace

void FilterRawImuLines(std::FILE* input, std::FILE* output) {
    if (input == nullptr || output == nullptr) return;
    FilterWords([input](char* into, std::size_t length) { return std::fread(into, 1, length, input); }, output);
}

std::string FilterRawImuLog(const std::string& path, std::FILE* output) {
    platform::WholeFileReader log;
    if (!log.open(path)) return pages::CannotReadLogText(path);
    return FilterRawImuLog(log, path, output);
}

std::string FilterRawImuLog(platform::WholeFileReader& log, const std::string& path, std::FILE* output) {
    // Raw bytes: a text-mode read only turns CR LF into LF, and both are
    // blanks between words.
    FilterWords([&log](char* into, std::size_t length) { return log.read(into, length); }, output);
    return pages::LogReadLoss(path, log.end(), log.error());
}

std::string InsRunFolder(const std::string& outputFolder, const std::string& sourceName,
                         const std::string& referenceName, const std::string& timeText) {
    return platform::joinPath(outputFolder, "Velkaris-" + sourceName + "-" + referenceName + "-" + timeText);
}

std::string VelkarisBatchText(const std::string& drive, const std::string& runFolder) {
    return drive + "\n" + pages::BatchCd(runFolder) + "\nVelkaris.exe SrcRawimux.txt RefRawimux.txt\nexit\n";
}

}  // namespace instest
