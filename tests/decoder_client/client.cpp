// An outside program built against the installed header and library only: it
// feeds a GGA sentence in two halves, reads the record back through the C
// interface and uses its own TimeManager. Exit status 0 when all holds.
#include <sarnel.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
int failures = 0;
void check(bool ok, const char* what) {
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}
}  // namespace

int main() {
    static_assert(sizeof(GNSSMSG) == 16, "GNSSMSG is 16 bytes");
    static_assert(offsetof(GNSSMSG, data) == 8, "payload pointer at offset 8");

    GNSSInit();

    // The first sentences this process's decoder sees: a GSV group whose
    // satellites have empty C/N0, elevation or azimuth fields, closed by a GLL
    // sentence. Empty fields stay empty in the record's first slots too.
    const std::string gsv =
        "$GPGSV,2,1,05,05,06,110,,10,24,284,,13,37,124,,15,63,083,,1*63\r\n"
        "$GPGSV,2,2,05,16,,,33,1*66\r\n"
        "$GPGLL,4807.038,N,01131.000,E,123519.00,A,A*66\r\n";
    check(GNSSPutData(gsv.data(), static_cast<uint32_t>(gsv.size())) == 2, "GSV group and GLL queued");
    GNSSMSG gsvMsg;
    std::memset(&gsvMsg, 0, sizeof gsvMsg);
    check(GNSSGetMsg(&gsvMsg, 4) == 0, "GSV record first");
    check(gsvMsg.kind == SARNEL_KIND_RECORD, "a record of the library's own kinds");
    std::vector<char> gsvText(SARNEL_MIN_TEXT_BYTES);
    check(structDataToStr(&gsvMsg, gsvText.data(), 0) == 0, "GSV has a text");
    const char* gsvExpected =
        "5,GPS,L1C/A,6,110,\n10,GPS,L1C/A,24,284,\n13,GPS,L1C/A,37,124,\n15,GPS,L1C/A,63,83,\n"
        "16,GPS,L1C/A,,,33";
    check(std::strcmp(gsvText.data(), gsvExpected) == 0, "GSV text: empty C/N0, elevation and azimuth stay empty");
    std::printf("GSV text: %s\n", gsvText.data());
    GNSSFreeMem(&gsvMsg);
    GNSSMSG gllMsg;
    check(GNSSGetMsg(&gllMsg, 5) == 0, "GLL record next");
    GNSSFreeMem(&gllMsg);
    uint32_t seen[SARNEL_MIN_ID_ENTRIES];
    GNSSGetMsgs(seen);

    const std::string gga =
        "$GPGGA,123519.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*69\r\n";
    const size_t half = gga.size() / 2;
    check(GNSSPutData(gga.data(), static_cast<uint32_t>(half)) == 0, "first half queues nothing");
    check(GNSSPutData(gga.data() + half, static_cast<uint32_t>(gga.size() - half)) == 1,
          "second half completes one record");

    GNSSMSG msg;
    std::memset(&msg, 0, sizeof msg);
    check(GNSSGetMsg(&msg, 0) == 0, "record handed out");
    check(msg.id == 1 && msg.data != nullptr, "GGA record, id 1");
    std::vector<char> text(SARNEL_MIN_TEXT_BYTES);
    check(structDataToStr(&msg, text.data(), 0) == 0, "GGA has a text");
    const char* expected = "123519.00,48.11730000,N,11.51666667,E,1,8,0.90,545.400,M,46.900,M,,";
    check(std::strcmp(text.data(), expected) == 0, "GGA text");
    std::printf("GGA text: %s\n", text.data());
    GNSSFreeMem(&msg);
    check(msg.data == nullptr, "GNSSFreeMem clears the pointer");
    GNSSFreeMem(&msg);  // harmless twice
    check(GNSSGetMsg(&msg, 0) == -1, "queue empty");

    uint32_t ids[SARNEL_MIN_ID_ENTRIES];
    check(GNSSGetMsgs(ids) == 1 && ids[0] == 1, "id 1 seen");
    check(GNSSGetMsgs(ids) == 0, "seen ids emptied");

    TimeManager clock;
    UTCTIME utc = {2020, 1, 5, 0, 0, 0, 0, 0};
    GPSTIME gpst;
    clock.UTC2GPSTime(utc, gpst);
    check(gpst.week == 2087 && gpst.tow == 18000, "UTC2GPSTime of 2020-01-05");
    char str[SARNEL_MIN_TIME_TEXT_BYTES];
    clock.getGPSTStr(str);
    check(std::strcmp(str, ",,") == 0, "new clock has no GPS time");
    TimeManager copy = clock;
    unsigned tow = 18000;
    copy.updateTOW(tow);
    copy.getHMSStr(str);
    check(std::strcmp(str, "000000.000") == 0, "updateTOW text");

    std::printf("%s\n", failures == 0 ? "client: all checks passed" : "client: checks failed");
    return failures == 0 ? 0 : 1;
}
