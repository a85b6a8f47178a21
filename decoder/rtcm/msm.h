// MSM4 to MSM7 observation messages of GPS, GLONASS, Galileo, QZSS and BDS into
// MsmObservationRecord (ids 61 to 65).
//
// The decoders read only the frame (from its preamble byte; the framer has
// checked length and CRC) and write only the record and the decoding state.
#pragma once

#include <cstdint>

#include "decoder/rtcm/rtcm_records.h"
#include "decoder/core/rtcm_state.h"

namespace sarnel::rtcm {

constexpr int kMsmMaxSatellites = 64;
constexpr int kMsmMaxSignals = 32;
constexpr int kMsmMaxCells = 64;

// A fine value that is absent; a fine value counts as present above kFinePresent.
constexpr double kFineAbsent = -1e16;
constexpr double kFinePresent = -1e12;

// Header of the message named by state.frame: fills the epoch time and the
// masks of the state. Gives -1 when refused, otherwise the cell count;
// multipleMessage and the bit position after the cell mask are set on success.
int decodeMsmHeader(RtcmDecoderState& state, uint32_t& multipleMessage, uint32_t& dataPosition);

// GPS ms of week of a GLONASS epoch (day of week 0 to 7, UTC(SU) time of day
// in ms) with the given leap seconds: negative sums wrap into the end of the
// week, a week or more stays as it is.
uint32_t glonassEpochMs(uint32_t day, uint32_t timeOfDayMs, uint32_t leapSeconds);

// One routine per MSM type: -1 refused, 0 decoded and more messages of this
// epoch follow, 1 decoded and last message of the epoch.
int decodeMsm4(RtcmDecoderState& state);
int decodeMsm5(RtcmDecoderState& state);
int decodeMsm6(RtcmDecoderState& state);
int decodeMsm7(RtcmDecoderState& state);

// Decodes one MSM message into a record pre-set by initMsmRecord. -1 refused
// (the record may be partly written), 0 or 1 as the type routines.
int decodeRtcmMsm(RtcmDecoderState& state, const uint8_t* frame, MsmObservationRecord& record);

// The pre-set of a freshly allocated, zeroed record.
void initMsmRecord(MsmObservationRecord& record);

// Lock time in ms of a 4-bit or a 10-bit lock time indicator.
uint32_t lockTimeFromIndicator4(uint32_t indicator);
uint32_t lockTimeFromIndicator10(uint32_t indicator);

// Carrier frequency in Hz of a signal id (1 to 32) of a system index (1 GPS,
// 3 Galileo, 4 BDS, 5 QZSS); 0.0 where the system has no such signal.
double msmCarrierFrequency(uint8_t systemIndex, uint8_t signalId);

// GLONASS carrier frequency in Hz of a signal id for a frequency channel
// number k (-7 to 6); 0.0 for a signal without a G1 or G2 frequency.
double glonassCarrierFrequency(uint8_t signalId, int channel);

}  // namespace sarnel::rtcm
