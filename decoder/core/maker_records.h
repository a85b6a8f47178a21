// Records of the maker's own sentences in NMEA framing: the inertial and status
// sentences (PNAVMSG, CWOUT, GYOACC and GYOACC-V, SNRSTAT, IMURAW, NAVATT,
// INSPVA, IMUVEH) and the navigation sentences (NAVPOS, NAVVEL, NAVTIME,
// NAVACC). The layouts cross the library's interface byte for byte; the
// records of the maker's RTCM message 4074 (ids 71 to 76) share five of them.
//
// A field named itemN holds sentence field N. Fields without value hold the
// no-value bytes of their width (see the pre-set functions).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "decoder/include/sarnel.h"

namespace sarnel {

// Message ids of the maker's sentences.
inline constexpr std::uint32_t kIdNavPos = 30;
inline constexpr std::uint32_t kIdNavVel = 31;
inline constexpr std::uint32_t kIdNavTime = 32;
inline constexpr std::uint32_t kIdNavAcc = 33;
// The constants are the case labels of decodeMakerSentence. An id between 30 and 50 that has none
// here, 34 for example, reaches its default branch and queues nothing.
inline constexpr std::uint32_t kIdPnavMsg = 35;
inline constexpr std::uint32_t kIdCwOut = 36;
inline constexpr std::uint32_t kIdGyoAcc = 41;
inline constexpr std::uint32_t kIdSnrStat = 42;
inline constexpr std::uint32_t kIdImuRaw = 43;
inline constexpr std::uint32_t kIdNavAtt = 44;
inline constexpr std::uint32_t kIdInsPva = 45;
inline constexpr std::uint32_t kIdImuVeh = 46;
// Takes the same case as id 41 in the dispatcher and fills the same GyoAccRecord. Only the id
// queued with the record tells a reader which of the two sentences arrived.
inline constexpr std::uint32_t kIdGyoAccV = 50;

// The sentence supplies item1, item2 and data; gpsTime and timeText are stamped from the decoder's
// clock. When the sentence does not have exactly kPnavMsgFieldCount fields, nothing is taken from
// it, yet the record is still queued with its pre-sets.
struct PnavMsgRecord {           // id 35
    GPSTIME gpsTime;             // 0
    char timeText[16];           // 8
    std::uint8_t item1;          // 24
    std::uint8_t item2;          // 25
    // Sentence field 3 + k goes to data[k], so field 3 is data[0] and field 17 is data[14]. A
    // field that does not convert leaves its byte at the zero of the allocation, which looks the
    // same as a sent 00. A converted value of 0x1A5 would keep only its low byte, 0xA5.
    std::uint8_t data[15];       // 26: fields 3 to 17, hexadecimal
    // Brings the size from 41 to 44, a multiple of four, so the tail bytes have a name and are not
    // silent padding.
    std::uint8_t reserved[3];    // 41
};
// Callers read a record through the untyped data pointer of GNSSMSG, so a shifted member would
// give them wrong values without an error. These checks turn such a shift into a failed build.
// Change a layout only together with everyone who reads it.
static_assert(sizeof(PnavMsgRecord) == 44);
static_assert(offsetof(PnavMsgRecord, gpsTime) == 0);
static_assert(offsetof(PnavMsgRecord, timeText) == 8);
static_assert(offsetof(PnavMsgRecord, item1) == 24);
static_assert(offsetof(PnavMsgRecord, item2) == 25);
static_assert(offsetof(PnavMsgRecord, data) == 26);
static_assert(offsetof(PnavMsgRecord, reserved) == 41);

// Apart from gpsTime no member has a no-value pre-set. An absent or unreadable field therefore
// leaves its item at 0, and a reader cannot tell it from a sent 0. From item2 on, unsigned and
// signed 32-bit items alternate.
struct CwOutRecord {             // id 36
    GPSTIME gpsTime;             // 0
    char timeText[16];           // 8
    std::uint8_t item1;          // 24
    // Moves item2 from offset 25 to 28, the next multiple of four that a 32-bit member needs.
    std::uint8_t reserved[3];    // 25
    std::uint32_t item2;         // 28
    std::int32_t item3;          // 32
    std::uint32_t item4;         // 36
    std::int32_t item5;          // 40
    std::uint32_t item6;         // 44
    std::int32_t item7;          // 48
    std::uint32_t item8;         // 52
    std::int32_t item9;          // 56
};
// 60 is a multiple of four but not of eight. The size holds only while GPSTIME needs no 8-byte
// alignment; with a stricter type the compiler would round the record up to 64 and this check
// would fail.
static_assert(sizeof(CwOutRecord) == 60);
static_assert(offsetof(CwOutRecord, timeText) == 8);
static_assert(offsetof(CwOutRecord, item1) == 24);
static_assert(offsetof(CwOutRecord, item2) == 28);
static_assert(offsetof(CwOutRecord, item3) == 32);
static_assert(offsetof(CwOutRecord, item4) == 36);
static_assert(offsetof(CwOutRecord, item5) == 40);
static_assert(offsetof(CwOutRecord, item6) == 44);
static_assert(offsetof(CwOutRecord, item7) == 48);
static_assert(offsetof(CwOutRecord, item8) == 52);
static_assert(offsetof(CwOutRecord, item9) == 56);

// The items do not stand in sentence order: the narrow items 6, 10, 13, 11, 12 and 14 are packed
// into bytes 48 to 54, ahead of the six doubles. Go by the number in the name, not by the
// position, when matching a member to a sentence field.
struct GyoAccRecord {            // ids 41, 50, 71
    std::uint8_t tagBlock;       // 0
    char timeText[16];           // 1: field 2 as sent
    // Nine bytes from offset 17 end at 26. UTCTIME then starts on an even offset, and its ten
    // bytes run up to utcExtra at 36.
    char dateText[9];            // 17: field 1 as sent
    UTCTIME utc;                 // 26
    std::uint8_t utcExtra;       // 36: taken along with utc, stays 0
    std::uint8_t reserved1[3];   // 37
    GPSTIME gpsTime;             // 40
    std::uint8_t item6;          // 48
    std::uint8_t item10;         // 49
    std::uint8_t item13;         // 50
    std::int8_t item11;          // 51
    std::int16_t item12;         // 52
    std::uint8_t item14;         // 54
    // Fills byte 55 so that the doubles start at 56, a multiple of eight.
    std::uint8_t reserved2;      // 55
    double item3;                // 56
    double item4;                // 64
    double item5;                // 72
    double item7;                // 80
    double item8;                // 88
    double item9;                // 96
};
static_assert(sizeof(GyoAccRecord) == 104);
static_assert(offsetof(GyoAccRecord, timeText) == 1);
static_assert(offsetof(GyoAccRecord, dateText) == 17);
static_assert(offsetof(GyoAccRecord, utc) == 26);
static_assert(offsetof(GyoAccRecord, utcExtra) == 36);
static_assert(offsetof(GyoAccRecord, gpsTime) == 40);
static_assert(offsetof(GyoAccRecord, item6) == 48);
static_assert(offsetof(GyoAccRecord, item10) == 49);
static_assert(offsetof(GyoAccRecord, item13) == 50);
static_assert(offsetof(GyoAccRecord, item11) == 51);
static_assert(offsetof(GyoAccRecord, item12) == 52);
static_assert(offsetof(GyoAccRecord, item14) == 54);
static_assert(offsetof(GyoAccRecord, item3) == 56);
static_assert(offsetof(GyoAccRecord, item4) == 64);
static_assert(offsetof(GyoAccRecord, item5) == 72);
static_assert(offsetof(GyoAccRecord, item7) == 80);
static_assert(offsetof(GyoAccRecord, item8) == 88);
static_assert(offsetof(GyoAccRecord, item9) == 96);

// The sentence carries no time of its own, so both time members come from the decoder's clock. The
// items are signed 8-bit values that keep the low byte of the number sent: 200 would be stored as
// -56.
struct SnrStatRecord {           // ids 42, 72
    std::uint8_t tagBlock;       // 0
    // Nineteen bytes after the one-byte flag end at 20, where gpsTime starts on a multiple of
    // four. The copy helper takes the array length from the type, so a resized field needs no
    // change in the dispatcher.
    char timeText[19];           // 1: the clock's time text
    GPSTIME gpsTime;             // 20
    std::int8_t item1;           // 28
    std::int8_t item2;           // 29
    std::int8_t item3;           // 30
    std::int8_t item4;           // 31
};
static_assert(sizeof(SnrStatRecord) == 32);
static_assert(offsetof(SnrStatRecord, timeText) == 1);
static_assert(offsetof(SnrStatRecord, gpsTime) == 20);
static_assert(offsetof(SnrStatRecord, item1) == 28);
static_assert(offsetof(SnrStatRecord, item2) == 29);
static_assert(offsetof(SnrStatRecord, item3) == 30);
static_assert(offsetof(SnrStatRecord, item4) == 31);

// Unlike the other records with a time in the sentence, this one does not keep the sent time text:
// the parser fills utc, empties timeText and leaves the text to the clock rule. dateText does keep
// its field.
struct ImuRawRecord {            // ids 43, 74
    std::uint8_t tagBlock;       // 0
    char timeText[19];           // 1: written by the dispatcher from utc
    GPSTIME gpsTime;             // 20
    char dateText[8];            // 28: field 1 as sent
    UTCTIME utc;                 // 36
    std::uint8_t utcExtra;       // 46
    // Byte 47 puts the 16-bit item9 on an even offset, 48.
    std::uint8_t reserved1;      // 47
    std::int16_t item9;          // 48
    // Six bytes lead from the end of item9 at 50 to the doubles at 56.
    std::uint8_t reserved2[6];   // 50
    double item3;                // 56
    double item4;                // 64
    double item5;                // 72
    double item6;                // 80
    double item7;                // 88
    double item8;                // 96
};
static_assert(sizeof(ImuRawRecord) == 104);
static_assert(offsetof(ImuRawRecord, timeText) == 1);
static_assert(offsetof(ImuRawRecord, gpsTime) == 20);
static_assert(offsetof(ImuRawRecord, dateText) == 28);
static_assert(offsetof(ImuRawRecord, utc) == 36);
static_assert(offsetof(ImuRawRecord, utcExtra) == 46);
static_assert(offsetof(ImuRawRecord, item9) == 48);
static_assert(offsetof(ImuRawRecord, item3) == 56);
static_assert(offsetof(ImuRawRecord, item4) == 64);
static_assert(offsetof(ImuRawRecord, item5) == 72);
static_assert(offsetof(ImuRawRecord, item6) == 80);
static_assert(offsetof(ImuRawRecord, item7) == 88);
static_assert(offsetof(ImuRawRecord, item8) == 96);

// The sentence has a time but no date. Year, month and day of utc therefore keep their no-value
// pre-set, and a reader must not take utc as a complete date and time.
struct NavAttRecord {            // ids 44, 73
    std::uint8_t tagBlock;       // 0
    // An odd length on purpose of layout: 1 + 17 = 18 gives utc the even offset it needs without
    // padding.
    char timeText[17];           // 1: field 1 as sent
    UTCTIME utc;                 // 18: time of day only
    std::uint8_t utcExtra;       // 28
    std::uint8_t reserved1[3];   // 29
    GPSTIME gpsTime;             // 32
    std::uint8_t item2;          // 40
    // Seven bytes after the single byte of item2 reach 48, the next multiple of eight, for the
    // doubles.
    std::uint8_t reserved2[7];   // 41
    double item3;                // 48
    double item4;                // 56
    double item5;                // 64
    double item6;                // 72
    double item7;                // 80
    double item8;                // 88
};
static_assert(sizeof(NavAttRecord) == 96);
static_assert(offsetof(NavAttRecord, timeText) == 1);
static_assert(offsetof(NavAttRecord, utc) == 18);
static_assert(offsetof(NavAttRecord, utcExtra) == 28);
static_assert(offsetof(NavAttRecord, gpsTime) == 32);
static_assert(offsetof(NavAttRecord, item2) == 40);
static_assert(offsetof(NavAttRecord, item3) == 48);
static_assert(offsetof(NavAttRecord, item4) == 56);
static_assert(offsetof(NavAttRecord, item5) == 64);
static_assert(offsetof(NavAttRecord, item6) == 72);
static_assert(offsetof(NavAttRecord, item7) == 80);
static_assert(offsetof(NavAttRecord, item8) == 88);

// Queued only when the first point of sentence field 2 is at index 6. Items 5 to 8 are floats
// while the other items are doubles, so a change of an item's type must also move it to the
// matching loop in presetInsPva.
struct InsPvaRecord {            // ids 45, 75
    std::uint8_t tagBlock;       // 0
    char timeText[16];           // 1: field 2, rewritten from utc by the dispatcher
    // Eleven bytes from offset 17 end at 28, where gpsTime needs a multiple of four.
    char dateText[11];           // 17: field 1 as sent
    GPSTIME gpsTime;             // 28
    UTCTIME utc;                 // 36
    std::uint8_t utcExtra;       // 46
    std::uint8_t reserved;       // 47
    double item3;                // 48
    double item4;                // 56
    // Four floats take 16 bytes, 64 to 79, which leaves item9 on a multiple of eight without
    // filler.
    float item5;                 // 64
    float item6;                 // 68
    float item7;                 // 72
    float item8;                 // 76
    double item9;                // 80
    double item10;               // 88
    double item11;               // 96
};
static_assert(sizeof(InsPvaRecord) == 104);
static_assert(offsetof(InsPvaRecord, timeText) == 1);
static_assert(offsetof(InsPvaRecord, dateText) == 17);
static_assert(offsetof(InsPvaRecord, gpsTime) == 28);
static_assert(offsetof(InsPvaRecord, utc) == 36);
static_assert(offsetof(InsPvaRecord, utcExtra) == 46);
static_assert(offsetof(InsPvaRecord, item3) == 48);
static_assert(offsetof(InsPvaRecord, item4) == 56);
static_assert(offsetof(InsPvaRecord, item5) == 64);
static_assert(offsetof(InsPvaRecord, item6) == 68);
static_assert(offsetof(InsPvaRecord, item7) == 72);
static_assert(offsetof(InsPvaRecord, item8) == 76);
static_assert(offsetof(InsPvaRecord, item9) == 80);
static_assert(offsetof(InsPvaRecord, item10) == 88);
static_assert(offsetof(InsPvaRecord, item11) == 96);

// Date and time of the sentence are kept in utc and in the two texts, but they are not passed to a
// clock rule. gpsTime is the clock's value when the sentence arrives and may differ from utc.
struct ImuVehRecord {            // ids 46, 76
    std::uint8_t tagBlock;       // 0
    char timeText[16];           // 1: field 2 as sent
    char dateText[9];            // 17: field 1 as sent
    UTCTIME utc;                 // 26
    std::uint8_t utcExtra;       // 36
    std::uint8_t reserved1[3];   // 37
    GPSTIME gpsTime;             // 40
    double item3;                // 48
    double item4;                // 56
    double item5;                // 64
    double item6;                // 72
    double item7;                // 80
    double item8;                // 88
    std::int16_t item9;          // 96
    // Pads 98 to 104, because a struct with doubles has a size that is a multiple of eight.
    std::uint8_t reserved2[6];   // 98
};
static_assert(sizeof(ImuVehRecord) == 104);
static_assert(offsetof(ImuVehRecord, timeText) == 1);
static_assert(offsetof(ImuVehRecord, dateText) == 17);
static_assert(offsetof(ImuVehRecord, utc) == 26);
static_assert(offsetof(ImuVehRecord, utcExtra) == 36);
static_assert(offsetof(ImuVehRecord, gpsTime) == 40);
static_assert(offsetof(ImuVehRecord, item3) == 48);
static_assert(offsetof(ImuVehRecord, item4) == 56);
static_assert(offsetof(ImuVehRecord, item5) == 64);
static_assert(offsetof(ImuVehRecord, item6) == 72);
static_assert(offsetof(ImuVehRecord, item7) == 80);
static_assert(offsetof(ImuVehRecord, item8) == 88);
static_assert(offsetof(ImuVehRecord, item9) == 96);

// The text of field 1 of NAVPOS and NAVVEL, held as the 64-bit image of the
// string object of the receiver maker's tools: 16 bytes of text (or, for a text
// of 16 characters or more, the 8-byte address of the text), the length and the
// capacity. A capacity below 16 means the text is held in place.
struct ForeignStringImage {
    // Which of the two contents applies is decided by capacity alone. An address points into the
    // allocation of the record itself, so a byte copy of the record still refers to the first
    // record's memory and is of no use after that record is freed.
    unsigned char storage[16];   // 0: the text and its NUL, or the text's address
    // Counts the characters without the closing NUL.
    std::uint64_t length;        // 16
    std::uint64_t capacity;      // 24
};
static_assert(sizeof(ForeignStringImage) == 32);
static_assert(offsetof(ForeignStringImage, length) == 16);
static_assert(offsetof(ForeignStringImage, capacity) == 24);

// The 16 storage bytes less one for the NUL. A text of 15 characters stays in place; one of 16
// goes behind the record.
inline constexpr std::uint64_t kInPlaceCapacity = 15;

// The sentence brings items 1 to 9; gpsTime and timeText are stamped from the clock. item2 and
// item3 have no no-value pre-set and read 0 when their fields are empty, while the doubles do show
// a missing value.
struct NavPosRecord {            // id 30
    GPSTIME gpsTime;             // 0
    char timeText[16];           // 8: the clock's time text
    UTCTIME utc;                 // 24: never filled
    std::uint8_t utcExtra;       // 34
    // Five bytes move item1 from 35 to 40, since the 64-bit members of the string image need a
    // multiple of eight.
    std::uint8_t reserved1[5];   // 35
    ForeignStringImage item1;    // 40
    std::uint8_t item2;          // 72
    std::uint8_t item3;          // 73
    std::uint8_t reserved2[6];   // 74
    double item4;                // 80
    double item5;                // 88
    double item6;                // 96
    double item7;                // 104
    double item8;                // 112
    double item9;                // 120
};
static_assert(sizeof(NavPosRecord) == 128);
static_assert(offsetof(NavPosRecord, timeText) == 8);
static_assert(offsetof(NavPosRecord, utc) == 24);
static_assert(offsetof(NavPosRecord, utcExtra) == 34);
static_assert(offsetof(NavPosRecord, item1) == 40);
static_assert(offsetof(NavPosRecord, item2) == 72);
static_assert(offsetof(NavPosRecord, item3) == 73);
static_assert(offsetof(NavPosRecord, item4) == 80);
static_assert(offsetof(NavPosRecord, item5) == 88);
static_assert(offsetof(NavPosRecord, item6) == 96);
static_assert(offsetof(NavPosRecord, item7) == 104);
static_assert(offsetof(NavPosRecord, item8) == 112);
static_assert(offsetof(NavPosRecord, item9) == 120);

// The first 80 bytes are laid out as in NavPosRecord, and the shared members have the same names.
// The templates presetNavHead and parseNavHead depend on these names, so rename or retype them in
// both records together. Two doubles fewer make it 112 bytes instead of 128.
struct NavVelRecord {            // id 31
    GPSTIME gpsTime;             // 0
    char timeText[16];           // 8
    UTCTIME utc;                 // 24: never filled
    std::uint8_t utcExtra;       // 34
    std::uint8_t reserved1[5];   // 35
    ForeignStringImage item1;    // 40
    std::uint8_t item2;          // 72
    std::uint8_t item3;          // 73
    std::uint8_t reserved2[6];   // 74
    double item4;                // 80
    double item5;                // 88
    double item6;                // 96
    double item7;                // 104
};
static_assert(sizeof(NavVelRecord) == 112);
static_assert(offsetof(NavVelRecord, timeText) == 8);
static_assert(offsetof(NavVelRecord, utc) == 24);
static_assert(offsetof(NavVelRecord, item1) == 40);
static_assert(offsetof(NavVelRecord, item2) == 72);
static_assert(offsetof(NavVelRecord, item3) == 73);
static_assert(offsetof(NavVelRecord, item4) == 80);
static_assert(offsetof(NavVelRecord, item5) == 88);
static_assert(offsetof(NavVelRecord, item6) == 96);
static_assert(offsetof(NavVelRecord, item7) == 104);

// NAVPOS and NAVVEL records are allocated with this many bytes behind the
// record: a field 1 of 16 characters or more is kept there, in the record's own
// allocation, so releasing the record releases the text. A sentence has at
// most 256 characters, so every field 1 fits.
inline constexpr std::size_t kNavLongTextRoom = 264;
// 128 + 264 = 392 bytes. The same figure must be given to the allocation and to parseNAVPOS, which
// derives the room for the long text from it.
inline constexpr std::size_t kNavPosAllocationBytes = sizeof(NavPosRecord) + kNavLongTextRoom;
// 112 + 264 = 376 bytes, used in the same way with parseNAVVEL.
inline constexpr std::size_t kNavVelAllocationBytes = sizeof(NavVelRecord) + kNavLongTextRoom;

// Has neither gpsTime nor a time text, so the dispatcher queues it without a stamp from the clock.
// Ten sentence fields fill the ten items; the three spare members lie among them and are no part
// of that numbering.
struct NavTimeRecord {           // id 32
    std::uint16_t item1;         // 0
    std::uint8_t reserved1[6];   // 2
    double item2;                // 8
    std::uint8_t item3;          // 16
    std::uint8_t reserved2;      // 17
    std::uint16_t item4;         // 18
    std::uint8_t reserved3[4];   // 20
    double item5;                // 24
    std::uint8_t item6;          // 32
    std::uint8_t reserved4;      // 33
    // Gets a no-value pre-set like the items, so a reader sees it as missing and not as a zero.
    std::uint16_t spareNumber;   // 34: never filled
    std::uint8_t reserved5[4];   // 36
    double spareValue;           // 40: never filled
    std::uint8_t spareFlag;      // 48: never filled
    std::uint8_t reserved6;      // 49
    std::uint16_t item7;         // 50
    std::uint16_t item8;         // 52
    std::uint8_t reserved7[2];   // 54
    double item9;                // 56
    std::uint8_t item10;         // 64
    // Seven bytes take the end from 65 to 72, a multiple of eight as the doubles require.
    std::uint8_t reserved8[7];   // 65
};
static_assert(sizeof(NavTimeRecord) == 72);
static_assert(offsetof(NavTimeRecord, item2) == 8);
static_assert(offsetof(NavTimeRecord, item3) == 16);
static_assert(offsetof(NavTimeRecord, item4) == 18);
static_assert(offsetof(NavTimeRecord, item5) == 24);
static_assert(offsetof(NavTimeRecord, item6) == 32);
static_assert(offsetof(NavTimeRecord, spareNumber) == 34);
static_assert(offsetof(NavTimeRecord, spareValue) == 40);
static_assert(offsetof(NavTimeRecord, spareFlag) == 48);
static_assert(offsetof(NavTimeRecord, item7) == 50);
static_assert(offsetof(NavTimeRecord, item8) == 52);
static_assert(offsetof(NavTimeRecord, item9) == 56);
static_assert(offsetof(NavTimeRecord, item10) == 64);

// Field 1 is a time without a date, so the date members of utc stay at no value. status has no
// such state: an empty field 2 gives 0, just as any text other than A does.
struct NavAccRecord {            // id 33
    GPSTIME gpsTime;             // 0
    char timeText[16];           // 8: field 1 as sent
    UTCTIME utc;                 // 24: time of day only
    std::uint8_t utcExtra;       // 34
    std::uint8_t reserved1;      // 35
    std::uint8_t status;         // 36: 1 when field 2 is "A"
    std::uint8_t reserved2[3];   // 37
    std::uint32_t item3;         // 40
    std::uint32_t item4;         // 44
    std::uint32_t item5;         // 48
};
// As with CwOutRecord, 52 is no multiple of eight and relies on GPSTIME being satisfied with
// 4-byte alignment.
static_assert(sizeof(NavAccRecord) == 52);
static_assert(offsetof(NavAccRecord, timeText) == 8);
static_assert(offsetof(NavAccRecord, utc) == 24);
static_assert(offsetof(NavAccRecord, utcExtra) == 34);
static_assert(offsetof(NavAccRecord, status) == 36);
static_assert(offsetof(NavAccRecord, item3) == 40);
static_assert(offsetof(NavAccRecord, item4) == 44);
static_assert(offsetof(NavAccRecord, item5) == 48);

// The text that a ForeignStringImage holds (in place or behind its address).
std::string_view foreignStringText(const ForeignStringImage& image);

// Pre-sets of the records (on zeroed memory); tagBlock is the origin flag of
// the sentence (0 plain, 1 behind a tag block).
void presetPnavMsg(PnavMsgRecord& r);
// Each pre-set has to run before the parser of its record. The parsers skip fields without a
// value, so a pre-set that ran later would wipe out what was read.
void presetCwOut(CwOutRecord& r);
void presetGyoAcc(GyoAccRecord& r, std::uint8_t tagBlock);
void presetSnrStat(SnrStatRecord& r, std::uint8_t tagBlock);
void presetImuRaw(ImuRawRecord& r, std::uint8_t tagBlock);
void presetNavAtt(NavAttRecord& r, std::uint8_t tagBlock);
void presetInsPva(InsPvaRecord& r, std::uint8_t tagBlock);
void presetImuVeh(ImuVehRecord& r, std::uint8_t tagBlock);
// Besides the no-value members this makes item1 a valid empty string, so foreignStringText can be
// called on the record even before it is parsed.
void presetNavPos(NavPosRecord& r);
void presetNavVel(NavVelRecord& r);
void presetNavTime(NavTimeRecord& r);
void presetNavAcc(NavAccRecord& r);

}  // namespace sarnel
