// Real captures: the records do not depend on how the stream is cut, the NMEA
// values agree with what other decoders read from the same files, and broken
// checksums cost one byte each. Skipped when the captures are absent.
#include <cmath>
#include <cstring>
#include <ctime>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "decoder/core/nmea_records.h"
#include "decoder/core/stream_decoder.h"
#include "tests/decoder/core/nmea_fixture.h"
#include "tests/support/shared_data.h"

namespace sarnel {
namespace {

using ::testing::ElementsAre;
using testing::drain;
using testing::TakenRecord;

// Feeds the bytes in chunks whose sizes come from next(); gives every record.
template <typename NextSize>
std::vector<TakenRecord> decodeInChunks(const std::string& bytes, NextSize next) {
    // One decoder sees all chunks, so a sentence or frame cut at a chunk edge must be carried over
    // to the next call.
    StreamDecoder d;
    std::vector<TakenRecord> out;
    size_t at = 0;
    while (at < bytes.size()) {
        // next() must give at least 1, or the loop would never end, and its type must be size_t,
        // because std::min takes two arguments of one type. The minimum shortens the last chunk to
        // the bytes that are left.
        const size_t n = std::min(next(), bytes.size() - at);
        d.putData(reinterpret_cast<const uint8_t*>(bytes.data() + at), static_cast<uint32_t>(n));
        at += n;
        // Draining after each chunk keeps the queue short and the records in stream order.
        for (auto& r : drain(d)) out.push_back(std::move(r));
    }
    return out;
}

// The reference reading: whole for the small captures; the big ones in 64 KiB
// chunks, so that their records never fill the queue's 3000 places.
std::vector<TakenRecord> decodeWhole(const std::string& bytes) {
    // A capture of 100000 bytes, for example, goes in as 65536 and then 34464 bytes. An empty one
    // never asks for a size, so the zero this would give does no harm.
    return decodeInChunks(bytes, [&] { return std::min<size_t>(bytes.size(), 65536); });
}

// Compares ids and raw bytes, so reserved and unset fields must match too, not only the values. It
// stops at the first difference; why is written only when the result is false.
bool sameRecords(const std::vector<TakenRecord>& a, const std::vector<TakenRecord>& b, std::string& why) {
    if (a.size() != b.size()) {
        why = "count " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].bytes != b[i].bytes) {
            why = "record " + std::to_string(i) + " id " + std::to_string(a[i].id);
            return false;
        }
    }
    return true;
}

// The parameter is the path of a capture within the shared data, so each capture is a test of its
// own.
class SplitInvariance : public ::testing::TestWithParam<const char*> {};

TEST_P(SplitInvariance, WholeBytewiseAndRandomChunksGiveIdenticalRecords) {
    GW_REQUIRE_SHARED_DATA(path, GetParam());
    const std::string bytes = testsupport::readWholeFile(path);
    const auto whole = decodeWhole(bytes);
    std::string why;
    // One byte at a time (the big captures in chunks of 1 to 7 bytes instead,
    // to keep the sanitizer run short).
    std::mt19937 small(7);
    const bool big = bytes.size() > 300000;
    // Sizes are 1 + 0..6, never zero. The lambda holds the generator by reference, so its sequence
    // runs on from chunk to chunk.
    const auto bytewise = decodeInChunks(bytes, [&] { return big ? 1 + small() % 7 : size_t{1}; });
    // The message is built only after the comparison has failed, so why already holds the reason.
    EXPECT_TRUE(sameRecords(whole, bytewise, why)) << "one byte at a time: " << why;
    // Fixed seeds, so a failing cut can be repeated exactly. Each seed is used for two size
    // ranges: up to 65536 bytes, where a chunk can hold many records, and up to 300, where frames
    // are often cut.
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        const auto chunked = decodeInChunks(bytes, [&] { return size_t{1} + rng() % 65536; });
        EXPECT_TRUE(sameRecords(whole, chunked, why)) << "random chunks, seed " << seed << ": " << why;
        // A new generator with the same seed, so the small chunks do not depend on how many
        // numbers the large ones used.
        std::mt19937 rng2(seed);
        const auto tiny = decodeInChunks(bytes, [&] { return size_t{1} + rng2() % 300; });
        EXPECT_TRUE(sameRecords(whole, tiny, why)) << "small random chunks, seed " << seed << ": " << why;
    }
}

// The captures cover NMEA, UBX, RTCM3 and OEM streams, some of them mixed and some with broken
// checksums, so resynchronising after bad data is also checked at every kind of cut.
INSTANTIATE_TEST_SUITE_P(Captures, SplitInvariance,
                         ::testing::Values("nmea/gpsd_ublox-zed-f9p-nmea.log", "nmea/pynmeagps_nmea4.log",
                                           "nmea/pynmeagps_nmeabadck.log", "nmea/pynmeagps_nmeabadck2.log",
                                           "nmea/swri_gpgga-gprmc-bestpos.tcpstream",
                                           "ubx/gpsd_ublox-zed-f9p-hp.log", "ubx/pyubx2_MIXED.log",
                                           "ubx/pyubx2_MIXED3BADCK.log", "ubx/pyubx2_NAV.log",
                                           "ubx/pyubx2_RXMRAWX.log", "rtcm3/pyrtcm_MIXED-RTCM3.bin",
                                           "rtcm3/pyrtcm_MIXED-RTCM3BADCRC.bin",
                                           "rtcm3/pyrtcm_NTRIP-USCL00CHL0.rtcm3",
                                           "rtcm3/gnssconv_dropped-packets-STR24.rtcm3",
                                           "rtcm3/gnssconv_beidou_invalid_fine_pseudorange.rtcm",
                                           "oem/gavlab_OneEach.GPS"));

// ---------------------------------------------------------------- peer values

// One NMEA line of a peer's reading: type ("GNGGA") and its named fields.
struct PeerSentence {
    std::string type;
    // Values stay as text, so that an empty field can be told from a zero.
    std::map<std::string, std::string> fields;
};

// Takes a line such as "<NMEA(GNGGA, NS=N)>" apart: the first part becomes the type, each later
// one a name and a value split at its first equals sign. Lines without "<NMEA(" are passed over,
// and the sentences keep the order of the file, which the index-by-index comparisons rely on.
std::vector<PeerSentence> readPeer(const std::string& path) {
    std::vector<PeerSentence> out;
    std::istringstream in(testsupport::readWholeFile(path));
    std::string line;
    while (std::getline(in, line)) {
        const size_t open = line.find("<NMEA(");
        if (open == std::string::npos) continue;
        const size_t close = line.rfind(")>");
        // The opening mark has six characters. In "<NMEA(GNGGA, NS=N)>" open is 0 and close is 17,
        // so 11 characters are taken from position 6: "GNGGA, NS=N".
        std::string body = line.substr(open + 6, close - open - 6);
        PeerSentence s;
        std::istringstream parts(body);
        std::string part;
        bool first = true;
        while (std::getline(parts, part, ',')) {
            // Splitting at the comma leaves the blank after it, which would otherwise become part
            // of the field name.
            if (!part.empty() && part[0] == ' ') part.erase(0, 1);
            if (first) {
                s.type = part;
                first = false;
                continue;
            }
            const size_t eq = part.find('=');
            if (eq != std::string::npos) s.fields[part.substr(0, eq)] = part.substr(eq + 1);
        }
        out.push_back(std::move(s));
    }
    return out;
}

// Skips the two talker letters, so GNGGA and GPGGA both count as GGA. The length is tested first,
// because substr throws when it starts past the end of a short type.
std::vector<PeerSentence> ofType(const std::vector<PeerSentence>& all, const std::string& type) {
    std::vector<PeerSentence> out;
    for (const auto& s : all)
        if (s.type.size() >= 5 && s.type.substr(2) == type) out.push_back(s);
    return out;
}

// Picks the records of one id in stream order. The caller must pair Record with its id, for
// example GgaRecord with 1, as nothing here checks that they belong together.
template <typename Record>
std::vector<Record> recordsOf(const std::vector<TakenRecord>& recs, uint32_t id) {
    std::vector<Record> out;
    for (const auto& r : recs)
        if (r.id == id) out.push_back(r.as<Record>());
    return out;
}

// "svid_01" and the like.
std::string indexed(const char* prefix, int k) {
    return std::string(prefix) + (k < 10 ? "0" : "") + std::to_string(k);
}

// An absent or empty field gives NaN. NaN equals nothing, so where a test compares the result with
// EXPECT_EQ, a field the peer lacks counts as a failure; expectNear treats it as a missing value
// instead.
double num(const std::map<std::string, std::string>& f, const std::string& key) {
    const auto it = f.find(key);
    return (it == f.end() || it->second.empty()) ? NAN : std::stod(it->second);
}

// When the peer has no value, ours must have none either. EXPECT_NEAR cannot check that, since any
// comparison with NaN fails; for the same reason it does report a value that only we are missing.
void expectNear(double ours, double peer, double tolerance, const std::string& what) {
    if (std::isnan(peer)) {
        EXPECT_TRUE(std::isnan(ours)) << what;
    } else {
        EXPECT_NEAR(ours, peer, tolerance) << what;
    }
}

class F9pNmea : public ::testing::Test {
protected:
    // Runs before each test, so each one decodes the capture anew. When either file is absent the
    // skip here also keeps the test body from running.
    void SetUp() override {
        const std::string log = testsupport::sharedDataFile("nmea/gpsd_ublox-zed-f9p-nmea.log");
        const std::string peer = testsupport::sharedDataFile("expected/peer_pyubx2_gpsd_ublox-zed-f9p-nmea.log.txt");
        if (log.empty() || peer.empty()) GTEST_SKIP() << "real capture of the ZED-F9P NMEA log not found";
        records = decodeWhole(testsupport::readWholeFile(log));
        sentences = readPeer(peer);
    }
    std::vector<TakenRecord> records;
    std::vector<PeerSentence> sentences;
};

TEST_F(F9pNmea, GgaAgreesWithPeer) {
    const auto ours = recordsOf<GgaRecord>(records, 1);
    const auto peer = ofType(sentences, "GGA");
    // The fixed count keeps two empty lists from agreeing with each other. Both size checks are
    // ASSERTs because the loop indexes the two lists together.
    ASSERT_EQ(ours.size(), 29u);
    ASSERT_EQ(ours.size(), peer.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        const auto& f = peer[i].fields;
        const std::string at = "GGA " + std::to_string(i);
        expectNear(ours[i].latitude, num(f, "lat"), 1e-9, at);
        expectNear(ours[i].longitude, num(f, "lon"), 1e-9, at);
        EXPECT_EQ(ours[i].quality, num(f, "quality")) << at;
        EXPECT_EQ(ours[i].satsUsed, num(f, "numSV")) << at;
        // The tolerances follow the storage: positions are doubles and agree to 1e-9, while DOPs
        // and altitude are floats, whose rounding error grows with the value, so altitude gets
        // 1e-4.
        expectNear(ours[i].hdop, num(f, "HDOP"), 1e-5, at);
        expectNear(ours[i].altitude, num(f, "alt"), 1e-4, at);
        expectNear(ours[i].geoidSeparation, num(f, "sep"), 1e-5, at);
        EXPECT_EQ(ours[i].timeValid, 1) << at;
    }
}

TEST_F(F9pNmea, RmcAgreesWithPeer) {
    const auto ours = recordsOf<RmcRecord>(records, 2);
    const auto peer = ofType(sentences, "RMC");
    ASSERT_EQ(ours.size(), 29u);
    ASSERT_EQ(ours.size(), peer.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        const auto& f = peer[i].fields;
        const std::string at = "RMC " + std::to_string(i);
        expectNear(ours[i].latitude, num(f, "lat"), 1e-9, at);
        expectNear(ours[i].longitude, num(f, "lon"), 1e-9, at);
        expectNear(ours[i].speedKnots, num(f, "spd"), 1e-6, at);
        EXPECT_EQ(ours[i].status, f.at("status") == "A" ? 1 : 0) << at;
        // The peer writes the date as yyyy-mm-dd; ours keeps year = 2000 + yy.
        const std::string date = f.at("date");
        // Fixed positions in yyyy-mm-dd: the year at 0, the month at 5, the day at 8. The time
        // hh:mm:ss below is cut in the same way at 0, 3 and 6.
        EXPECT_EQ(ours[i].utc.year, std::stoi(date.substr(0, 4))) << at;
        EXPECT_EQ(ours[i].utc.month, std::stoi(date.substr(5, 2))) << at;
        EXPECT_EQ(ours[i].utc.day, std::stoi(date.substr(8, 2))) << at;
        const std::string time = f.at("time");  // hh:mm:ss
        EXPECT_EQ(ours[i].utc.hour, std::stoi(time.substr(0, 2))) << at;
        EXPECT_EQ(ours[i].utc.minute, std::stoi(time.substr(3, 2))) << at;
        EXPECT_EQ(ours[i].utc.second, std::stoi(time.substr(6, 2))) << at;
    }
}

TEST_F(F9pNmea, GsaAgreesWithPeer) {
    const auto ours = recordsOf<GsaRecord>(records, 3);
    const auto peer = ofType(sentences, "GSA");
    // 116 is four GSA sentences for each of the 29 GGA sentences.
    ASSERT_EQ(ours.size(), 116u);
    ASSERT_EQ(ours.size(), peer.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        const auto& f = peer[i].fields;
        const std::string at = "GSA " + std::to_string(i);
        EXPECT_EQ(ours[i].systemId, num(f, "systemId")) << at;
        EXPECT_EQ(ours[i].fixType, num(f, "navMode")) << at;
        EXPECT_EQ(ours[i].autoMode, f.at("opMode") == "A" ? 1 : 0) << at;
        // Counts the peer's satellites up to its first empty place, as our parser does. The ASSERT
        // inside the loop keeps prns from being read beyond prnCount, and the comparison after the
        // loop catches satellites that only we list.
        size_t listed = 0;
        for (int k = 1; k <= 12; ++k) {
            const std::string key = indexed("svid_", k);
            if (f.at(key).empty()) break;
            ASSERT_LT(listed, ours[i].prnCount) << at;
            EXPECT_EQ(ours[i].prns[listed], std::stoi(f.at(key))) << at;
            ++listed;
        }
        EXPECT_EQ(ours[i].prnCount, listed) << at;
        expectNear(ours[i].pdop, num(f, "PDOP"), 1e-5, at);
        expectNear(ours[i].hdop, num(f, "HDOP"), 1e-5, at);
        expectNear(ours[i].vdop, num(f, "VDOP"), 1e-5, at);
    }
}

TEST_F(F9pNmea, VtgAndZdaAgreeWithPeer) {
    const auto vtg = recordsOf<VtgRecord>(records, 8);
    const auto peerVtg = ofType(sentences, "VTG");
    ASSERT_EQ(vtg.size(), 29u);
    ASSERT_EQ(vtg.size(), peerVtg.size());
    for (size_t i = 0; i < vtg.size(); ++i) {
        const auto& f = peerVtg[i].fields;
        const std::string at = "VTG " + std::to_string(i);
        expectNear(vtg[i].courseTrue, num(f, "cogt"), 1e-4, at);
        expectNear(vtg[i].speedKnots, num(f, "sogn"), 1e-6, at);
        expectNear(vtg[i].speedKmh, num(f, "sogk"), 1e-6, at);
        // The same codes as for the RMC mode. A letter outside this map makes at() throw, which
        // fails the test instead of passing unnoticed.
        const std::map<std::string, uint8_t> modes = {{"N", 0}, {"A", 1}, {"D", 2}, {"E", 6}};
        EXPECT_EQ(vtg[i].mode, modes.at(f.at("posMode"))) << at;
    }
    const auto zda = recordsOf<ZdaRecord>(records, 9);
    const auto peerZda = ofType(sentences, "ZDA");
    ASSERT_EQ(zda.size(), 29u);
    ASSERT_EQ(zda.size(), peerZda.size());
    for (size_t i = 0; i < zda.size(); ++i) {
        const auto& f = peerZda[i].fields;
        const std::string at = "ZDA " + std::to_string(i);
        EXPECT_EQ(zda[i].utc.day, num(f, "day")) << at;
        EXPECT_EQ(zda[i].utc.month, num(f, "month")) << at;
        EXPECT_EQ(zda[i].utc.year, num(f, "year")) << at;
        const std::string time = f.at("time");
        EXPECT_EQ(zda[i].utc.hour, std::stoi(time.substr(0, 2))) << at;
        EXPECT_EQ(zda[i].utc.second, std::stoi(time.substr(6, 2))) << at;
    }
}

// Numbers the systems as the satellite entries do. Other talkers, GN among them, give 0.
uint8_t systemOfTalker(const std::string& type) {
    const std::string talker = type.substr(0, 2);
    if (talker == "GP") return 1;
    if (talker == "GL") return 2;
    if (talker == "GA") return 3;
    if (talker == "GB" || talker == "BD") return 4;
    if (talker == "GQ") return 5;
    if (talker == "GI") return 6;
    return 0;
}

TEST_F(F9pNmea, SatellitesInViewAgreeWithPeer) {
    // The peer lists GSV sentences one by one; a run of them up to the next
    // other sentence is one of our satellites-in-view records. Our record keeps
    // one entry per satellite and one signal entry per GSV sentence.
    const auto ours = recordsOf<GsvRecord>(records, 4);
    // groups and gsaOfGroup run in parallel: entry g of the second holds the GSA sentences that
    // belong to group g. The pointers refer to the fixture's sentences, which must not change
    // while they are in use.
    std::vector<std::vector<const PeerSentence*>> groups;
    std::vector<const PeerSentence*> current;
    std::vector<std::vector<const PeerSentence*>> gsaOfGroup;
    std::vector<const PeerSentence*> gsaSinceGroup;
    for (const auto& s : sentences) {
        const bool gsv = s.type.size() == 5 && s.type.substr(2) == "GSV";
        if (gsv) {
            current.push_back(&s);
            continue;
        }
        // The first sentence that is not a GSV closes the run, together with the GSA sentences
        // seen since the last close. This comes before the GSA check below, so a GSA that closes
        // one group counts for the next. A run at the very end of the file is not stored, as our
        // decoder gives no record for it either.
        if (!current.empty()) {
            groups.push_back(current);
            gsaOfGroup.push_back(gsaSinceGroup);
            current.clear();
            gsaSinceGroup.clear();
        }
        if (s.type.substr(2) == "GSA") gsaSinceGroup.push_back(&s);
        if (s.type.substr(2) == "GGA" || s.type.substr(2) == "RMC") {
            // A new epoch starts; GSA sentences before it belong to no group.
        }
    }
    ASSERT_EQ(ours.size(), groups.size());
    ASSERT_EQ(ours.size(), 29u);
    for (size_t g = 0; g < ours.size(); ++g) {
        const GsvRecord& r = ours[g];
        EXPECT_EQ(r.complete, 1);
        // Keyed by system and number together, since the number alone need not be unique across
        // systems.
        std::map<std::pair<int, int>, int> index;
        for (int e = 0; e < r.entryCount; ++e) index[{r.entries[e].systemId, r.entries[e].prn}] = e;
        // Counts the satellites compared, so that a group in which nothing was compared cannot
        // pass.
        size_t blocks = 0;
        for (const PeerSentence* s : groups[g]) {
            const uint8_t sys = systemOfTalker(s->type);
            const std::string sigText = s->fields.at("signalID");
            // The signal id is a hexadecimal digit, so A is 10. An empty one counts as 0, the id
            // our record has for a sentence without that field.
            const int sig = sigText.empty() ? 0 : std::stoi(sigText, nullptr, 16);
            for (int k = 1; k <= 4; ++k) {
                std::string key = indexed("svid_", k);
                // A sentence holds up to four satellites; the first absent key ends a shorter one.
                if (!s->fields.count(key)) break;
                ++blocks;
                const int prn = std::stoi(s->fields.at(key));
                const std::string at = "group " + std::to_string(g) + " " + s->type + " " + std::to_string(prn);
                // Must come before the lookup below: operator[] would add a missing key with index
                // 0, and the wrong entry would be compared.
                ASSERT_TRUE(index.count({sys, prn})) << at;
                const GsvSatelliteEntry& e = r.entries[index[{sys, prn}]];
                key = indexed("elv_", k);
                // Our entry keeps the elevation and azimuth of the last sentence that gave them.
                // Comparing with each sentence therefore holds only while a satellite's angles are
                // the same in all sentences of its group.
                EXPECT_EQ(e.elevation, std::stoi(s->fields.at(key))) << at;
                key = indexed("az_", k);
                EXPECT_EQ(e.azimuth, std::stoi(s->fields.at(key))) << at;
                key = indexed("cno_", k);
                const std::string cno = s->fields.at(key);
                // The signals are searched by id, not by position. A missing signal would
                // otherwise go unnoticed, because the comparison inside the loop would never run.
                bool found = false;
                for (int j = 0; j < e.signalCount; ++j) {
                    if (e.signals[j].signalId != sig) continue;
                    found = true;
                    EXPECT_EQ(e.signals[j].cn0, cno.empty() ? 0xFF : std::stoi(cno)) << at;
                }
                EXPECT_TRUE(found) << at << " signal " << sig;
            }
        }
        EXPECT_GT(blocks, 0u);
        // Satellites listed by the epoch's GSA sentences are marked used.
        for (const PeerSentence* gsa : gsaOfGroup[g]) {
            const int sys = static_cast<int>(num(gsa->fields, "systemId"));
            for (int k = 1; k <= 12; ++k) {
                const std::string key = indexed("svid_", k);
                const std::string v = gsa->fields.at(key);
                if (v.empty()) break;
                const auto it = index.find({sys, std::stoi(v)});
                // A satellite named by a GSA must have an entry in the record. The ASSERT also
                // protects the use of the iterator below.
                ASSERT_NE(it, index.end()) << "GSA satellite " << v << " of system " << sys;
                EXPECT_EQ(r.entries[it->second].used, 1);
            }
        }
    }
}

// gpsd's own regression output: per epoch, the fix time against the GPS time
// of our RMC record of that epoch, and the position against our GGA record.
TEST(GpsdCheck, EpochTimesAndPositionsAgree) {
    GW_REQUIRE_SHARED_DATA(log, "nmea/gpsd_ublox-zed-f9p-nmea.log");
    GW_REQUIRE_SHARED_DATA(chk, "expected/gpsd_ublox-zed-f9p-nmea.log.chk");
    const auto records = decodeWhole(testsupport::readWholeFile(log));
    // Keyed by the time text of the sentence, which joins the RMC and GGA records of one epoch. Of
    // two records with the same text the later one stays.
    std::map<std::string, RmcRecord> rmcByTime;
    std::map<std::string, GgaRecord> ggaByTime;
    for (const auto& r : recordsOf<RmcRecord>(records, 2)) rmcByTime[r.timeText] = r;
    for (const auto& r : recordsOf<GgaRecord>(records, 1)) ggaByTime[r.timeText] = r;
    // A plain text search, enough for the flat values used here. The value starts after the key,
    // its two quotes and the colon, so for "lat": that is 3 + 3 = 6 characters on, and it ends at
    // the next comma or brace. Quotes around a text are removed; a missing key gives an empty
    // text.
    auto value = [](const std::string& json, const std::string& key) {
        const size_t at = json.find("\"" + key + "\":");
        if (at == std::string::npos) return std::string();
        const size_t start = at + key.size() + 3;
        const size_t end = json.find_first_of(",}", start);
        std::string v = json.substr(start, end - start);
        if (!v.empty() && v[0] == '"') v = v.substr(1, v.size() - 2);
        return v;
    };
    std::map<std::string, std::string> lastFixOfEpoch;  // "hhmmss.00" -> TPV line
    std::istringstream in(testsupport::readWholeFile(chk));
    std::string line;
    while (std::getline(in, line)) {
        // Only position reports that carry an altitude are used, since the altitude is compared
        // below.
        if (line.rfind("{\"class\":\"TPV\"", 0) != 0 || value(line, "altMSL").empty()) continue;
        const std::string t = value(line, "time");  // 2019-04-12T00:39:56.000Z
        // Builds the key in the form of the NMEA time text: 00:39:56 becomes "003956.00". A later
        // report of the same second replaces the earlier one.
        lastFixOfEpoch[t.substr(11, 2) + t.substr(14, 2) + t.substr(17, 2) + ".00"] = line;
    }
    ASSERT_EQ(lastFixOfEpoch.size(), 29u);
    for (const auto& [key, fix] : lastFixOfEpoch) {
        // With both keys known to be present, the operator[] lookups below cannot add empty
        // records.
        ASSERT_TRUE(rmcByTime.count(key) && ggaByTime.count(key)) << key;
        const std::string t = value(fix, "time");
        std::tm tm{};
        // std::tm counts years from 1900 and months from 0.
        tm.tm_year = std::stoi(t.substr(0, 4)) - 1900;
        tm.tm_mon = std::stoi(t.substr(5, 2)) - 1;
        tm.tm_mday = std::stoi(t.substr(8, 2));
        tm.tm_hour = std::stoi(t.substr(11, 2));
        tm.tm_min = std::stoi(t.substr(14, 2));
        tm.tm_sec = std::stoi(t.substr(17, 2));
        // timegm reads the fields as UTC; mktime would apply the time zone of the machine.
        const int64_t unixSeconds = timegm(&tm);
        const GPSTIME g = rmcByTime[key].gpsTime;
        // 315964800 is the start of GPS time, 6 January 1980, in Unix seconds; a week has 604800
        // seconds and tow is in milliseconds. For 2019-04-12T00:39:56Z, week 2048 and tow
        // 434414000 give 315964800 + 1238630400 + 434414 = 1555029614.
        const int64_t gpsSeconds = 315964800 + int64_t{g.week} * 604800 + g.tow / 1000;
        // GPS time does not follow leap seconds and is 18 s ahead of UTC at the date of this
        // capture: 1555029614 - 18 = 1555029596, the Unix time of 00:39:56.
        EXPECT_EQ(gpsSeconds - 18, unixSeconds) << key;
        // A GGA sentence has a time of day but no date, so its time of week can agree only if the
        // decoder supplies the day from elsewhere in the stream.
        EXPECT_EQ(ggaByTime[key].gpsTime.tow, g.tow) << key;
        EXPECT_NEAR(ggaByTime[key].latitude, std::stod(value(fix, "lat")), 1e-8) << key;
        EXPECT_NEAR(ggaByTime[key].longitude, std::stod(value(fix, "lon")), 1e-8) << key;
        EXPECT_NEAR(ggaByTime[key].altitude, std::stod(value(fix, "altMSL")), 1e-4) << key;
    }
}

TEST(BadChecksums, EachBrokenSentenceCostsOneByteAndTheNextSurvives) {
    GW_REQUIRE_SHARED_DATA(one, "nmea/pynmeagps_nmeabadck.log");
    const auto a = decodeWhole(testsupport::readWholeFile(one));
    // An ASSERT, because the checks below read a[0].
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].id, 2u);
    EXPECT_NEAR(a[0].as<RmcRecord>().longitude, -102.2404103333, 1e-9);

    GW_REQUIRE_SHARED_DATA(two, "nmea/pynmeagps_nmeabadck2.log");
    // The ids are compared as a whole list, so a lost record, an extra one or a wrong order all
    // show.
    std::vector<uint32_t> ids;
    for (const auto& r : decodeWhole(testsupport::readWholeFile(two))) ids.push_back(r.id);
    // RMC, (VTG broken), GGA, four GSA; the last GSV group is not closed.
    EXPECT_THAT(ids, ElementsAre(2u, 1u, 3u, 3u, 3u, 3u));
}

// Counts of the standard sentences found by a peer in captures that mix NMEA
// with binary frames, against our record counts.
TEST(MixedCaptures, NmeaSentencesInsideBinaryStreamsAreFound) {
    const struct {
        const char* capture;
        const char* peer;
    } files[] = {
        {"ubx/pyubx2_MIXED3BADCK.log", "expected/peer_pyubx2_pyubx2_MIXED3BADCK.log.txt"},
        {"ubx/pyubx2_MIXED.log", "expected/peer_pyubx2_pyubx2_MIXED.log.txt"},
        {"rtcm3/pyrtcm_MIXED-RTCM3BADCRC.bin", "expected/peer_pyubx2_pyrtcm_MIXED-RTCM3BADCRC.bin.txt"},
        {"nmea/swri_gpgga-gprmc-bestpos.tcpstream", "expected/peer_pyubx2_swri_gpgga-gprmc-bestpos.tcpstream.txt"},
        {"nmea/pynmeagps_nmea4.log", "expected/peer_pyubx2_pynmeagps_nmea4.log.txt"},
    };
    // Satellites in view, id 4, are left out: one record covers a whole run of GSV sentences, so
    // the two counts would not match.
    const std::map<std::string, uint32_t> idOfType = {{"GGA", 1}, {"RMC", 2}, {"GSA", 3}, {"GLL", 5},
                                                      {"GST", 6}, {"GBS", 7}, {"VTG", 8}, {"ZDA", 9}};
    size_t checked = 0;
    for (const auto& f : files) {
        const std::string capture = testsupport::sharedDataFile(f.capture);
        const std::string peer = testsupport::sharedDataFile(f.peer);
        // A pair with a missing file is passed over and the others are still checked; the test is
        // skipped only when no pair is complete.
        if (capture.empty() || peer.empty()) continue;
        ++checked;
        std::map<uint32_t, size_t> peerCount, ourCount;
        for (const auto& s : readPeer(peer)) {
            // Two talker letters and three for the sentence; types of another length are not
            // standard sentences and are not counted.
            if (s.type.size() != 5) continue;
            const auto it = idOfType.find(s.type.substr(2));
            if (it != idOfType.end()) ++peerCount[it->second];
        }
        // The standard sentences have ids below 10, so the limit keeps records of binary frames
        // out of the count.
        for (const auto& r : decodeWhole(testsupport::readWholeFile(capture)))
            if (r.id != 4 && r.id < 10) ++ourCount[r.id];
        // Compares whole maps: a type that neither side found is absent from both, while one that
        // only one side found makes them differ.
        EXPECT_EQ(ourCount, peerCount) << f.capture;
    }
    if (checked == 0) GTEST_SKIP() << "mixed captures not found";
}

}  // namespace
}  // namespace sarnel
