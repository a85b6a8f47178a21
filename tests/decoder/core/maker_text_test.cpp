// Texts of the maker's sentence records: record bytes in, exact text out, one
// row per record kind and per form that matters (values, no values, prefix).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "decoder/core/maker_records.h"
#include "decoder/core/no_value.h"
#include "decoder/include/sarnel.h"

namespace {

using namespace sarnel;

// Marks a double without value; it prints as an empty column.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Turns a record into plain bytes so that rows with different record types fit one table. Only the
// record's own bytes are copied, so a text kept outside them would not travel along; navPos and
// navVel therefore use texts short enough to stay in place.
template <typename Record>
std::vector<std::uint8_t> bytesOf(const Record& r) {
    std::vector<std::uint8_t> b(sizeof r);
    std::memcpy(b.data(), &r, sizeof r);
    return b;
}

void setGps(GPSTIME& t, std::uint32_t tow, std::uint16_t week) {
    t.tow = tow;
    t.week = week;
}

// Zeroes the field and copies at most N - 1 characters, so it ends in a null even if the text is
// too long.
template <std::size_t N>
void setText(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    std::strncpy(field, text, N - 1);
}

GyoAccRecord gyoAcc() {
    // Each builder below starts with the kind's preset, because zeroed memory is not the same as
    // no value: a field left at 0 would print as 0 and not as an empty column.
    GyoAccRecord r{};
    presetGyoAcc(r, 0);
    setGps(r.gpsTime, 345600000, 2087);
    setText(r.dateText, "230394");
    setText(r.timeText, "123456.78");
    r.item3 = 1.5;
    r.item4 = -0.25;
    r.item5 = 9.80665;
    r.item6 = 7;
    r.item7 = 0.001;
    // NaN in the middle of the line shows that an empty value keeps its comma and the later
    // columns do not shift.
    r.item8 = kNaN;
    r.item9 = 2;
    r.item10 = 3;
    r.item11 = -56;
    r.item12 = -300;
    r.item13 = 4;
    r.item14 = 5;
    return r;
}

SnrStatRecord snrStat() {
    SnrStatRecord r{};
    presetSnrStat(r, 1);
    setGps(r.gpsTime, 1000, 2100);
    r.item1 = -5;
    r.item2 = 0;
    r.item3 = 12;
    return r;  // item4 without value
}

ImuRawRecord imuRaw() {
    ImuRawRecord r{};
    presetImuRaw(r, 0);
    setGps(r.gpsTime, 7, 8);
    setText(r.dateText, "010120");
    setText(r.timeText, "000001.50");
    r.item3 = 0.1;
    r.item4 = 0.2;
    // The seventh decimal forces rounding in the text, to -3.123457.
    r.item6 = -3.1234565;
    r.item7 = 4;
    r.item8 = 5;
    r.item9 = -12;
    return r;  // item5 without value
}

ImuVehRecord imuVeh() {
    ImuVehRecord r{};
    presetImuVeh(r, 0);
    setText(r.dateText, "230394");
    setText(r.timeText, "123456.78");
    r.item3 = 1;
    r.item4 = 2;
    r.item5 = 3;
    r.item6 = 4;
    r.item7 = 5;
    r.item8 = 6;
    return r;  // item9 without value
}

// The last item is a parameter because the NAVATT rows need it both with a value and without.
NavAttRecord navAtt(double item8) {
    NavAttRecord r{};
    presetNavAtt(r, 0);
    setText(r.timeText, "101010.00");
    r.item2 = 4;
    r.item3 = 1;
    r.item4 = 2;
    r.item6 = 4;
    r.item7 = 5;
    r.item8 = item8;
    return r;  // item5 without value
}

InsPvaRecord insPva() {
    InsPvaRecord r{};
    presetInsPva(r, 0);
    setGps(r.gpsTime, 500, 2000);
    setText(r.dateText, "230394");
    setText(r.timeText, "123456.78");
    r.item3 = 116.123456789;  // field 3
    r.item4 = 39.987654321;   // field 4, printed first
    // 50.125 is exact in a float, so two decimals meet a true tie; the expected 50.12 is the even
    // neighbour.
    r.item5 = 50.125f;
    r.item6 = 0.5f;
    r.item7 = -0.25f;
    r.item8 = 1.0f;
    r.item9 = 10;
    r.item10 = 20;
    // Three decimals must give 359.999 and not round up to a full turn.
    r.item11 = 359.9994;
    return r;
}

NavPosRecord navPos() {
    NavPosRecord r{};
    presetNavPos(r);
    // Four bytes include the terminating null, while length counts the three characters only. Both
    // must be set together, since the storage is written directly here.
    std::memcpy(r.item1.storage, "RTK", 4);
    r.item1.length = 3;
    r.item2 = 0x1A;
    r.item3 = 12;
    r.item4 = 1.0;
    r.item5 = 2.0;
    r.item7 = 48.1173;
    r.item8 = -11.5;
    r.item9 = 545.4;
    return r;  // item6 without value
}

NavVelRecord navVel() {
    NavVelRecord r{};
    presetNavVel(r);
    std::memcpy(r.item1.storage, "V", 2);
    r.item1.length = 1;
    r.item2 = 0xFF;
    r.item3 = 0;
    r.item4 = 0.001;
    // Rounds to zero at three decimals but keeps its sign, so -0.000 is expected.
    r.item5 = -0.0004;
    r.item6 = 1;
    return r;  // item7 without value
}

NavTimeRecord navTime() {
    NavTimeRecord r{};
    presetNavTime(r);
    r.item1 = 2087;
    r.item2 = 345600.5;
    r.item3 = 1;
    r.item4 = 18;
    r.item6 = 3;
    r.item7 = 2020;
    r.item8 = 1;
    // One unit of the ninth decimal, the last that the text shows.
    r.item9 = 0.000000001;
    r.item10 = 9;
    return r;  // item5 without value; the spares never filled
}

NavAccRecord navAcc(std::uint8_t status) {
    NavAccRecord r{};
    presetNavAcc(r);
    setText(r.timeText, "123519.00");
    r.status = status;
    r.item3 = 15;
    r.item5 = 4000000000u;
    // Above 2147483647, so the text would turn negative if the field were printed as a signed
    // 32-bit number.
    return r;  // item4 without value
}

PnavMsgRecord pnavMsg() {
    PnavMsgRecord r{};
    presetPnavMsg(r);
    r.item1 = 3;
    r.item2 = 17;
    // The remaining twelve bytes stay at their preset zero and print as 00, two digits each.
    r.data[0] = 0x01;
    r.data[1] = 0xA2;
    r.data[2] = 0xFF;
    return r;
}

CwOutRecord cwOut() {
    CwOutRecord r{};
    presetCwOut(r);
    r.item1 = 1;
    // The largest unsigned and, in item7, the smallest signed 32-bit value show which columns are
    // printed as signed.
    r.item2 = 4294967295u;
    r.item3 = -1;
    r.item4 = 3;
    r.item5 = -4;
    r.item6 = 5;
    r.item7 = std::numeric_limits<std::int32_t>::min();
    r.item8 = 7;
    r.item9 = 8;
    return r;
}

// One call of structDataToStr: id and flag go in, expected must match to the last character.
// record is a function, so the bytes are built when the row runs and not while the table is set
// up.
struct TextRow {
    const char* name;
    std::uint32_t id;
    std::function<std::vector<std::uint8_t>()> record;
    int flag;
    const char* expected;
};

// Ids that share a record type reuse one builder and must print the same line: 41, 50 and 71, or
// 43 and 74. Flag 1 adds time of week and week in front for kinds that carry a GPS time; NAVACC
// void has the flag set and shows no prefix. When a column changes, the rows of the related ids
// change with it.
const TextRow kRows[] = {
    {"NAVPOS", 30, [] { return bytesOf(navPos()); }, 0, "RTK,1A,12,1.000,2.000,,48.117300,-11.500000,545.400000"},
    {"NAVPOS all pre-set", 30,
     [] {
         NavPosRecord r{};
         presetNavPos(r);
         return bytesOf(r);
     },
     0, ",0,0,,,,,,"},
    {"NAVVEL", 31, [] { return bytesOf(navVel()); }, 0, "V,FF,0,0.001,-0.000,1.000,"},
    {"NAVTIME", 32, [] { return bytesOf(navTime()); }, 0, "2087,345600.500000000,1,18,,3,,,,2020,1,0.000000001,9"},
    {"NAVTIME all pre-set", 32,
     [] {
         // Thirteen columns without value leave just the twelve commas between them; the three
         // spares are empty in a filled record as well.
         NavTimeRecord r{};
         presetNavTime(r);
         return bytesOf(r);
     },
     0, ",,,,,,,,,,,,"},
    {"NAVACC valid", 33, [] { return bytesOf(navAcc(1)); }, 0, "123519.00,A,15,,4000000000"},
    {"NAVACC void", 33, [] { return bytesOf(navAcc(0)); }, 1, "123519.00,V,15,,4000000000"},
    {"PNAVMSG", 35, [] { return bytesOf(pnavMsg()); }, 0, "3,17,01,A2,FF,00,00,00,00,00,00,00,00,00,00,00,00"},
    {"PNAVMSG pre-set prints 255", 35,
     [] {
         // The two leading numbers have no empty form here: their preset 255 is printed.
         PnavMsgRecord r{};
         presetPnavMsg(r);
         return bytesOf(r);
     },
     0, "255,255,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00"},
    {"CWOUT", 36, [] { return bytesOf(cwOut()); }, 0, "1,4294967295,-1,3,-4,5,-2147483648,7,8"},
    {"GYOACC", 41, [] { return bytesOf(gyoAcc()); }, 0,
     "230394,123456.78,1.500000,-0.250000,9.806650,7,0.001000,,2.000000,3,-56,-300,4,5,"},
    {"GYOACC with prefix", 41, [] { return bytesOf(gyoAcc()); }, 1,
     "345600000,2087,230394,123456.78,1.500000,-0.250000,9.806650,7,0.001000,,2.000000,3,-56,-300,4,5,"},
    {"GYOACC prefix without time", 41,
     [] {
         GyoAccRecord r = gyoAcc();
         // Without a GPS time the prefix keeps its two commas, so the columns behind it stay in
         // place. The flag 0x101 has 1 in its low byte and asks for the prefix; 0x100 in the next
         // row has 0 there and does not.
         presetNoValue(r.gpsTime);
         return bytesOf(r);
     },
     0x100 | 1, ",,230394,123456.78,1.500000,-0.250000,9.806650,7,0.001000,,2.000000,3,-56,-300,4,5,"},
    {"GYOACC flag beyond its low byte is off", 41, [] { return bytesOf(gyoAcc()); }, 0x100,
     "230394,123456.78,1.500000,-0.250000,9.806650,7,0.001000,,2.000000,3,-56,-300,4,5,"},
    {"GYOACC-V", 50, [] { return bytesOf(gyoAcc()); }, 0,
     "230394,123456.78,1.500000,-0.250000,9.806650,7,0.001000,,2.000000,3,-56,-300,4,5,"},
    {"GYOACC of RTCM", 71, [] { return bytesOf(gyoAcc()); }, 0,
     "230394,123456.78,1.500000,-0.250000,9.806650,7,0.001000,,2.000000,3,-56,-300,4,5,"},
    {"GYOACC all pre-set", 41,
     [] {
         // Even without any value the line ends in a comma behind the last item, as it does for a
         // filled record.
         GyoAccRecord r{};
         presetGyoAcc(r, 0);
         return bytesOf(r);
     },
     0, ",,,,,,,,,,,,,,"},
    {"SNRSTAT", 42, [] { return bytesOf(snrStat()); }, 0, "-5,0,12,"},
    {"SNRSTAT with prefix", 72, [] { return bytesOf(snrStat()); }, 1, "1000,2100,-5,0,12,"},
    {"IMURAW", 43, [] { return bytesOf(imuRaw()); }, 0, "010120,000001.50,0.100000,0.200000,,-3.123457,4.000000,5.000000,-12"},
    {"IMURAW of RTCM with prefix", 74, [] { return bytesOf(imuRaw()); }, 1,
     "7,8,010120,000001.50,0.100000,0.200000,,-3.123457,4.000000,5.000000,-12"},
    {"NAVATT", 44, [] { return bytesOf(navAtt(6)); }, 0, "101010.00,4,1.000000,2.000000,,4.000000,5.000000,6.000000,"},
    {"NAVATT without last item", 73, [] { return bytesOf(navAtt(kNaN)); }, 1,
     ",,101010.00,4,1.000000,2.000000,,4.000000,5.000000,"},
    {"INSPVA", 45, [] { return bytesOf(insPva()); }, 0,
     "230394,123456.78,39.98765432,116.12345679,50.12,0.500,-0.250,1.000,10.000,20.000,359.999"},
    {"INSPVA of RTCM with prefix", 75, [] { return bytesOf(insPva()); }, 1,
     "500,2000,230394,123456.78,39.98765432,116.12345679,50.12,0.500,-0.250,1.000,10.000,20.000,359.999"},
    {"INSPVA all pre-set", 45,
     [] {
         InsPvaRecord r{};
         presetInsPva(r, 0);
         return bytesOf(r);
     },
     0, ",,,,,,,,,,"},
    {"IMUVEH", 46, [] { return bytesOf(imuVeh()); }, 0, "230394,123456.78,1.000000,2.000000,3.000000,4.000000,5.000000,6.000000,"},
    {"IMUVEH id 76", 76, [] { return bytesOf(imuVeh()); }, 0, "230394,123456.78,1.000000,2.000000,3.000000,4.000000,5.000000,6.000000,"},
};

TEST(MakerRecordText, EachKindPrintsItsExactLine) {
    for (const TextRow& row : kRows) {
        SCOPED_TRACE(row.name);
        // Held in a local variable because msg.data only points into it; the bytes must live until
        // the text is written.
        std::vector<std::uint8_t> record = row.record();
        GNSSMSG msg{};
        msg.id = row.id;
        msg.data = record.data();
        // The filler is not zero, so a missing terminating null would make the comparison fail
        // instead of passing by luck.
        std::vector<char> text(SARNEL_MIN_TEXT_BYTES, '\x7f');
        EXPECT_EQ(structDataToStr(&msg, text.data(), row.flag), 0);
        EXPECT_STREQ(text.data(), row.expected);
    }
}

TEST(MakerRecordText, IdsWithoutTextGiveMinusOneAndEmptyText) {
    // Valid zeroed memory stands behind the pointer, so a refusal rests on the id and not on
    // missing data.
    std::vector<std::uint8_t> record(12272, 0);
    for (std::uint32_t id : {0u, 10u, 20u, 34u, 37u, 40u, 47u, 49u, 51u, 53u, 61u, 65u, 70u, 77u, 78u, 83u, 90u, 101u,
                             102u, 103u, 104u, 105u, 151u, 4000u}) {
        SCOPED_TRACE(id);
        GNSSMSG msg{};
        msg.id = id;
        msg.data = record.data();
        char text[64];
        // The buffer starts without a null, so the empty text below proves that the call wrote
        // one.
        std::memset(text, 'x', sizeof text);
        // The flag is on, so this also shows that no time prefix is written before the id is
        // refused.
        EXPECT_EQ(structDataToStr(&msg, text, 1), -1);
        EXPECT_STREQ(text, "");
    }
}

}  // namespace
