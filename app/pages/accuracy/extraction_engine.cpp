#include "app/pages/accuracy/extraction_engine.h"

#include <algorithm>
#include <cerrno>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/extraction/extraction_state.h"
#include "platform/base/files.h"
#include "app/extraction/file_helpers.h"
#include "app/extraction/log_checks.h"
#include "app/extraction/log_frames.h"
#include "app/extraction/number_format.h"
#include "app/extraction/text_reader.h"
#include "app/pages/accuracy/engine_run.h"
#include "app/pages/common/log_reading.h"
#include "platform/base/file_mapping.h"

namespace engine {
namespace {

constexpr std::size_t kWorkBufferSize = 409600;
constexpr std::uint64_t kGranulesPerView = 1000;
constexpr std::size_t kTableBufferBytes = 64 * 1024;

// ---------------------------------------------------------------------------
// Option scan and output files

void PrintUsage() {
    std::fputs("***********************************\n", stdout);
    std::fputs(" -i inputFlie;\n\n\n -R extract RTKPos file name;\n -M extract MATCHPos file name;\n", stdout);
    std::fputs(" -B extract BESTPos file name;\n", stdout);
    std::fputs(" -V extract RTKVEL file name;\n", stdout);
    std::fputs(" -0 extract BASERANGE file name;\n", stdout);
    std::fputs(" -1 extract RANGE file name;\n", stdout);
    std::fputs("************************************\n", stdout);
}

std::string JoinPath(const char* folder, std::string_view name) {
    std::string path = folder ? folder : "";
    path += '/';
    path += name;
    return path;
}

const OptionRow* FindOption(std::string_view key) {
    for (const OptionRow& row : kOptionTable) {
        if (row.key == key) return &row;
    }
    return nullptr;
}

// Visits words 1 .. argc-1, sets the flags, counts the outputs and forms the
// paths of the option tables.
void ScanOptions(EngineRun& run, int argc, const char* const* argv) {
    for (int w = 1; w < argc; ++w) {
        const char* word = argv[w];
        if (word == nullptr || word[0] != '-') continue;
        const char letter = word[1];
        const OptionRow* row = nullptr;
        const bool twoLetters =
            letter != '\0' && (kTwoLetterErrorLetters.find(letter) != std::string_view::npos ||
                               kTwoLetterSilentLetters.find(letter) != std::string_view::npos);
        if (twoLetters) {
            const char key[2] = {letter, word[2]};
            row = word[2] != '\0' ? FindOption(std::string_view(key, 2)) : nullptr;
            if (row == nullptr) {
                if (kTwoLetterErrorLetters.find(letter) != std::string_view::npos) {
                    std::fputs("*****command error\n", stdout);
                }
                continue;
            }
        } else {
            row = letter != '\0' ? FindOption(std::string_view(&word[1], 1)) : nullptr;
            if (row == nullptr) {
                std::fputs("*****command error\n", stdout);
                continue;
            }
        }

        run.given[static_cast<int>(row->opt)] = true;
        run.outputCount += row->outputCount;
        // A name word missing at the end of the vector leaves the table unnamed.
        auto takeWord = [&](Slot slot) {
            if (w + 1 >= argc) return;
            ++w;
            if (slot != Slot::Count) run.paths[static_cast<int>(slot)] = JoinPath(argv[0], argv[w] ? argv[w] : "");
        };
        switch (row->rule) {
        case NameRule::NextWord: takeWord(row->slot); break;
        case NameRule::NextTwoWords:
            takeWord(row->slot);
            takeWord(row->secondSlot);
            break;
        case NameRule::ConsumedOnly: takeWord(Slot::Count); break;
        case NameRule::Fixed: run.paths[static_cast<int>(row->slot)] = JoinPath(argv[0], row->fixedName); break;
        case NameRule::CountedOnly:
        case NameRule::InputSelect: break;
        }
        if (row->opt == Opt::RI) run.state.ResetLatestRangeEpoch();
    }
}

void OpenSlot(EngineRun& run, Slot slot, const std::string& path) {
    std::FILE*& file = run.files[static_cast<int>(slot)];
    if (file != nullptr || path.empty()) return;
    if (path.size() > kMaxTablePathLength) {
        // Too long for the tables' path buffers: reported like any file that
        // cannot be created, and left absent.
        std::fputs("Cannot open write  file:\n", stdout);
        std::fprintf(stdout, "***   %.20s\n", path.c_str());
        run.notOpened.push_back(path);
        return;
    }
    OpenDataFile(1, path, file);
    if (file == nullptr) run.notOpened.push_back(path);
    if (file != nullptr) {
        run.openPaths[static_cast<int>(slot)] = path;
        // Tables of a large log receive hundreds of megabytes: a larger
        // buffer than the stream's default takes fewer writes to the system.
        auto& buffer = run.fileBuffers[static_cast<int>(slot)];
        buffer.reset(new char[kTableBufferBytes]);
        std::setvbuf(file, buffer.get(), _IOFBF, kTableBufferBytes);
    }
}

void OpenSlot(EngineRun& run, Slot slot) { OpenSlot(run, slot, run.paths[static_cast<int>(slot)]); }

void OpenOptionTables(EngineRun& run, const char* folder, bool generate) {
    if (run.has(Opt::RP)) {
        OpenSlot(run, Slot::RtkPos);
        run.state.ResetRtkFixState();
        OpenSlot(run, Slot::Ttff, JoinPath(folder, "ttff.txt"));
        OpenSlot(run, Slot::RtkPosXy, JoinPath(folder, "RtkPosXY.txt"));
    }
    if (run.has(Opt::MP)) OpenSlot(run, Slot::MatchedPos);
    if (run.has(Opt::BP)) {
        OpenSlot(run, Slot::BestPos);
        OpenSlot(run, Slot::BestPosXy, JoinPath(folder, "BstPosXY.txt"));
    }
    if (run.has(Opt::One)) {
        OpenSlot(run, Slot::Range);
        OpenSlot(run, Slot::RangeFreq);
    }
    if (!generate) {
        for (const FixedFileRow& row : kFixedFiles) OpenSlot(run, row.slot, JoinPath(folder, row.name));
    }
    for (const OptionRow& row : kOptionTable) {
        const bool openedEarlier =
            row.opt == Opt::RP || row.opt == Opt::MP || row.opt == Opt::BP || row.opt == Opt::One;
        if (!openedEarlier && run.has(row.opt)) {
            if (row.slot != Slot::Count) OpenSlot(run, row.slot);
            if (row.secondSlot != Slot::Count) OpenSlot(run, row.secondSlot);
        }
        // The further tables of "-RI" and "-PP" come after "-S7".
        if (row.opt == Opt::S7) {
            if (run.has(Opt::RI)) {
                OpenSlot(run, Slot::RawImuxC, JoinPath(folder, "RawImuxC.txt"));
                OpenSlot(run, Slot::RawImuxP, JoinPath(folder, "RawImuxP.txt"));
            }
            if (run.has(Opt::PP)) {
                OpenSlot(run, Slot::TpfInfo, JoinPath(folder, "tpfinfo.txt"));
                OpenSlot(run, Slot::TsvNum, JoinPath(folder, "tsvnum.txt"));
            }
        }
    }
}

// Closes every table; a table that could not be created, or whose writing
// or closing failed, is reported (and one that was cut is removed).
void CloseAll(EngineRun& run, const ExtractionHooks& hooks) {
    if (hooks.onTableNotWritten) {
        for (const std::string& path : run.notOpened) hooks.onTableNotWritten(path);
    }
    run.notOpened.clear();
    for (std::size_t i = 0; i < run.files.size(); ++i) {
        std::FILE*& file = run.files[i];
        if (file == nullptr) continue;
        bool written = std::ferror(file) == 0;
        written = std::fclose(file) == 0 && written;
        file = nullptr;
        // A cut table is not left behind as if it were whole.
        if (!written) platform::deleteFile(run.openPaths[i]);
        if (!written && hooks.onTableNotWritten) hooks.onTableNotWritten(run.openPaths[i]);
    }
}

// ---------------------------------------------------------------------------
// The line the dispatch looks at

// Which entries of a block can take a line, by the characters after its
// "#", "%" and "$" marks. Every entry whose text begins with a mark can only
// pass where the line holds that mark followed by the text's next three
// characters; for each of those three places the index holds, per mark and
// character, the entries that allow it. The entries of the other tests are
// always candidates. The walk still tests the candidates in table order, so
// the first entry that passes is the one a walk over every entry finds.
inline constexpr int kIndexedChars = 3;

constexpr int MarkIndex(char mark) {
    return mark == '#' ? 0 : mark == '%' ? 1 : mark == '$' ? 2 : -1;
}

struct BlockIndex {
    std::uint64_t always = 0;  // entries not found through a mark
    std::uint64_t allows[kIndexedChars][3][256] = {};
};

template <std::size_t N>
constexpr BlockIndex MakeBlockIndex(const DispatchRow (&block)[N]) {
    static_assert(N <= 64, "a block index holds 64 entries");
    BlockIndex index;
    for (std::size_t r = 0; r < N; ++r) {
        const std::uint64_t bit = std::uint64_t{1} << r;
        const std::string_view text = block[r].text;
        const int mark = MarkIndex(text[0]);
        if (mark < 0) {
            index.always |= bit;
            continue;
        }
        for (int k = 0; k < kIndexedChars; ++k) {
            const std::size_t at = static_cast<std::size_t>(k) + 1;
            for (int c = 0; c < 256; ++c) {
                if (at >= text.size() || static_cast<unsigned char>(text[at]) == c) index.allows[k][mark][c] |= bit;
            }
        }
    }
    return index;
}

inline constexpr BlockIndex kIndexA = MakeBlockIndex(kBlockA);
inline constexpr BlockIndex kIndexB = MakeBlockIndex(kBlockB);
inline constexpr BlockIndex kIndexC = MakeBlockIndex(kBlockC);

enum BlockName { kA, kB, kC, kBlockCount };

// What one pass over a cut line finds: where its text ends (its first zero
// byte), the first and the last "*" of the text, and where "#", "%" and "$"
// stand in it (the first kMaxLineMarkers of them, and how many there are).
inline constexpr int kMaxLineMarkers = 16;

struct LineMarks {
    std::size_t length = 0;
    int firstStar = -1;
    int lastStar = -1;
    int markerCount = 0;
    int allMarkers = 0;
    std::uint32_t markers[kMaxLineMarkers] = {};

    void note(std::uint32_t starBits, std::uint32_t markBits, std::size_t base) {
        if (starBits != 0) {
            if (firstStar < 0) firstStar = static_cast<int>(base) + std::countr_zero(starBits);
            lastStar = static_cast<int>(base) + 31 - std::countl_zero(starBits);
        }
        for (; markBits != 0; markBits &= markBits - 1) {
            if (markerCount < kMaxLineMarkers) {
                markers[markerCount++] = static_cast<std::uint32_t>(base) + std::countr_zero(markBits);
            }
            ++allMarkers;
        }
    }
};

// Looks at the `n` bytes of a cut line once, sixteen at a time. With
// `endAtZero` the text ends at its first zero byte and nothing after it is
// noted.
LineMarks MarkLine(const char* text, std::size_t n, bool endAtZero) {
    LineMarks m;
    m.length = n;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i star = _mm_set1_epi8('*');
    const __m128i hash = _mm_set1_epi8('#');
    const __m128i percent = _mm_set1_epi8('%');
    const __m128i dollar = _mm_set1_epi8('$');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, star)));
        auto marks = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, hash), _mm_cmpeq_epi8(v, percent)), _mm_cmpeq_epi8(v, dollar))));
        const auto zeros = endAtZero ? static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))) : 0u;
        if (zeros != 0) {
            const int at = std::countr_zero(zeros);
            const std::uint32_t before = (std::uint32_t{1} << at) - 1;
            m.note(bits & before, marks & before, i);
            m.length = i + static_cast<std::size_t>(at);
            return m;
        }
        if ((bits | marks) != 0) m.note(bits, marks, i);
    }
#endif
    for (; i < n; ++i) {
        const char c = text[i];
        if (c == '\0' && endAtZero) {
            m.length = i;
            break;
        }
        if (c == '*' || c == '#' || c == '%' || c == '$') m.note(c == '*', c != '*', i);
    }
    return m;
}

class KeptLine {
public:
    KeptLine(const char* text, std::size_t length) : KeptLine(text, MarkLine(text, length, false)) {}

    // `marks` of MarkLine over the line's text.
    KeptLine(const char* text, const LineMarks& marks) : text_(text), view_(text, marks.length) {
        // Positions of "#", "%" and "$": every test for a text that begins
        // with one of them only needs to look there (usually just the first
        // character).
        const char* end = text + marks.length;
        for (int k = 0; k < marks.markerCount; ++k) {
            const char* at = text + marks.markers[k];
            const char marker = *at;
            markers_[markerCount_++] = marks.markers[k];
            if (at + 1 < end) noteFollower(marker, at[1]);
            unsigned char next[kIndexedChars];
            for (int c = 0; c < kIndexedChars; ++c) {
                next[c] = at + 1 + c < end ? static_cast<unsigned char>(at[1 + c]) : 0;
            }
            const int mark = MarkIndex(marker);
            candidates_[kA] |= candidatesAt(kIndexA, mark, next);
            candidates_[kB] |= candidatesAt(kIndexB, mark, next);
            candidates_[kC] |= candidatesAt(kIndexC, mark, next);
        }
        allMarkers_ = marks.allMarkers;
        candidates_[kA] |= kIndexA.always;
        candidates_[kB] |= kIndexB.always;
        candidates_[kC] |= kIndexC.always;
        if (allMarkers_ > kMaxMarkers) {
            // The tests then search the whole line; so does the walk.
            for (std::uint64_t& c : candidates_) c = ~std::uint64_t{0};
        }
    }

    const char* text() const { return text_; }
    std::string_view view() const { return view_; }
    // The entries of a block that may take the line (bit r: entry r).
    std::uint64_t candidates(BlockName block) const { return candidates_[block]; }

    bool contains(std::string_view needle) const {
        if ((needle[0] == '#' || needle[0] == '%' || needle[0] == '$') && allMarkers_ <= kMaxMarkers) {
            for (int m = 0; m < markerCount_; ++m) {
                if (matchesAt(markers_[m], needle)) return true;
            }
            return false;
        }
        return view_.find(needle) != std::string_view::npos;
    }

    // The needle at `position`; the first two characters are compared inline
    // because nearly every candidate differs there.
    bool matchesAt(std::size_t position, std::string_view needle) const {
        if (position + needle.size() > view_.size()) return false;
        if (view_[position] != needle[0]) return false;
        if (needle.size() > 1 && view_[position + 1] != needle[1]) return false;
        return std::memcmp(view_.data() + position, needle.data(), needle.size()) == 0;
    }

    bool hasFine() const { return cached(fine_, "FINE"); }
    bool hasLocal() const { return cached(local_, "LOCAL"); }
    bool hasCom() const { return cached(com_, ",COM"); }

    [[gnu::always_inline]] bool passes(const DispatchRow& row, const EngineRun& run) const {
        // Quick rejection: a text that begins with "#", "%" or "$" can only be
        // in the line where that character is followed by the text's second.
        const char first = row.text[0];
        if ((first == '#' || first == '%' || first == '$') && allMarkers_ <= kMaxMarkers &&
            !followed(first, row.text[1])) {
            return false;
        }
        if (row.requiredOption != Opt::None && !run.has(row.requiredOption)) return false;
        switch (row.test) {
        case Test::BeginsWith:
            if (!matchesAt(0, row.text)) return false;
            break;
        case Test::Contains:
            if (!contains(row.text)) return false;
            break;
        case Test::Chars4To7:
            if (view_.size() < 7 || view_.substr(3, 4) != row.text) return false;
            break;
        case Test::Chars5To8:
            if (view_.size() < 8 || view_.substr(4, 4) != row.text) return false;
            break;
        }
        if ((row.conditions & kHasFine) && !hasFine()) return false;
        if ((row.conditions & kNoCom) && hasCom()) return false;
        if ((row.conditions & kHasCom) && !hasCom()) return false;
        if ((row.conditions & kNoLocal) && hasLocal()) return false;
        if ((row.conditions & kHasCommaFine) && !contains(",FINE,")) return false;
        return true;
    }

private:
    static constexpr int kMaxMarkers = kMaxLineMarkers;
    static int markerIndex(char marker) { return marker == '#' ? 0 : marker == '%' ? 1 : 2; }
    void noteFollower(char marker, char next) {
        const auto c = static_cast<unsigned char>(next);
        followers_[markerIndex(marker)][c >> 6] |= std::uint64_t{1} << (c & 63);
    }
    bool followed(char marker, char next) const {
        const auto c = static_cast<unsigned char>(next);
        return (followers_[markerIndex(marker)][c >> 6] >> (c & 63)) & 1u;
    }
    std::uint64_t followers_[3][4] = {};
    std::uint64_t candidates_[kBlockCount] = {};
    static std::uint64_t candidatesAt(const BlockIndex& index, int mark, const unsigned char (&next)[kIndexedChars]) {
        return index.allows[0][mark][next[0]] & index.allows[1][mark][next[1]] & index.allows[2][mark][next[2]];
    }
    bool cached(signed char& slot, std::string_view needle) const {
        if (slot < 0) slot = view_.find(needle) != std::string_view::npos ? 1 : 0;
        return slot == 1;
    }

    const char* text_;
    std::string_view view_;
    std::size_t markers_[kMaxMarkers] = {};
    int markerCount_ = 0;
    int allMarkers_ = 0;
    mutable signed char fine_ = -1;
    mutable signed char local_ = -1;
    mutable signed char com_ = -1;
};

// The first entry of the block, in table order, that takes the line: its
// index, or -1.
template <std::size_t N>
int FirstTakingEntry(const EngineRun& run, const DispatchRow (&block)[N], BlockName name, const KeptLine& line) {
    std::uint64_t candidates = line.candidates(name);
    if constexpr (N < 64) candidates &= (std::uint64_t{1} << N) - 1;
    while (candidates != 0) {
        const int entry = std::countr_zero(candidates);
        candidates &= candidates - 1;
        if (line.passes(block[entry], run)) return entry;
    }
    return -1;
}

template <std::size_t N>
bool OfferToBlock(EngineRun& run, const DispatchRow (&block)[N], BlockName name, const KeptLine& line) {
    const int entry = FirstTakingEntry(run, block, name, line);
    if (entry < 0) return false;
    PerformAction(run, block[entry].action, line.text(), line.view().size());
    return true;
}

// The seconds of week of the header of RANGEA, PSRPOSA, RTKPOSA and BESTPOSA
// lines, kept for the matched-position extractors.
void HeaderSecondsStep(EngineRun& run, std::string_view line) {
    if (line.empty() || line[0] == '$') return;
    const std::string_view name = line.substr(1);
    if (!(name.starts_with("RANGEA") || name.starts_with("PSRPOSA") || name.starts_with("RTKPOSA") ||
          name.starts_with("BESTPOSA"))) {
        return;
    }
    const std::string_view head = line.substr(0, 100);
    if (head.find("UNKNOWN") != std::string_view::npos || head.find("LOCAL") != std::string_view::npos) return;
    std::size_t p = 0;
    for (int commas = 0; commas < 6; ++commas) {
        p = line.find(',', p);
        if (p == std::string_view::npos) return;
        ++p;
    }
    run.state.LastHeaderSeconds = textread::DoubleOf(line.substr(p));
}

void Dispatch(EngineRun& run, const KeptLine& line) {
    const bool generate = run.state.GenerateFlag != 0;
    if (!generate && OfferToBlock(run, kBlockA, kA, line)) return;
    HeaderSecondsStep(run, line.view());
    if (OfferToBlock(run, kBlockB, kB, line)) return;
    if (generate) return;
    OfferToBlock(run, kBlockC, kC, line);
}

}  // namespace

int IndexedEntry(const EngineRun& run, char block, std::string_view line) {
    const KeptLine kept(line.data(), line.size());
    switch (block) {
    case 'A': return FirstTakingEntry(run, kBlockA, kA, kept);
    case 'B': return FirstTakingEntry(run, kBlockB, kB, kept);
    case 'C': return FirstTakingEntry(run, kBlockC, kC, kept);
    default: return -1;
    }
}

namespace {

// The line tests of the read loop; true when the line goes to the dispatch.
// `marks` are MarkLine's of the line's text.
bool PassesLineTests(const EngineRun& run, const char* line, const LineMarks& marks) {
    const std::size_t length = marks.length;
    if (length == 0) return false;
    const char first = line[0];
    if (first != '#' && first != '$' && first != '%') return false;
    if (length >= kMaxKeptLineLength) return false;
    // The last "*" must stand after the first character (it always stands
    // before the end of the line it was found in).
    const int star = marks.lastStar;
    if (star < 1) return false;
    if (first != '$' && run.settings.crcFlag == 1 &&
        !CheckLogCrcOfZeroFreeLine(line, static_cast<int>(length), star, marks.firstStar)) {
        return false;
    }
    if (first == '$' && run.settings.nmeaCrcFlag == 1 &&
        !CheckNmeaChecksum(line, static_cast<int>(length), star)) {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Read loop

// Cuts the log into lines as it arrives, piece by piece. Each piece is read
// straight behind the uncut rest of the previous one, and every line is
// tested and extracted where it lies in that buffer.
class LineCutter {
public:
    LineCutter(EngineRun& run, const ExtractionHooks& hooks, std::size_t pieceBytes)
        : run_(run), hooks_(hooks), pieceBytes_(std::max<std::size_t>(1, pieceBytes)),
          work_(std::max(kWorkBufferSize, pieceBytes_ + kLogFrameBufferSize) + 2) {}

    std::size_t pieceBytes() const { return pieceBytes_; }

    // Room for the next piece of `size` bytes behind the uncut rest; the
    // caller fills it and hands over how many bytes it put there.
    unsigned char* room(std::size_t size) {
        if (used_ + size > work_.size()) {
            // A carried tail that never completes (a binary frame header with
            // a length that does not fit) cannot grow without bound: drop it.
            used_ = 0;
        }
        return work_.data() + used_;
    }
    void filled(std::size_t size) {
        used_ += size;
        cut(false);
    }

    // The end of the log: a last line without a line end is completed with
    // one, so it is extracted like every other line.
    void finish() {
        if (used_ == 0 || stopped()) return;
        if (work_[used_ - 1] != '\r') {
            *room(1) = '\n';
            ++used_;
        }
        cut(true);
    }

    // The caller asked the run to stop (between pieces, so after a whole line).
    bool stopped() const { return hooks_.stop != nullptr && hooks_.stop->load(std::memory_order_relaxed); }

private:
    // A CR as the last byte of the data may be the first half of a CR LF
    // whose LF comes with the next piece: it waits for it unless the log
    // has ended, so a line end is never split by the piece size.
    void cut(bool final) {
        const std::size_t usable = (!final && used_ > 0 && work_[used_ - 1] == '\r') ? used_ - 1 : used_;
        std::size_t position = 0;
        while (position < usable) {
            unsigned char* const data = work_.data() + position;
            const unsigned char* next = data;
            std::uint32_t remaining = static_cast<std::uint32_t>(usable - position);
            LogFrameSpan span;
            int kind = 0;
            const int result = FindLogFrame(data, remaining, next, span, kind);
            if (result == 0 || result == -1) break;
            position = static_cast<std::size_t>(next - work_.data());
            // A binary frame (its first byte is no line start) and a cut
            // without text fail the first line test.
            if (span.binary || span.length == 0) continue;
            char* const text = reinterpret_cast<char*>(data + span.from);
            const LineMarks marks = MarkLine(text, span.length, true);
            if (!PassesLineTests(run_, text, marks)) continue;
            if (hooks_.onKeptLine) hooks_.onKeptLine(std::string_view(text, marks.length));
            // The extractors read a zero-terminated line: the byte behind the
            // text (the next line's first, or the room behind the data) is
            // lent for the terminating zero while the line is dispatched.
            char* const behind = text + marks.length;
            const char kept = *behind;
            *behind = '\0';
            Dispatch(run_, KeptLine(text, marks));
            *behind = kept;
        }
        // The uncut rest moves to the front and is carried into the next piece.
        if (position > 0) {
            std::memmove(work_.data(), work_.data() + position, used_ - position);
            used_ -= position;
        }
    }

    EngineRun& run_;
    const ExtractionHooks& hooks_;
    std::size_t pieceBytes_;
    std::vector<unsigned char> work_;
    std::size_t used_ = 0;
};

// False for a path that names something other than a regular file.
bool IsRegularFileOrAbsent(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return true;  // the opener reports it
    return S_ISREG(st.st_mode);
}

// False when the log cannot be opened; `end` tells whether it was read
// whole, a read failed partway (`error` its errno), or it was cut, grown,
// written anew, removed or replaced while it was read.
bool ReadLog(EngineRun& run, const std::string& logPath, const ExtractionBufferSizes& sizes,
             const ExtractionHooks& hooks, platform::ReadEnd& end, int& error) {
    platform::FileMapping mapping;
    if (!mapping.open(logPath)) return false;
    const std::uint64_t fileSize = mapping.size();
    std::uint64_t viewBytes = sizes.viewBytes;
    if (viewBytes == 0) viewBytes = kGranulesPerView * platform::FileMapping::allocationGranularity();
    LineCutter cutter(run, hooks, sizes.pieceBytes);
    // The log is taken a view at a time, each view in pieces that are read
    // straight into the cutter's buffer: every byte is copied once and looked
    // at once, and reading costs less than mapping it.
    end = platform::ReadEnd::Whole;
    bool shortRead = false;
    for (std::uint64_t offset = 0; offset < fileSize && !shortRead && !cutter.stopped(); offset += viewBytes) {
        const std::uint64_t viewLength = std::min(viewBytes, fileSize - offset);
        for (std::uint64_t within = 0; within < viewLength; within += cutter.pieceBytes()) {
            if (cutter.stopped()) break;
            const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(cutter.pieceBytes(), viewLength - within));
            const std::size_t got = mapping.read(offset + within, cutter.room(piece), piece, &error);
            if (got > 0) cutter.filled(got);
            if (got != piece) {
                shortRead = true;  // a piece that cannot be read ends the reading
                break;
            }
        }
        // Also a cut the reading has not reached yet, and a file that was
        // removed or replaced: what follows would not be the log's.
        if (mapping.changed()) {
            end = platform::ReadEnd::Changed;
            break;
        }
    }
    if (end == platform::ReadEnd::Whole && mapping.changed()) end = platform::ReadEnd::Changed;
    // A short read of a file that did not change is a read that failed (the
    // file ended before the size it had is one that changed).
    if (end == platform::ReadEnd::Whole && shortRead) {
        end = platform::ReadEnd::Failed;
        if (error == 0) error = EIO;
    }
    // The last line of a log not read whole is not completed as if it ended there.
    if (end == platform::ReadEnd::Whole) cutter.finish();
    return true;
}

}  // namespace
}  // namespace engine

ExtractionOutcome RunExtractionEngine(int argc, const char* const* argv, const ExtractionSettings& settings,
                                      ExtractionState& state, const ExtractionBufferSizes& sizes,
                                      const ExtractionHooks& hooks) {
    using namespace engine;
    if (argc < 2 || argv == nullptr) {
        PrintUsage();
        return ExtractionOutcome::UsageShown;
    }
    EngineRun run(settings, state);
    ScanOptions(run, argc, argv);
    if (run.outputCount == 0) {
        std::fputs("no out file !\n", stdout);
        return ExtractionOutcome::NoOutputFile;
    }

    const std::string logPath = (argc > 2 && argv[2]) ? argv[2] : "";
    std::FILE* inputTest = nullptr;
    // Only a regular file is a log: opening a FIFO or a device could block
    // for ever, a folder has no lines.
    if (IsRegularFileOrAbsent(logPath)) OpenDataFile(0, logPath, inputTest);
    OpenOptionTables(run, argv[0], state.GenerateFlag != 0);

    platform::ReadEnd end = platform::ReadEnd::Whole;
    int readError = 0;
    const bool read = inputTest != nullptr && ReadLog(run, logPath, sizes, hooks, end, readError);
    if (read) *run.headerPendingFlag() = 1;

    if (inputTest != nullptr) std::fclose(inputTest);
    CloseAll(run, hooks);
    if (read && end != platform::ReadEnd::Whole) {
        if (hooks.onLogNotReadWhole) hooks.onLogNotReadWhole(pages::LogReadLoss(logPath, end, readError));
        return end == platform::ReadEnd::Changed ? ExtractionOutcome::LogChanged : ExtractionOutcome::LogReadFailed;
    }
    if (read && hooks.stop != nullptr && hooks.stop->load()) return ExtractionOutcome::Stopped;
    return read ? ExtractionOutcome::Extracted : ExtractionOutcome::LogNotReadable;
}
