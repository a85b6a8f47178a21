/*
 * Runs the "Static" page from command-line arguments in place of a person at its controls. It
 * first checks that the page and its position table are usable, then reads positions and board
 * type, lists the logs, and starts the page's own processing as the last step. A failed check
 * returns before that step, so no run starts on partly accepted arguments. Values go into the
 * page's fields first and from there to its controls.
 */
#include "app/pages/accuracy/static_batch.h"

#include <cstdio>
#include <string>

#include "app/pages/accuracy/reference_positions.h"
#include "app/pages/accuracy/static_page.h"
#include "app/pages/accuracy/static_run_files.h"
#include "app/pages/common/run_arguments.h"
#include "app/pages/common/run_status.h"
#include "app/pages/common/unattended.h"
#include "app/shell/pelmora_dlg.h"
#include "app/shell/real_value_table.h"
#include "platform/base/process.h"

namespace {

void refuse(const std::string& text) { pages::RefuseUnattendedRun(kStaticExitRefused, text); }

}  // namespace

void RunStaticBatchMode(CPelmoraDlg& dialog, const BatchArguments& args) {
    llherroRTKStatic* page = dialog.m_pStatic;
    if (page == nullptr || !page->m_setUpComplete) {
        refuse("the \"Static\" page could not be set up; nothing was processed");
        return;
    }
    if (!page->m_realValueFileReady) {
        refuse("no readable and writable " + page->m_realValuePath.str() + "; nothing was processed");
        return;
    }
    // A loss in the table ends with kRunLost instead of kStaticExitRefused, so the exit status
    // tells the two apart.
    if (!RealValueTableLoss().empty()) {
        pages::RefuseUnattendedRun(pages::kRunLost, RealValueTableLoss() + "; nothing was processed");
        return;
    }
    // Needs at least eight arguments, as the subtraction is unsigned. With n = 10 the logs are
    // args[0] and args[1], the positions args[2] to args[7] and the board type args[8]; args[9] is
    // not read here.
    const std::size_t n = args.size();
    const std::size_t logCount = n - 8;
    // Master latitude, longitude, height, then the slave's, each read as
    // atof reads it (a number, then anything).
    double position[6] = {};
    for (std::size_t i = 0; i < 6; ++i) {
        const std::string& text = args[logCount + i];
        // This test has to come before the number is read: a leading-number reading would accept
        // "40*30#0&" as 40 and drop the minutes and seconds.
        if (accuracy::HoldsMarkedText(text)) {
            refuse("Please click transfer button, transfer the value to original (argument " +
                   std::to_string(logCount + i + 1) + ": \"" + text + "\")");
            return;
        }
        const auto read =
            pages::ReadPositionPart(pages::PositionPartAt(i), logCount + i + 1, text, pages::NumberText::Leading);
        if (!read.ok()) {
            refuse(read.refusal);
            return;
        }
        position[i] = read.value;
    }
    page->m_masterLat = position[0];
    page->m_masterLon = position[1];
    page->m_masterHeight = position[2];
    page->m_slaveLat = position[3];
    page->m_slaveLon = position[4];
    page->m_slaveHeight = position[5];

    // A row of the board-type combo, read as a number cut to its whole part;
    // a number that is no row would select nothing and plot as board type 0.
    const auto boardType = pages::ReadWholePart(n - 1, args[n - 2], pages::NumberText::Leading, 0,
                                                accuracy::kStaticBoardTypeCount - 1, "board type");
    if (!boardType.ok()) {
        refuse(boardType.refusal);
        return;
    }
    // SetCurSel sends no selection-change notification, so the page's handler is called by hand on
    // the next line.
    DlgControl<CComboBox>(page, llherroRTKStatic::IDC_BOARD_TYPE).SetCurSel(boardType.value);
    page->OnSelectBoardType();
    for (std::size_t i = 0; i < logCount; ++i) {
        // One log that cannot be listed refuses the whole run, even when earlier ones were added.
        const std::string log = pages::AbsoluteArgumentPath(args[i]);
        if (!page->AddLogFile(CString(log))) {
            refuse(pages::CannotListLogText(log));
            return;
        }
    }
    page->m_batchMode = 1;
    std::snprintf(page->m_timeText, sizeof page->m_timeText, "%s", BatchTimeText().GetString());
    page->CheckDlgButton(llherroRTKStatic::IDC_REPORT, 1);
    // "Process" reads the controls back: they must show the positions given here.
    page->UpdateData(FALSE);
    page->OnProcess();
}
