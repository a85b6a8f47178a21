// Text lines of the standard NMEA records through structDataToStr.
#include <cstring>
#include <gtest/gtest.h>

#include "decoder/core/nmea_records.h"
#include "decoder/core/no_value.h"
#include "decoder/include/sarnel.h"

namespace sarnel {
namespace {

// Prints r under the given id and returns the text up to its first null. The id alone tells
// structDataToStr what the untyped data pointer leads to, so the caller must pair it with the
// right Record. The message only borrows r, hence the const_cast and no GNSSFreeMem. Success is
// checked here, so an empty result in a test means an empty text and not a failed call.
template <typename Record>
std::string textOf(uint32_t id, const Record& r, int flag = 0) {
    GNSSMSG msg{};
    msg.id = id;
    msg.data = const_cast<Record*>(&r);
    std::string out(SARNEL_MIN_TEXT_BYTES, '\0');
    EXPECT_EQ(structDataToStr(&msg, out.data(), flag), 0);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Gives an empty string when the lookup returns 0, so an expected line built from it then has an
// empty column. sigName works the same way.
std::string sysName(int id) {
    char b[SARNEL_MIN_NAME_BYTES] = {};
    return GNSSSysIdToName(id, b) ? std::string(b) : std::string();
}
std::string sigName(int sys, unsigned sig) {
    char b[SARNEL_MIN_NAME_BYTES] = {};
    return GNSSSigIdToName(sys, sig, b) ? std::string(b) : std::string();
}

// Only the time is filled in; the rest keeps what initGgaRecord sets, so a test sees how untouched
// fields print.
GgaRecord gga() {
    GgaRecord r{};
    initGgaRecord(r);
    std::strcpy(r.timeText, "123519.00");
    return r;
}

TEST(FormatNmea, GgaHemispheresAndNoValues) {
    GgaRecord r = gga();
    r.latitude = -33.5;
    r.longitude = 151.25;
    r.quality = 1;
    r.satsUsed = 8;
    // The sign moves into the hemisphere letter, -33.5 becoming 33.50000000,S. An unset hdop
    // prints as 99.99, while an unset altitude and separation leave empty columns that keep their
    // unit M.
    EXPECT_EQ(textOf(1, r), "123519.00,33.50000000,S,151.25000000,E,1,8,99.99,,M,,M,,");
    r.latitude = 48.1;
    r.longitude = -11.5;
    r.hdop = 0.9f;
    r.altitude = 545.4f;
    r.geoidSeparation = 46.9f;
    r.diffAge = 1.5f;
    r.stationId = 123;
    // Id 21 takes the same record type and the same line layout as id 1.
    EXPECT_EQ(textOf(21, r), "123519.00,48.10000000,N,11.50000000,W,1,8,0.90,545.400,M,46.900,M,1.5,123");
    GgaRecord empty{};
    initGgaRecord(empty);
    // Quality and satellite count have no empty form: their preset 255 is printed as a number.
    EXPECT_EQ(textOf(1, empty), ",,,,,255,255,99.99,,M,,M,,");
}

TEST(FormatNmea, RmcModesAndAbsoluteSpeed) {
    RmcRecord r{};
    initRmcRecord(r);
    std::strcpy(r.timeText, "123519.00");
    std::strcpy(r.dateText, "010524");
    r.status = 1;
    r.latitude = 48.1173;
    r.longitude = 11.5;
    // A negative speed must come out as 22.400, without its sign.
    r.speedKnots = -22.4f;
    r.courseTrue = 84.4f;
    const struct {
        uint8_t mode;
        const char* text;
    } modes[] = {{1, "A,"}, {2, "D,"}, {6, "E,"}, {0, "N,"}, {255, "N,"}, {4, "Unknown Mode,"}, {5, "Unknown Mode,"}};
    // 0 and 255 both print N, while 4 and 5 have no letter and print words, so the column is not
    // always one character wide.
    for (const auto& m : modes) {
        r.mode = m.mode;
        EXPECT_EQ(textOf(2, r), std::string("123519.00,A,48.11730000,N,11.50000000,E,22.400,84.40,010524,,,") +
                                    m.text + "V");
    }
    RmcRecord e{};
    initRmcRecord(e);
    // Without any value set the status falls back to V and the mode to N; the closing V is there
    // in both cases.
    EXPECT_EQ(textOf(22, e), ",V,,,,,,,,,,N,V");
}

TEST(FormatNmea, GllLine) {
    GllRecord r{};
    initGllRecord(r);
    r.latitude = 49.25;
    r.longitude = -123.5;
    std::strcpy(r.timeText, "225444.00");
    r.status = 1;
    r.mode = 2;
    EXPECT_EQ(textOf(5, r), "49.25000000,N,123.50000000,W,225444.00,A,D");
}

TEST(FormatNmea, GsaPadsTheSatelliteListToTwelve) {
    GsaRecord r{};
    initGsaRecord(r);
    r.autoMode = 1;
    r.fixType = 3;
    r.prnCount = 3;
    r.prns[0] = 5;
    r.prns[1] = 12;
    r.prns[2] = 197;
    r.pdop = 1.5f;
    r.vdop = 2.25f;
    r.systemId = 1;
    // Three satellites leave nine empty columns, which keeps pdop in its place for any count. The
    // unset hdop shows as 99.99.
    EXPECT_EQ(textOf(3, r), "A,3,5,12,197,,,,,,,,,,1.50,99.99,2.25," + sysName(1));
    r.prnCount = 200;  // a damaged count never reads past the list
    const std::string t = textOf(23, r);
    // With the count beyond the list, the twelve slots are printed and the nine unused ones show
    // their stored 0 instead of an empty column. rfind from position 0 compares only the start of
    // the text.
    EXPECT_EQ(t.rfind("A,3,5,12,197,0,0,0,0,0,0,0,0,0,1.50,99.99,2.25,", 0), 0u) << t;
}

TEST(FormatNmea, SatellitesInViewOneLinePerSignal) {
    GsvRecord r{};
    initGsvRecord(r);
    r.entryCount = 2;
    r.entries[0].prn = 5;
    r.entries[0].systemId = 1;
    r.entries[0].elevation = 40;
    r.entries[0].azimuth = 83;
    r.entries[0].signalCount = 2;
    r.entries[0].signals[0].signalId = 1;
    r.entries[0].signals[0].cn0 = 45;
    r.entries[0].signals[1].signalId = 8;
    // 0xFF means no cn0, so the second line ends with an empty column.
    r.entries[0].signals[1].cn0 = 0xFF;
    r.entries[1].prn = 0xFF;  // no signals: no line
    // Lines are joined by a newline with none after the last, and the satellite's own columns are
    // repeated for each signal.
    const std::string expected = "5,GPS," + sigName(1, 1) + ",40,83,45\n5,GPS," + sigName(1, 8) + ",40,83,";
    EXPECT_EQ(textOf(4, r), expected);
    r.entries[0].signalCount = 0;
    // textOf still expects a return of 0 here: a record without signals is a success with empty
    // text, unlike an id that has no text.
    EXPECT_EQ(textOf(24, r), "");
}

TEST(FormatNmea, SatellitesInViewLabelsAndEmptyFields) {
    GsvRecord r{};
    initGsvRecord(r);
    // The index is the system id. 0 and 7 lie outside the named systems and share one label.
    const char* labels[] = {"Unknown,", "GPS,", "GLO,", "GAL,", "BDS,", "QZS,", "NavIC(IRN),", "Unknown,"};
    for (uint8_t sys = 0; sys < 8; ++sys) {
        r.entryCount = 1;
        // Resetting the entry leaves prn, elevation and azimuth without value, so only the label
        // and the signal name can fill a column.
        r.entries[0] = emptyGsvSatelliteEntry();
        r.entries[0].systemId = sys;
        r.entries[0].signalCount = 1;
        r.entries[0].signals[0].signalId = 0xFF;
        EXPECT_EQ(textOf(4, r), std::string(",") + labels[sys] + sigName(sys, 0xFF) + ",,,") << int(sys);
    }
}

TEST(FormatNmea, LongestSatellitesInViewTextFitsTheMinimumBuffer) {
    GsvRecord r{};
    initGsvRecord(r);
    r.entryCount = 96;
    // The values are picked for width: 254 is the largest prn and cn0 below the 0xFF that prints
    // empty, 65534 has five digits, and system 6 has the longest label.
    for (auto& e : r.entries) {
        e.prn = 254;
        e.systemId = 6;
        e.elevation = 65534;
        e.azimuth = 65534;
        e.signalCount = 3;
        for (auto& s : e.signals) {
            s.signalId = 1;
            s.cn0 = 254;
        }
    }
    const std::string t = textOf(4, r);
    // 96 satellites with 3 signals make 288 lines, with 287 newlines between them.
    EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 287);
    // Strictly less, because the terminating null needs a byte too. A wider column or a longer
    // label must still pass here.
    EXPECT_LT(t.size(), static_cast<size_t>(SARNEL_MIN_TEXT_BYTES));
}

TEST(FormatNmea, GstGbsVtgZdaLines) {
    GstRecord gst{};
    initGstRecord(gst);
    std::strcpy(gst.timeText, "172814.0");
    gst.rmsResidual = 0.06f;
    gst.sdLatitude = 0.023f;
    // The residual has one decimal, 0.06 rounding to 0.1, and the deviations have two, 0.023
    // rounding to 0.02.
    EXPECT_EQ(textOf(6, gst), "172814.0,0.1,,,,0.02,,,");

    GbsRecord gbs{};
    initGbsRecord(gbs);
    std::strcpy(gbs.timeText, "170556.00");
    gbs.errLatitude = 3.0f;
    gbs.errLongitude = 2.9f;
    gbs.errAltitude = 8.3f;
    EXPECT_EQ(textOf(7, gbs), "170556.00,3.0,2.9,8.3,,,,,,");
    gbs.failedSat = 18;
    gbs.systemId = 1;
    gbs.signalId = 1;
    // System and signal are stored as numbers but printed as names.
    EXPECT_EQ(textOf(27, gbs), "170556.00,3.0,2.9,8.3,18,,,," + sysName(1) + "," + sigName(1, 1));

    VtgRecord vtg{};
    initVtgRecord(vtg);
    vtg.courseTrue = 54.7f;
    vtg.speedKmh = 10.2f;
    vtg.mode = 1;
    // The unit letters T, M, N and K stay even where their value is empty.
    EXPECT_EQ(textOf(8, vtg), "54.700,T,,M,,N,10.200,K,A");

    ZdaRecord zda{};
    initZdaRecord(zda);
    std::strcpy(zda.timeText, "201530.00");
    zda.zoneHours = 5;
    // zoneHours is 5, yet the last two columns read 00,00: they do not follow this field.
    EXPECT_EQ(textOf(9, zda), "201530.00,,,,00,00");
    zda.utc.day = 5;
    zda.utc.month = 6;
    zda.utc.year = 2024;
    EXPECT_EQ(textOf(29, zda), "201530.00,5,6,2024,00,00");
}

TEST(FormatNmea, IdsWithoutTextGiveMinusOneAndEmptyText) {
    // The data pointer is valid, so the -1 can only come from the id.
    uint8_t payload[4096] = {};
    for (uint32_t id : {0u, 10u, 20u, 34u, 53u, 61u, 65u, 77u, 78u, 83u, 151u}) {
        GNSSMSG msg{};
        msg.id = id;
        msg.data = payload;
        char out[SARNEL_MIN_TEXT_BYTES];
        // A leftover x would show that the text was not cleared on failure.
        out[0] = 'x';
        EXPECT_EQ(structDataToStr(&msg, out, 0), -1) << id;
        EXPECT_EQ(out[0], '\0') << id;
    }
}

TEST(FormatNmea, SizedVariantCutsLongTexts) {
    GgaRecord r = gga();
    GNSSMSG msg{};
    msg.id = 1;
    msg.data = &r;
    char out[12];
    std::memset(out, 'z', sizeof out);
    // The size 8 includes the terminating null, so seven characters fit. Cutting is not an error,
    // the return stays 0, and out[8] shows that nothing is written past the size.
    EXPECT_EQ(structDataToStrN(&msg, out, 8, 0), 0);
    EXPECT_STREQ(out, "123519.");
    EXPECT_EQ(out[8], 'z');
}

}  // namespace
}  // namespace sarnel
