#include "app/shell/real_value_table.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/text_file.h"
#include "platform/base/whole_read.h"

RealValueEntry RealValueTable[kRealValueCount] = {};

void ClearRealValueTable() { std::memset(RealValueTable, 0, sizeof RealValueTable); }

std::string RealValueFilePath(const std::string& workingFolder) {
    return platform::joinPath(platform::joinPath(workingFolder, "Config"), "AllRealValue.txt");
}

namespace {

// Why the last table file loaded was not read whole; "" when it was.
std::string g_loadLoss;

}  // namespace

const std::string& RealValueTableLoss() { return g_loadLoss; }

int LoadRealValueFile(const std::string& path) {
    g_loadLoss.clear();
    const platform::WholeText read = platform::readWholeText(path);
    if (!read.opened) return 0;
    if (read.end != platform::ReadEnd::Whole) {
        // Nothing of a part: the stations after it would be missing, and a
        // table written back from it would lose them.
        g_loadLoss = platform::readLossText("reference-position table", path, read.end, read.error);
        return 0;
    }
    // As a text-mode stream reads it: CR LF is a line feed.
    const std::string text = platform::fromTextModeBytes(read.bytes);
    int stored = 0;
    for (std::size_t at = 0; at < text.size();) {
        // Lines as fgets reads them into its 1024 bytes: a longer line goes on as the next one.
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        if (end - at > 1023) end = at + 1023;
        const std::string line = text.substr(at, end - at);
        at = end;
        char name[1024];
        double lat = 0, lon = 0, height = 0;
        if (std::sscanf(line.c_str(), "%1023[^,],%lf,%lf,%lf", name, &lat, &lon, &height) < 4) continue;
        int slot = 0;
        while (slot < kRealValueCount && RealValueTable[slot].name[0] != '\0') ++slot;
        if (slot == kRealValueCount) break;
        RealValueEntry& entry = RealValueTable[slot];
        std::memset(entry.name, 0, sizeof entry.name);
        std::memcpy(entry.name, name, strnlen(name, sizeof entry.name - 1));  // longer names are cut
        entry.latitude = lat;
        entry.longitude = lon;
        entry.height = height;
        ++stored;
        if (slot == kRealValueCount - 1) break;
    }
    return stored;
}

int FindRealValue(const char* name) {
    for (int i = 0; i < kRealValueCount; ++i)
        if (RealValueTable[i].name[0] != '\0' && std::strcmp(RealValueTable[i].name, name) == 0) return i;
    return -1;
}
