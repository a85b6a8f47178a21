#include "app/pages/accuracy/heading_batch.h"

#include <cstdio>
#include <string>

#include "app/pages/accuracy/heading_page.h"
#include "app/pages/common/log_list.h"
#include "app/pages/common/run_arguments.h"
#include "app/pages/common/unattended.h"
#include "app/shell/pelmora_dlg.h"
#include "platform/base/process.h"

namespace {

void refuse(const std::string& text) { pages::RefuseUnattendedRun(kHeadingExitRefused, text); }

// The position edits in argument order: base, ANT1, ANT2, each latitude, longitude, height.
constexpr int kPositionEdits[9] = {
    Heading::IDC_BASE_LAT, Heading::IDC_BASE_LON, Heading::IDC_BASE_HEIGHT,
    Heading::IDC_ANT1_LAT, Heading::IDC_ANT1_LON, Heading::IDC_ANT1_HEIGHT,
    Heading::IDC_ANT2_LAT, Heading::IDC_ANT2_LON, Heading::IDC_ANT2_HEIGHT,
};

}  // namespace

void RunHeadingBatchMode(CPelmoraDlg& dialog, const BatchArguments& args) {
    Heading* page = dialog.m_pHeading;
    if (page == nullptr) {
        refuse("the \"Heading\" page could not be set up; nothing was processed");
        return;
    }
    dialog.Wizard(page);
    const std::size_t logCount = args.size() - 10;
    // Each position text is one whole number: the page reads the same texts
    // back from its edits.
    for (std::size_t i = 0; i < 9; ++i) {
        const auto read = pages::ReadPositionPart(pages::PositionPartAt(i), logCount + i + 1, args[logCount + i],
                                                  pages::NumberText::Whole);
        if (!read.ok()) {
            refuse(read.refusal);
            return;
        }
    }
    for (std::size_t i = 0; i < logCount; ++i) {
        // Taken from the working folder now: the batch files "cd" elsewhere.
        const std::string log = pages::AbsoluteArgumentPath(args[i]);
        if (const std::string problem = pages::LogReadProblem(log); !problem.empty()) {
            refuse("the log \"" + log + "\" " + problem);
            return;
        }
        if (!page->AddSourceLog(CString(log))) {
            refuse(pages::CannotListLogText(log));
            return;
        }
    }
    // The texts as given: "Process" reads them back through the page's data exchange.
    for (std::size_t i = 0; i < 9; ++i) page->SetDlgItemText(kPositionEdits[i], args[logCount + i].c_str());
    page->m_autoMode = 1;
    page->OnBnClickedProcess();
}
