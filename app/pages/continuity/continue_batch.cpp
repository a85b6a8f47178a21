/*
 * Feeds the logs named on a command line into the page and starts its run, whose worker later ends
 * the process.
 */
#include "app/pages/continuity/continue_batch.h"

#include <cstdio>

#include "app/pages/common/unattended.h"
#include "app/pages/continuity/continue_page.h"
#include "app/shell/pelmora_dlg.h"
#include "platform/base/process.h"

void RunContinueBatchMode(CPelmoraDlg& dialog, const BatchArguments& args) {
    CRecordTimeDlg* page = dialog.m_pContinue;
    if (page == nullptr) {
        std::fprintf(stderr, "quorvix: the \"Continue\" page could not be set up; nothing was processed\n");
        platform::EndProcess(kContinueExitRefused);
        return;
    }
    dialog.Wizard(page);
    // The last argument is the keyword: of 3 arguments, 0 and 1 are logs. Written as i + 1, the
    // test also holds for an empty list.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        const std::string log = pages::AbsoluteArgumentPath(args[i]);
        if (!page->AddLogFile(CString(log))) {
            pages::RefuseUnattendedRun(kContinueExitRefused, pages::CannotListLogText(log));
            return;
        }
    }
    // Set before OnProcess, since its worker reads the flag.
    page->m_endWhenDone = TRUE;
    std::snprintf(page->m_timeText, sizeof page->m_timeText, "%s", BatchTimeText().GetString());
    page->OnProcess();
}
