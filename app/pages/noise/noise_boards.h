// The "Noise" page's board rows and what they choose: the rows of its
// board-type combo, the suffix a listed log shows, the sub-folders and
// system pairs of a noise job, the noise processor variant of a noise type,
// the board name handed to the plotter, and the production-line board table.
#pragma once

#include <string>
#include <vector>

namespace noise {

// Rows of the board-type combo (1005), in order.
inline constexpr int kBoardRowCount = 33;
extern const char* const kBoardTypeRows[kBoardRowCount];
// Rows of the "Scene", "NoiseType" and "BaseStation" combos.
extern const char* const kSceneRows[2];
extern const char* const kNoiseTypeRows[5];
extern const char* const kBaseStationRows[2];

// The suffix column 1 of a listed log shows after its name for a board row;
// null for rows without one (19 and later, or no row).
const char* BoardSuffix(int boardRow);

// One sub-folder of a noise job and the system-pair code of its control file.
struct SystemPairFolder {
    const char* name;
    char code;
};
// Row 1: "GPSBD2" ('3'); row 6 (ordinary run only): "GPSGLO" ('1'); any
// other row or none: "GPSGAL" ('4'), then "BD2GLO" ('5').
std::vector<SystemPairFolder> NoiseJobFolders(int boardRow);
// The production job knows only row 1 and the two-folder kind.
std::vector<SystemPairFolder> MfgJobFolders(int boardRow);

// Noise processor of the ordinary run by "NoiseType" row; `previous` when no
// row is selected.
std::string NoiseProcessorExe(int noiseTypeRow, bool sbasIrnss, const std::string& previous);
// The production mode's choice: row 0 is "Trevanik.exe" whatever SBAS/IRNSS says.
std::string MfgProcessorExe(int noiseTypeRow, const std::string& previous);

// Board name handed to the plotter by the ordinary run: the row's own text
// for rows 1, 3 and 5 to 23, "KE250" otherwise.
std::string NoiseBoardText(int boardRow);

// The production board table: row number, board name and marks.
struct MfgBoard {
    int row;
    const char* name;
    bool self;          // every log also gets a self-noise job
    bool rh;            // pairs get a second "OnlyRH" job and a verdict line
    bool rhGoldenOnly;  // ... only with a golden log (row 20, "TORM-B")
    bool haldune;       // the job runs the extra-data tool Haldune
};
extern const MfgBoard kMfgBoardTable[31];

// The row chosen when `boardIndex` equals its number or `boardText` its
// name, rows tested in table order; "KA150", row 0, no marks when none matches.
MfgBoard ResolveMfgBoard(int boardIndex, const std::string& boardText);

}  // namespace noise
