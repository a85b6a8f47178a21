// Where the GLONASS epochs of RTCM streams without a GPS week come out whole
// seconds off: streams made from one capture's MSM7 group (GPS, GLONASS,
// Galileo, QZSS, BDS of rtcm3/pyrtcm_NTRIP-USCL00CHL0.rtcm3), sent in groups
// at later epochs, in every order of their messages (or a new order drawn for
// every group), with messages lost (every loss in two groups in a row, every
// loss in two groups with a whole one between, or at random), with and
// without GPS ephemerides, at the 2012 date (16 leap seconds), at the
// capture's own (18), and around the leap seconds of 2012-07-01 (15 to 16)
// and 2017-01-01 (17 to 18; the first group from the UTC midnight on is the
// stream's first, second, third or fifth, at the midnight or 2 s past it so
// that no epoch falls in the first second of the UTC day; the ephemeris from
// after it sent two groups or one before that group, right before it or six
// groups after it). Every GLONASS epoch is compared with its group's GPS
// epoch: one before the midnight dated past the leap second by the ephemeris
// from after it is off as much as one after it that keeps the old value.
//
// Two tallies. Each sentence of the README's paragraph on GLONASS leap
// seconds that names epochs gets the epochs it names, right and off; a
// sentence that says its epochs keep the old value (not "may") must name no
// epoch that comes out right, and the first such epochs are printed; each
// sentence's epochs are also told apart by the place of the midnight and the
// ephemerides sent, as sentences name streams by them. And each
// epoch off is counted under the first sentence that lets it off, or as
// unexplained (must stay 0); an epoch near a leap second counts under the
// distrust sentence only where no sentence on losses or a change of order
// lets it off, and those give how long the old value lasted after a UTC
// midnight (per kind of ephemerides sent). Every 97th stream is also fed a
// byte and seven bytes at a time. Also prints the first unexplained epochs it
// met and the stream without loss whose old value lasted longest past an
// ephemeris from after the leap second. --quick takes a seventh of the losses
// and fewer random streams.
//
//   bench_decoder_glonass_leap_sweep [--quick]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "decoder/core/stream_decoder.h"
#include "decoder/include/sarnel.h"
#include "decoder/rtcm/msm.h"
#include "decoder/rtcm/rtcm_bits.h"
#include "decoder/rtcm/rtcm_records.h"
#include "tests/support/shared_data.h"

namespace {

using sarnel::rtcm::getBits;
using Frame = std::vector<uint8_t>;

constexpr uint32_t kWeekMs = 604800000;
constexpr uint32_t kCaptureEpoch = 318945000;
constexpr uint32_t kGroups = 40;
constexpr uint32_t kGlonass = 1087;

void rewriteField(Frame& frame, uint32_t position, uint32_t width, uint32_t value) {
    for (uint32_t i = 0; i < width; ++i) {
        const uint32_t bit = position + i;
        const auto mask = static_cast<uint8_t>(0x80u >> (bit % 8));
        if ((value >> (width - 1 - i)) & 1u)
            frame[bit / 8] |= mask;
        else
            frame[bit / 8] &= static_cast<uint8_t>(~mask);
    }
    const size_t length = frame.size() - 3;
    const uint32_t crc = sarnel::rtcm::crc24q(frame.data(), length);
    frame[length] = static_cast<uint8_t>(crc >> 16);
    frame[length + 1] = static_cast<uint8_t>(crc >> 8);
    frame[length + 2] = static_cast<uint8_t>(crc);
}

// The first frame of each message number in the capture.
std::map<uint32_t, Frame> firstFrames(const std::string& bytes) {
    std::map<uint32_t, Frame> frames;
    size_t i = 0;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    while (i + 6 <= bytes.size()) {
        if (b[i] != 0xD3 || (b[i + 1] & 0xFC) != 0) {
            ++i;
            continue;
        }
        const uint32_t total = (((b[i + 1] & 3u) << 8) | b[i + 2]) + 6;
        if (i + total > bytes.size()) break;
        const uint32_t sent = (uint32_t{b[i + total - 3]} << 16) | (uint32_t{b[i + total - 2]} << 8) | b[i + total - 1];
        if (sarnel::rtcm::crc24q(b + i, total - 3) != sent) {
            ++i;
            continue;
        }
        frames.emplace(getBits(b + i, 24, 12), Frame(b + i, b + i + total));
        i += total;
    }
    return frames;
}

Frame sentAt(Frame frame, uint32_t gpsEpochMs, bool closing, uint32_t leap, bool bdsInGpsTime) {
    uint32_t field = gpsEpochMs;
    switch (getBits(frame.data(), 24, 12)) {
        case 1087: {
            const uint32_t moscow = (gpsEpochMs + kWeekMs - leap * 1000 + 10800000) % kWeekMs;
            field = (moscow / 86400000) << 27 | moscow % 86400000;
            break;
        }
        case 1127: field = bdsInGpsTime ? gpsEpochMs : (gpsEpochMs + kWeekMs - 14000) % kWeekMs; break;
        default: break;
    }
    rewriteField(frame, 48, 30, field);
    rewriteField(frame, 78, 1, closing ? 0 : 1);
    return frame;
}

Frame ephemerisOf(Frame frame, uint32_t gpsWeek, uint32_t toeSeconds) {
    rewriteField(frame, 42, 10, gpsWeek % 1024);
    rewriteField(frame, 312, 16, toeSeconds / 16);
    return frame;
}

struct Date {
    const char* name;
    bool leapSecond;       // groups before midnightGroup one leap second fewer
    uint32_t leap;         // from the midnight on (or throughout)
    uint32_t midnightMs;   // GPS ms of week of the UTC midnight (leap-second dates)
    bool bdsInGpsTime;
    Frame before;          // an ephemeris of the date (before the leap second)
    Frame after;           // one after the leap second (leap-second dates)
    // From the UTC midnight to the first group after it: 0, the midnight
    // group is at the midnight; 2000, no epoch falls in the first second of
    // the UTC day.
    uint32_t firstAfterMidnightMs = 0;
    // Leap-second dates: the first group from the UTC midnight on (0: the
    // stream begins there; 1: one group before it).
    uint32_t midnightGroup = 4;
};

// The places of the midnight in a leap-second stream, and how many there are.
constexpr uint32_t kMidnightGroups[] = {0, 1, 2, 4};
constexpr size_t kPlaces = std::size(kMidnightGroups) + 1;  // the last: no leap second
size_t placeOf(const Date& d) {
    if (!d.leapSecond) return kPlaces - 1;
    size_t i = 0;
    while (kMidnightGroups[i] != d.midnightGroup) ++i;
    return i;
}

// The ephemeris from after the leap second is sent six groups after the
// midnight's, right before the midnight's group, or one or two groups before
// it (it is broadcast from before the UTC midnight: its reference time lies
// two hours after it), where the stream has groups before the midnight's.
enum class Ephemerides { kNone, kBefore, kBeforeAndAfter, kBeforeAndAfterEarly, kBeforeAndAfterOneEarlier,
                         kBeforeAndAfterTwoEarlier };
constexpr size_t kKinds = 6;
const char* const kKindNames[kKinds] = {"no ephemeris", "before", "before and after (6 groups on)",
                                        "before and after (before the midnight's group)",
                                        "before and after (one group before the midnight's)",
                                        "before and after (two groups before the midnight's)"};
bool sendsAfter(Ephemerides e) { return e != Ephemerides::kNone && e != Ephemerides::kBefore; }
// How many groups before the midnight's the ephemeris from after is sent.
uint32_t afterEphemerisLead(Ephemerides e) {
    return e == Ephemerides::kBeforeAndAfterTwoEarlier ? 2 : e == Ephemerides::kBeforeAndAfterOneEarlier ? 1 : 0;
}
// The ephemeris from after the leap second is sent before this group.
uint32_t afterEphemerisGroup(const Date& d, Ephemerides e) {
    if (e == Ephemerides::kBeforeAndAfter) return d.midnightGroup + 6;
    return d.midnightGroup - afterEphemerisLead(e);
}

struct Plan {
    const Date* date;
    uint32_t stepMs;
    Ephemerides ephemerides;
    std::vector<std::vector<uint32_t>> orders;  // per group
    std::vector<std::set<uint32_t>> lost;       // per group
};

uint32_t epochOf(const Plan& p, uint32_t g) {
    const Date& d = *p.date;
    if (!d.leapSecond) return (kCaptureEpoch + g * p.stepMs) % kWeekMs;
    if (g >= d.midnightGroup) return d.midnightMs + d.firstAfterMidnightMs + (g - d.midnightGroup) * p.stepMs;
    return (d.midnightMs + kWeekMs - 1000 - (d.midnightGroup - g) * p.stepMs) % kWeekMs;
}

uint32_t leapOf(const Plan& p, uint32_t g) {
    return p.date->leapSecond && g < p.date->midnightGroup ? p.date->leap - 1 : p.date->leap;
}

// The cases of the README's paragraph, and the figures kept for each.
enum Case { kFirst, kLossUntilWhole, kLossWholeGroupsOwn, kLossNextAfterWhole, kOrderChange, kLeapGlonassFirst,
            kLeapGlonassLast, kLeapMidnightMissed, kLeapAfterLossOrOrder, kUnexplained, kCaseCount };
const char* const kCaseNames[kCaseCount] = {
    "first epoch before any GPS-scale message, no ephemeris, nothing shown",
    "after lost messages, no ephemeris, before a whole group arrived",
    "after lost messages, no ephemeris, in the first whole group after them",
    "after lost messages, no ephemeris, in the group after the first whole one",
    "no ephemeris, the first epoch of a group in another order than the one before",
    "leap second, GLONASS before every GPS-scale message, midnight group or next",
    "leap second, no GPS-scale message after GLONASS, only an ephemeris from before (not the midnight group where "
    "nothing follows GLONASS in a stream without loss or change of order)",
    "leap second, no epoch in the first second of the UTC day, the first three groups after it",
    "near a leap second, after lost messages or a change of order (no sentence above lets it off)",
    "unexplained",
};

// The sentences of the paragraph that name epochs, as conditions on an epoch
// whatever it came out as. A certain one says its epochs keep the old value
// (or take 18 leap seconds): it must name no epoch that comes out otherwise.
// "So far": from the stream's start to the epoch's group, inclusive.
enum Sentence { kSaysFirst, kSaysLoss, kSaysOrder, kSaysLeap, kSaysMidnight, kSaysMidnightNearStart,
                kSaysMidnightAfterEphemeris, kSaysMidnightAfterLoss, kSaysLast, kSaysLastMidnightGroup, kSaysLastBds, kSaysLastBdsInBdsTime,
                kSaysLastBdsInGpsTime, kSaysLastBdsAfterLoss, kSaysLastAfterLoss, kSaysMidnightMissed, kSentenceCount };
struct SentenceRow {
    const char* text;
    bool certain;
};
const SentenceRow kSentences[kSentenceCount] = {
    {"first epoch before any GPS-scale message, no ephemeris: takes 18 leap seconds", false},
    {"no ephemeris, after lost messages up to the group after the first whole one: may be off", false},
    {"no ephemeris, first epoch of a group in another order than the one before: may be off", false},
    {"leap second, from the midnight group on: distrust (may keep the old value)", false},
    {"leap second, GLONASS before every GPS-scale message, the first two groups from the UTC midnight on, no loss or "
     "change of order so far, no ephemeris from after the leap second before the group, an ephemeris from before or "
     "the stream begun two or more groups before the midnight: keep the old value",
     true},
    {"the same without an ephemeris in a stream begun at the midnight or one group before it: may", false},
    {"the same where an ephemeris from after the leap second came before the group: may", false},
    {"the same after lost messages or a change of order: may", false},
    {"leap second, GLONASS last in its group, only an ephemeris from before, past the first second of the UTC day, no "
     "loss or change of order so far: keep the old value",
     true},
    {"  (the same in the first second of the UTC day, which the sentence leaves out)", false},
    {"leap second, only BeiDou after GLONASS, only an ephemeris from before, from the midnight group on: may", false},
    {"  (of these: no loss or change of order so far, BeiDou epochs stated in BeiDou time)", false},
    {"  (of these: no loss or change of order so far, BeiDou epochs stated in GPS time)", false},
    {"  (of these: after lost messages or a change of order)", false},
    {"leap second, no GPS-scale message after GLONASS, only an ephemeris from before, from the midnight group on, "
     "after lost messages or a change of order: may",
     false},
    {"leap second, no epoch in the first second of the UTC day, the first three groups after it: may", false},
};

struct Named {
    uint64_t right = 0;
    uint64_t off = 0;
    // The same per place of the midnight (the last: no leap second) and kind
    // of ephemerides sent.
    uint64_t rightAt[kPlaces][kKinds] = {};
    uint64_t offAt[kPlaces][kKinds] = {};
    std::vector<std::string> rightExamples;  // certain sentences: the first epochs that came out right
};

struct Figures {
    uint64_t streams = 0;
    uint64_t chunkedStreams = 0;
    uint64_t chunkingsDiffering = 0;
    uint64_t epochs = 0;
    uint64_t off = 0;
    uint64_t byCase[kCaseCount] = {};
    // Groups from the midnight one to the last epoch off near a leap second
    // (counted inclusive), per kind of ephemerides sent.
    uint32_t longestAfterMidnight[kKinds] = {};
    uint64_t leapOffWithEphemeris = 0;
    uint64_t leapOffPastAfterEphemeris = 0;
    std::map<uint32_t, uint64_t> runAfterMidnight[kKinds];  // per stream with a leap-second epoch off: groups
    std::vector<std::string> examples;
    Named named[kSentenceCount];
    // The first sentence's epochs that took another value than 18 leap seconds.
    uint64_t firstNot18 = 0;
    // Non-leap streams with a loss: the group of the last epoch off, counted
    // from the first whole group after the loss (0: that group).
    std::map<int, uint64_t> lossOffFromWhole;
    // The stream without loss whose old value lasted longest past an
    // ephemeris from after the leap second (2017).
    uint32_t longestWithoutLoss = 0;
    std::string longestWithoutLossStream;
};

char letterOf(uint32_t number) {
    switch (number) {
        case 1077: return 'G';
        case 1087: return 'R';
        case 1097: return 'E';
        case 1117: return 'J';
        default: return 'C';
    }
}

std::string describe(const Plan& p, uint32_t group, int32_t offMs) {
    std::string s = std::string(p.date->name) + " step " + std::to_string(p.stepMs) + " eph " +
                    std::to_string(static_cast<int>(p.ephemerides)) + " group " + std::to_string(group) + " off " +
                    std::to_string(offMs) + ":";
    // Each group's order (a run of groups in one order and without loss once).
    for (uint32_t g = 0; g <= group + 1 && g < p.orders.size(); ++g) {
        uint32_t same = g;
        while (same + 1 <= group + 1 && same + 1 < p.orders.size() && p.orders[same + 1] == p.orders[g] &&
               p.lost[same + 1].empty() && p.lost[g].empty())
            ++same;
        s += " " + std::to_string(g) + (same > g ? "-" + std::to_string(same) : "") + "[";
        for (uint32_t n : p.orders[g]) s += (p.lost[g].count(n) ? "-" : "") + std::string(1, letterOf(n)) + " ";
        s.back() = ']';
        g = same;
    }
    return s;
}

// The GLONASS epochs of a stream decoded without a week (the present pinned
// at GPS week 2400 for the era of ephemeris weeks), fed in chunks of a size.
std::vector<uint32_t> decodeGlonass(const Frame& bytes, size_t chunk) {
    sarnel::StreamDecoder d;
    d.setMsgTypes(SARNEL_PROTO_RTCM3);
    d.rtcmState.presentGpsWeek = [] { return 2400u; };
    std::vector<uint32_t> glonassTow;
    for (size_t pos = 0; pos < bytes.size(); pos += chunk) {
        d.putData(bytes.data() + pos, static_cast<uint32_t>(std::min(chunk, bytes.size() - pos)));
        GNSSMSG msg{};
        while (d.getMsg(&msg, 0) == 0) {
            const auto* r = static_cast<const sarnel::rtcm::MsmObservationRecord*>(msg.data);
            if (msg.id == 62) glonassTow.push_back(r->timeOfWeekMs);
            sarnel::freeRecord(msg.data);
        }
    }
    return glonassTow;
}

void runPlan(const Plan& p, const std::map<uint32_t, Frame>& frames, Figures& fig) {
    Frame bytes;
    struct Sent {
        uint32_t number;
        uint32_t group;
        uint32_t epoch;
        bool afterEphemeris;  // an ephemeris went before it
        bool afterAfterEphemeris;
    };
    std::vector<Sent> sent;
    bool ephemerisSent = false;
    bool afterSent = false;
    for (uint32_t g = 0; g < kGroups; ++g) {
        if (g == 0 && p.ephemerides != Ephemerides::kNone) {
            bytes.insert(bytes.end(), p.date->before.begin(), p.date->before.end());
            ephemerisSent = true;
        }
        if (sendsAfter(p.ephemerides) && g == afterEphemerisGroup(*p.date, p.ephemerides)) {
            bytes.insert(bytes.end(), p.date->after.begin(), p.date->after.end());
            afterSent = true;
        }
        const auto& order = p.orders[g];
        for (size_t m = 0; m < order.size(); ++m) {
            if (p.lost[g].count(order[m])) continue;
            const Frame f = sentAt(frames.at(order[m]), epochOf(p, g), m + 1 == order.size(), leapOf(p, g),
                                   p.date->bdsInGpsTime);
            bytes.insert(bytes.end(), f.begin(), f.end());
            sent.push_back({order[m], g, epochOf(p, g), ephemerisSent, afterSent});
        }
    }
    const std::vector<uint32_t> glonassTow = decodeGlonass(bytes, bytes.size());
    // Every 97th stream also fed a byte and seven bytes at a time.
    if (fig.streams % 97 == 0) {
        ++fig.chunkedStreams;
        for (const size_t chunk : {size_t{1}, size_t{7}})
            if (decodeGlonass(bytes, chunk) != glonassTow) ++fig.chunkingsDiffering;
    }
    ++fig.streams;
    const bool noEphemeris = p.ephemerides == Ephemerides::kNone;
    size_t k = 0;
    bool gpsScaleSeen = false;
    bool firstGlonass = true;
    uint32_t lastOffGroup = 0;
    bool leapOff = false;
    int exampleIndex = -1;
    std::string offGroups;
    for (size_t i = 0; i < sent.size(); ++i) {
        const Sent& s = sent[i];
        if (s.number != kGlonass) {
            if (s.number != 1127) gpsScaleSeen = true;
            continue;
        }
        const bool first = firstGlonass;
        firstGlonass = false;
        if (k >= glonassTow.size()) {
            fig.examples.push_back("GLONASS record missing: " + describe(p, s.group, 0));
            return;
        }
        ++fig.epochs;
        int64_t off = int64_t{glonassTow[k++]} - s.epoch;
        if (off > kWeekMs / 2) off -= kWeekMs;
        if (off < -int64_t{kWeekMs / 2}) off += kWeekMs;
        const uint32_t g = s.group;
        // The latest loss before this message, and the whole groups after it.
        int lastLoss = -1;
        for (uint32_t h = 0; h < g; ++h)
            if (!p.lost[h].empty()) lastLoss = static_cast<int>(h);
        for (uint32_t n : p.orders[g]) {
            if (n == kGlonass) break;
            if (p.lost[g].count(n)) lastLoss = static_cast<int>(g);
        }
        int firstWhole = -1;
        if (lastLoss >= 0)
            for (uint32_t h = static_cast<uint32_t>(lastLoss) + 1; h < kGroups; ++h)
                if (p.lost[h].empty()) {
                    firstWhole = static_cast<int>(h);
                    break;
                }
        const bool orderChanged = g > 0 && p.orders[g] != p.orders[g - 1];
        bool glonassBeforeGpsScale = true;
        bool gpsScaleAfterGlonass = false;
        bool bdsAfterGlonass = false;
        bool afterGlonass = false;
        for (uint32_t n : p.orders[g]) {
            if (p.lost[g].count(n)) continue;
            if (n == kGlonass) {
                afterGlonass = true;
            } else if (n != 1127) {
                if (!afterGlonass) glonassBeforeGpsScale = false;
                if (afterGlonass) gpsScaleAfterGlonass = true;
            } else if (afterGlonass) {
                bdsAfterGlonass = true;
            }
        }
        bool anyLossOrOrderChange = false;
        for (uint32_t h = 0; h <= g; ++h)
            anyLossOrOrderChange =
                anyLossOrOrderChange || !p.lost[h].empty() || (h > 0 && p.orders[h] != p.orders[h - 1]);

        // The sentences that name this epoch, whatever it came out as.
        const bool nearLeap = p.date->leapSecond && g >= p.date->midnightGroup;
        const bool onlyBefore = s.afterEphemeris && !s.afterAfterEphemeris;
        const bool atMidnight = nearLeap && g == p.date->midnightGroup && p.date->firstAfterMidnightMs < 1000;
        bool says[kSentenceCount] = {};
        says[kSaysFirst] = noEphemeris && first && !gpsScaleSeen;
        says[kSaysLoss] = noEphemeris && lastLoss >= 0 && (firstWhole < 0 || static_cast<int>(g) <= firstWhole + 1);
        says[kSaysOrder] = noEphemeris && orderChanged;
        says[kSaysLeap] = nearLeap;
        if (nearLeap && g <= p.date->midnightGroup + 1 && glonassBeforeGpsScale) {
            // Without an ephemeris, a stream begun less than two groups
            // before the midnight has not agreed on the old value yet.
            const bool nearStart = noEphemeris && p.date->midnightGroup < 2;
            says[anyLossOrOrderChange     ? kSaysMidnightAfterLoss
                 : s.afterAfterEphemeris ? kSaysMidnightAfterEphemeris
                 : nearStart             ? kSaysMidnightNearStart
                                         : kSaysMidnight] = true;
        }
        if (nearLeap && !gpsScaleAfterGlonass && onlyBefore) {
            if (bdsAfterGlonass) {
                says[kSaysLastBds] = true;
                const Sentence detail = anyLossOrOrderChange   ? kSaysLastBdsAfterLoss
                                        : p.date->bdsInGpsTime ? kSaysLastBdsInGpsTime
                                                               : kSaysLastBdsInBdsTime;
                says[detail] = true;
            }
            else if (anyLossOrOrderChange)
                says[kSaysLastAfterLoss] = true;
            else
                says[atMidnight ? kSaysLastMidnightGroup : kSaysLast] = true;
        }
        says[kSaysMidnightMissed] = nearLeap && p.date->firstAfterMidnightMs >= 1000 && g <= p.date->midnightGroup + 2;
        for (int n = 0; n < kSentenceCount; ++n) {
            if (!says[n]) continue;
            Named& named = fig.named[n];
            ++(off == 0 ? named.right : named.off);
            const size_t place = placeOf(*p.date);
            const auto kind = static_cast<size_t>(p.ephemerides);
            ++(off == 0 ? named.rightAt[place][kind] : named.offAt[place][kind]);
            if (off == 0 && kSentences[n].certain && named.rightExamples.size() < 5)
                named.rightExamples.push_back(describe(p, g, 0));
        }
        if (says[kSaysFirst] && off != (int64_t{18} - leapOf(p, g)) * 1000) ++fig.firstNot18;

        if (off == 0) continue;
        ++fig.off;
        Case c = kUnexplained;
        const bool atLeap = p.date->leapSecond && g >= p.date->midnightGroup && off == -1000;
        // The loss sentence: from the loss up to the group after the first
        // whole one that follows it.
        const bool afterLoss = noEphemeris && lastLoss >= 0;
        if (noEphemeris && first && !gpsScaleSeen) {
            c = kFirst;
        } else if (atLeap && (says[kSaysMidnight] || says[kSaysMidnightNearStart] ||
                              says[kSaysMidnightAfterEphemeris] || says[kSaysMidnightAfterLoss])) {
            c = kLeapGlonassFirst;
        } else if (atLeap && (says[kSaysLast] || says[kSaysLastBds] || says[kSaysLastAfterLoss])) {
            c = kLeapGlonassLast;
        } else if (atLeap && says[kSaysMidnightMissed]) {
            c = kLeapMidnightMissed;
        } else if (afterLoss && (firstWhole < 0 || static_cast<int>(g) < firstWhole)) {
            c = kLossUntilWhole;
        } else if (afterLoss && static_cast<int>(g) == firstWhole) {
            c = kLossWholeGroupsOwn;
        } else if (noEphemeris && orderChanged) {
            c = kOrderChange;
        } else if (afterLoss && static_cast<int>(g) == firstWhole + 1) {
            c = kLossNextAfterWhole;
        } else if (atLeap && anyLossOrOrderChange) {
            c = kLeapAfterLossOrOrder;
        }
        if (noEphemeris && lastLoss >= 0 && firstWhole >= 0 && !p.date->leapSecond)
            ++fig.lossOffFromWhole[static_cast<int>(g) - firstWhole];
        ++fig.byCase[c];
        if (c == kLeapAfterLossOrOrder) {
            leapOff = true;
            lastOffGroup = std::max(lastOffGroup, g);
            if (s.afterEphemeris) ++fig.leapOffWithEphemeris;
            if (s.afterAfterEphemeris) ++fig.leapOffPastAfterEphemeris;
        }
        offGroups += " " + std::to_string(g) + ":" + std::to_string(off / 1000);
        if (c == kUnexplained && exampleIndex < 0 && fig.examples.size() < 40) {
            fig.examples.push_back(describe(p, g, static_cast<int32_t>(off)));
            exampleIndex = static_cast<int>(fig.examples.size()) - 1;
        }
    }
    if (exampleIndex >= 0) fig.examples[static_cast<size_t>(exampleIndex)] += "\n      off (group:s)" + offGroups;
    bool anyLoss = false;
    for (const auto& l : p.lost) anyLoss = anyLoss || !l.empty();
    if (leapOff && !anyLoss && p.date->leap == 18 && sendsAfter(p.ephemerides) &&
        lastOffGroup >= afterEphemerisGroup(*p.date, p.ephemerides) &&
        lastOffGroup - p.date->midnightGroup + 1 > fig.longestWithoutLoss) {
        fig.longestWithoutLoss = lastOffGroup - p.date->midnightGroup + 1;
        fig.longestWithoutLossStream = describe(p, lastOffGroup, -1000) + "\n      off (group:s)" + offGroups;
    }
    if (leapOff) {
        const uint32_t run = lastOffGroup - p.date->midnightGroup + 1;
        const auto kind = static_cast<size_t>(p.ephemerides);
        ++fig.runAfterMidnight[kind][run];
        fig.longestAfterMidnight[kind] = std::max(fig.longestAfterMidnight[kind], run);
    }
}

std::vector<std::vector<uint32_t>> permutationsOf(std::vector<uint32_t> set) {
    std::sort(set.begin(), set.end());
    std::vector<std::vector<uint32_t>> all;
    do all.push_back(set);
    while (std::next_permutation(set.begin(), set.end()));
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const std::string path = testsupport::sharedDataFile("rtcm3/pyrtcm_NTRIP-USCL00CHL0.rtcm3");
    if (path.empty()) {
        std::fprintf(stderr, "rtcm3/pyrtcm_NTRIP-USCL00CHL0.rtcm3 not found (set GW_SHARED_DATA_DIR)\n");
        return 1;
    }
    const auto frames = firstFrames(testsupport::readWholeFile(path));
    for (uint32_t n : {1019u, 1077u, 1087u, 1097u, 1117u, 1127u})
        if (!frames.count(n)) {
            std::fprintf(stderr, "the capture lacks message %u\n", n);
            return 1;
        }
    const Frame& eph = frames.at(1019);
    const Date leapDates[] = {
        {"leap2012", true, 16, 16000, true, ephemerisOf(eph, 1694, 597600), ephemerisOf(eph, 1695, 7200)},
        {"leap2017", true, 18, 18000, false, ephemerisOf(eph, 1929, 597600), ephemerisOf(eph, 1930, 7200)},
        {"leap2012 late", true, 16, 16000, true, ephemerisOf(eph, 1694, 597600), ephemerisOf(eph, 1695, 7200), 2000},
        {"leap2017 late", true, 18, 18000, false, ephemerisOf(eph, 1929, 597600), ephemerisOf(eph, 1930, 7200), 2000},
    };
    std::vector<Date> dates = {
        {"2012", false, 16, 0, true, ephemerisOf(eph, 1700, 7200), {}},
        {"own", false, 18, 0, false, eph, {}},
    };
    // Every leap-second date with its midnight at each place (the names are
    // made first: the dates point into them).
    std::vector<std::string> names;
    for (const uint32_t midnightGroup : kMidnightGroups)
        for (const Date& d : leapDates)
            names.push_back(std::string(d.name) + " midnight at group " + std::to_string(midnightGroup));
    for (size_t i = 0; i < names.size(); ++i) {
        Date d = leapDates[i % std::size(leapDates)];
        d.name = names[i].c_str();
        d.midnightGroup = kMidnightGroups[i / std::size(leapDates)];
        dates.push_back(d);
    }
    const std::vector<uint32_t> five = {1077, 1087, 1097, 1117, 1127};
    const std::vector<uint32_t> four = {1087, 1117, 1127, 1077};  // no Galileo
    Figures fig;
    std::mt19937 random(66);
    const auto forEachSetting = [&](const std::function<void(Plan&)>& fill) {
        for (const Date& date : dates) {
            for (const uint32_t step : {1000u, 5000u}) {
                for (const Ephemerides e : {Ephemerides::kNone, Ephemerides::kBefore, Ephemerides::kBeforeAndAfter,
                                            Ephemerides::kBeforeAndAfterEarly, Ephemerides::kBeforeAndAfterOneEarlier,
                                            Ephemerides::kBeforeAndAfterTwoEarlier}) {
                    if (sendsAfter(e) && !date.leapSecond) continue;
                    if (afterEphemerisLead(e) > date.midnightGroup) continue;
                    Plan p{&date, step, e, {}, std::vector<std::set<uint32_t>>(kGroups)};
                    fill(p);
                    runPlan(p, frames, fig);
                }
            }
        }
    };
    // Every order of four systems, every loss of two groups in a row (the
    // first two, or the group before a UTC midnight's group and it).
    for (const auto& order : permutationsOf(four)) {
        const uint32_t subsets = 1u << (2 * order.size());
        for (uint32_t mask = 0; mask < subsets; mask += quick ? 7 : 1) {
            forEachSetting([&](Plan& p) {
                p.orders.assign(kGroups, order);
                const uint32_t at = p.date->leapSecond && p.date->midnightGroup > 0 ? p.date->midnightGroup - 1 : 0;
                for (size_t m = 0; m < 2 * order.size(); ++m)
                    if (mask >> m & 1u) p.lost[at + m / order.size()].insert(order[m % order.size()]);
            });
        }
    }
    // Every order of four systems, every loss of two groups with a whole one
    // between (groups 0 and 2, or the groups before and after a UTC
    // midnight's, or that one and the second after it where the stream begins
    // there): a whole group before the later loss does not spare the
    // group after the first whole one that follows it.
    for (const auto& order : permutationsOf(four)) {
        const uint32_t subsets = 1u << (2 * order.size());
        for (uint32_t mask = 0; mask < subsets; mask += quick ? 7 : 1) {
            forEachSetting([&](Plan& p) {
                p.orders.assign(kGroups, order);
                const uint32_t at = p.date->leapSecond && p.date->midnightGroup > 0 ? p.date->midnightGroup - 1 : 0;
                for (size_t m = 0; m < 2 * order.size(); ++m)
                    if (mask >> m & 1u) p.lost[at + 2 * (m / order.size())].insert(order[m % order.size()]);
            });
        }
    }
    // Every order of five systems, with random losses.
    for (const auto& order : permutationsOf(five)) {
        for (const double loss : {0.0, 0.05, 0.2}) {
            for (int run = 0; run < (loss == 0.0 ? 1 : quick ? 1 : 4); ++run) {
                forEachSetting([&](Plan& p) {
                    p.orders.assign(kGroups, order);
                    for (uint32_t g = 0; g < kGroups; ++g)
                        for (uint32_t n : order)
                            if (std::uniform_real_distribution<double>(0.0, 1.0)(random) < loss) p.lost[g].insert(n);
                });
            }
        }
    }
    // A new order drawn for every group, with and without random losses.
    for (const double loss : {0.0, 0.05, 0.2}) {
        for (int run = 0; run < (quick ? 20 : 300); ++run) {
            forEachSetting([&](Plan& p) {
                for (uint32_t g = 0; g < kGroups; ++g) {
                    std::vector<uint32_t> order = five;
                    std::shuffle(order.begin(), order.end(), random);
                    p.orders.push_back(order);
                    for (uint32_t n : order)
                        if (std::uniform_real_distribution<double>(0.0, 1.0)(random) < loss) p.lost[g].insert(n);
                }
            });
        }
    }
    std::printf("streams %llu, GLONASS epochs %llu, off %llu\n", static_cast<unsigned long long>(fig.streams),
                static_cast<unsigned long long>(fig.epochs), static_cast<unsigned long long>(fig.off));
    std::printf("streams also fed 1 and 7 bytes at a time %llu, decoded otherwise %llu\n",
                static_cast<unsigned long long>(fig.chunkedStreams),
                static_cast<unsigned long long>(fig.chunkingsDiffering));
    std::printf("epochs each sentence names: right, off (a certain sentence must name none right)\n");
    for (int n = 0; n < kSentenceCount; ++n) {
        const Named& named = fig.named[n];
        std::printf("  %8llu %8llu  %s%s\n", static_cast<unsigned long long>(named.right),
                    static_cast<unsigned long long>(named.off), kSentences[n].certain ? "[certain] " : "",
                    kSentences[n].text);
        for (size_t place = 0; place < kPlaces; ++place) {
            std::string line;
            for (size_t kind = 0; kind < kKinds; ++kind) {
                if (named.rightAt[place][kind] == 0 && named.offAt[place][kind] == 0) continue;
                line += std::string("  ") + kKindNames[kind] + " " + std::to_string(named.rightAt[place][kind]) + " " +
                        std::to_string(named.offAt[place][kind]);
            }
            if (line.empty()) continue;
            if (place + 1 == kPlaces)
                std::printf("      no leap second:%s\n", line.c_str());
            else
                std::printf("      midnight at group %u:%s\n", kMidnightGroups[place], line.c_str());
        }
        for (const auto& e : named.rightExamples) std::printf("      right: %s\n", e.c_str());
    }
    std::printf("  first epochs that took another value than 18 leap seconds: %llu\n",
                static_cast<unsigned long long>(fig.firstNot18));
    std::printf("epochs off by the first sentence that lets them off\n");
    for (int c = 0; c < kCaseCount; ++c)
        std::printf("  %8llu  %s\n", static_cast<unsigned long long>(fig.byCase[c]), kCaseNames[c]);
    std::printf("near a leap second: epochs off with an ephemeris %llu, past one from after the leap second %llu\n",
                static_cast<unsigned long long>(fig.leapOffWithEphemeris),
                static_cast<unsigned long long>(fig.leapOffPastAfterEphemeris));
    const char* const kinds[kKinds] = {"without an ephemeris", "with one from before",
                                       "with ones from before and after (6 groups on)",
                                       "with ones from before and after (before the midnight's group)",
                                       "with ones from before and after (one group before the midnight's)",
                                       "with ones from before and after (two groups before the midnight's)"};
    for (size_t kind = 0; kind < kKinds; ++kind) {
        std::printf("  %s: longest run from the midnight group %u groups; streams by run:", kinds[kind],
                    fig.longestAfterMidnight[kind]);
        for (const auto& [run, n] : fig.runAfterMidnight[kind])
            std::printf(" %u:%llu", run, static_cast<unsigned long long>(n));
        std::printf("\n");
    }
    std::printf("after lost messages (no leap second, no ephemeris), groups from the first whole one:");
    for (const auto& [gap, n] : fig.lossOffFromWhole) std::printf(" %d:%llu", gap, static_cast<unsigned long long>(n));
    std::printf("\n");
    for (const auto& e : fig.examples) std::printf("  %s\n", e.c_str());
    if (fig.longestWithoutLoss != 0)
        std::printf("without loss, past an ephemeris from after the leap second, %u groups:\n  %s\n",
                    fig.longestWithoutLoss, fig.longestWithoutLossStream.c_str());
    return 0;
}
