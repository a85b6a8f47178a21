/*
 * Turns the words that text logs spell out into the numbers that records hold, using constant
 * tables and small search functions over them. Exact lookups go through lookupWord, which compares
 * row by row; the datum search returns a position instead of a stored value, and the satellite
 * status search looks for table entries inside the given word. The header scans use the time
 * status, port and time reference tables. The tables are constant, so calls share no changing
 * state and may come in any order.
 */
#include "decoder/logs/log_enums.h"

namespace sarnel {
namespace {

// No row holds 0, so a 0 from timeStatusFromName means the word was not found, while the word
// UNKNOWN itself gives 20. The largest value, 201, still fits the byte that the header images
// store it in.
constexpr LogWord kTimeStatusRows[] = {
    {"UNKNOWN", 20},         {"APPROXIMATE", 60},  {"COARSEADJUSTING", 80},     {"COARSE", 100},
    {"COARSESTEERING", 120}, {"FREEWHEELING", 130}, {"FINEADJUSTING", 140},     {"FINE", 160},
    {"FINEBACKUPSTEERING", 170}, {"FINESTEERING", 180}, {"SATTIME", 200},       {"LOCAL", 201},
};

// GPS is 0 here, the same number lookupWord gives by default for a missing word. scanHeaderA
// therefore passes kUnknownTimeReference as the absent value.
constexpr LogWord kTimeReferenceRows[] = {{"GPS", 0}, {"BDS1", 1}, {"BDS2", 2}};

// ICOM1 also opens ICOM10 to ICOM14, so these rows need the whole-word comparison of lookupWord; a
// prefix search would depend on row order. Values must stay below 256, since scanHeaderB narrows
// them to a byte.
constexpr LogWord kPortRows[] = {
    {"COM1", 1},      {"COM2", 2},      {"COM3", 3},      {"ALL", 8},       {"XCOM1", 9},
    {"XCOM2", 10},    {"USB1", 13},     {"USB2", 14},     {"USB3", 15},     {"AUX", 16},
    {"XCOM3", 17},    {"COM1_30", 62},  {"ICOM9", 73},    {"ICOM10", 74},   {"ICOM11", 75},
    {"ICOM12", 76},   {"ICOM13", 77},   {"ICOM14", 78},   {"ICOM1", 161},   {"ICOM2", 162},
    {"ICOM3", 163},   {"ICOM4", 164},   {"ICOM5", 165},   {"ICOM6", 166},   {"ICOM7", 167},
    {"ICOM8", 168},   {"THISPORT", 192},
};

constexpr LogWord kSolutionStatusRows[] = {
    {"SOL_COMPUTED", 0}, {"INSUFFICIENT_OBS", 1}, {"NO_CONVERGENCE", 2}, {"SINGULARITY", 3},
    {"COV_TRACE", 4},    {"TEST_DIST", 5},        {"COLD_START", 6},     {"V_H_LIMIT", 7},
    {"VARIANCE", 8},     {"RESIDUALS", 9},        {"DELTA_POS", 10},     {"NEGATIVE_VAR", 11},
    {"INTEGRITY_WARNING", 13}, {"PENDING", 18},   {"INVALID_FIX", 19},   {"UNAUTHORIZED", 20},
    {"ANTENNA_WARNING", 21},
};

constexpr LogWord kPositionTypeRows[] = {
    {"NONE", 0},            {"FIXEDPOS", 1},        {"FIXEDHEIGHT", 2},     {"DOPPLER_VELOCITY", 8},
    {"SINGLE", 16},         {"PSRDIFF", 17},        {"SBAS", 18},           {"PROPAGATED", 19},
    {"OMNISTAR", 20},       {"L1_FLOAT", 32},       {"IONOFREE_FLOAT", 33}, {"NARROW_FLOAT", 34},
    {"L1_INT", 48},         {"WIDE_INT", 49},       {"NARROW_INT", 50},     {"RTK_DIRECT_INS", 51},
    {"INS", 52},            {"INS_PSRSP", 53},      {"INS_PSRDIFF", 54},    {"INS_RTKFLOAT", 55},
    {"INS_RTKFIXED", 56},   {"OMNISTAR_HP", 64},    {"OMNISTAR_XP", 65},    {"CDGPS", 66},
    {"PPP_CONVERGING", 68}, {"PPP", 69},            {"PPP_BASIC_CONVERGING", 77}, {"PPP_BASIC", 78},
};

// Several words also stand in kPositionTypeRows with other numbers: L1_FLOAT is 3 here and 32
// there, NARROW_INT 16 here and 50 there. The two tables cannot be merged or swapped.
constexpr LogWord kSolutionTypeRows[] = {
    {"UNDEFINED", 0},         {"L3_FLOAT", 1},          {"L2_FLOAT", 2},          {"L1_FLOAT", 3},
    {"IONOFREE_FLOAT", 4},    {"NARROW_FLOAT_L23", 5},  {"NARROW_FLOAT_L13", 6},  {"NARROW_FLOAT", 7},
    {"NARROW_FLOAT_L123", 8}, {"WIDE_INT", 9},          {"L3_INT", 10},           {"L2_INT", 11},
    {"L1_INT", 12},           {"IONOFREE_DISCRETE", 13}, {"NARROW_INT_L23", 14},  {"NARROW_INT_L13", 15},
    {"NARROW_INT", 16},       {"REFERENCE", 20},
};

// Looked for as substrings, in this order; the first entry found decides.
constexpr LogWord kSatelliteStatusRows[] = {
    {"GOOD", 0},            {"BADHEALTH", 1},      {"OLDEPHEMERIS", 2},  {"ECCENTRICANOMALY", 3},
    {"TRUEANOMALY", 4},     {"SATCOORDINATEERROR", 5}, {"ELEVATIONERROR", 6}, {"MISCLOSURE", 7},
    {"NODIFFCORR", 8},      {"NOEPHEMERIS", 9},    {"INVALIDIODE", 10},  {"LOCKEDOUT", 11},
    {"LOWPOWER", 12},       {"OBSL2", 13},         {"NOIONOCORR", 16},   {"NOTUSED", 17},
    {"OBSL1", 18},          {"OBSE1", 19},         {"OBSL5", 20},        {"OBSE5", 21},
    {"OBSB2", 22},          {"OBSB1", 23},         {"OBSB3", 24},        {"NOSIGNALMATCH", 25},
    {"SUPPLEMENTARY", 26},  {"NA", 99},            {"BAD_INTERGRITY", 100}, {"LOSSSOFLOCK", 101},
    {"NOAMBIGUITY", 102},
};

// A datum word's number is its place in this list.
constexpr std::string_view kDatumRows[] = {
    "ERROR", "ADIND", "ARC50", "ARC60", "AGD66", "AGD84", "BUKIT", "ASTRO", "CHATM", "CARTH",
    "CAPE", "DJAKA", "EGYPT", "ED50", "ED79", "GUNSG", "GEO49", "GRB36", "GUAM", "HAWAII",
    "KAUAI", "MAUI", "OAHU", "HERAT", "HJORS", "HONGK", "HUTZU", "INDIA", "IRE65", "KERTA",
    "KANDA", "LIBER", "LUZON", "MINDA", "MERCH", "NAHR", "NAD83", "CANADA", "ALASKA", "NAD27",
    "CARIBB", "MEXICO", "CAMER", "MINNA", "OMAN", "PUERTO", "QORNO", "ROME", "CHUA", "SAM56",
    "SAM69", "CAMPO", "SACOR", "YACAR", "TANAN", "TIMBA", "TOKYO", "TRIST", "VITI", "WAK60",
    "WGS72", "WGS84", "ZANDE", "USER", "CSRS", "ADIM", "ARSM", "ENW", "HTN", "INDB",
    "INDI", "IRL", "LUZA", "LUZB", "NAHC", "NASP", "OGBM", "OHAA", "OHAB", "OHAC",
    "OHAD", "OHIA", "OHIB", "OHIC", "OHID", "TIL", "TOYM",
};
// Inserting or removing a word shifts the number of every word behind it, for example WGS84 at 61,
// and this check then stops the build. It does not notice two words that changed places.
static_assert(std::size(kDatumRows) == 87);

}  // namespace

// These spans only view the arrays above, which live as long as the program. A const at namespace
// scope would be local to this source file; the extern declarations in the included header make
// the spans visible to other files.
const std::span<const LogWord> TimeStatus{kTimeStatusRows};
const std::span<const LogWord> TimeReference{kTimeReferenceRows};
const std::span<const LogWord> PortName{kPortRows};
const std::span<const LogWord> SolutionStatus{kSolutionStatusRows};
const std::span<const LogWord> PositionType{kPositionTypeRows};
const std::span<const LogWord> SolutionType{kSolutionTypeRows};
const std::span<const LogWord> SatelliteStatus{kSatelliteStatusRows};
const std::span<const std::string_view> Datum{kDatumRows};

// An empty word, such as a header field that was never read into its zeroed buffer, equals no row
// and so gives the absent value.
uint32_t lookupWord(std::span<const LogWord> table, std::string_view word, uint32_t absent) {
    for (const LogWord& row : table) {
        if (row.word == word) return row.value;
    }
    return absent;
}

uint32_t timeStatusFromName(std::string_view word) { return lookupWord(kTimeStatusRows, word); }
uint32_t portFromName(std::string_view word) { return lookupWord(kPortRows, word); }
// An unknown word gives 0, which is also the number of SOL_COMPUTED. A caller that must tell the
// two apart can call lookupWord with its own absent value.
uint32_t solStatusFromName(std::string_view word) { return lookupWord(kSolutionStatusRows, word); }
uint32_t posTypeFromName(std::string_view word) { return lookupWord(kPositionTypeRows, word); }
uint32_t solTypeFromName(std::string_view word) { return lookupWord(kSolutionTypeRows, word); }

uint32_t datumFromName(const char* word) {
    // Building a string_view from a null pointer is undefined, so this test has to come first. The
    // result 0 is also the place of ERROR.
    if (word == nullptr) return 0;
    const std::string_view w(word);
    for (size_t i = 0; i < std::size(kDatumRows); ++i) {
        if (kDatumRows[i] == w) return static_cast<uint32_t>(i);
    }
    return 0;
}

// The search runs from the table into the word, so extra characters around an entry do not matter,
// but row order does. NOSIGNALMATCH contains NA, and gives 25 instead of 99 only because its own
// row stands earlier. A new entry that contains another one must go before it.
uint32_t satStatusFromName(std::string_view word) {
    for (const LogWord& row : kSatelliteStatusRows) {
        if (word.find(row.word) != std::string_view::npos) return row.value;
    }
    return 0;
}

}  // namespace sarnel
