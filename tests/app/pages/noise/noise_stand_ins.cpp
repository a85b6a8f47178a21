#include "tests/app/pages/noise/noise_stand_ins.h"

#include <sstream>

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "tests/support/shared_data.h"

namespace noisetest {

bool InstallStandIns(const std::string& exeFolder, const std::vector<std::string>& names) {
    // A failed copy turns the result false, but the remaining names are still copied.
    bool ok = platform::createFolderTree(exeFolder);
    // Copies, not links: a program that runs cannot be opened for writing,
    // and the page's set-up opens its plotter so while other tests run theirs.
    for (const std::string& name : names)
        ok = platform::copyFile(GW_NOISE_STAND_IN_PATH, platform::joinPath(exeFolder, name), false) && ok;
    return ok;
}

std::vector<ToolRun> ReadToolRuns(const std::string& recordPath) {
    std::vector<ToolRun> runs;
    if (!platform::fileExists(recordPath)) return runs;
    std::istringstream in(testsupport::readWholeFile(recordPath));
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> parts;
        std::size_t at = 0;
        while (true) {
            const std::size_t end = line.find('\x1f', at);
            parts.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
            if (end == std::string::npos) break;
            at = end + 1;
        }
        // The arguments begin at the fourth field, so at least three must be there before begin()
        // + 3 is valid.
        if (parts.size() < 3) continue;
        ToolRun run;
        run.program = parts[0];
        run.folder = parts[1];
        std::istringstream files(parts[2]);
        for (std::string f; std::getline(files, f, '|');) run.files.push_back(f);
        run.args.assign(parts.begin() + 3, parts.end());
        runs.push_back(run);
    }
    return runs;
}

std::vector<ToolRun> RunsOf(const std::vector<ToolRun>& runs, const std::string& program) {
    std::vector<ToolRun> found;
    for (const ToolRun& r : runs)
        if (r.program == program) found.push_back(r);
    return found;
}

}  // namespace noisetest
