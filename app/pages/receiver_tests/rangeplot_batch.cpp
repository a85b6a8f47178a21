#include "app/pages/receiver_tests/rangeplot_batch.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "app/pages/common/log_list.h"
#include "app/pages/common/run_arguments.h"
#include "app/pages/common/unattended.h"
#include "app/pages/receiver_tests/rangeplot_page.h"
#include "app/shell/pelmora_dlg.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"

namespace {

void refuse(int status, const std::string& text) { pages::RefuseUnattendedRun(status, text); }

// A row number of a combo as the argument gives it (the whole text); false,
// with the reason on standard error, for text that is no row.
bool ReadRow(const BatchArguments& args, std::size_t index, int rows, const char* what, int& row) {
    const auto read = pages::ReadWholeNumber(index + 1, args[index], 0, rows - 1, what);
    if (!read.ok()) {
        refuse(kExitNoMode, read.refusal);
        return false;
    }
    row = read.value;
    return true;
}

// Folder and file name without extension of a log path ("." for a bare name).
void SplitLogPath(const std::string& path, std::string& folder, std::string& name) {
    folder = platform::parentPath(path);
    if (folder.empty()) folder = ".";
    name = platform::fileStem(path);
}

}  // namespace

void RunRangePlotBatchMode(CPelmoraDlg& dialog, const BatchArguments& args) {
    CCN0CompareDlg* page = dialog.m_pRangePlot;
    if (page == nullptr || page->GetSafeHwnd() == nullptr) {
        refuse(kRangeExitRefused, "the \"RangePlot\" page could not be set up; nothing was processed");
        return;
    }
    const std::size_t n = args.size();
    page->m_presetEntryCount = 1;
    page->m_batchFlag = 1;
    dialog.Wizard(page);

    std::string sub = args[n - 2];
    for (char& c : sub) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    int mode = -1;
    if (sub.find("single") != std::string::npos) {
        mode = rangeplot::kModeSingle;
    } else if (sub.find("ref") != std::string::npos) {
        mode = rangeplot::kModeRef;
    } else if (sub.find("compare") != std::string::npos) {
        mode = rangeplot::kModeCompare;
    }
    if (mode < 0) {
        refuse(kExitNoMode, "argument " + std::to_string(n - 1) + " \"" + args[n - 2] +
                                "\" names no \"rangeplot\" sub-mode (single, ref, compare)");
        return;
    }
    const bool compare = mode == rangeplot::kModeCompare;
    int sourceType = 0, sourceBoard = 0, refType = 0, refBoard = 0;
    if (!ReadRow(args, compare ? 2 : 1, rangeplot::kDataTypeCount, "data type", sourceType) ||
        !ReadRow(args, compare ? 3 : 2, rangeplot::kBoardTypeCount, "board type", sourceBoard)) {
        return;
    }
    // The 7th argument of a compare says whether the reference series come
    // from the REF folder: 0 or 1, nothing else.
    int fromRefFolder = 0;
    if (compare && (!ReadRow(args, 4, rangeplot::kRefDataTypeCount, "reference data type", refType) ||
                    !ReadRow(args, 5, rangeplot::kBoardTypeCount, "board type", refBoard))) {
        return;
    }
    if (compare) {
        const auto fromRef = pages::ReadSwitch(7, args[6], "switch for the REF folder's series");
        if (!fromRef.ok()) {
            refuse(kExitNoMode, fromRef.refusal);
            return;
        }
        fromRefFolder = fromRef.value;
    }

    if (compare) {
        RangePlotMode = rangeplot::kModeCompare;
        page->OnBnClickedCompare();
    } else {
        RangePlotMode = rangeplot::kModeSingle;
        page->OnBnClickedSingle();
        RangePlotMode = mode;
    }
    // Taken from the working folder now: the plot batch "cd"s elsewhere.
    const std::string sourcePath = pages::AbsoluteArgumentPath(args[0]);
    // The reference log too, before the run folder is made (a path no batch
    // line can carry is refused there).
    if (compare) pages::AbsoluteArgumentPath(args[1]);
    std::string folder, name;
    SplitLogPath(sourcePath, folder, name);
    const CString timeText = BatchTimeText();
    std::snprintf(page->m_timeText, sizeof page->m_timeText, "%s", timeText.GetString());
    page->m_sourcePathText = sourcePath.c_str();
    page->m_sourcePath[0] = sourcePath.c_str();
    page->m_sourceDataType[0] = sourceType;
    page->m_sourceBoardType[0] = sourceBoard;
    DlgControl<CComboBox>(page, CCN0CompareDlg::IDC_SOURCE_DATA_TYPE).SetCurSel(sourceType);
    DlgControl<CComboBox>(page, CCN0CompareDlg::IDC_SOURCE_BOARD_TYPE).SetCurSel(sourceBoard);
    // The masks of entry 0 stay empty: both masks are 0.
    page->m_sourceMask[0].Empty();
    page->m_refMask[0].Empty();
    // A log that cannot be opened is refused before the run's folder is made.
    std::vector<std::string> logsToOpen = {sourcePath};
    if (compare) logsToOpen.push_back(pages::AbsoluteArgumentPath(args[1]));
    for (const std::string& log : logsToOpen) {
        // Only a regular file this program may read is a log; the reason is
        // told as every mode tells it.
        if (!pages::LogReadProblem(log).empty()) {
            refuse(kRangeExitRefused, "Open " + log + " is Failed! " + pages::CannotReadLogText(log));
            return;
        }
    }
    CString sourceName = name.c_str();
    std::string saveFolder;
    if (mode == rangeplot::kModeSingle) {
        saveFolder = platform::joinPath(folder, "RangePlot" + timeText.str());
        if (sourceType == rangeplot::kDataRangeH) sourceName += "_H";
        if (sourceType == rangeplot::kDataBaseRange) sourceName += "_BR";
    } else if (mode == rangeplot::kModeRef) {
        saveFolder = platform::joinPath(folder, "REF");
    } else {
        saveFolder = platform::joinPath(folder, "RangePlotCompare" + timeText.str());
        if (sourceType == rangeplot::kDataRangeH) sourceName += "_H";
        if (sourceType == rangeplot::kDataBaseRange) sourceName += "_BR";
    }
    if (mode != rangeplot::kModeRef) {
        // Named by the hour: a folder of this run's own, "_2", "_3", ...
        // after the name when a run of the same hour made it already (the
        // run tells when none can be made).
        const std::string own = MakeOwnRunFolder(saveFolder);
        if (!own.empty()) saveFolder = own;
    }
    page->m_sourceName[0] = sourceName;
    page->m_saveFolder = saveFolder.c_str();
    if (compare) {
        const std::string refPath = pages::AbsoluteArgumentPath(args[1]);
        std::string refFolder, refName;
        SplitLogPath(refPath, refFolder, refName);
        CString refShown = refName.c_str();
        if (refType == rangeplot::kDataRangeH) refShown += "_H";
        if (refType == rangeplot::kDataBaseRange) refShown += "_BR";
        page->m_refPathText = refPath.c_str();
        page->m_refPath[0] = refPath.c_str();
        page->m_refName[0] = refShown;
        page->m_refDataType[0] = refType;
        page->m_refBoardType[0] = refBoard;
        DlgControl<CComboBox>(page, CCN0CompareDlg::IDC_REF_DATA_TYPE).SetCurSel(refType);
        DlgControl<CComboBox>(page, CCN0CompareDlg::IDC_REF_BOARD_TYPE).SetCurSel(refBoard);
        page->UseRefFolder = fromRefFolder;
    }
    page->SetDlgItemText(CCN0CompareDlg::IDC_SOURCE_PATH, page->m_sourcePathText);
    if (compare) page->SetDlgItemText(CCN0CompareDlg::IDC_REF_PATH, page->m_refPathText);
    page->SetDlgItemText(CCN0CompareDlg::IDC_SAVE_FOLDER, page->m_saveFolder);
    // The masks are empty in this run; "Process" reads the edits back.
    page->m_sourceMaskText.Empty();
    page->m_refMaskText.Empty();
    page->UpdateData(FALSE);

    page->m_resultList.InsertItem(0, "1");
    page->m_resultList.SetItemText(0, 1, page->m_sourceName[0]);
    if (compare) page->m_resultList.SetItemText(0, 2, page->m_refName[0]);
    page->m_resultList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    page->m_resultList.SetSelectionMark(0);
    page->StartProcessing();
}
