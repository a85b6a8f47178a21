#include "app/shell/real_value_table.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/files.h"
#include "platform/base/paths.h"

RealValueEntry RealValueTable[kRealValueCount] = {};

void ClearRealValueTable() { std::memset(RealValueTable, 0, sizeof RealValueTable); }

std::string RealValueFilePath(const std::string& workingFolder) {
    return platform::joinPath(platform::joinPath(workingFolder, "Config"), "AllRealValue.txt");
}

int LoadRealValueFile(const std::string& path) {
    std::FILE* file = platform::openFile(path, "r");
    if (!file) return 0;
    int stored = 0;
    char line[1024];
    while (std::fgets(line, sizeof line, file)) {
        char name[1024];
        double lat = 0, lon = 0, height = 0;
        if (std::sscanf(line, "%1023[^,],%lf,%lf,%lf", name, &lat, &lon, &height) < 4) continue;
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
    std::fclose(file);
    return stored;
}

int FindRealValue(const char* name) {
    for (int i = 0; i < kRealValueCount; ++i)
        if (RealValueTable[i].name[0] != '\0' && std::strcmp(RealValueTable[i].name, name) == 0) return i;
    return -1;
}
