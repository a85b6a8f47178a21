/*
 * Works out the names and texts that one processing run leaves on disk, and writes the small files
 * among them. The run folder and both batch texts are built from plain input structs without
 * opening anything; only WriteRealValueFile and WriteBatchFile touch the disk. A path that no
 * batch line can carry leaves a mark in the batch text, so the text has to go through
 * WriteBatchFile, which refuses it.
 */
#include "app/pages/accuracy/static_run_files.h"

#include <cstdio>

#include "app/pages/common/batch_lines.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"

namespace accuracy {

namespace {

// The enum value is the index here, so the order must stay that of StaticBoardType.
constexpr const char* kBoardTypeTexts[kStaticBoardTypeCount] = {
    "Korvana", "Novatel", "Trimble", "NEMA", "GGA", "BMI055", "ADIS16470", "ADIS16488", "ADIS16465", "EPSON354", "EPSON365",
};

}  // namespace

const char* BoardTypeText(int boardType) {
    if (boardType < 0 || boardType >= kStaticBoardTypeCount) return kBoardTypeTexts[0];
    return kBoardTypeTexts[boardType];
}

std::string StaticRunFolder(const RunFolderInputs& in) {
    const std::string word = in.firstProcessType == kProcessEphemeris ? "Ephema" : "RTKStatic";
    const std::string leaf = word + in.timeText + (in.ppp ? "_PPP" : "");
    // The first non-empty choice wins, so changePath counts only when both save folders are empty,
    // and its name then carries neither the time nor "_PPP". With saveFolder "/out", timeText
    // "0930" and ppp set, the result is "/out/RTKStatic0930_PPP".
    if (!in.saveFolder.empty()) return platform::joinPath(in.saveFolder, leaf);
    if (!in.saveFolderEdit.empty()) return platform::joinPath(in.saveFolderEdit, leaf);
    if (!in.changePath.empty()) return platform::joinPath(in.firstLogFolder, "Static_" + in.changePath);
    return platform::joinPath(in.firstLogFolder, leaf);
}

bool WriteRealValueFile(const std::string& path, const ReferencePosition& master, const ReferencePosition& slave) {
    std::FILE* f = platform::openFile(path, "wb");
    if (f == nullptr) return false;
    std::fprintf(f, "%.11lf,%.11lf,%.6lf\n", master.latitude, master.longitude, master.height);
    std::fprintf(f, "%.11lf,%.11lf,%.6lf\n", slave.latitude, slave.longitude, slave.height);
    const bool wrote = std::ferror(f) == 0;
    // fclose flushes what is still buffered, so it can fail after clean prints; it stands first in
    // the test so that the file is closed on every path before it is deleted.
    if (std::fclose(f) == 0 && wrote) return true;
    platform::deleteFile(path);  // no cut file stays
    return false;
}

std::string DriveLine(const std::string& folder) {
    // "C:/logs" gives "C:", while "/data/run" has its separator at 0 and gives an empty line.
    const auto slash = folder.find('/');
    return slash == std::string::npos ? folder : folder.substr(0, slash);
}

std::string PlotBatchText(const PlotCommand& cmd) {
    std::string text = DriveLine(cmd.outFolder) + "\n";
    text += pages::BatchCd(cmd.outFolder) + "\n";
    text += pages::BatchLine().Path(cmd.plotToolPath, "").Path(cmd.outFolder, "  ").Text(" JPG  realvalue.txt ").str();
    // An ephemeris plot gets this single argument; the other types get three, so board 2, process
    // 0 and report place 3 end the line with "2 0 3".
    if (cmd.processType == kProcessEphemeris) {
        text += "5";
    } else {
        text += std::to_string(cmd.boardType) + " " + std::to_string(cmd.processType) + " " +
                std::to_string(cmd.reportPosition);
    }
    text += "\nexit\n";
    return text;
}

CleanupBatch CleanupBatchFor(const CleanupInputs& in) {
    CleanupBatch batch;
    const std::string enter = DriveLine(in.outFolder) + "\n" + pages::BatchCd(in.outFolder) + "\n";
    // The cd is relative to the output folder and leaves it, so this block must come after enter
    // and after every other delete.
    const std::string figBlock = "del Zembrik.exe\n\n" + pages::BatchCd(in.logName + "/FIG") + "\ndel *.fig\n";
    bool entered = false;
    if (in.copyAscii) {
        batch.text += enter;
        // Without an extension a "del *" would empty the whole folder: name the copy itself.
        batch.text += in.copyExtension.empty() ? pages::BatchDel(in.logName) + "\n" : "del *" + in.copyExtension + "\n";
        entered = true;
    }
    // The text is still filled in here, but run stays false.
    if (!in.deleteTxt && !in.deleteFig) {
        batch.text += enter + figBlock + "exit\n";
        return batch;
    }
    if (in.deleteTxt) {
        batch.text += enter + "del *.txt\n";
        entered = true;
    }
    if (in.deleteFig) {
        // Skipped when an earlier step has already changed into the output folder.
        if (!entered) batch.text += enter;
        batch.text += figBlock;
        batch.deletePlotBatch = true;
    }
    batch.text += "exit\n";
    batch.run = true;
    return batch;
}

bool WriteBatchFile(const std::string& path, const std::string& text) {
    return pages::WriteBatchFile(path, text).empty();
}

}  // namespace accuracy
