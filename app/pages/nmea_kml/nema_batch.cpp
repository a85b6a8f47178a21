/*
 * Runs one KML job without a person at the window: checks the command-line values, puts them where
 * the page would hold them after a log was added, and calls the page's own OnProcess. The outcome
 * comes back through m_lastRunFailures and m_lastRunLosses, which are turned into an exit status
 * and lines on standard error.
 */
#include "app/pages/nmea_kml/nema_batch.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/pages/common/run_arguments.h"
#include "app/pages/common/unattended.h"
#include "app/pages/nmea_kml/kml_writers.h"
#include "app/pages/nmea_kml/nema_page.h"
#include "app/shell/pelmora_dlg.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"

namespace {

// Callers return right after this, so they do not depend on EndProcess never coming back.
void endRun(int status, const std::string& reason) {
    if (!reason.empty()) {
        std::fprintf(stderr, "quorvix: %s\n", reason.c_str());
        std::fflush(stderr);
    }
    platform::EndProcess(status);
}

// The terminating zero needs room too: an array of N takes at most N - 1 characters, and a longer
// text is refused, not cut.
template <std::size_t N>
bool CopyText(char (&target)[N], const std::string& text) {
    if (text.size() >= N) return false;
    std::memcpy(target, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

void RunKmlBatchMode(CPelmoraDlg& dialog, const BatchArguments& args) {
    Nema* page = dialog.m_pNema;
    if (page == nullptr) {
        endRun(kNemaExitRefused, "the \"Nema\" page could not be set up; nothing was processed");
        return;
    }
    // Taken from the working folder now; a name that begins with "-" so
    // reaches every program as a path.
    const std::string path = pages::AbsoluteArgumentPath(args[0]);
    // A colour outside the eleven would pick no icon and no line colour; a
    // track's line is at least one pixel wide.
    const auto dataType = pages::ReadWholeNumber(2, args[1], 1, kNemaDataTypeCount, "data type code");
    const auto color = pages::ReadWholeNumber(3, args[2], 0, nemakml::kKmlColorCount - 1, "colour index");
    const auto lineWidth = pages::ReadWholeNumber(4, args[3], 1, INT_MAX, "line width");
    // Checked in argument order, so the first bad argument is the one told.
    for (const std::string* refusal : {&dataType.refusal, &color.refusal, &lineWidth.refusal}) {
        if (!refusal->empty()) {
            endRun(kNemaExitRefused, *refusal);
            return;
        }
    }
    const std::string name = platform::fileStem(path);
    const std::string extension = platform::fileExtension(path);
    std::string folder = platform::parentPath(path);
    // The KML job appends the icon folder's name directly to m_logDir, so the separator must
    // already be there.
    folder = folder.empty() ? std::string() : platform::withTrailingSeparator(folder);
    if (!CopyText(page->m_logPath[0], path) || !CopyText(page->m_logDir[0], folder) ||
        !CopyText(page->m_logName[0], name) || !CopyText(page->m_logNameExt[0], name + extension)) {
        endRun(kNemaExitRefused, "the log path \"" + path + "\" is longer than 1023 characters");
        return;
    }
    page->m_dataType[0] = dataType.value;
    page->m_color[0] = color.value;
    // Set as control text because the job reads the width from the control again and would
    // overwrite m_lineWidth.
    page->SetDlgItemText(Nema::IDC_LINE_WIDTH, args[3].c_str());
    page->m_batchFlag = 1;
    page->m_fileCount = 1;
    page->OnProcess();
    // OnProcess sets -1 on entry, and it stays when the run returns before a job has finished.
    if (page->m_lastRunFailures < 0) {
        endRun(kNemaExitRefused, "the \"Nema\" page refused the run");
    } else if (page->m_lastRunFailures > 0 || page->m_lastRunLosses.lost()) {
        for (const std::string& text : page->m_lastRunLosses.losses())
            std::fprintf(stderr, "quorvix: %s\n", text.c_str());
        // A track made with something else lost also ends as failed; the loss lines above are then
        // the whole message.
        endRun(kNemaExitFailed, page->m_lastRunFailures > 0 ? "no KML track was made of \"" + path + "\"" : "");
    } else {
        endRun(0, "");
    }
}
