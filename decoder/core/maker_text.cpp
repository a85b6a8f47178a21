// Texts of the maker's sentence records (ids 30 to 50) and of their RTCM-framed
// twins (ids 71 to 76), for structDataToStr. One line each, items separated by
// commas; a field without value prints as an empty item.
#include <cstring>
#include <string_view>

#include "decoder/core/framer_hooks.h"
#include "decoder/core/maker_records.h"
#include "decoder/core/no_value.h"
#include "decoder/core/text_numbers.h"
#include "decoder/core/text_out.h"

namespace sarnel {

namespace {

// The two time items that open a text when the caller asks for them.
void appendTimePrefix(TextOut& out, const GPSTIME& t) {
    // Both commas are written even without a value, so the prefix fills two columns in each case:
    // no tow and no week still print as ",,".
    if (!hasNoValue(t.tow)) {
        appendUnsigned(out, t.tow);
    }
    out.appendChar(',');
    if (!hasNoValue(t.week)) {
        appendUnsigned(out, t.week);
    }
    out.appendChar(',');
}

// N is deduced from the array itself, so the length limit follows the record field's declared
// size. A plain char pointer would not match this template.
template <std::size_t N>
void appendText(TextOut& out, const char (&field)[N]) {
    appendTextField(out, field, N);
}

// A real item followed by a comma; just the comma without value.
void realItem(TextOut& out, double v, int decimals) {
    // The test guards the number, not the comma: dropping the comma with the value would shift the
    // later items of the line one column to the left.
    if (!hasNoValue(v)) {
        appendFixed(out, v, decimals);
    }
    out.appendChar(',');
}

// The last real item of a line: nothing at all without value.
void lastRealItem(TextOut& out, double v, int decimals) {
    if (!hasNoValue(v)) {
        appendFixed(out, v, decimals);
    }
}

// T stays the field's own type, because the no-value mark depends on the width (kNoU8, kNoU16). A
// field widened before the call could miss its mark and print as a number.
template <typename T>
void unsignedItem(TextOut& out, T v) {
    if (!hasNoValue(v)) {
        appendUnsigned(out, v);
    }
    out.appendChar(',');
}

template <typename T>
void signedItem(TextOut& out, T v) {
    if (!hasNoValue(v)) {
        appendSigned(out, v);
    }
    out.appendChar(',');
}

// A long item1 lies behind the record inside the same allocation (see parseNAVPOS), so the payload
// must stay allocated while this reads it. The first three items are printed without a no-value
// test, the six reals after them with one.
void formatNAVPOS(const NavPosRecord& r, TextOut& out) {
    out.append(foreignStringText(r.item1));
    out.appendChar(',');
    appendHex(out, r.item2);
    out.appendChar(',');
    appendUnsigned(out, r.item3);
    out.appendChar(',');
    realItem(out, r.item4, 3);
    realItem(out, r.item5, 3);
    realItem(out, r.item6, 3);
    realItem(out, r.item7, 6);
    realItem(out, r.item8, 6);
    lastRealItem(out, r.item9, 6);
}

void formatNAVVEL(const NavVelRecord& r, TextOut& out) {
    out.append(foreignStringText(r.item1));
    out.appendChar(',');
    appendHex(out, r.item2);
    out.appendChar(',');
    appendUnsigned(out, r.item3);
    out.appendChar(',');
    realItem(out, r.item4, 3);
    realItem(out, r.item5, 3);
    realItem(out, r.item6, 3);
    lastRealItem(out, r.item7, 3);
}

// The print order is not the order of the item numbers: the three spare items stand between item6
// and item7. All thirteen items keep their column, since twelve commas are written whatever has a
// value.
void formatNAVTIME(const NavTimeRecord& r, TextOut& out) {
    unsignedItem(out, r.item1);
    realItem(out, r.item2, 9);
    unsignedItem(out, r.item3);
    unsignedItem(out, r.item4);
    realItem(out, r.item5, 9);
    unsignedItem(out, r.item6);
    unsignedItem(out, r.spareNumber);
    realItem(out, r.spareValue, 9);
    unsignedItem(out, r.spareFlag);
    unsignedItem(out, r.item7);
    unsignedItem(out, r.item8);
    realItem(out, r.item9, 9);
    // Written out instead of calling unsignedItem, which would add a comma behind the last item.
    if (!hasNoValue(r.item10)) {
        appendUnsigned(out, r.item10);
    }
}

void formatNAVACC(const NavAccRecord& r, TextOut& out) {
    appendText(out, r.timeText);
    out.appendChar(',');
    // Only a status of exactly 1 prints as A; any other number, a pre-set one included, prints as
    // V, so this column is never empty.
    out.append(r.status == 1 ? "A," : "V,");
    unsignedItem(out, r.item3);
    unsignedItem(out, r.item4);
    if (!hasNoValue(r.item5)) {
        appendUnsigned(out, r.item5);
    }
}

void formatPNAVMSG(const PnavMsgRecord& r, TextOut& out) {
    appendUnsigned(out, r.item1);
    out.appendChar(',');
    appendUnsigned(out, r.item2);
    // The comma goes in front of each byte, so the line ends on a byte and not on a comma.
    for (std::uint8_t byte : r.data) {
        out.appendChar(',');
        appendHex2(out, byte);
    }
}

// No item is tested for a value here: the record's numbers print as they are, so a record that
// parseCWOUT left at its pre-set values shows those. The signed and unsigned calls follow the item
// types and must change with them.
void formatCWOUT(const CwOutRecord& r, TextOut& out) {
    appendUnsigned(out, r.item1);
    out.appendChar(',');
    appendUnsigned(out, r.item2);
    out.appendChar(',');
    appendSigned(out, r.item3);
    out.appendChar(',');
    appendUnsigned(out, r.item4);
    out.appendChar(',');
    appendSigned(out, r.item5);
    out.appendChar(',');
    appendUnsigned(out, r.item6);
    out.appendChar(',');
    appendSigned(out, r.item7);
    out.appendChar(',');
    appendUnsigned(out, r.item8);
    out.appendChar(',');
    appendSigned(out, r.item9);
}

void formatGYOACC(const GyoAccRecord& r, TextOut& out, bool timePrefix) {
    if (timePrefix) {
        appendTimePrefix(out, r.gpsTime);
    }
    appendText(out, r.dateText);
    out.appendChar(',');
    appendText(out, r.timeText);
    out.appendChar(',');
    realItem(out, r.item3, 6);
    realItem(out, r.item4, 6);
    realItem(out, r.item5, 6);
    unsignedItem(out, r.item6);
    realItem(out, r.item7, 6);
    realItem(out, r.item8, 6);
    realItem(out, r.item9, 6);
    unsignedItem(out, r.item10);
    signedItem(out, r.item11);
    signedItem(out, r.item12);
    unsignedItem(out, r.item13);
    // The last item goes through unsignedItem as well, so a GYOACC line ends in a comma; splitting
    // it at the commas yields one more, empty piece.
    unsignedItem(out, r.item14);
}

void formatSNRSTAT(const SnrStatRecord& r, TextOut& out, bool timePrefix) {
    if (timePrefix) {
        appendTimePrefix(out, r.gpsTime);
    }
    signedItem(out, r.item1);
    signedItem(out, r.item2);
    signedItem(out, r.item3);
    if (!hasNoValue(r.item4)) {
        appendSigned(out, r.item4);
    }
}

// IMURAW and IMUVEH print alike from their own offsets.
template <typename Record>
void formatImuLine(const Record& r, TextOut& out, bool timePrefix) {
    // The template relies on both record types using the same member names; each instance reads
    // them at that type's own offsets, so the layouts may differ.
    if (timePrefix) {
        appendTimePrefix(out, r.gpsTime);
    }
    appendText(out, r.dateText);
    out.appendChar(',');
    appendText(out, r.timeText);
    out.appendChar(',');
    // The braced list compiles only while the listed members share one type; changing the type of
    // a single item breaks the loop.
    for (double v : {r.item3, r.item4, r.item5, r.item6, r.item7, r.item8}) {
        realItem(out, v, 6);
    }
    if (!hasNoValue(r.item9)) {
        appendSigned(out, r.item9);
    }
}

void formatIMURAW(const ImuRawRecord& r, TextOut& out, bool timePrefix) { formatImuLine(r, out, timePrefix); }
void formatIMUVEH(const ImuVehRecord& r, TextOut& out, bool timePrefix) { formatImuLine(r, out, timePrefix); }

void formatNAVATT(const NavAttRecord& r, TextOut& out, bool timePrefix) {
    if (timePrefix) {
        appendTimePrefix(out, r.gpsTime);
    }
    appendText(out, r.timeText);
    out.appendChar(',');
    appendUnsigned(out, r.item2);
    out.appendChar(',');
    for (double v : {r.item3, r.item4, r.item5, r.item6, r.item7}) {
        realItem(out, v, 6);
    }
    // This item writes its comma only together with its value. The line thus ends in a comma
    // either way: after item8 when it has a value, otherwise after item7.
    if (!hasNoValue(r.item8)) {
        appendFixed(out, r.item8, 6);
        out.appendChar(',');
    }
}

void formatINSPVA(const InsPvaRecord& r, TextOut& out, bool timePrefix) {
    if (timePrefix) {
        appendTimePrefix(out, r.gpsTime);
    }
    appendText(out, r.dateText);
    out.appendChar(',');
    appendText(out, r.timeText);
    out.appendChar(',');
    realItem(out, r.item4, 8);  // field 4 comes first
    realItem(out, r.item3, 8);
    realItem(out, r.item5, 2);
    realItem(out, r.item6, 3);
    realItem(out, r.item7, 3);
    realItem(out, r.item8, 3);
    realItem(out, r.item9, 3);
    realItem(out, r.item10, 3);
    lastRealItem(out, r.item11, 3);
}

// The cast checks nothing. The payload must point at the start of a Record, and the pairing of id
// and type in formatMakerRecord is what ensures the right one.
template <typename Record>
const Record& as(const void* payload) {
    return *static_cast<const Record*>(payload);
}

}  // namespace

// Returns 0 once the text is written and -1 for an id not listed, such as 34, with nothing added
// to out. The ids 30 to 36 ignore timePrefix.
int formatMakerRecord(std::uint32_t id, const void* payload, TextOut& out, bool timePrefix) {
    switch (id) {
    case 30: formatNAVPOS(as<NavPosRecord>(payload), out); return 0;
    case 31: formatNAVVEL(as<NavVelRecord>(payload), out); return 0;
    case 32: formatNAVTIME(as<NavTimeRecord>(payload), out); return 0;
    case 33: formatNAVACC(as<NavAccRecord>(payload), out); return 0;
    case 35: formatPNAVMSG(as<PnavMsgRecord>(payload), out); return 0;
    case 36: formatCWOUT(as<CwOutRecord>(payload), out); return 0;
    case 41:
    case 50:
    case 71: formatGYOACC(as<GyoAccRecord>(payload), out, timePrefix); return 0;
    case 42:
    case 72: formatSNRSTAT(as<SnrStatRecord>(payload), out, timePrefix); return 0;
    // The twins do not follow a fixed distance: 41 pairs with 71, but 43 with 74 and 44 with 73.
    // Computing the twin as id + 30 would read IMURAW and NAVATT payloads as each other's type.
    case 43:
    case 74: formatIMURAW(as<ImuRawRecord>(payload), out, timePrefix); return 0;
    case 44:
    case 73: formatNAVATT(as<NavAttRecord>(payload), out, timePrefix); return 0;
    case 45:
    case 75: formatINSPVA(as<InsPvaRecord>(payload), out, timePrefix); return 0;
    case 46:
    case 76: formatIMUVEH(as<ImuVehRecord>(payload), out, timePrefix); return 0;
    default: return -1;
    }
}

}  // namespace sarnel
