// Texts of the records that only the maker's RTCM message 4074 produces: ids
// 79 (Klobuchar coefficients), 80 (sub-type 253 list), 81 (sub-type 254 table)
// and 82 (sub-type 255 values). The record is only read.

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "decoder/core/framer_hooks.h"
#include "decoder/core/text_out.h"
#include "decoder/rtcm/rtcm_records.h"

namespace sarnel::rtcm {
namespace {

// Removes the last character when it is a line feed.
void dropFinalNewline(TextOut& out) {
    // The length test comes first because length() - 1 has no valid index in an empty text.
    if (out.length() > 0 && out.data()[out.length() - 1] == '\n') out.dropLast();
}

// Copies the bytes out instead of casting the pointer, so an offset needs no alignment. Nothing
// checks the range: the caller must keep offset + sizeof(T) inside the record. The value is taken
// in the byte order of the host.
template <typename T>
T readAt(const uint8_t* p, size_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

// "%u," of a time of week and of a week, "," for each one without value.
void addGpsTime(TextOut& out, uint32_t tow, uint16_t week) {
    // All bits set marks a missing value in both fields. The comma is written either way, so the
    // columns after it keep their places.
    if (tow == 0xFFFFFFFFu) out.appendChar(','); else out.appendf("%u,", tow);
    if (week == 0xFFFF) out.appendf(","); else out.appendf("%u,", week);
}

// ---- id 79 --------------------------------------------------------------------------
void formatKlobuchar(const uint8_t* p, TextOut& out, bool withTime) {
    // The typed view serves only the system field; the other values are read by byte offset, which
    // ties this function to the layout of KlobucharRecord.
    const auto* r = reinterpret_cast<const KlobucharRecord*>(p);
    if (withTime) addGpsTime(out, readAt<uint32_t>(p, 4), readAt<uint16_t>(p, 8));
    out.appendf(r->system == 0 ? "GPS," : "BDS,");
    static const char* const kAlphaFormats[4] = {"%.12f,", "%.12f,", "%.10f,", "%.10f,"};
    for (int k = 0; k < 4; ++k) {
        // The four alphas lie at bytes 32, 40, 48 and 56, the four betas after them at 64, 72, 80
        // and 88.
        const double a = readAt<double>(p, 32 + 8 * k);
        if (std::isnan(a)) out.appendf(","); else out.appendf(kAlphaFormats[k], a);
    }
    for (int k = 0; k < 4; ++k) {
        // The bounds are exclusive and one beyond the int32 range on the low side, because the
        // cast drops the fraction: -2147483648.5 still becomes -2147483648, and -3.7 prints as -3.
        // Outside them the cast would be undefined.
        const double b = readAt<double>(p, 64 + 8 * k);
        // Whole part, toward zero; a value that is no 32-bit number prints empty.
        if (!std::isnan(b) && b > -2147483649.0 && b < 2147483648.0) out.appendf("%d", static_cast<int32_t>(b));
        // The last beta takes no comma, and the text ends without a line feed.
        if (k < 3) out.appendf(",");
    }
}

// ---- id 80 --------------------------------------------------------------------------
void formatProp253(const uint8_t* p, TextOut& out, bool withTime) {
    // The time stands at bytes 0 and 4 here, not at 4 and 8 as in id 79.
    if (withTime) addGpsTime(out, readAt<uint32_t>(p, 0), readAt<uint16_t>(p, 4));
    const uint8_t system = p[24];
    const uint8_t count = p[25];
    switch (system) {
        // The header shows the count as stored, even when it exceeds the capacity and no entry
        // lines follow.
        case 1: out.appendf("GPS,%u\n", count); break;
        case 2: break;
        case 3: out.appendf("GAL,%u\n", count); break;
        case 4: out.appendf("BDS,%u\n", count); break;
        case 5: out.appendf("QZS,%u\n", count); break;
        default: out.appendf("Unknown,"); break;
    }
    // A count beyond the record's room (the pre-set 0xFF of a message without
    // a list) stands for no entries.
    const int entries = count <= kProp253Capacity ? count : 0;
    for (int i = 0; i < entries; ++i) {
        // Each entry has one unsigned byte at its start and five int32 values from byte 4 on.
        // These have no "empty" marker and are printed as they are.
        const size_t e = offsetof(Prop253Record, sats) + sizeof(Prop253Satellite) * i;
        out.appendf("%u,%d,%d,%d,%d,%d\n", p[e], readAt<int32_t>(p, e + 4), readAt<int32_t>(p, e + 8),
                readAt<int32_t>(p, e + 12), readAt<int32_t>(p, e + 16), readAt<int32_t>(p, e + 20));
    }
    // Only the line feed of the last entry is dropped; a header without entries keeps its own, as
    // in "GPS,0\n".
    if (entries > 0) dropFinalNewline(out);
}

// ---- id 81 --------------------------------------------------------------------------
struct SignalName {
    uint8_t system;
    uint8_t code;
    const char* name;
};
// Keyed by system and code together, since one code has different names in different systems: 23
// is "L5Q" for system 1 but "E5aQ" for system 3.
constexpr SignalName kProp254SignalNames[] = {
    {1, 2, "L1C/A"}, {1, 16, "L2C(L)"}, {1, 23, "L5Q"},
    {5, 2, "L1C/A"}, {5, 16, "L2C(L)"}, {5, 23, "L5Q"},
    {6, 2, "L1C/A"}, {6, 16, "L2C(L)"}, {6, 23, "L5Q"},
    {2, 2, "G1C/A"},
    {3, 2, "E1C"},   {3, 15, "E5bQ"},   {3, 23, "E5aQ"},
    {4, 2, "B1I"},   {4, 14, "B2I"},    {4, 23, "B2a"},
};

const char* prop254SignalName(uint8_t system, uint8_t code) {
    for (const SignalName& row : kProp254SignalNames)
        if (row.system == system && row.code == code) return row.name;
    // An unlisted pair gives an empty string, never null, so the caller can pass it to "%s" and
    // the column stays empty.
    return "";
}

// Each label carries its own comma, which is why the row format "%u,%s%s," has none between label
// and signal name.
const char* prop254SystemLabel(uint8_t system) {
    switch (system) {
        case 1: return "GPS,";
        case 2: return "GLO,";
        case 3: return "GAL,";
        case 4: return "BDS,";
        case 5: return "QZS,";
        case 6: return "SBAS,";
        default: return "Unknown,";
    }
}

void formatProp254(const uint8_t* p, TextOut& out, bool withTime) {
    char prefix[32] = "";
    {
        // The time is built whatever withTime says, because the header line starts with it in both
        // cases. Only afterwards is the prefix blanked, so that the rows go without it. The
        // longest prefix, "4294967294,65534,", has 17 characters and fits the 32 bytes.
        TextOut pre(prefix, sizeof prefix);
        addGpsTime(pre, readAt<uint32_t>(p, 0), readAt<uint16_t>(p, 4));
        out.append(prefix);
        if (!withTime) prefix[0] = '\0';
    }
    const uint8_t count = p[23];
    out.appendf("%u,%u\n", p[22], count);
    // A count beyond the record's room stands for no entries.
    const int sats = count <= kProp254SatCapacity ? count : 0;
    for (int i = 0; i < sats; ++i) {
        const size_t e = offsetof(Prop254Record, sats) + sizeof(Prop254Satellite) * i;
        const uint8_t satNumber = p[e];
        const uint8_t system = p[e + 1];
        // The value stored first is printed second: value1, from byte 4, comes before value2 in
        // the row.
        const uint16_t value2 = readAt<uint16_t>(p, e + 2);
        const uint16_t value1 = readAt<uint16_t>(p, e + 4);
        const uint8_t aux = p[e + 6];
        // Too many signals are cut to the capacity, while too many satellites above mean none at
        // all. Either way the loops stay inside the record's arrays.
        const int signals = p[e + 7] <= kProp254SignalCapacity ? p[e + 7] : kProp254SignalCapacity;
        // One line is written per signal, not per satellite, so a satellite without signals leaves
        // no line although the header counts it.
        for (int j = 0; j < signals; ++j) {
            const size_t s = e + 8 + sizeof(Prop254Signal) * j;
            out.append(prefix);
            out.appendf("%u,%s%s,", satNumber, prop254SystemLabel(system), prop254SignalName(system, p[s]));
            if (value1 == 0xFFFF) out.appendf(","); else out.appendf("%u,", value1);
            if (value2 == 0xFFFF) out.appendf(","); else out.appendf("%u,", value2);
            out.appendf("%u,", aux);
            if (p[s + 1] == 0xFF) out.appendf(","); else out.appendf("%u,", p[s + 1]);
            const uint16_t sv1 = readAt<uint16_t>(p, s + 2);
            const uint16_t sv2 = readAt<uint16_t>(p, s + 4);
            if (sv1 == 0xFFFF) out.appendf(","); else out.appendf("%u,", sv1);
            // The last column has no comma after it, whether or not it holds a value.
            if (sv2 != 0xFFFF) out.appendf("%u", sv2);
            out.appendf("\n");
        }
    }
    // Runs even when no rows were written, so a header alone loses its line feed here, unlike in
    // id 80.
    dropFinalNewline(out);
}

// ---- id 82 --------------------------------------------------------------------------
enum class Print : uint8_t {
    U8Always,  // "%u", always
    U8,        // "%u", 0xFF empty
    U16,       // "%u", 0xFFFF empty
    U16Signed, // "%d" of the u16, 0xFFFF empty
    U32,       // "%u", 0xFFFFFFFF empty
    Bits32,    // the 32 bits unsigned, 0x80000000 empty
    I32,       // "%d", INT32_MIN empty
    I64,       // signed decimal, INT64_MIN empty
    F64,       // "%.8f", NaN empty
    Last16,    // u32 "%u", 65535 prints nothing
};

// One column of the id 82 text: the byte offset in the record, and the Print kind that fixes both
// the width read there and the value that prints as empty.
struct Prop255Item {
    uint16_t offset;
    Print print;
};

// In the order of the text.
constexpr Prop255Item kProp255Items[] = {
    {4, Print::U32},        {2, Print::U16},        {0, Print::U8Always},   {8, Print::U8Always},
    {32, Print::F64},       {24, Print::F64},       {40, Print::I32},       {44, Print::Bits32},
    {48, Print::I64},       {56, Print::I64},       {64, Print::I64},       {9, Print::U8},
    {72, Print::I32},       {76, Print::I32},       {80, Print::I32},       {84, Print::I32},
    {88, Print::U16Signed}, {90, Print::U16Signed}, {92, Print::U16Signed}, {94, Print::U16Signed},
    {96, Print::U16Signed}, {98, Print::U16Signed}, {100, Print::U32},      {104, Print::U32},
    {108, Print::U32},      {112, Print::U32},      {116, Print::U32},      {120, Print::U32},
    {124, Print::U32},      {128, Print::U32},      {132, Print::U32},      {136, Print::U32},
    {144, Print::I32},      {148, Print::I32},      {14, Print::U16},       {16, Print::U8},
    {17, Print::U8},        {18, Print::U8},        {19, Print::U8},        {20, Print::U16Signed},
    {12, Print::U16},       {10, Print::U8},        {140, Print::Last16},
};
// Guards the column count. With 43 items, the last one without a comma, the text always has 42
// commas.
static_assert(std::size(kProp255Items) == 43);

void formatProp255(const uint8_t* p, TextOut& out) {
    for (const Prop255Item& item : kProp255Items) {
        switch (item.print) {
            case Print::U8Always: out.appendf("%u", p[item.offset]); break;
            case Print::U8:
                if (p[item.offset] != 0xFF) out.appendf("%u", p[item.offset]);
                break;
            case Print::U16: {
                const uint16_t v = readAt<uint16_t>(p, item.offset);
                if (v != 0xFFFF) out.appendf("%u", v);
                break;
            }
            case Print::U16Signed: {
                const uint16_t v = readAt<uint16_t>(p, item.offset);
                // Widened from unsigned, so no value turns negative: 0xFFFE prints as 65534.
                if (v != 0xFFFF) out.appendf("%d", static_cast<int>(v));
                break;
            }
            case Print::U32: {
                const uint32_t v = readAt<uint32_t>(p, item.offset);
                if (v != 0xFFFFFFFFu) out.appendf("%u", v);
                break;
            }
            case Print::Bits32: {
                const uint32_t v = readAt<uint32_t>(p, item.offset);
                // The empty marker has the same bits as INT32_MIN, but other values print
                // unsigned: 0xFFFFFFFF gives 4294967295.
                if (v != 0x80000000u) out.appendf("%u", v);
                break;
            }
            case Print::I32: {
                const int32_t v = readAt<int32_t>(p, item.offset);
                if (v != INT32_MIN) out.appendf("%d", v);
                break;
            }
            case Print::I64: {
                const int64_t v = readAt<int64_t>(p, item.offset);
                if (v != INT64_MIN) out.appendf("%" PRId64, v);
                break;
            }
            case Print::F64: {
                const double v = readAt<double>(p, item.offset);
                if (!std::isnan(v)) out.appendf("%.8f", v);
                break;
            }
            case Print::Last16: {
                const uint32_t v = readAt<uint32_t>(p, item.offset);
                if (v != 65535u) out.appendf("%u", v);
                // Leaves the whole function, not just the switch, so an item placed after a Last16
                // one would never be printed.
                return;  // the last item takes no comma
            }
        }
        out.appendf(",");
    }
}

}  // namespace

}  // namespace sarnel::rtcm

namespace sarnel {

// Texts of the RTCM record family: ids 79 to 82. Every other RTCM id (53, 54,
// 55 to 59, 61 to 65, 77, 78, 83 to 86, 106) has none; ids 71 to 75 share the
// texts of the maker's sentences.
int formatRtcmRecord(uint32_t id, const void* payload, TextOut& out, bool timePrefix) {
    using namespace rtcm;
    // The payload must be the record that belongs to the id, since the formatters read at fixed
    // offsets without knowing its size.
    const auto* p = static_cast<const uint8_t*>(payload);
    switch (id) {
        case kIdKlobuchar: formatKlobuchar(p, out, timePrefix); return 0;
        case kIdProp253: formatProp253(p, out, timePrefix); return 0;
        case kIdProp254: formatProp254(p, out, timePrefix); return 0;
        // Id 82 ignores timePrefix: its formatter takes no such argument.
        case kIdProp255: formatProp255(p, out); return 0;
        // Nothing has been appended to out when -1 is returned.
        default: return -1;
    }
}

}  // namespace sarnel
