// The reference-position table: surveyed points by name, kept in
// "Config/AllRealValue.txt" of the working folder and held in one
// process-wide array that the main dialog fills at start. Pages list the
// names in table order and look a position up by exact, case-sensitive name
// (the first match wins). Written and read on the user-interface thread only.
#pragma once

#include <string>

// One named position; an empty name marks a free slot.
struct RealValueEntry {
    char name[64];     // NUL-terminated, at most 63 characters
    double latitude;   // degrees
    double longitude;  // degrees
    double height;     // metres
};
static_assert(sizeof(RealValueEntry) == 88);

constexpr int kRealValueCount = 1000;
// Longest working folder that is not warned about.
constexpr std::size_t kLongWorkingFolder = 220;

extern RealValueEntry RealValueTable[kRealValueCount];

// Every byte of the table 0.
void ClearRealValueTable();

// Fills free slots of the table from a file of lines "name,lat,lon,height"
// (scan "%[^,],%lf,%lf,%lf"); lines with fewer fields are skipped; reading
// stops once slot 999 is filled. A missing file leaves the table as it is,
// and so does one not read whole as it was opened (a read that failed
// partway, a file that changed while it was read): RealValueTableLoss then
// names it. Returns the number of entries stored.
int LoadRealValueFile(const std::string& path);

// Why the file of the last LoadRealValueFile was not read whole ("Cannot
// read all of the reference-position table <path>: <reason>", "The
// reference-position table <path> changed while it was read"); "" when it
// was, or was not there. A table not read whole is never written back.
const std::string& RealValueTableLoss();

// The table file of a working folder: folder + "/Config/AllRealValue.txt".
std::string RealValueFilePath(const std::string& workingFolder);

// Index of the first entry with exactly that name, -1 when none.
int FindRealValue(const char* name);
