// The dispatch index against a plain walk: for a line made for every entry of
// the three dispatch blocks, near misses of each, lines with many marks and
// random mixtures, the entry the indexed dispatch chooses is the first entry
// in table order whose test and conditions hold, under several option sets.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/extraction/extraction_state.h"
#include "app/pages/accuracy/engine_dispatch.h"
#include "app/pages/accuracy/engine_run.h"

namespace {

using engine::DispatchRow;
using engine::Opt;
using engine::Test;

bool Has(std::string_view line, std::string_view word) { return line.find(word) != std::string_view::npos; }

// One entry's test and conditions, read literally.
bool Takes(const DispatchRow& row, std::string_view line, const std::array<bool, engine::kOptCount>& given) {
    // The option test comes first, so a row whose option was not given is out whatever the line
    // says. Rows with Opt::None skip the lookup. For the others the enum value is the index into
    // the flags, so it has to lie below kOptCount.
    if (row.requiredOption != Opt::None && !given[static_cast<int>(row.requiredOption)]) return false;
    bool test = false;
    switch (row.test) {
    case Test::BeginsWith: test = line.starts_with(row.text); break;
    case Test::Contains: test = Has(line, row.text); break;
    // The places count from 1, so characters 4 to 7 start at index 3: "$GNGGAH" gives "GGAH". The
    // length check has to stand first, because substr throws when its start lies past the end of
    // the line. A row text that is not four characters long cannot match here.
    case Test::Chars4To7: test = line.size() >= 7 && line.substr(3, 4) == row.text; break;
    case Test::Chars5To8: test = line.size() >= 8 && line.substr(4, 4) == row.text; break;
    }
    if (!test) return false;
    // The conditions are bits, and those set must all hold; a row with none set passes on its test
    // alone. "FINE" is also found inside "FINESTEERING", while ",FINE," needs the word as a whole
    // field. ",COM" with its comma does not match ",ICOM1".
    if ((row.conditions & engine::kHasFine) && !Has(line, "FINE")) return false;
    if ((row.conditions & engine::kNoCom) && Has(line, ",COM")) return false;
    if ((row.conditions & engine::kHasCom) && !Has(line, ",COM")) return false;
    if ((row.conditions & engine::kNoLocal) && Has(line, "LOCAL")) return false;
    if ((row.conditions & engine::kHasCommaFine) && !Has(line, ",FINE,")) return false;
    return true;
}

// Taking the table by reference to an array lets N follow the table's size. The first row that
// takes the line wins, so the order of the table decides between overlapping rows. The result is
// the zero-based row, or -1 when no row takes the line, in the form the indexed choice is compared
// with.
template <std::size_t N>
int PlainWalk(const DispatchRow (&block)[N], std::string_view line, const std::array<bool, engine::kOptCount>& given) {
    for (std::size_t r = 0; r < N; ++r) {
        if (Takes(block[r], line, given)) return static_cast<int>(r);
    }
    return -1;
}

// A text that several rows share appears once for each of them, which also makes it likelier to be
// drawn in the random mixtures.
std::vector<std::string_view> AllTexts() {
    std::vector<std::string_view> texts;
    for (const auto& row : engine::kBlockA) texts.push_back(row.text);
    for (const auto& row : engine::kBlockB) texts.push_back(row.text);
    for (const auto& row : engine::kBlockC) texts.push_back(row.text);
    return texts;
}

// The places a row's text stands in a line that should pass its test.
std::vector<std::string> PlacedLines(const DispatchRow& row, std::string_view tail) {
    const std::string text(row.text);
    std::vector<std::string> lines;
    switch (row.test) {
    case Test::BeginsWith:
        lines.push_back(text + std::string(tail));
        lines.push_back("#" + text + std::string(tail));  // one place late
        break;
    case Test::Contains:
        lines.push_back(text + std::string(tail));
        lines.push_back("#AB;" + text + std::string(tail));
        // The text stands behind the tail here, after its "\r\n" where it has one, so a search
        // that stopped at the line end would miss it.
        lines.push_back(std::string(tail) + text);
        break;
    case Test::Chars4To7:
        // "$GP" fills the first three places, so the text begins exactly at the fourth. In the
        // next case "$PQX" does the same for the fifth. The shifted lines must fail this row's
        // test, though another row may still take them.
        lines.push_back("$GP" + text + std::string(tail));
        lines.push_back("$G" + text + std::string(tail));   // one place early
        lines.push_back("$GPX" + text + std::string(tail));  // one place late
        break;
    case Test::Chars5To8:
        lines.push_back("$PQX" + text + std::string(tail));
        lines.push_back("$PQ" + text + std::string(tail));
        lines.push_back("$PQXY" + text + std::string(tail));
        break;
    }
    return lines;
}

// Near misses of a text: every character changed, dropped or doubled, the
// last one cut, and the text in lower case.
std::vector<std::string> NearMisses(std::string_view text) {
    // A text of n characters gives 3n + 2 misses, 14 for "GGA,". Some may equal the text of
    // another row, so a miss promises no particular result, and the tests ask only that the two
    // ways of choosing agree.
    std::vector<std::string> misses;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string changed(text);
        changed[i] = static_cast<char>(changed[i] + 1);
        misses.push_back(changed);
        std::string dropped(text);
        dropped.erase(i, 1);
        misses.push_back(dropped);
        std::string doubled(text);
        doubled.insert(i, 1, text[i]);
        misses.push_back(doubled);
    }
    misses.emplace_back(text.substr(0, text.size() - 1));
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    misses.push_back(lower);
    return misses;
}

class DispatchIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        TheExtractionState().ResetAll();
        optionSets_.push_back({});  // no option
        std::array<bool, engine::kOptCount> all{};
        all.fill(true);
        optionSets_.push_back(all);
        // Each row of block B is taken to name an option: its enum value is used as an index
        // without a check for Opt::None, unlike the loop over block C.
        for (const auto& row : engine::kBlockB) {  // just one block-B option
            std::array<bool, engine::kOptCount> one{};
            one[static_cast<int>(row.requiredOption)] = true;
            optionSets_.push_back(one);
        }
        for (const auto& row : engine::kBlockC) {
            // Opt::None has no flag of its own to set, and the empty option set already covers
            // these rows.
            if (row.requiredOption == Opt::None) continue;
            std::array<bool, engine::kOptCount> one{};
            one[static_cast<int>(row.requiredOption)] = true;
            optionSets_.push_back(one);
        }
    }
    void TearDown() override { TheExtractionState().ResetAll(); }

    // The indexed choice equals the plain walk in every block and under every
    // option set.
    void ExpectSameChoice(const std::string& line) {
        // A new run for each option set keeps one set's flags out of the next. A failed ASSERT
        // leaves just this helper, so callers have to look at HasFatalFailure() to stop.
        for (const auto& given : optionSets_) {
            engine::EngineRun run(settings_, TheExtractionState());
            run.given = given;
            ASSERT_EQ(engine::IndexedEntry(run, 'A', line), PlainWalk(engine::kBlockA, line, given)) << "A: " << line;
            ASSERT_EQ(engine::IndexedEntry(run, 'B', line), PlainWalk(engine::kBlockB, line, given)) << "B: " << line;
            ASSERT_EQ(engine::IndexedEntry(run, 'C', line), PlainWalk(engine::kBlockC, line, given)) << "C: " << line;
        }
    }

    ExtractionSettings settings_;
    std::vector<std::array<bool, engine::kOptCount>> optionSets_;
};

// Line endings that make every condition hold or fail.
const char* const kTails[] = {
    ",COM1,0,55.0,FINESTEERING,2200,1.000,0,0,0;1,2*00000000\r\n",
    ",ICOM1,0,55.0,FINE,2200,1.000,0,0,0;LOCAL,2*00000000\r\n",
    ",USB1,0,55.0,COARSE,2200,1.000,0,0,0;1,2*00000000\r\n",
    ",USB1,0,55.0,FINESTEERING,2200,1.000;1,2*00000000\r\n",
    ",COM2,0,FINE,;1*00\r\n",
    "",
};

TEST_F(DispatchIndexTest, EveryEntryIsChosenAsThePlainWalkChoosesIt) {
    // Every entry is the choice for at least one of its lines: no entry is
    // shadowed by an earlier one, so each is really exercised.
    auto everyRow = [&](const auto& block, char name) {
        for (std::size_t r = 0; r < std::size(block); ++r) {
            const DispatchRow& row = block[r];
            bool chosen = false;
            for (const char* tail : kTails) {
                for (const std::string& line : PlacedLines(row, tail)) {
                    ExpectSameChoice(line);
                    // This return ends the lambda and not the test. The calls for the later blocks
                    // still start, but they stop after their first line because the failure stays
                    // recorded.
                    if (HasFatalFailure()) return;
                    // One line under one option set is enough to count a row as chosen, since the
                    // misplaced lines and unfit tails are expected to miss it.
                    for (const auto& given : optionSets_) chosen = chosen || PlainWalk(block, line, given) == static_cast<int>(r);
                }
            }
            EXPECT_TRUE(chosen) << "entry " << row.id << " of block " << name << " is never chosen";
        }
    };
    everyRow(engine::kBlockA, 'A');
    everyRow(engine::kBlockB, 'B');
    everyRow(engine::kBlockC, 'C');
}

TEST_F(DispatchIndexTest, NearMissesAreChosenAsThePlainWalkChoosesThem) {
    auto everyRow = [&](const auto& block) {
        for (const DispatchRow& row : block) {
            for (const std::string& miss : NearMisses(row.text)) {
                // The copy lets PlacedLines put the miss where this row's test would look. The
                // table keeps its real text, and both ways of choosing still work on that.
                DispatchRow altered = row;
                altered.text = miss;
                // Dropping the character of a one-letter text leaves nothing, and an empty text is
                // no near miss.
                if (miss.empty()) continue;
                for (const char* tail : {kTails[0], kTails[2]}) {
                    for (const std::string& line : PlacedLines(altered, tail)) {
                        ExpectSameChoice(line);
                        if (HasFatalFailure()) return;
                    }
                }
            }
        }
    };
    everyRow(engine::kBlockA);
    everyRow(engine::kBlockB);
    everyRow(engine::kBlockC);
}

TEST_F(DispatchIndexTest, LinesWithManyMarksAreChosenAsThePlainWalkChoosesThem) {
    // Past sixteen "#", "%" and "$" marks the tests search the whole line.
    for (const std::string_view text : AllTexts()) {
        // The counts lie on both sides of the limit of sixteen: one below, the limit itself, one
        // above and far above.
        for (int marks : {15, 16, 17, 40}) {
            std::string noise;
            for (int k = 0; k < marks; ++k) noise += (k % 3 == 0 ? "#X" : k % 3 == 1 ? "%Y" : "$Z");
            ExpectSameChoice(noise + std::string(text) + kTails[0]);
            ExpectSameChoice(std::string(text) + noise + ",FINE,LOCAL,COM");
            // The text is split after two characters with the noise between them, as "GG" and "A,"
            // for "GGA,". This needs texts of at least two characters, because substr(2) throws on
            // a shorter one.
            ExpectSameChoice(std::string(text).substr(0, 2) + noise + std::string(text).substr(2));
            if (HasFatalFailure()) return;
        }
    }
}

TEST_F(DispatchIndexTest, RandomMixturesAreChosenAsThePlainWalkChoosesThem) {
    const std::vector<std::string_view> texts = AllTexts();
    const std::string_view pieces[] = {",",     ";",     "FINE", ",FINE,", ",COM",   "LOCAL", "#",  "%",
                                       "$",     "GP",    "A,",   "1.5",    "*",      "\r\n",  "RTK", "GGA,"};
    // The fixed seed and plain remainders, instead of a library distribution, give the same 4000
    // lines on every run, so a failure can be repeated.
    std::mt19937 random(19);
    for (int n = 0; n < 4000; ++n) {
        std::string line;
        const int parts = 1 + static_cast<int>(random() % 6);
        for (int k = 0; k < parts; ++k) {
            if (random() % 2 == 0) {
                const std::string_view text = texts[random() % texts.size()];
                // About one text in three loses its front: the start is drawn from 0 to size - 1,
                // so at least one character is left. An empty row text would make the remainder
                // divide by zero.
                const std::size_t from = random() % 3 == 0 ? random() % text.size() : 0;
                line += text.substr(from);
            } else {
                line += pieces[random() % std::size(pieces)];
            }
        }
        ExpectSameChoice(line);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
