// Real UBX streams (mixed with NMEA) against what another decoder read from the
// same bytes, where both define the same quantity; check errors in a broken
// capture; and the same records however the stream is cut.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "decoder/core/stream_decoder.h"
#include "decoder/core/ubx_records.h"
#include "tests/decoder/core/record_feed.h"
#include "tests/support/shared_data.h"

namespace {

using namespace sarnel;
using sarneltest::feed;
using sarneltest::Records;

using Fields = std::map<std::string, std::string>;

// The peer's lines of one message kind, as key=value maps, in stream order.
std::vector<Fields> peerMessages(const std::string& path, const std::string& kind) {
    // Reads the peer's text line by line and turns each matching line into one map. A file that
    // cannot be opened gives an empty list, so callers must check that there is something to
    // compare.
    std::vector<Fields> out;
    std::ifstream in(path);
    std::string line;
    // The comma and space end the kind, so a longer message name that begins with the same letters
    // does not match.
    const std::string opener = "<UBX(" + kind + ", ";
    while (std::getline(in, line)) {
        std::size_t at = line.find(opener);
        if (at == std::string::npos) continue;
        std::string body = line.substr(at + opener.size());
        if (body.size() >= 2) body.resize(body.size() - 2);  // ")>"
        Fields f;
        std::size_t pos = 0;
        while (pos < body.size()) {
            // Fields are separated by a comma and a space, so this works as long as no value
            // contains that pair.
            std::size_t end = body.find(", ", pos);
            if (end == std::string::npos) end = body.size();
            std::string item = body.substr(pos, end - pos);
            std::size_t eq = item.find('=');
            // An item without "=" is passed over, and a key that comes twice keeps its last value.
            if (eq != std::string::npos) f[item.substr(0, eq)] = item.substr(eq + 1);
            // Steps over the separator; after the last field this lies beyond the end and stops
            // the loop.
            pos = end + 2;
        }
        out.push_back(std::move(f));
    }
    return out;
}

double num(const Fields& f, const std::string& key) {
    auto it = f.find(key);
    if (it == f.end()) {
        // A missing field is recorded as a failure, but the test goes on with 0, so the remaining
        // fields are still compared. A value that is not a number makes stod throw.
        ADD_FAILURE() << "peer field " << key << " missing";
        return 0;
    }
    return std::stod(it->second);
}

// The peer prints iTOW as a UTC time of day ("hh:mm:ss"), 18 leap seconds
// behind the GPS time of week.
std::string todOf(std::uint32_t towMs) {
    // A day is added before the 18 s are taken off because the arithmetic is unsigned. For 5000
    // ms, 5 + 86400 - 18 = 86387, which is 23:59:47 of the day before; without the added day it
    // would wrap around 2^32.
    std::uint32_t s = (towMs / 1000 + 86400 - 18) % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", s / 3600, (s / 60) % 60, s % 60);
    return text;
}

// The peer writes names where the records hold numbers. A name not in the table gives -1, so the
// comparison fails instead of matching by chance.
int gnssIdOf(const std::string& name) {
    static const std::map<std::string, int> kIds = {{"GPS", 0},     {"SBAS", 1}, {"Galileo", 2}, {"BeiDou", 3},
                                                    {"IMES", 4},    {"QZSS", 5}, {"GLONASS", 6}, {"NavIC", 7}};
    auto it = kIds.find(name);
    return it == kIds.end() ? -1 : it->second;
}

// The peer numbers repeated groups from 01 while the entries count from 0: entry 0 of cno is
// "cno_01".
std::string key(const char* name, int i) {
    char text[32];
    std::snprintf(text, sizeof text, "%s_%02d", name, i + 1);
    return text;
}

// The decoder is gone when this returns; the records live on in the returned object, which
// releases them.
Records decodeFile(const std::string& path) {
    auto d = std::make_unique<StreamDecoder>();
    // The whole file goes in with one putData call. It therefore has to be smaller than the ring,
    // as a chunk that does not fit is dropped whole and gives no records.
    return feed(*d, testsupport::readWholeFile(path));
}

// Pairs the k-th record with the k-th line of the peer and compares field by field, converting
// units where the two differ. A fatal check ends just this helper, so the caller goes on with its
// next capture.
void expectNavPvtAgrees(const std::string& capture) {
    SCOPED_TRACE(capture);
    GW_REQUIRE_SHARED_DATA(path, "ubx/" + capture);
    GW_REQUIRE_SHARED_DATA(peerPath, "expected/peer_pyubx2_" + capture + ".txt");
    Records r = decodeFile(path);
    std::vector<Fields> peer = peerMessages(peerPath, "NAV-PVT");
    std::vector<std::size_t> ours = r.indexesOf(kIdUbxNavPvt);
    // Must hold before the loop: pairs are formed by index, and a shorter peer list would be read
    // past its end.
    ASSERT_EQ(ours.size(), peer.size());
    // Without this, a capture from which neither side read anything would pass.
    ASSERT_FALSE(peer.empty());
    for (std::size_t k = 0; k < ours.size(); ++k) {
        SCOPED_TRACE(k);
        const auto& p = r.as<UbxNavPvtRecord>(ours[k]);
        const Fields& f = peer[k];
        EXPECT_EQ(todOf(p.head.tow), f.at("iTOW"));
        EXPECT_EQ(p.utc.year, num(f, "year"));
        EXPECT_EQ(p.utc.month, num(f, "month"));
        EXPECT_EQ(p.utc.day, num(f, "day"));
        EXPECT_EQ(p.utc.hour, num(f, "hour"));
        EXPECT_EQ(p.utc.minute, num(f, "min"));
        EXPECT_EQ(p.utc.second, num(f, "second"));
        EXPECT_EQ(p.nano, num(f, "nano"));
        EXPECT_EQ(p.tAcc, num(f, "tAcc"));
        EXPECT_EQ(p.validDate, num(f, "validDate"));
        EXPECT_EQ(p.validTime, num(f, "validTime"));
        EXPECT_EQ(p.fullyResolved, num(f, "fullyResolved"));
        EXPECT_EQ(p.fixType, num(f, "fixType"));
        EXPECT_EQ(p.gnssFixOK, num(f, "gnssFixOk"));
        EXPECT_EQ(p.carrSoln, num(f, "carrSoln"));
        EXPECT_EQ(p.confirmedDate, num(f, "confirmedDate"));
        EXPECT_EQ(p.numSV, num(f, "numSV"));
        // The peer's value has gone through decimal text, so positions get a small tolerance while
        // the integer fields must match exactly.
        EXPECT_NEAR(p.longitude, num(f, "lon"), 1e-9);
        EXPECT_NEAR(p.latitude, num(f, "lat"), 1e-9);
        EXPECT_NEAR(p.height * 1000.0, num(f, "height"), 0.01);  // the peer keeps mm
        EXPECT_NEAR(p.heightMsl * 1000.0, num(f, "hMSL"), 0.01);
        EXPECT_EQ(p.hAcc, num(f, "hAcc"));
        EXPECT_EQ(p.vAcc, num(f, "vAcc"));
        EXPECT_EQ(p.velNorth, num(f, "velN"));
        EXPECT_EQ(p.velEast, num(f, "velE"));
        EXPECT_EQ(p.velUp, -num(f, "velD"));  // ours points up
        EXPECT_EQ(p.gSpeed, num(f, "gSpeed"));
        EXPECT_NEAR(p.headMot * 1e-5, num(f, "headMot"), 1e-9);  // the peer scales to degrees
        EXPECT_EQ(p.sAcc, num(f, "sAcc"));
        EXPECT_NEAR(p.headAcc * 1e-5, num(f, "headAcc"), 1e-9);
        EXPECT_NEAR(p.pDop, num(f, "pDOP"), 1e-6);
        EXPECT_EQ(p.invalidLlh, num(f, "invalidLlh"));
        EXPECT_EQ(p.lastCorrectionAge, num(f, "lastCorrectionAge"));
    }
}

TEST(UbxRealData, NavPvtAgreesWithThePeer) {
    for (const char* capture : {"pyubx2_MIXED.log", "pyubx2_NAV.log", "gpsd_ublox-zed-f9p-hp.log"}) {
        expectNavPvtAgrees(capture);
    }
}

// Works like the NAV-PVT comparison, with a second loop over the satellites of each message. The
// peer's keys for them carry the satellite number that key() adds.
void expectNavSatAgrees(const std::string& capture) {
    SCOPED_TRACE(capture);
    GW_REQUIRE_SHARED_DATA(path, "ubx/" + capture);
    GW_REQUIRE_SHARED_DATA(peerPath, "expected/peer_pyubx2_" + capture + ".txt");
    Records r = decodeFile(path);
    std::vector<Fields> peer = peerMessages(peerPath, "NAV-SAT");
    std::vector<std::size_t> ours = r.indexesOf(kIdUbxNavSat);
    ASSERT_EQ(ours.size(), peer.size());
    ASSERT_FALSE(peer.empty());
    for (std::size_t k = 0; k < ours.size(); ++k) {
        const auto& s = r.as<UbxNavSatRecord>(ours[k]);
        const Fields& f = peer[k];
        EXPECT_EQ(todOf(s.head.tow), f.at("iTOW"));
        EXPECT_EQ(s.version, num(f, "version"));
        EXPECT_EQ(s.numSvs, num(f, "numSvs"));
        // numSvs is the count from the message and can be larger than the entry array, so the loop
        // stops at whichever ends first.
        for (int i = 0; i < s.numSvs && i < kUbxNavSatEntries; ++i) {
            SCOPED_TRACE(i);
            const UbxNavSatEntry& e = s.entries[i];
            EXPECT_EQ(e.gnssId, gnssIdOf(f.at(key("gnssId", i))));
            EXPECT_EQ(e.svId, num(f, key("svId", i)));
            const double cno = num(f, key("cno", i));
            EXPECT_EQ(e.cno, cno == 0 ? 0xFF : cno);  // ours marks 0 dB-Hz as no value
            const double elev = num(f, key("elev", i));
            // An elevation outside 0 to 90 degrees is no usable direction. The record then holds
            // 0xFF for it, and the azimuth is not compared.
            if (elev >= 0 && elev <= 90) {
                EXPECT_EQ(e.elev, elev);
                EXPECT_EQ(e.azim, num(f, key("azim", i)));
            } else {
                // The cast compares the bare byte: in a signed field 0xFF would read as -1 and
                // never equal 0xFF.
                EXPECT_EQ(static_cast<std::uint8_t>(e.elev), 0xFF);
            }
            // The record holds tenths of the peer's unit, so a stored 15 stands for 1.5.
            EXPECT_NEAR(e.prRes * 0.1, num(f, key("prRes", i)), 1e-9);
            EXPECT_EQ(e.qualityInd, num(f, key("qualityInd", i)));
            EXPECT_EQ(e.svUsed, num(f, key("svUsed", i)));
            EXPECT_EQ(e.health, num(f, key("health", i)));
            EXPECT_EQ(e.diffCorr, num(f, key("diffCorr", i)));
            EXPECT_EQ(e.smoothed, num(f, key("smoothed", i)));
            EXPECT_EQ(e.orbitSource, num(f, key("orbitSource", i)));
            EXPECT_EQ(e.ephAvail, num(f, key("ephAvail", i)));
            EXPECT_EQ(e.almAvail, num(f, key("almAvail", i)));
            EXPECT_EQ(e.anoAvail, num(f, key("anoAvail", i)));
            EXPECT_EQ(e.aopAvail, num(f, key("aopAvail", i)));
            EXPECT_EQ(e.sbasCorrUsed, num(f, key("sbasCorrUsed", i)));
            EXPECT_EQ(e.rtcmCorrUsed, num(f, key("rtcmCorrUsed", i)));
            EXPECT_EQ(e.prCorrUsed, num(f, key("prCorrUsed", i)));
            EXPECT_EQ(e.doCorrUsed, num(f, key("doCorrUsed", i)));
        }
    }
}

TEST(UbxRealData, NavSatAgreesWithThePeer) {
    for (const char* capture : {"pyubx2_MIXED.log", "pyubx2_NAV.log", "gpsd_ublox-zed-f9p-hp.log"}) {
        expectNavSatAgrees(capture);
    }
}

TEST(UbxRealData, RxmRawxAgreesWithThePeer) {
    GW_REQUIRE_SHARED_DATA(path, "ubx/pyubx2_RXMRAWX.log");
    GW_REQUIRE_SHARED_DATA(peerPath, "expected/peer_pyubx2_pyubx2_RXMRAWX.log.txt");
    Records r = decodeFile(path);
    std::vector<Fields> peer = peerMessages(peerPath, "RXM-RAWX");
    std::vector<std::size_t> ours = r.indexesOf(kIdUbxRxmRawx);
    ASSERT_EQ(ours.size(), peer.size());
    // The known number of messages guards against both sides losing the same ones.
    ASSERT_EQ(ours.size(), 14u);
    for (std::size_t k = 0; k < ours.size(); ++k) {
        SCOPED_TRACE(k);
        const auto& x = r.as<UbxRxmRawxRecord>(ours[k]);
        const Fields& f = peer[k];
        // The peer gives seconds with a fraction, while the record holds whole milliseconds, so
        // the rest is cut off and not rounded.
        EXPECT_EQ(x.head.tow, static_cast<std::uint32_t>(num(f, "rcvTow") * 1000.0));
        EXPECT_EQ(x.head.week, num(f, "week"));
        EXPECT_EQ(x.leapS, num(f, "leapS"));
        EXPECT_EQ(x.numMeas, num(f, "numMeas"));
        EXPECT_EQ(x.leapSec, num(f, "leapSec"));
        for (int i = 0; i < x.numMeas; ++i) {
            SCOPED_TRACE(i);
            const UbxRawxEntry& e = x.entries[i];
            // These three are doubles on both sides and need no scaling, so they have to agree to
            // within a few units in the last place.
            EXPECT_DOUBLE_EQ(e.prMes, num(f, key("prMes", i)));
            EXPECT_DOUBLE_EQ(e.cpMes, num(f, key("cpMes", i)));
            EXPECT_DOUBLE_EQ(e.doMes, num(f, key("doMes", i)));
            EXPECT_EQ(e.gnssId, gnssIdOf(f.at(key("gnssId", i))));
            EXPECT_EQ(e.svId, num(f, key("svId", i)));
            EXPECT_EQ(e.freqId, num(f, key("freqId", i)));
            EXPECT_EQ(e.locktime, num(f, key("locktime", i)));
            EXPECT_EQ(e.cno, num(f, key("cno", i)));
            // The peer gives the 4-bit codes; ours are the deviations they stand for.
            EXPECT_FLOAT_EQ(e.prStd, static_cast<float>(0.01 * std::pow(2.0, num(f, key("prStd", i)))));
            // The phase deviation grows in line with its code, while the other two double with
            // each step. Code 5 stands for 0.32 in prStd, 0.02 in cpStd and 0.064 in doStd.
            EXPECT_FLOAT_EQ(e.cpStd, static_cast<float>(0.004 * num(f, key("cpStd", i))));
            EXPECT_FLOAT_EQ(e.doStd, static_cast<float>(0.002 * std::pow(2.0, num(f, key("doStd", i)))));
            EXPECT_EQ(e.prValid, num(f, key("prValid", i)));
            EXPECT_EQ(e.cpValid, num(f, key("cpValid", i)));
            EXPECT_EQ(e.halfCyc, num(f, key("halfCyc", i)));
            EXPECT_EQ(e.subHalfCyc, num(f, key("subHalfCyc", i)));
        }
    }
}

TEST(UbxRealData, BrokenChecksumGivesOneCheckErrorAndKeepsTheFramesAroundIt) {
    // A good NAV-PVT, GGA, GSA, a NAV-PVT whose CK_B is off by one, GGA.
    GW_REQUIRE_SHARED_DATA(path, "ubx/pyubx2_MIXED3BADCK.log");
    Records r = decodeFile(path);
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 0; i < r.size(); ++i) ids.push_back(r[i].id);
    // The order counts: the error record stands where the broken frame was, and the last 1 shows
    // that the decoder finds the sentence right after it.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{kIdUbxNavPvt, 1, 3, kIdUbxCheckError, 1}));
}

// Everything of a record that does not depend on where it lies in memory.
std::string signature(const GNSSMSG& m) {
    // Joins id, text and raw bytes into one string, so a single comparison covers the whole
    // record.
    std::string s = std::to_string(m.id) + ":" + sarneltest::textOf(m, 1);
    std::size_t bytes = 0;
    switch (m.id) {
    case kIdUbxNavPl: bytes = sizeof(UbxNavPlRecord); break;
    case kIdUbxNavPvt: bytes = sizeof(UbxNavPvtRecord); break;
    case kIdUbxNavSat: bytes = sizeof(UbxNavSatRecord); break;
    case kIdUbxRxmRawx: bytes = sizeof(UbxRxmRawxRecord); break;
    case kIdUbxNavAtt: bytes = sizeof(UbxNavAttRecord); break;
    case kIdUbxCheckError: bytes = sizeof(UbxCheckErrorRecord); break;
    // For other ids, such as those of the NMEA sentences, no bytes are added and the id and text
    // alone are compared.
    default: break;
    }
    // The length is given because the bytes may contain zeros. Padding inside the struct is
    // compared too, so a record has to be filled the same way each time, gaps included.
    s.append(static_cast<const char*>(m.data), bytes);
    return s;
}

// Decodes each capture in one piece and then again in small chunks, and expects the same records
// in the same order. This fails if a framer loses its place when a frame ends in a later call.
TEST(UbxRealData, RecordsDoNotDependOnHowTheStreamIsCut) {
    for (const char* capture : {"pyubx2_MIXED.log", "pyubx2_MIXED3BADCK.log", "pyubx2_NAV.log", "pyubx2_RXMRAWX.log",
                                "gpsd_ublox-zed-f9p-hp.log"}) {
        SCOPED_TRACE(capture);
        GW_REQUIRE_SHARED_DATA(path, std::string("ubx/") + capture);
        const std::string bytes = testsupport::readWholeFile(path);
        Records whole = decodeFile(path);
        // A fixed seed keeps the cuts the same in each run.
        std::mt19937 rng(7);
        std::vector<std::size_t> randomSizes;
        // Sizes from 1 to 700 bytes; feedInChunks starts again at the first one after the 64th.
        for (int i = 0; i < 64; ++i) randomSizes.push_back(1 + rng() % 700);
        // Single bytes put a cut at every possible place, and the random sizes add chunks that
        // hold the end of one frame and the start of another.
        for (const auto& sizes : {std::vector<std::size_t>{1}, randomSizes}) {
            // A new decoder for each way of cutting, so no held bytes or framer state carry over.
            auto d = std::make_unique<StreamDecoder>();
            Records cut = sarneltest::feedInChunks(*d, bytes, sizes);
            // The counts must match first, as the loop uses the same index for both lists.
            ASSERT_EQ(cut.size(), whole.size());
            for (std::size_t i = 0; i < whole.size(); ++i) {
                ASSERT_EQ(signature(cut[i]), signature(whole[i])) << "record " << i;
            }
        }
    }
}

}  // namespace
