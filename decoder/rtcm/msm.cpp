// MSM4 to MSM7: header, satellite and cell fields, and the cells of the record.

#include "decoder/rtcm/msm.h"

#include <cmath>
#include <cstring>

#include "decoder/rtcm/rtcm_bits.h"

namespace sarnel::rtcm {
namespace {

constexpr double kSpeedOfLight = 299792458.0;    // m/s
// Distance light travels in one millisecond. MSM ranges are sent as light time in milliseconds,
// and this factor turns them into metres.
constexpr double kRangeMillisecond = 299792.458;  // m

constexpr double kP2_4 = 0.0625;
constexpr double kP2_10 = 1.0 / 1024.0;
constexpr double kP2_24 = 1.0 / 16777216.0;
constexpr double kP2_29 = 1.0 / 536870912.0;
constexpr double kP2_31 = 1.0 / 2147483648.0;

// Accepted message numbers.
struct MsmMessage {
    uint16_t number;
    uint8_t type;
    // One bit per system, used for the GLONASS and BDS special cases; systemIndex is the row of
    // the frequency lookup and the system number stored in the record.
    uint8_t systemMask;
    uint8_t systemIndex;
};
// A number not listed here is refused by decodeRtcmMsm. For GLONASS the one entry is 1087, whose
// MSM7 layout carries the frequency channel needed for the phase.
constexpr MsmMessage kMsmMessages[] = {
    {1074, 4, 1, 1},  {1075, 5, 1, 1},  {1076, 6, 1, 1},  {1077, 7, 1, 1},
    {1087, 7, 4, 2},
    {1094, 4, 8, 3},  {1095, 5, 8, 3},  {1096, 6, 8, 3},  {1097, 7, 8, 3},
    {1124, 4, 32, 4}, {1125, 5, 32, 4}, {1126, 6, 32, 4}, {1127, 7, 32, 4},
    {1114, 4, 16, 5}, {1115, 5, 16, 5}, {1116, 6, 16, 5}, {1117, 7, 16, 5},
};

constexpr uint32_t kSystemMaskGlonass = 4;
constexpr uint32_t kSystemMaskBds = 32;

// Field widths and scales per MSM type.
struct MsmLayout {
    bool extendedAndRates;  // extended satellite information, rough and fine rates
    uint8_t finePseudorangeBits;
    double finePseudorangeScale;  // ms
    uint8_t finePhaseBits;
    double finePhaseScale;  // ms
    uint8_t lockBits;
    uint8_t cnrBits;
    // This and bitsPerCell must equal the sum of the field widths that decodeMsmBody reads,
    // because its single length check relies on them. MSM7 takes 8 + 4 + 10 + 14 = 36 per
    // satellite and 20 + 24 + 10 + 1 + 10 + 15 = 80 per cell.
    uint8_t bitsPerSatellite;
    uint8_t bitsPerCell;
};
constexpr MsmLayout kMsm4 = {false, 15, kP2_24, 22, kP2_29, 4, 6, 18, 48};
constexpr MsmLayout kMsm5 = {true, 15, kP2_24, 22, kP2_29, 4, 6, 36, 63};
constexpr MsmLayout kMsm6 = {false, 20, kP2_29, 24, kP2_31, 10, 10, 18, 65};
constexpr MsmLayout kMsm7 = {true, 20, kP2_29, 24, kP2_31, 10, 10, 36, 80};

// Carrier frequencies in MHz by signal id; 0 where the system has no such signal.
struct FrequencyRow {
    uint8_t firstSignal;
    uint8_t lastSignal;
    double gps, galileo, qzss, bds;
};
constexpr FrequencyRow kFrequencies[] = {
    {2, 2, 1575.42, 1575.42, 1575.42, 1561.098},
    {3, 4, 1575.42, 1575.42, 0.0, 1561.098},
    {5, 6, 0.0, 1575.42, 0.0, 0.0},
    {8, 8, 1227.60, 1278.75, 0.0, 1268.52},
    {9, 10, 1227.60, 1278.75, 1278.75, 1268.52},  // QZSS 9 to 11: L6 (LEX)
    {11, 11, 0.0, 1278.75, 1278.75, 0.0},
    {12, 12, 0.0, 1278.75, 0.0, 0.0},
    {14, 14, 0.0, 1207.14, 0.0, 1207.14},
    {15, 16, 1227.60, 1207.14, 1227.60, 1207.14},
    {17, 17, 1227.60, 0.0, 1227.60, 0.0},
    {18, 20, 0.0, 1191.795, 0.0, 0.0},
    {22, 24, 1176.45, 1176.45, 1176.45, 1176.45},
    {25, 25, 0.0, 0.0, 0.0, 1207.14},
    {30, 32, 1575.42, 0.0, 1575.42, 1575.42},
};

// Lookup [system index][signal id] in Hz, built from the rows above.
struct FrequencyLookup {
    double hz[6][33] = {};
    // Runs at compile time. The row numbers match systemIndex in kMsmMessages; rows 0 and 2 stay
    // zero, since a GLONASS frequency also depends on the satellite's channel and comes from
    // glonassCarrierFrequency.
    constexpr FrequencyLookup() {
        for (const FrequencyRow& row : kFrequencies) {
            for (int s = row.firstSignal; s <= row.lastSignal; ++s) {
                hz[1][s] = row.gps * 1e6;
                hz[3][s] = row.galileo * 1e6;
                hz[4][s] = row.bds * 1e6;
                hz[5][s] = row.qzss * 1e6;
            }
        }
    }
};
constexpr FrequencyLookup kFrequencyLookup{};

// Constants c of the 10-bit lock time ranges (i x 2^m - c, m = 1 to 20).
constexpr uint32_t kLockOffsets[20] = {
    64,       256,      768,       2048,      5120,      12288,     28672,
    65536,    147456,   327680,    720896,    1572864,   3407872,   7340032,
    15728640, 33554432, 71303168,  150994944, 318767104, 671088640,
};

// Extended satellite information of GLONASS MSM5/MSM7: frequency channel + 7.
constexpr uint32_t kGlonassMaxChannelCode = 13;

// Reads the header, checks once that the satellite and cell blocks fit, marks the values absent
// and then reads block after block. A single pos runs through the blocks, so their order and
// widths are the message format and cannot be rearranged. Gives -1 on refusal, 1 when no further
// message of the epoch follows, else 0.
int decodeMsmBody(RtcmDecoderState& state, uint32_t type, const MsmLayout& layout) {
    state.msmType = type;
    uint32_t multipleMessage = 0;
    uint32_t pos = 0;
    const int cells = decodeMsmHeader(state, multipleMessage, pos);
    if (cells < 0) return -1;
    state.cellCount = cells;

    const uint32_t nsat = state.satelliteCount;
    const uint32_t ncell = static_cast<uint32_t>(cells);
    // With 10 satellites, 2 signals and 20 cells, MSM7 needs 213 + 360 + 1600 = 2173 bits, so 272
    // bytes pass and 271 do not. The reads below depend on this check and do no length test of
    // their own.
    if (pos + nsat * layout.bitsPerSatellite + ncell * layout.bitsPerCell > 8 * state.lengthWithoutCrc)
        return -1;

    const FrameBits bits(state.frame, state.lengthWithoutCrc + 3);
    for (uint32_t i = 0; i < nsat; ++i) {
        // 0.0 stands for an absent rough range in the steps that follow, and 15 is an extended
        // information code that gives no GLONASS channel. The state outlives a message, so old
        // values must be overwritten here.
        state.roughRange[i] = 0.0;
        if (layout.extendedAndRates) {
            state.roughRangeRate[i] = 0.0;
            state.rawExtendedInfo[i] = 15;
        }
    }
    for (uint32_t k = 0; k < ncell; ++k) {
        state.finePseudorange[k] = kFineAbsent;
        state.finePhaseRange[k] = kFineAbsent;
        if (layout.extendedAndRates || type == 6) state.fineRangeRate[k] = kFineAbsent;
    }

    // Satellite fields, one block per field.
    for (uint32_t i = 0; i < nsat; ++i, pos += 8) {
        const uint32_t v = bits.get(pos, 8);
        state.rawRoughRangeMs[i] = v;
        if (v != 255) state.roughRange[i] = v * kRangeMillisecond;
    }
    if (layout.extendedAndRates) {
        for (uint32_t i = 0; i < nsat; ++i, pos += 4) state.rawExtendedInfo[i] = bits.get(pos, 4);
    }
    for (uint32_t i = 0; i < nsat; ++i, pos += 10) {
        const uint32_t v = bits.get(pos, 10);
        state.rawRoughRangeModulo[i] = v;
        // The fraction, in 1/1024 ms, is added only if the whole milliseconds were present. 70 ms
        // and 512 give 70.5 ms, about 21135368 m; without the test, an absent range would turn
        // into a short false one.
        if (state.roughRange[i] != 0.0) state.roughRange[i] += v * kP2_10 * kRangeMillisecond;
    }
    if (layout.extendedAndRates) {
        for (uint32_t i = 0; i < nsat; ++i, pos += 14) {
            const uint32_t v = bits.get(pos, 14);
            state.rawRoughRangeRate[i] = v;
            // Whole metres per second, while the fine rate further down counts 0.0001 m/s;
            // decodeRtcmMsm adds the two.
            if (!isNoValuePattern(v, 14)) state.roughRangeRate[i] = signExtend32(v, 14);
        }
    }

    // Cell fields, one block per field.
    for (uint32_t k = 0; k < ncell; ++k, pos += layout.finePseudorangeBits) {
        const uint32_t v = bits.get(pos, layout.finePseudorangeBits);
        state.rawFinePseudorange[k] = v;
        if (!isNoValuePattern(v, layout.finePseudorangeBits))
            state.finePseudorange[k] =
                signExtend32(v, layout.finePseudorangeBits) * layout.finePseudorangeScale * kRangeMillisecond;
    }
    for (uint32_t k = 0; k < ncell; ++k, pos += layout.finePhaseBits) {
        const uint32_t v = bits.get(pos, layout.finePhaseBits);
        state.rawFinePhaseRange[k] = v;
        if (!isNoValuePattern(v, layout.finePhaseBits))
            state.finePhaseRange[k] =
                signExtend32(v, layout.finePhaseBits) * layout.finePhaseScale * kRangeMillisecond;
    }
    for (uint32_t k = 0; k < ncell; ++k, pos += layout.lockBits) {
        const uint32_t v = bits.get(pos, layout.lockBits);
        state.rawLockIndicator[k] = v;
        // The 4-bit and 10-bit indicators use different scales, so the field width selects the
        // conversion.
        state.lockTimeMs[k] = layout.lockBits == 4 ? lockTimeFromIndicator4(v) : lockTimeFromIndicator10(v);
    }
    for (uint32_t k = 0; k < ncell; ++k, ++pos) state.halfCycle[k] = bits.get(pos, 1);
    for (uint32_t k = 0; k < ncell; ++k, pos += layout.cnrBits) {
        const uint32_t v = bits.get(pos, layout.cnrBits);
        // Despite the name this holds whole dB-Hz for both widths. The 10-bit field counts
        // sixteenths and is cut, not rounded: 727 is 45.4375 and becomes 45.
        state.rawCnr[k] = layout.cnrBits == 6 ? v : static_cast<uint32_t>(v * kP2_4);
    }
    if (layout.extendedAndRates) {
        for (uint32_t k = 0; k < ncell; ++k, pos += 15) {
            const uint32_t v = bits.get(pos, 15);
            state.rawFineRangeRate[k] = v;
            if (!isNoValuePattern(v, 15)) state.fineRangeRate[k] = signExtend32(v, 15) * 0.0001;
        }
    }
    // The multiple message bit is 1 while more messages of the same epoch follow, so 0 marks the
    // last one.
    return multipleMessage == 0 ? 1 : 0;
}

}  // namespace

uint32_t lockTimeFromIndicator4(uint32_t indicator) {
    // 0, then 32 x 2^(i - 1) ms.
    if (indicator == 0 || indicator > 15) return 0;
    // Indicator 1 gives 32 ms and 15 gives 524288 ms. The guard above also keeps 0 from shifting
    // by a wrapped count.
    return 32u << (indicator - 1);
}

// The step doubles from one range of 32 indicators to the next, and the offsets make the ranges
// join: 95 gives 190 - 64 = 126 and 96 gives 384 - 256 = 128. Below 64 the indicator is the time
// itself; above 704 the result is all ones.
uint32_t lockTimeFromIndicator10(uint32_t indicator) {
    if (indicator < 64) return indicator;
    if (indicator < 704) {
        const uint32_t range = (indicator - 64) / 32;  // m - 1
        return static_cast<uint32_t>((uint64_t{indicator} << (range + 1)) - kLockOffsets[range]);
    }
    if (indicator == 704) return 67108864u;
    return 0xFFFFFFFFu;
}

double msmCarrierFrequency(uint8_t systemIndex, uint8_t signalId) {
    // Both limits match the last indices of the lookup table. 0.0 means no known frequency, and a
    // phase multiplied by it comes out as 0.0 cycles.
    if (systemIndex > 5 || signalId > 32) return 0.0;
    return kFrequencyLookup.hz[systemIndex][signalId];
}

double glonassCarrierFrequency(uint8_t signalId, int channel) {
    switch (signalId) {
        case 2:  // G1 C/A
        case 3:  // G1 P
            // The channel runs from -7 to 6 and shifts the carrier by 562.5 kHz a step, so channel
            // -7 gives 1598.0625 MHz.
            return 1602.0e6 + channel * 0.5625e6;
        case 8:  // G2 C/A
        case 9:  // G2 P
            return 1246.0e6 + channel * 0.4375e6;
        default:
            return 0.0;
    }
}

// GLONASS counts days and time in Moscow time, three hours (10800 s) ahead of UTC; adding the leap
// seconds leads from UTC to GPS time.
uint32_t glonassEpochMs(uint32_t day, uint32_t timeOfDayMs, uint32_t leapSeconds) {
    uint32_t epoch = (day * 86400u + leapSeconds - 10800u) * 1000u + timeOfDayMs;
    // Early on day 0 the GPS time still lies in the previous week. Day 0, time 0 and 18 leap
    // seconds give -10782000 ms, held as a wrapped unsigned value; adding a week yields 594018000.
    if (static_cast<int32_t>(epoch) < 0) epoch += 604800000u;
    return epoch;
}

// Turns the epoch into GPS time of week and expands the three masks into lists of satellites,
// signals and cells. Gives the number of cells, or -1 if the frame cannot hold the header or the
// cell mask. dataPosition is set only on success.
int decodeMsmHeader(RtcmDecoderState& state, uint32_t& multipleMessage, uint32_t& dataPosition) {
    state.cellCount = 0;
    const uint32_t frameBits = 8 * state.lengthWithoutCrc;
    // 193 bits are the 24 bits of frame header and the 169 fixed bits of the MSM header, the cell
    // mask not included.
    if (frameBits < 193) return -1;
    const uint8_t* f = state.frame;
    const FrameBits bits(f, state.lengthWithoutCrc + 3);

    uint32_t epoch;
    if (state.systemMask == kSystemMaskGlonass) {
        const uint32_t day = bits.get(48, 3);
        const uint32_t timeOfDay = bits.get(51, 27);
        epoch = glonassEpochMs(day, timeOfDay, state.leapSeconds);
    } else {
        epoch = bits.get(48, 30);
        if (state.systemMask == kSystemMaskBds) {
            // BDS time runs 14 s behind GPS time. Near the end of the week the sum passes the
            // limit: 604790000 + 14000 = 604804000 becomes 4000.
            epoch += 14000u;
            if (epoch > 604799999u) epoch -= 604800000u;
        }
    }
    state.epochTimeMs = epoch;
    multipleMessage = bits.get(78, 1);

    // Satellite mask bit 96 + s and signal mask bit 160 + g, s and g from 1.
    const uint64_t satelliteMask = getBits64(f, 97, 64);
    const uint32_t signalMask = bits.get(161, 32);
    uint32_t nsat = 0;
    for (uint32_t s = 1; s <= 64; ++s)
        if ((satelliteMask >> (64 - s)) & 1u) state.satelliteIds[nsat++] = static_cast<uint8_t>(s);
    uint32_t nsig = 0;
    for (uint32_t g = 1; g <= 32; ++g)
        if ((signalMask >> (32 - g)) & 1u) state.signalIds[nsig++] = static_cast<uint8_t>(g);
    state.satelliteCount = static_cast<uint8_t>(nsat);
    state.signalCount = static_cast<uint8_t>(nsig);

    const uint32_t maskBits = nsat * nsig;
    // The mask is read below as one 64-bit word, so its size has to be limited before that read.
    if (maskBits > kMsmMaxCells) return -1;
    if (193 + maskBits > frameBits) return -1;
    int cells = 0;
    if (maskBits > 0) {
        const uint64_t cellBits = getBits64(f, 193, maskBits);
        for (uint32_t b = 0; b < maskBits; ++b) {
            const uint8_t bit = static_cast<uint8_t>((cellBits >> (maskBits - 1 - b)) & 1u);
            // The order is satellite by satellite, with the signals inside: the entry for
            // satellite i and signal j is i x nsig + j. decodeRtcmMsm uses the same formula.
            state.cellMask[b] = bit;
            cells += bit;
        }
    }
    state.cellCount = cells;
    dataPosition = 193 + maskBits;
    return cells;
}

int decodeMsm4(RtcmDecoderState& state) { return decodeMsmBody(state, 4, kMsm4); }
int decodeMsm5(RtcmDecoderState& state) { return decodeMsmBody(state, 5, kMsm5); }
int decodeMsm6(RtcmDecoderState& state) { return decodeMsmBody(state, 6, kMsm6); }
int decodeMsm7(RtcmDecoderState& state) { return decodeMsmBody(state, 7, kMsm7); }

// Sets just the marks below and leaves the other members as they are, so it does not clear a
// record. Each cell starts with system 1 until a decoded cell replaces it.
void initMsmRecord(MsmObservationRecord& record) {
    record.timeOfWeekMs = 0xFFFFFFFFu;
    record.week = 0xFFFF;
    record.system = 0xFF;
    for (MsmCell& cell : record.cells) cell.system = 1;
}

// Finds the message type and system, lets decodeMsmBody fill the state with per-satellite and
// per-cell values, then joins rough and fine parts into record cells. The state has to be kept
// between calls, because the epoch interval behind phaseState comes from the previous message's
// time.
int decodeRtcmMsm(RtcmDecoderState& state, const uint8_t* frame, MsmObservationRecord& record) {
    state.frame = frame;
    state.epochTimeMs = 0;
    state.messageNumber = 0;
    state.satelliteCount = 0;
    state.signalCount = 0;
    std::memset(state.satelliteIds, 0, sizeof state.satelliteIds);
    std::memset(state.signalIds, 0, sizeof state.signalIds);
    std::memset(state.cellMask, 0, sizeof state.cellMask);
    const uint32_t number = messageNumber(frame);
    state.messageNumber = static_cast<int16_t>(number);
    record.cellCount = 0;
    state.lengthWithoutCrc = payloadLength(frame) + 3;

    const MsmMessage* message = nullptr;
    for (const MsmMessage& m : kMsmMessages)
        if (m.number == number) message = &m;
    if (message == nullptr) {
        // An unknown number is recorded as system 0, while a listed message that fails to decode
        // keeps its own system index with a cell count of 0.
        record.system = 0;
        return -1;
    }
    state.systemMask = message->systemMask;
    int result = -1;
    switch (message->type) {
        case 4: result = decodeMsm4(state); break;
        case 5: result = decodeMsm5(state); break;
        case 6: result = decodeMsm6(state); break;
        default: result = decodeMsm7(state); break;
    }
    const uint8_t systemIndex = message->systemIndex;
    record.system = systemIndex;
    if (result < 0) return -1;

    const uint32_t d = state.epochTimeMs - state.previousEpochTimeMs;
    // Messages of the same epoch give 0 and keep the last interval. A step back, including the
    // change of week, wraps to a huge unsigned number and is ignored as well, as is a gap of 2 s
    // or more.
    if (d >= 1 && d <= 1999) state.epochIntervalMs = d;
    state.previousEpochTimeMs = state.epochTimeMs;
    record.timeOfWeekMs = state.epochTimeMs;
    if (result == 1) record.epochComplete = 1;

    const bool hasRates = message->type == 5 || message->type == 7;
    const bool glonass = message->systemMask == kSystemMaskGlonass;
    // Counts only cells whose mask bit is set, in the order the cell blocks were read. It
    // therefore indexes the state's cell arrays and the record's cells alike, and must not advance
    // for a skipped signal.
    uint32_t k = 0;
    for (uint32_t i = 0; i < state.satelliteCount; ++i) {
        const double rough = state.roughRange[i];
        // GLONASS carries each satellite's frequency channel in its extended
        // information; without a known channel its phase cannot be given in cycles.
        int channel = 0;
        bool channelKnown = false;
        // Codes 0 to 13 map to channels -7 to 6; 14 and 15 leave the channel unknown.
        if (glonass && state.rawExtendedInfo[i] <= kGlonassMaxChannelCode) {
            channel = static_cast<int>(state.rawExtendedInfo[i]) - 7;
            channelKnown = true;
        }
        // Presence is tested on the raw bits, since the 0.0 stored for an absent rate is also a
        // valid rate.
        const bool roughRatePresent = hasRates && !isNoValuePattern(state.rawRoughRangeRate[i], 14);
        for (uint32_t j = 0; j < state.signalCount; ++j) {
            if (!state.cellMask[i * state.signalCount + j]) continue;
            const uint8_t signalId = state.signalIds[j];
            double frequency;
            if (glonass)
                frequency = channelKnown ? glonassCarrierFrequency(signalId, channel) : 0.0;
            else
                frequency = msmCarrierFrequency(systemIndex, signalId);

            MsmCell& cell = record.cells[k];
            cell.system = systemIndex;
            cell.satelliteId = state.satelliteIds[i];
            cell.signalId = signalId;

            state.cellPseudorange = 0.0;
            cell.pseudorangeValid = 0;
            // Both parts must be present: the rough range alone is no pseudorange, and the fine
            // part alone is just a small correction to it.
            if (rough != 0.0 && state.finePseudorange[k] > kFinePresent) {
                state.cellPseudorange = state.finePseudorange[k] + rough;
                cell.pseudorangeValid = 1;
            }

            state.cellPhase = 0.0;
            cell.phaseState = 0;
            if (rough != 0.0 && state.finePhaseRange[k] > kFinePresent) {
                // Metres times frequency over the speed of light gives cycles: at 1575.42 MHz one
                // metre is about 5.255 cycles.
                state.cellPhase = (state.finePhaseRange[k] + rough) * frequency / kSpeedOfLight;
                // State 0 covers a lock time of zero or an unresolved half cycle, although the
                // phase itself is still stored. State 2 means the lock is older than the epoch
                // interval, so it has held since the previous epoch: with 1000 ms, a lock of 1024
                // ms gives 2 and 512 ms gives 1. An interval not yet known also gives 1.
                if (state.rawLockIndicator[k] == 0 || state.halfCycle[k] == 1)
                    cell.phaseState = 0;
                else if (state.epochIntervalMs > 0 && state.lockTimeMs[k] > state.epochIntervalMs)
                    cell.phaseState = 2;
                else
                    cell.phaseState = 1;
            }

            // A rate needs both parts: the fine rate alone is not the range rate.
            state.cellRangeRate = 0.0;
            cell.rangeRateValid = 0;
            if (roughRatePresent && state.fineRangeRate[k] > kFinePresent) {
                state.cellRangeRate = state.fineRangeRate[k] + state.roughRangeRate[i];
                cell.rangeRateValid = 1;
            }

            cell.cnr = static_cast<uint8_t>(state.rawCnr[k] & 0xFF);
            cell.halfCycle = static_cast<uint8_t>(state.halfCycle[k]);
            cell.pseudorange = state.cellPseudorange;
            cell.phase = state.cellPhase;
            cell.rangeRate = state.cellRangeRate;
            cell.lockTimeMs = state.lockTimeMs[k];
            ++record.cellCount;
            ++k;
        }
    }
    return result;
}

}  // namespace sarnel::rtcm
