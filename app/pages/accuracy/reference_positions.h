// The "Static" page's named reference positions: adding, modifying and
// deleting entries of the process-wide table and rewriting
// "AllRealValue.txt" from it; and the degrees-minutes-seconds text of the
// "Transfer" button. The table operations are templates over the entry
// type (name, latitude, longitude, height), so the page passes the shell's
// table and tests a small one of their own.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/files.h"
#include "platform/base/files_into_place.h"

namespace accuracy {

enum class AddResult { Added, EmptyName, DuplicateName, TableFull };

// Index of the first entry with exactly that name, -1 when none.
template <class Entry>
int FindReferencePosition(const Entry* table, int count, const char* name) {
    if (name == nullptr || name[0] == '\0') return -1;
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(table[i].name, name) == 0) return i;
    }
    return -1;
}

// Puts a new entry into the first free slot. The name is cut to 62
// characters, as the page's 64-byte name buffer reads it.
template <class Entry>
AddResult AddReferencePosition(Entry* table, int count, const std::string& name, double latitude, double longitude,
                               double height, int* slot = nullptr) {
    const std::string cut = name.substr(0, 62);
    if (cut.empty()) return AddResult::EmptyName;
    if (FindReferencePosition(table, count, cut.c_str()) >= 0) return AddResult::DuplicateName;
    for (int i = 0; i < count; ++i) {
        if (table[i].name[0] != '\0') continue;
        std::memset(&table[i], 0, sizeof table[i]);
        std::memcpy(table[i].name, cut.data(), cut.size());
        table[i].latitude = latitude;
        table[i].longitude = longitude;
        table[i].height = height;
        if (slot != nullptr) *slot = i;
        return AddResult::Added;
    }
    return AddResult::TableFull;
}

// Stores the position in the named entry; false when no entry has the name.
template <class Entry>
bool ModifyReferencePosition(Entry* table, int count, const char* name, double latitude, double longitude,
                             double height) {
    const int i = FindReferencePosition(table, count, name);
    if (i < 0) return false;
    table[i].latitude = latitude;
    table[i].longitude = longitude;
    table[i].height = height;
    return true;
}

// Clears the named entry to a free slot; false when no entry has the name.
template <class Entry>
bool DeleteReferencePosition(Entry* table, int count, const char* name) {
    const int i = FindReferencePosition(table, count, name);
    if (i < 0) return false;
    std::memset(&table[i], 0, sizeof table[i]);
    return true;
}

// Decimals of latitude and longitude in the file: "Add" writes eleven,
// "Modify" and "Delete" nine.
enum class PositionDecimals { Nine, Eleven };

// Rewrites the whole file, one line "name,lat,lon,height\n" per used entry
// in table order (line feed alone). The table is put in place whole (see
// files_into_place.h: through its link, keeping its mode): false when it
// cannot be written, and `failure` (when given) says why and what the file
// holds then (FileWrittenWhole::failureWords: as it was, or where its
// earlier text lies when it could not be put back).
template <class Entry>
bool WriteReferencePositionFile(const std::string& path, const Entry* table, int count, PositionDecimals decimals,
                                std::string* failure = nullptr) {
    platform::FileWrittenWhole whole(path);
    std::FILE* f = whole.open("wb");
    if (f == nullptr) {
        platform::noteLeftBehind(whole.leftBehind());
        if (failure != nullptr) *failure = whole.failureWords();
        return false;
    }
    const char* format = decimals == PositionDecimals::Eleven ? "%s,%.11lf,%.11lf,%.6lf\n" : "%s,%.9lf,%.9lf,%.6lf\n";
    for (int i = 0; i < count; ++i) {
        if (table[i].name[0] == '\0') continue;
        std::fprintf(f, format, table[i].name, table[i].latitude, table[i].longitude, table[i].height);
    }
    const bool placed = whole.commit();
    // What could not be removed (an append-only folder) is named either way.
    platform::noteLeftBehind(whole.leftBehind());
    if (placed) return true;
    if (failure != nullptr) *failure = whole.failureWords();
    return false;
}

// Decimal degrees to the marked text "<d>*<m>#<s>&" (seconds "%f"; every
// part carries the sign): 40.5 -> "40*30#0.000000&".
std::string DegreesToMarkedText(double value);

// The marked text back to decimal degrees, printed "%.9f". A text without
// the three marks is read as a plain number.
std::string MarkedTextToDegrees(const std::string& text);

// True when the text holds one of the marks "*", "#", "&".
bool HoldsMarkedText(const std::string& text);

}  // namespace accuracy
