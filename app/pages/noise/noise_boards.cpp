/*
 * Fixed tables turn a selected row number into the names, sub-folders and program files a noise
 * job needs. The functions keep no state between calls, so they may be called in any order.
 * Positions in the tables are the row numbers themselves, except in the production table, which
 * stores its number in each entry and is searched. A row outside a table yields a fallback value
 * instead of an out-of-range read.
 */
#include "app/pages/noise/noise_boards.h"

namespace noise {

// An entry's position is its row number, so inserting one shifts the later rows away from the
// numbers tested below and stored in the production table.
const char* const kBoardTypeRows[kBoardRowCount] = {
    "KA150",  "KA120",  "Novatel", "KA131",   "KA160",         "KA132",  "KA122", "INS",    "KA172",
    "KE220",  "KE200",  "KE202",   "KA178",   "KI400",         "KE210",  "KE212", "KA142",  "KA110",
    "KE212D", "KA178M", "TORM-B",  "KY5100",  "KQ61000",       "KA178m-Custom",   "KE230L", "KE240",
    "KE242",  "KI410",  "KE230",   "KE230L_RAWDATA",           "KE241",  "KE240H", "KED242",
};
const char* const kSceneRows[2] = {"Static", "Dynamic"};
const char* const kNoiseTypeRows[5] = {"ALL", "L2C", "L2P", "L5", "KA120"};
const char* const kBaseStationRows[2] = {"KORVANA", "TRIMBLE"};

const char* BoardSuffix(int row) {
    static const char* const kSuffixes[19] = {
        "-KA150", "-KA120", "-Novatel", "-KA131", "-KA150", "-KA132", "-KA122", "-INS",  "-KA172", "-KE220",
        "-KE200", "-KE202", "-KA178",   "-KI400", "-KE210", "-KE212", "-KA142", "-KA110", "-KE212D",
    };
    // Row 18 gives "-KE212D"; row 19 and -1 both give null, so a caller has to test the result
    // before making a string of it.
    return row >= 0 && row < 19 ? kSuffixes[row] : nullptr;
}

std::vector<SystemPairFolder> NoiseJobFolders(int boardRow) {
    if (boardRow == 1) return {{"GPSBD2", '3'}};
    if (boardRow == 6) return {{"GPSGLO", '1'}};
    return {{"GPSGAL", '4'}, {"BD2GLO", '5'}};
}

// The number of folders also steers the noise batch: MfgNoiseBatchText writes the Haldune line
// only when there is not exactly one, so a row 1 job never runs that tool.
std::vector<SystemPairFolder> MfgJobFolders(int boardRow) {
    if (boardRow == 1) return {{"GPSBD2", '3'}};
    return {{"GPSGAL", '4'}, {"BD2GLO", '5'}};
}

namespace {
// Runs parallel to kNoiseTypeRows: both must keep the same order.
const char* const kVariants[5] = {"Trevanik.exe", "Trevanik_L2C.exe", "Trevanik_L2P.exe", "Trevanik_L5.exe",
                                  "Trevanik_KA120.exe"};
}  // namespace

std::string NoiseProcessorExe(int row, bool sbasIrnss, const std::string& previous) {
    // The flag counts for row 0 alone; row 2 gives "Trevanik_L2P.exe" with or without it.
    if (row == 0 && sbasIrnss) return "Trevanik_IRNSS_SBAS.exe";
    return row >= 0 && row < 5 ? kVariants[row] : previous;
}

std::string MfgProcessorExe(int row, const std::string& previous) {
    return row >= 0 && row < 5 ? kVariants[row] : previous;
}

std::string NoiseBoardText(int row) {
    if (row == 1 || row == 3 || (row >= 5 && row <= 23)) return kBoardTypeRows[row];
    return "KE250";
}

// Rows 0, 2 and 4 have no entry, so index 4 with the text "KA160" ends at the fallback of
// ResolveMfgBoard.
const MfgBoard kMfgBoardTable[31] = {
    {1, "KA120", true, false, false, false},          {3, "KA131", false, false, false, false},
    {5, "KA132", false, false, false, false},         {6, "KA122", true, false, false, false},
    {7, "INS", false, false, false, false},           {8, "KA172", false, true, false, false},
    {9, "KE220", false, false, false, false},         {10, "KE200", false, false, false, false},
    {11, "KE202", false, true, false, false},         {12, "KA178", false, false, false, false},
    {13, "KI400", false, false, false, false},        {14, "KE210", false, false, false, false},
    {15, "KE212", false, true, false, false},         {16, "KA142", false, true, false, false},
    {17, "KA110", false, false, false, false},        {18, "KE212D", false, true, false, false},
    {19, "KA178M", false, false, false, false},       {20, "TORM-B", false, false, true, false},
    {21, "KY5100", false, true, false, false},        {22, "KQ61000", false, true, false, false},
    {23, "KA178m-Custom", false, false, false, false}, {24, "KE230L", false, false, false, false},
    {25, "KE240", false, false, false, true},         {26, "KE242", false, true, false, true},
    {27, "KI410", false, false, false, false},        {28, "KE230", false, false, false, false},
    {29, "KE230_RAW", false, false, false, false},    {30, "KE241", false, false, false, true},
    {31, "KE240H", false, false, false, true},        {32, "KED242", false, true, false, true},
    {33, "KED230", false, false, false, true},
};

MfgBoard ResolveMfgBoard(int boardIndex, const std::string& boardText) {
    // Either match is enough and the first entry wins: index 26 with the text "KA120" returns row
    // 1, not row 26.
    for (const MfgBoard& board : kMfgBoardTable)
        if (boardIndex == board.row || boardText == board.name) return board;
    return {0, "KA150", false, false, false, false};
}

}  // namespace noise
