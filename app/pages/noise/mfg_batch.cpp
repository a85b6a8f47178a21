/*
 * Fills the "Noise" page from command-line texts and starts its production run without a user. It
 * works in two passes: the numbers are all read and checked first, and only when none was refused
 * are the page's controls and members set. The page's own button handler, called last, then works
 * from that state.
 */
#include "app/pages/noise/mfg_batch.h"

#include <limits>
#include <string>
#include <vector>

#include "app/pages/common/run_arguments.h"
#include "app/pages/common/unattended.h"
#include "app/pages/noise/noise_page.h"
#include "app/shell/pelmora_dlg.h"
#include "platform/base/process.h"

namespace {

void refuse(const std::string& text, int status) { pages::RefuseUnattendedRun(status, text); }

// Start offsets (minutes) whose seconds fit the page's integer.
constexpr int kMostOffsetMinutes = std::numeric_limits<int>::max() / 60;

}  // namespace

void RunMfgBatchMode(CPelmoraDlg& dialog, const BatchArguments& args) {
    GenNoise* page = dialog.m_pNoise;
    if (page == nullptr || !page->SetUpComplete) {
        refuse("the \"Noise\" page could not be set up (is EXE/Vimbrel.exe there?); nothing was processed",
               kNoiseExitProgramMissing);
        return;
    }
    // Arguments 4 to 13 are numbers, each the whole text (5 to 8 the
    // thresholds, kept as texts; 9 to 11 the station's position).
    using pages::NumberText;
    const char* const kThresholds[4] = {"SubSatNum", "SubObsNum", "SubMaxCNO", "SubTotalCNO"};
    // Refusals gather in argument order, an empty text standing for an accepted number. The loop
    // further down therefore reports just the lowest-numbered bad argument, and no control or
    // member of the page has been changed by then.
    std::vector<std::string> refusals;
    // Argument numbers count from 1 but args counts from 0, so argument 4 is args[3].
    const auto elevationMask = pages::ReadFiniteNumber(4, args[3], NumberText::Whole, "elevation mask");
    refusals.push_back(elevationMask.refusal);
    for (std::size_t i = 0; i < 4; ++i)
        refusals.push_back(pages::ReadFiniteNumber(5 + i, args[4 + i], NumberText::Whole, kThresholds[i]).refusal);
    double position[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto read = pages::ReadPositionPart(pages::PositionPartAt(i), 9 + i, args[8 + i], NumberText::Whole);
        refusals.push_back(read.refusal);
        position[i] = read.value;
    }
    // The offset's seconds and the switch are integers.
    const auto offset = pages::ReadWholePart(12, args[11], NumberText::Whole, -kMostOffsetMinutes, kMostOffsetMinutes,
                                             "start offset in minutes");
    const auto ins = pages::ReadWholePart(13, args[12], NumberText::Whole, -std::numeric_limits<int>::max(),
                                          std::numeric_limits<int>::max(), "INS switch");
    refusals.push_back(offset.refusal);
    refusals.push_back(ins.refusal);
    for (const std::string& refusal : refusals) {
        if (!refusal.empty()) {
            refuse(refusal, kNoiseExitRefused);
            return;
        }
    }
    // Taken from the working folder now: the batch files "cd" elsewhere.
    const std::string golden = pages::AbsoluteArgumentPath(args[0]);
    const std::string folder = pages::AbsoluteArgumentPath(args[1]);
    page->SetDlgItemText(GenNoise::IDC_GOLDEN_PATH, golden.c_str());
    page->SetDlgItemText(GenNoise::IDC_MFG_FOLDER, folder.c_str());
    page->GoldenPath = golden.c_str();
    page->MfgFolder = folder.c_str();
    page->BoardText = args[2].c_str();
    page->ElevationMask = elevationMask.value;
    // The ids stand in the order of args[4] to args[7]. The controls get the texts as given; the
    // numbers read from them earlier served only as a check.
    const int thresholds[4] = {GenNoise::IDC_SUB_SAT_NUM, GenNoise::IDC_SUB_OBS_NUM, GenNoise::IDC_SUB_MAX_CNO,
                               GenNoise::IDC_SUB_TOTAL_CNO};
    for (int i = 0; i < 4; ++i) page->SetDlgItemText(thresholds[i], args[4 + i].c_str());
    page->RefLat = page->InitLat = position[0];
    page->RefLon = page->InitLon = position[1];
    page->RefHeight = page->InitHeight = position[2];
    // The accepted range keeps this product within an int: with 32 bits the limit is 35791394
    // minutes, giving 2147483640 seconds. An offset of 90 becomes 5400.
    page->MfgStartOffset = offset.value * 60;
    // Zero leaves the box as it stands; it does not clear it.
    if (ins.value != 0) page->CheckDlgButton(GenNoise::IDC_INS, 1);
    page->MfgBatchFlag = 1;
    // UpdateData(FALSE) copies bound members out to their controls, so the members have to be set
    // before it.
    page->UpdateData(FALSE);
    page->OnBnClickedMfgProcess();
}
