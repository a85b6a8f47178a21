/*
 * Links a separately built program into a folder under a tool's name and turns the record its runs
 * leave into ToolRun values. Each line is a run: 0x1F splits its fields, 0x1E splits the list of
 * found entries, and a leading 0x02 marks a field that carries a file's text instead of an
 * argument. Line breaks inside such a text are escaped, since a raw one would end the record line.
 */
#include "tests/app/pages/accuracy/stand_in_tools.h"

#include <unistd.h>

#include <sstream>

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "tests/support/shared_data.h"

namespace standin {

namespace {
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only "\r" and "\n" are decoded; a backslash before another character, or at the end,
        // stays as it is.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'r' || text[i + 1] == 'n')) {
            out += text[i + 1] == 'r' ? '\r' : '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
}  // namespace

bool InstallStandInTool(const std::string& exeFolder, const std::string& name) {
    return symlink(GW_STAND_IN_PROGRAM_PATH, platform::joinPath(exeFolder, name).c_str()) == 0;
}

std::vector<ToolRun> ReadToolRuns(const std::string& recordPath) {
    std::vector<ToolRun> runs;
    if (!platform::fileExists(recordPath)) return runs;
    for (const std::string& line : Split(testsupport::readWholeFile(recordPath), '\n')) {
        const std::vector<std::string> fields = Split(line, '\x1f');
        if (fields.size() < 5) continue;
        ToolRun run;
        run.name = fields[0];
        run.folder = fields[1];
        run.start = std::stoll(fields[2]);
        run.end = std::stoll(fields[3]);
        run.met = fields[4] == "met";
        if (fields.size() > 5 && !fields[5].empty()) run.found = Split(fields[5], '\x1e');
        for (std::size_t i = 6; i < fields.size(); ++i) {
            if (!fields[i].empty() && fields[i][0] == '\x02') {
                const std::string entry = fields[i].substr(1);
                // The first ".txt=" ends the name, so a later one in the text does no harm:
                // "a.txt=x" has it at 1, giving the name "a.txt" and the text "x".
                const auto eq = entry.find(".txt=");
                if (eq != std::string::npos) run.files[entry.substr(0, eq + 4)] = Unescape(entry.substr(eq + 5));
            } else {
                run.args.push_back(fields[i]);
            }
        }
        runs.push_back(run);
    }
    return runs;
}

}  // namespace standin
