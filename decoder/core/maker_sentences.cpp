// The maker's own sentences in NMEA framing: pre-sets, parsers and the part of
// the sentence dispatch that belongs to them (filter, clock rules, stamping,
// queueing). The NMEA dispatcher hands every sentence of ids 30 to 50 here.
#include <cstring>

#include "decoder/core/framer_hooks.h"
#include "decoder/core/maker_records.h"
#include "decoder/core/maker_sentences.h"
#include "decoder/core/nmea_dispatch.h"
#include "decoder/core/nmea_fields.h"
#include "decoder/core/no_value.h"
#include "decoder/core/stream_decoder.h"

namespace sarnel {

// ---------------------------------------------------------------------------
// Field conversion: a field without value leaves the record field as pre-set;
// integers keep their low-order bits in the field's width.

namespace {

// The target width comes from the type of the record member. The detour through 32 unsigned bits
// makes the cut well defined for negative numbers: into an 8-bit unsigned member 300 goes as 44
// and -1 as 255. No range check takes place, so an oversized number is stored shortened and is not
// treated as missing.
template <typename T>
void readInt(T& field, const NmeaFields& f, int i) {
    if (auto v = parseIntField(f.get(i))) {
        field = static_cast<T>(static_cast<std::uint32_t>(*v));
    }
}

// The test asks whether a value is present, not whether it is nonzero, so a sent 0.0 replaces the
// pre-set.
void readReal(double& field, const NmeaFields& f, int i) {
    if (auto v = parseRealField(f.get(i))) {
        field = *v;
    }
}

// The type of the record member selects this overload, so the calls in parseINSPVA look alike for
// floats and doubles.
void readReal(float& field, const NmeaFields& f, int i) {
    if (auto v = parseRealAsFloat(f.get(i))) {
        field = *v;
    }
}

// Time text and time of day of utc from one field; the text is kept whenever
// the field is not empty, also when its numbers do not convert.
template <std::size_t N>
void readTime(char (&timeText)[N], UTCTIME& utc, const NmeaFields& f, int i) {
    // An empty field skips the conversion, and the time members of utc keep their no-value
    // pre-set. Only the time members are passed on, so the date part is left alone.
    std::string_view text = f.get(i);
    copyTextField(timeText, text);
    if (!text.empty()) {
        parseTimeField(utc.hour, utc.minute, utc.second, utc.millisecond, text);
    }
}

template <std::size_t N>
void readDate(char (&dateText)[N], UTCTIME& utc, const NmeaFields& f, int i) {
    // The counterpart of readTime for the date members. As the two write different parts of utc, a
    // parser may call them in either order.
    std::string_view text = f.get(i);
    copyTextField(dateText, text);
    if (!text.empty()) {
        parseDateField(utc.year, utc.month, utc.day, text);
    }
}

// Field 1 of NAVPOS and NAVVEL into the string image; a text of 16 characters
// or more goes to the tail behind the record (same allocation).
void readSlotText(ForeignStringImage& image, char* tail, std::size_t tailRoom, std::string_view text) {
    // Clearing all 16 bytes supplies the NUL behind a text of up to 15 characters. It also leaves
    // zeros, not remains of an earlier text, behind an 8-byte address.
    std::memset(image.storage, 0, sizeof image.storage);
    if (text.size() <= kInPlaceCapacity) {
        if (!text.empty()) {  // an absent field is a view without storage
            std::memcpy(image.storage, text.data(), text.size());
        }
        image.length = text.size();
        image.capacity = kInPlaceCapacity;
        return;
    }
    // One byte is kept for the NUL, so a room of 264 takes at most 263 characters. The subtraction
    // needs tailRoom to be at least 1; parseNavHead shortens the text beforehand when there is no
    // room at all.
    std::size_t n = text.size() < tailRoom ? text.size() : tailRoom - 1;
    std::memcpy(tail, text.data(), n);
    tail[n] = '\0';
    // Copies the address held in tail, not the characters it points to. foreignStringText reads it
    // back with the same kind of copy.
    std::memcpy(image.storage, &tail, sizeof tail);
    image.length = n;
    image.capacity = n;  // at least 16: tells the text is behind the address
}

// Field 2 of NAVPOS and NAVVEL: hexadecimal after a leading h or H, else decimal.
void readNavFlags(std::uint8_t& field, std::string_view text) {
    // Both notations give the same kind of number: h1F and 31 both store 31. The test for an empty
    // text must come first, because it guards the access to text[0].
    if (!text.empty() && (text[0] == 'h' || text[0] == 'H')) {
        bool ok = false;
        std::int32_t v = hexFieldToInt(text.substr(1), ok);
        if (ok) {
            field = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v));
        }
        // A text marked as hexadecimal is not tried as decimal when it fails to convert; the field
        // keeps what it held.
        return;
    }
    if (auto v = parseIntField(text)) {
        field = static_cast<std::uint8_t>(static_cast<std::uint32_t>(*v));
    }
}

}  // namespace

// The view borrows the record's memory and copies nothing. It is valid only as long as the record
// has not been released.
std::string_view foreignStringText(const ForeignStringImage& image) {
    if (image.capacity <= kInPlaceCapacity) {
        const char* text = reinterpret_cast<const char*>(image.storage);
        // In place, the text ends at the first NUL and the length member is not consulted. The
        // limit of 16 keeps the search inside storage even if no NUL is there.
        return std::string_view(text, ::strnlen(text, sizeof image.storage));
    }
    const char* text = nullptr;
    std::memcpy(&text, image.storage, sizeof text);
    // A large capacity with a null address yields an empty view, so strnlen is not called on a
    // null pointer.
    if (text == nullptr) {
        return {};
    }
    // The stored length bounds the search; a NUL before that ends the text earlier.
    return std::string_view(text, ::strnlen(text, image.length));
}

// ---------------------------------------------------------------------------
// Pre-sets (on zeroed records).

void presetPnavMsg(PnavMsgRecord& r) {
    // data gets no pre-set and keeps the zeros of the allocation.
    presetNoValue(r.gpsTime);
    r.item1 = kNoU8;
    r.item2 = kNoU8;
}

void presetCwOut(CwOutRecord& r) { presetNoValue(r.gpsTime); }

void presetGyoAcc(GyoAccRecord& r, std::uint8_t tagBlock) {
    r.tagBlock = tagBlock;
    presetNoValue(r.utc);
    presetNoValue(r.gpsTime);
    // Chained only across members of the same type. item11 and item12 differ in sign or width and
    // need the no-value constant of their own type.
    r.item6 = r.item10 = r.item13 = r.item14 = kNoU8;
    r.item11 = kNoI8;
    r.item12 = kNoI16;
    // The list holds pointers to double, so a member changed to another type stops the build here
    // and cannot miss its pre-set unnoticed.
    for (double* d : {&r.item3, &r.item4, &r.item5, &r.item7, &r.item8, &r.item9}) {
        presetNoValue(*d);
    }
}

void presetSnrStat(SnrStatRecord& r, std::uint8_t tagBlock) {
    r.tagBlock = tagBlock;
    presetNoValue(r.gpsTime);
    r.item1 = r.item2 = r.item3 = r.item4 = kNoI8;
}

void presetImuRaw(ImuRawRecord& r, std::uint8_t tagBlock) {
    r.tagBlock = tagBlock;
    presetNoValue(r.gpsTime);
    presetNoValue(r.utc);
    r.item9 = kNoI16;
    for (double* d : {&r.item3, &r.item4, &r.item5, &r.item6, &r.item7, &r.item8}) {
        presetNoValue(*d);
    }
}

void presetNavAtt(NavAttRecord& r, std::uint8_t tagBlock) {
    r.tagBlock = tagBlock;
    presetNoValue(r.utc);
    presetNoValue(r.gpsTime);
    r.item2 = kNoU8;
    for (double* d : {&r.item3, &r.item4, &r.item5, &r.item6, &r.item7, &r.item8}) {
        presetNoValue(*d);
    }
}

void presetInsPva(InsPvaRecord& r, std::uint8_t tagBlock) {
    r.tagBlock = tagBlock;
    presetNoValue(r.gpsTime);
    presetNoValue(r.utc);
    for (double* d : {&r.item3, &r.item4, &r.item9, &r.item10, &r.item11}) {
        presetNoValue(*d);
    }
    // Floats need their own loop, because the no-value bytes depend on the width of the member.
    for (float* f : {&r.item5, &r.item6, &r.item7, &r.item8}) {
        presetNoValue(*f);
    }
}

void presetImuVeh(ImuVehRecord& r, std::uint8_t tagBlock) {
    r.tagBlock = tagBlock;
    presetNoValue(r.utc);
    presetNoValue(r.gpsTime);
    for (double* d : {&r.item3, &r.item4, &r.item5, &r.item6, &r.item7, &r.item8}) {
        presetNoValue(*d);
    }
    r.item9 = kNoI16;
}

namespace {

template <typename NavRecord>
void presetNavHead(NavRecord& r) {
    presetNoValue(r.gpsTime);
    presetNoValue(r.utc);
    // Gives the same image as readSlotText does for an empty field 1: no text, length 0, capacity
    // 15. item2 and item3 are not touched and remain 0.
    std::memset(&r.item1, 0, sizeof r.item1);
    r.item1.capacity = kInPlaceCapacity;
}

}  // namespace

void presetNavPos(NavPosRecord& r) {
    presetNavHead(r);
    for (double* d : {&r.item4, &r.item5, &r.item6, &r.item7, &r.item8, &r.item9}) {
        presetNoValue(*d);
    }
}

void presetNavVel(NavVelRecord& r) {
    presetNavHead(r);
    for (double* d : {&r.item4, &r.item5, &r.item6, &r.item7}) {
        presetNoValue(*d);
    }
}

void presetNavTime(NavTimeRecord& r) {
    // The spare members are included although parseNAVTIME does not fill them; their pre-set is
    // what the reader finally gets.
    r.item1 = r.item4 = r.spareNumber = r.item7 = r.item8 = kNoU16;
    r.item3 = r.item6 = r.spareFlag = r.item10 = kNoU8;
    for (double* d : {&r.item2, &r.item5, &r.spareValue, &r.item9}) {
        presetNoValue(*d);
    }
}

void presetNavAcc(NavAccRecord& r) {
    presetNoValue(r.gpsTime);
    presetNoValue(r.utc);
    // status is left at zero here, and parseNAVACC sets it in either case.
    r.item3 = r.item4 = r.item5 = kNoU32;
}

// ---------------------------------------------------------------------------
// Parsers.

void parsePNAVMSG(const NmeaFields& f, PnavMsgRecord& r) {
    // All or nothing: with another field count the positions cannot be relied on, so no field is
    // read. The caller gets no sign of this and goes on to queue the record as pre-set.
    if (f.count() != kPnavMsgFieldCount) {
        return;
    }
    readInt(r.item1, f, 1);
    readInt(r.item2, f, 2);
    for (int k = 0; k < 15; ++k) {
        bool ok = false;
        std::int32_t v = hexFieldToInt(f.get(3 + k), ok);
        if (ok) {
            r.data[k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v));
        }
    }
}

void parseCWOUT(const NmeaFields& f, CwOutRecord& r) {
    // With another field count all nine items stay 0. The dispatcher still stamps and queues the
    // record.
    if (f.count() != kCwOutFieldCount) {
        return;
    }
    readInt(r.item1, f, 1);
    readInt(r.item2, f, 2);
    readInt(r.item3, f, 3);
    readInt(r.item4, f, 4);
    readInt(r.item5, f, 5);
    readInt(r.item6, f, 6);
    readInt(r.item7, f, 7);
    readInt(r.item8, f, 8);
    readInt(r.item9, f, 9);
}

void parseGYOACC(const NmeaFields& f, GyoAccRecord& r) {
    r.tagBlock = 0;
    // Time is field 2 and date is field 1, so the indexes run against the order of the calls. The
    // clock rule later needs both parts in utc.
    readTime(r.timeText, r.utc, f, 2);
    readDate(r.dateText, r.utc, f, 1);
    readReal(r.item3, f, 3);
    readReal(r.item4, f, 4);
    readReal(r.item5, f, 5);
    readInt(r.item6, f, 6);
    readReal(r.item7, f, 7);
    readReal(r.item8, f, 8);
    readReal(r.item9, f, 9);
    readInt(r.item10, f, 10);
    readInt(r.item11, f, 11);
    readInt(r.item12, f, 12);
    readInt(r.item13, f, 13);
    readInt(r.item14, f, 14);
}

void parseSNRSTAT(const NmeaFields& f, SnrStatRecord& r) {
    readInt(r.item1, f, 1);
    readInt(r.item2, f, 2);
    readInt(r.item3, f, 3);
    readInt(r.item4, f, 4);
}

void parseIMURAW(const NmeaFields& f, ImuRawRecord& r) {
    r.tagBlock = 0;
    // readTime is not used here because it would also store the sent text, and this record gets
    // its time text from utc.
    std::string_view time = f.get(2);
    if (!time.empty()) {
        parseTimeField(r.utc.hour, r.utc.minute, r.utc.second, r.utc.millisecond, time);
    }
    r.timeText[0] = '\0';  // written from utc by the dispatch
    std::string_view date = f.get(1);
    // An empty date leaves both dateText and the date members of utc as they were pre-set.
    if (!date.empty()) {
        copyTextField(r.dateText, date);
        parseDateField(r.utc.year, r.utc.month, r.utc.day, date);
    }
    readReal(r.item3, f, 3);
    readReal(r.item4, f, 4);
    readReal(r.item5, f, 5);
    readReal(r.item6, f, 6);
    readReal(r.item7, f, 7);
    readReal(r.item8, f, 8);
    readInt(r.item9, f, 9);
}

void parseNAVATT(const NmeaFields& f, NavAttRecord& r) {
    r.tagBlock = 0;
    // Field 1 is the time and there is no date field, so readDate has no part here.
    readTime(r.timeText, r.utc, f, 1);
    readInt(r.item2, f, 2);
    readReal(r.item3, f, 3);
    readReal(r.item4, f, 4);
    readReal(r.item5, f, 5);
    readReal(r.item6, f, 6);
    readReal(r.item7, f, 7);
    readReal(r.item8, f, 8);
}

void parseINSPVA(const NmeaFields& f, InsPvaRecord& r) {
    r.tagBlock = 0;
    readTime(r.timeText, r.utc, f, 2);
    readDate(r.dateText, r.utc, f, 1);
    readReal(r.item3, f, 3);
    readReal(r.item4, f, 4);
    // Fields 5 to 8 go to float members and take the float overload of readReal.
    readReal(r.item5, f, 5);
    readReal(r.item6, f, 6);
    readReal(r.item7, f, 7);
    readReal(r.item8, f, 8);
    readReal(r.item9, f, 9);
    readReal(r.item10, f, 10);
    readReal(r.item11, f, 11);
}

void parseIMUVEH(const NmeaFields& f, ImuVehRecord& r) {
    readDate(r.dateText, r.utc, f, 1);
    readTime(r.timeText, r.utc, f, 2);
    readReal(r.item3, f, 3);
    readReal(r.item4, f, 4);
    readReal(r.item5, f, 5);
    readReal(r.item6, f, 6);
    readReal(r.item7, f, 7);
    readReal(r.item8, f, 8);
    readInt(r.item9, f, 9);
}

namespace {

// The shared first three fields of NAVPOS and NAVVEL. The record must lie at the start of its
// allocation, and allocatedBytes must be the true size of that allocation, since the room for a
// long field 1 is worked out from it.
template <typename NavRecord>
void parseNavHead(const NmeaFields& f, NavRecord& r, std::size_t allocatedBytes) {
    // The first byte behind the record: offset 128 for NAVPOS and 112 for NAVVEL.
    char* tail = reinterpret_cast<char*>(&r) + sizeof(NavRecord);
    // The comparison comes before the subtraction because these are unsigned sizes. Without it, a
    // size below that of the record would wrap to a huge room.
    std::size_t tailRoom = allocatedBytes > sizeof(NavRecord) ? allocatedBytes - sizeof(NavRecord) : 0;
    std::string_view text = f.get(1);
    // Cutting to 15 characters sends readSlotText down its in-place branch, so it does not touch
    // the tail.
    if (text.size() > kInPlaceCapacity && tailRoom == 0) {
        text = text.substr(0, kInPlaceCapacity);  // no room behind the record: keep what fits in place
    }
    readSlotText(r.item1, tail, tailRoom, text);
    readNavFlags(r.item2, f.get(2));
    readInt(r.item3, f, 3);
}

}  // namespace

void parseNAVPOS(const NmeaFields& f, NavPosRecord& r, std::size_t allocatedBytes) {
    parseNavHead(f, r, allocatedBytes);
    readReal(r.item4, f, 4);
    readReal(r.item5, f, 5);
    readReal(r.item6, f, 6);
    readReal(r.item7, f, 7);
    readReal(r.item8, f, 8);
    readReal(r.item9, f, 9);
}

void parseNAVVEL(const NmeaFields& f, NavVelRecord& r, std::size_t allocatedBytes) {
    parseNavHead(f, r, allocatedBytes);
    readReal(r.item4, f, 4);
    readReal(r.item5, f, 5);
    readReal(r.item6, f, 6);
    readReal(r.item7, f, 7);
}

void parseNAVTIME(const NmeaFields& f, NavTimeRecord& r) {
    readInt(r.item1, f, 1);
    readReal(r.item2, f, 2);
    readInt(r.item3, f, 3);
    readInt(r.item4, f, 4);
    readReal(r.item5, f, 5);
    readInt(r.item6, f, 6);
    readInt(r.item7, f, 7);
    readInt(r.item8, f, 8);
    readReal(r.item9, f, 9);
    readInt(r.item10, f, 10);
}

void parseNAVACC(const NmeaFields& f, NavAccRecord& r) {
    readTime(r.timeText, r.utc, f, 1);
    // The whole field has to equal A. AA, a lower-case a and an empty field all give 0.
    r.status = f.get(2) == "A" ? 1 : 0;
    readInt(r.item3, f, 3);
    readInt(r.item4, f, 4);
    readInt(r.item5, f, 5);
}

// ---------------------------------------------------------------------------
// Dispatch of one sentence.

namespace {

// The clock rules take the time as raw bytes. The pointer leads into the record, so it must be
// used before the record is released.
const std::uint8_t* utcBytes(const UTCTIME& utc) { return reinterpret_cast<const std::uint8_t*>(&utc); }

template <std::size_t N>
void copyClockText(char (&field)[N], const TimeManager& clock) {
    // The length search is limited to the size of the clock's buffer, so a full buffer without a
    // NUL is not read past its end.
    copyTextField(field, std::string_view(clock.timeText, ::strnlen(clock.timeText, sizeof clock.timeText)));
}

// Allocates and zeroes a record; null when memory is exhausted.
template <typename Record>
Record* newRecord(std::size_t bytes = sizeof(Record)) {
    // Memory from here goes back through freeRecord, which GNSSFreeMem also uses. NAVPOS and
    // NAVVEL pass a larger size to get room for their long text.
    return static_cast<Record*>(allocRecord(bytes));
}

// Queues the record when the filter lets it pass (or always), else releases it.
void queueOrRelease(StreamDecoder& d, std::uint32_t id, void* record, bool always = false) {
    // Either way the caller gives up the record and must not use it afterwards.
    if (always || d.passesFilter(id)) {
        d.pushMsg(id, record);
    } else {
        freeRecord(record);
    }
}

// The INSPVA gate: field 2 holds its first "." at position 6 (hhmmss.ss).
bool insPvaTimeLike(std::string_view time) { return time.find('.') == 6; }

}  // namespace

void decodeMakerSentence(StreamDecoder& d, NmeaEpochState& /*state*/, std::uint32_t id,
                         const NmeaFields& fields, bool tagged) {
    const std::uint8_t tag = tagged ? 1 : 0;
    TimeManager& clock = d.clock;
    // Two orders are used below. Sentences that do not go to a clock rule mostly ask the filter
    // first and save the allocation. Those that do go to one are parsed first and filtered last,
    // so their time reaches the clock even when nobody wants the record. Moving the filter up in
    // those cases would keep the clock from seeing filtered sentences.
    switch (id) {
    case kIdNavPos: {
        if (!d.passesFilter(id)) return;
        auto* r = newRecord<NavPosRecord>(kNavPosAllocationBytes);
        if (r == nullptr) return;
        presetNavPos(*r);
        parseNAVPOS(fields, *r, kNavPosAllocationBytes);
        // Written after the parser, which leaves gpsTime alone; the sentence has no time, so the
        // clock's present value stands in.
        r->gpsTime = clock.gpsTime;
        copyClockText(r->timeText, clock);
        d.pushMsg(id, r);
        return;
    }
    case kIdNavVel: {
        if (!d.passesFilter(id)) return;
        auto* r = newRecord<NavVelRecord>(kNavVelAllocationBytes);
        if (r == nullptr) return;
        presetNavVel(*r);
        parseNAVVEL(fields, *r, kNavVelAllocationBytes);
        r->gpsTime = clock.gpsTime;
        copyClockText(r->timeText, clock);
        d.pushMsg(id, r);
        return;
    }
    case kIdNavTime: {
        if (!d.passesFilter(id)) return;
        auto* r = newRecord<NavTimeRecord>();
        if (r == nullptr) return;
        presetNavTime(*r);
        parseNAVTIME(fields, *r);
        d.pushMsg(id, r);
        return;
    }
    case kIdNavAcc: {
        auto* r = newRecord<NavAccRecord>();
        if (r == nullptr) return;
        presetNavAcc(*r);
        parseNAVACC(fields, *r);
        // The rule runs before gpsTime is copied, so the stamp includes whatever the rule changes
        // in the clock. The same order holds in the other cases that call a clock rule.
        clockRuleA(clock, utcBytes(r->utc), r->timeText);
        r->gpsTime = clock.gpsTime;
        queueOrRelease(d, id, r);
        return;
    }
    case kIdPnavMsg: {
        auto* r = newRecord<PnavMsgRecord>();
        if (r == nullptr) return;
        presetPnavMsg(*r);
        parsePNAVMSG(fields, *r);
        r->gpsTime = clock.gpsTime;
        copyClockText(r->timeText, clock);
        // With always set the filter is not asked at all, so this record is queued whatever
        // message ids were selected.
        queueOrRelease(d, id, r, /*always=*/true);
        return;
    }
    case kIdCwOut: {
        if (!d.passesFilter(id)) return;
        auto* r = newRecord<CwOutRecord>();
        if (r == nullptr) return;
        presetCwOut(*r);
        parseCWOUT(fields, *r);
        r->gpsTime = clock.gpsTime;
        copyClockText(r->timeText, clock);
        d.pushMsg(id, r);
        return;
    }
    case kIdGyoAcc:
    case kIdGyoAccV: {
        auto* r = newRecord<GyoAccRecord>();
        if (r == nullptr) return;
        presetGyoAcc(*r, tag);
        parseGYOACC(fields, *r);
        // The text stays as sent for both ids, 41 and 50; only utc is handed over for the clock.
        clockRuleD(clock, utcBytes(r->utc), r->timeText, sizeof r->timeText, /*rewriteText=*/false, /*forGyoAcc=*/true);
        r->gpsTime = clock.gpsTime;
        queueOrRelease(d, id, r);
        return;
    }
    case kIdSnrStat: {
        if (!d.passesFilter(id)) return;
        auto* r = newRecord<SnrStatRecord>();
        if (r == nullptr) return;
        presetSnrStat(*r, tag);
        parseSNRSTAT(fields, *r);
        r->gpsTime = clock.gpsTime;
        copyClockText(r->timeText, clock);
        d.pushMsg(id, r);
        return;
    }
    case kIdImuRaw: {
        auto* r = newRecord<ImuRawRecord>();
        if (r == nullptr) return;
        presetImuRaw(*r, tag);
        parseIMURAW(fields, *r);
        // The parser left the text empty, so the rewrite is what fills it. The size passed along
        // is that of the 19-byte array in this record.
        clockRuleD(clock, utcBytes(r->utc), r->timeText, sizeof r->timeText, /*rewriteText=*/true, /*forGyoAcc=*/false);
        r->gpsTime = clock.gpsTime;
        queueOrRelease(d, id, r);
        return;
    }
    case kIdNavAtt: {
        auto* r = newRecord<NavAttRecord>();
        if (r == nullptr) return;
        presetNavAtt(*r, tag);
        parseNAVATT(fields, *r);
        clockRuleC(clock, utcBytes(r->utc), r->timeText);
        r->gpsTime = clock.gpsTime;
        queueOrRelease(d, id, r);
        return;
    }
    case kIdInsPva: {
        // Comes before the allocation and the clock rule, so a refused sentence changes nothing.
        // 123456.00 passes with its point at index 6; 1234.56 and 123456 without a point are
        // dropped.
        if (!insPvaTimeLike(fields.get(2))) return;
        auto* r = newRecord<InsPvaRecord>();
        if (r == nullptr) return;
        presetInsPva(*r, tag);
        parseINSPVA(fields, *r);
        clockRuleD(clock, utcBytes(r->utc), r->timeText, sizeof r->timeText, /*rewriteText=*/true, /*forGyoAcc=*/false);
        r->gpsTime = clock.gpsTime;
        queueOrRelease(d, id, r);
        return;
    }
    case kIdImuVeh: {
        // Although this sentence has a date and a time, no clock rule uses them, so filtering
        // first costs the clock nothing.
        if (!d.passesFilter(id)) return;
        auto* r = newRecord<ImuVehRecord>();
        if (r == nullptr) return;
        presetImuVeh(*r, tag);
        parseIMUVEH(fields, *r);
        r->gpsTime = clock.gpsTime;
        d.pushMsg(id, r);
        return;
    }
    default:
        return;  // ids without a record of their own (TXT and the like)
    }
}

}  // namespace sarnel
