// Files that the "Static" page writes for one processing run: the run
// folder's name, each log's "realvalue.txt", the plot batch file that starts
// the plotting program in the log's output folder and the clean-up batch
// file. Plain functions, so the worker and the tests call the same code.
#pragma once

#include <string>

namespace accuracy {

// Rows of the board-type combo; the value is the row index.
enum StaticBoardType : int {
    kBoardKorvana = 0,
    kBoardNovatel,
    kBoardTrimble,
    kBoardNema,
    kBoardGga,
    kBoardBmi055,
    kBoardAdis16470,
    kBoardAdis16488,
    kBoardAdis16465,
    kBoardEpson354,
    kBoardEpson365,
};
inline constexpr int kStaticBoardTypeCount = 11;
// Row text of a board type ("Korvana" for a value outside 0..10).
const char* BoardTypeText(int boardType);

// Rows of the process-type combo.
enum StaticProcessType : int {
    kProcessAccuracy = 0,
    kProcessEphemeris,
    kProcessCompareEphemeris,
    kProcessArtk,
    kProcessEvent,
};

struct ReferencePosition {
    double latitude = 0.0;
    double longitude = 0.0;
    double height = 0.0;
};

// What names the run folder.
struct RunFolderInputs {
    std::string saveFolder;      // chosen with "Set Save Path"; may be empty
    std::string saveFolderEdit;  // text of the save-folder edit
    std::string changePath;      // text of "ChangePath"
    std::string firstLogFolder;  // folder of the first listed log
    int firstProcessType = 0;
    std::string timeText;
    bool ppp = false;
};

// The run folder: "<base>/<RTKStatic|Ephema><time>[_PPP]" where the base is
// the save folder, else the typed save folder, else the first log's folder;
// with neither save folder but a "ChangePath" text C: "<first log
// folder>/Static_<C>".
std::string StaticRunFolder(const RunFolderInputs& in);

// "realvalue.txt": master then slave, "%.11lf,%.11lf,%.6lf\n" each, bytes as
// written (line feed alone). False when the file cannot be created or
// written whole (a cut one is removed).
bool WriteRealValueFile(const std::string& path, const ReferencePosition& master, const ReferencePosition& slave);

// The drive line of a folder: its text before the first separator (empty for
// an absolute path here; the batch runner skips the empty line).
std::string DriveLine(const std::string& folder);

struct PlotCommand {
    std::string outFolder;     // the log's output folder
    std::string plotToolPath;  // the plotting program
    int boardType = 0;
    int processType = 0;
    int reportPosition = 0;  // 1-based place in the list when a report is wanted, else 0
};

// The four lines of the plot batch file, each ending in "\n" (CR LF on disk
// once written in text mode). Every path is quoted so that blanks, quotes,
// "%", "$" and backticks reach the plotting program literally.
std::string PlotBatchText(const PlotCommand& cmd);

struct CleanupInputs {
    std::string outFolder;  // the log's output folder
    std::string logName;    // base name of the log
    std::string copyExtension;  // extension of the log added last, with its dot
    bool copyAscii = false;
    bool deleteTxt = false;
    bool deleteFig = false;
};

struct CleanupBatch {
    std::string text;      // lines ending in "\n"
    bool run = false;      // false when neither clean-up box is ticked
    bool deletePlotBatch = false;  // "Del FIG Files" also removes the plot batch file
};

// The clean-up batch of one log. Every "cd" is quoted, and the log copies
// are removed by their extension, or by their exact name when the log added
// last has no extension, so the batch never deletes outside the log's
// output folder nor anything but what the boxes ask for.
CleanupBatch CleanupBatchFor(const CleanupInputs& in);

// Writes batch text in text mode (each "\n" as CR LF), as
// pages::WriteBatchFile does. False on failure or refusal (a cut file is
// removed; a text holding a path no batch line can carry is not written).
bool WriteBatchFile(const std::string& path, const std::string& text);

}  // namespace accuracy
