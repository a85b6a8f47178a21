// Texts of ids 79 to 82.

#include "decoder/core/framer_hooks.h"
#include "decoder/core/text_out.h"
#include "decoder/rtcm/rtcm_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "decoder/rtcm/maker_4074.h"

namespace sarnel {
using namespace rtcm;
namespace {

// The buffer starts full of 0x7F, not zeros, so the returned string ends only where a terminator
// was really written.
std::string text(uint32_t id, const void* record, bool withTime) {
    std::string buffer(65536, '\x7F');
    TextOut out(buffer.data(), buffer.size());
    EXPECT_EQ(formatRtcmRecord(id, record, out, withTime), 0);
    return buffer.c_str();
}

TEST(RtcmText, KlobucharBdsWithoutTime) {
    KlobucharRecord r;
    initKlobucharRecord(r);
    r.system = 1;
    // This is 2 to the power of -30, about 0.000000000931: the first two alphas print with twelve
    // decimals, the last two with ten.
    r.alpha[0] = 1.0 / 1073741824.0;
    r.alpha[1] = 0.5;
    r.alpha[2] = 0.25;
    r.alpha[3] = -0.125;
    r.beta[0] = 12288.0;
    // Betas print as whole numbers cut towards zero: rounding would give -196609, but -196608 is
    // expected.
    r.beta[1] = -196608.7;
    r.beta[2] = 0.0;
    r.beta[3] = 65536.0;
    EXPECT_EQ(text(79, &r, false),
              "BDS,0.000000000931,0.500000000000,0.2500000000,-0.1250000000,12288,-196608,0,65536");
}

TEST(RtcmText, KlobucharWithTimeAndNoCoefficients) {
    KlobucharRecord r;
    initKlobucharRecord(r);
    r.system = 0;
    r.gpsStamp.tow = 289790000;
    r.gpsStamp.week = 2007;
    // After initialisation alone alpha[0] prints as an empty field, while the other coefficients
    // print as zeros.
    EXPECT_EQ(text(79, &r, true), "289790000,2007,GPS,,0.000000000000,0.0000000000,0.0000000000,0,0,0,0");
    // Initialising again also resets the stamp, so the two time fields are present but empty even
    // though time is asked for.
    initKlobucharRecord(r);
    EXPECT_EQ(text(79, &r, true).substr(0, 6), ",,GPS,");
}

TEST(RtcmText, Prop253Headers) {
    auto r = std::make_unique<Prop253Record>();
    initProp253Record(*r);
    r->system = 4;
    r->satCount = 2;
    r->sats[0] = {7, {}, 1, -2, 3, -4, 5};
    // INT32_MIN and -65536 check that the values print signed and at full width.
    r->sats[1] = {9, {}, -65536, INT32_MIN, 0, 0, 32767};
    EXPECT_EQ(text(80, r.get(), false), "BDS,2\n7,1,-2,3,-4,5\n9,-65536,-2147483648,0,0,32767");
    // System 2 gets no header line at all; the text starts with the first satellite.
    r->system = 2;
    EXPECT_EQ(text(80, r.get(), false), "7,1,-2,3,-4,5\n9,-65536,-2147483648,0,0,32767");
    r->system = 1;
    // An empty list still leaves the newline that ends the header, so the text is "GPS,0\n".
    r->satCount = 0;
    EXPECT_EQ(text(80, r.get(), false), "GPS,0\n");
    r->gpsStamp.tow = 1000;
    r->gpsStamp.week = 2000;
    EXPECT_EQ(text(80, r.get(), true), "1000,2000,GPS,0\n");
}

TEST(RtcmText, Prop253WithoutListReadsNothingBeyondTheRecord) {
    auto r = std::make_unique<Prop253Record>();
    initProp253Record(*r);
    r->system = 6;  // the decoder's refusal: count stays 0xFF
    EXPECT_EQ(text(80, r.get(), false), "Unknown,");
    // With a known system the preset count 0xFF is printed as 255, yet no satellite lines follow.
    // With system 6 the text stops before the count.
    r->system = 3;
    EXPECT_EQ(text(80, r.get(), false), "GAL,255\n");
}

TEST(RtcmText, Prop254LinesWithAndWithoutTime) {
    auto r = std::make_unique<Prop254Record>();
    initProp254Record(*r);
    r->timeOfWeekMs = 345600000;
    r->week = 2100;
    r->aux1 = 9;
    r->satCount = 2;
    Prop254Satellite& s = r->sats[0];
    s.satNumber = 5;
    s.system = 1;
    s.value1 = 1005;
    s.value2 = 2005;
    s.aux1 = 3;
    s.signalCount = 2;
    // 0xFF and 0xFFFF stand for absent values here and print as empty fields, whereas the 0
    // between them prints as 0: the line ends in ",,0,".
    s.signals[0] = {2, 0xFF, 0, 0xFFFF};
    s.signals[1] = {16, 1, 10, 20};
    r->sats[1].satNumber = 6;
    r->sats[1].system = 9;
    r->sats[1].signalCount = 0;  // contributes no line
    EXPECT_EQ(text(81, r.get(), false),
              "345600000,2100,9,2\n"
              "5,GPS,L1C/A,1005,2005,3,,0,\n"
              "5,GPS,L2C(L),1005,2005,3,1,10,20");
    // Asking for time puts time of week and week before each signal line. The first line carries
    // them either way and does not change.
    EXPECT_EQ(text(81, r.get(), true),
              "345600000,2100,9,2\n"
              "345600000,2100,5,GPS,L1C/A,1005,2005,3,,0,\n"
              "345600000,2100,5,GPS,L2C(L),1005,2005,3,1,10,20");
}

TEST(RtcmText, Prop254SignalNamesAndUnknowns) {
    auto r = std::make_unique<Prop254Record>();
    initProp254Record(*r);
    r->satCount = 1;
    r->sats[0] = {};
    r->sats[0].system = 4;
    r->sats[0].signalCount = 3;
    r->sats[0].signals[0] = {14, 1, 1, 1};
    r->sats[0].signals[1] = {23, 1, 1, 1};
    // Signal names depend on the system: code 16 is L2C(L) for system 1 in the test above, but has
    // an empty name for system 4. The line is still written.
    r->sats[0].signals[2] = {16, 1, 1, 1};  // not a BDS name
    EXPECT_EQ(text(81, r.get(), false),
              ",,0,1\n0,BDS,B2I,0,0,0,1,1,1\n0,BDS,B2a,0,0,0,1,1,1\n0,BDS,,0,0,0,1,1,1");
    r->satCount = 0xFF;  // pre-set: no list
    EXPECT_EQ(text(81, r.get(), true), ",,0,255");
    r->satCount = 0;
    EXPECT_EQ(text(81, r.get(), false), ",,0,0");
}

TEST(RtcmText, Prop255PresetAndValues) {
    Prop255Record r;
    initProp255Record(r);
    // In the preset record most values are empty fields, so the text is largely separators; the
    // exact count of 35 commas pins the number of fields.
    EXPECT_EQ(text(82, &r, true), std::string(",,0,255,") + std::string(35, ',') + "0,,,");
    r.timeOfWeekMs = 5000;
    r.week = 2100;
    r.value4 = 0xFFFFFFFFu;
    // 2 to the power of 40 does not fit in 32 bits, so a narrowing in the formatter would change
    // the printed 1099511627776.
    r.value5 = r.value6 = r.value7 = int64_t{1} << 40;
    r.value1 = 1.5;
    r.value11 = 7;
    const std::string t = text(82, &r, false);
    // The first 20 characters end inside the value1 field, right after "1.50".
    EXPECT_EQ(t.substr(0, 20), "5000,2100,0,255,1.50");
    EXPECT_NE(t.find(",4294967295,1099511627776,1099511627776,1099511627776,"), std::string::npos);
    EXPECT_EQ(t.substr(t.size() - 2), ",7");
}

TEST(RtcmText, OtherIdsAreNotOurs) {
    char buffer[8] = "x";
    Prop243Record r{};
    // The refusal must come from the id alone, since the same record is passed each time. The text
    // must be terminated and empty even then.
    for (uint32_t id : {53u, 54u, 55u, 61u, 65u, 71u, 77u, 78u, 83u, 86u, 106u}) {
        TextOut out(buffer, sizeof buffer);
        EXPECT_EQ(formatRtcmRecord(id, &r, out, false), -1) << id;
        EXPECT_STREQ(buffer, "");
    }
}

TEST(RtcmText, CutsAtTheBufferSize) {
    Prop255Record r;
    initProp255Record(r);
    // Five bytes hold four characters and the terminator, so the preset text ",,0,255," is cut
    // after ",,0,".
    char buffer[5];
    TextOut out(buffer, sizeof buffer);
    formatRtcmRecord(82, &r, out, false);
    EXPECT_STREQ(buffer, ",,0,");
}

}  // namespace
}  // namespace sarnel
