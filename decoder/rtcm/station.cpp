// Messages 1005 and 1013.

#include "decoder/rtcm/station.h"

#include "decoder/rtcm/rtcm_bits.h"

namespace sarnel::rtcm {

bool decodeRtcm1005(const uint8_t* frame, StationArpRecord& record) {
    // Bit positions count from the start of the frame, whose header takes 24 bits. The 19 payload
    // bytes thus end at 24 + 152 = 176, just where the 38 bits of ecefZ from bit 138 end.
    if (payloadLength(frame) < kRtcm1005MinPayload) return false;
    record.stationId = static_cast<uint16_t>(getBits(frame, 36, 12));
    record.itrfYear = static_cast<uint8_t>(getBits(frame, 48, 6));
    record.gpsIndicator = static_cast<uint8_t>(getBits(frame, 54, 1));
    record.glonassIndicator = static_cast<uint8_t>(getBits(frame, 55, 1));
    record.galileoIndicator = static_cast<uint8_t>(getBits(frame, 56, 1));
    record.referenceStationIndicator = static_cast<uint8_t>(getBits(frame, 57, 1));
    // The coordinates are 38 bits wide, too wide for a 32-bit value, hence getBits64.
    record.ecefX = getBits64(frame, 58, 38);
    record.singleOscillatorIndicator = static_cast<uint8_t>(getBits(frame, 96, 1));
    // Bit 97, between the oscillator flag and this field, is not read.
    record.ecefY = getBits64(frame, 98, 38);
    record.quarterCycleIndicator = static_cast<uint8_t>(getBits(frame, 136, 2));
    record.ecefZ = getBits64(frame, 138, 38);
    return true;
}

bool decodeRtcm1013(const uint8_t* frame, SystemParametersRecord& record) {
    constexpr uint32_t kFirstEntryBit = 94;
    constexpr uint32_t kEntryBits = 29;
    if (payloadLength(frame) < kRtcm1013MinPayload) return false;
    record.stationId = static_cast<uint16_t>(getBits(frame, 36, 12));
    record.modifiedJulianDay = static_cast<uint16_t>(getBits(frame, 48, 16));
    record.secondsOfDay = getBits(frame, 64, 17);
    // Five bits announce at most 31 entries, so record.messages needs room for that many.
    const uint32_t announced = getBits(frame, 81, 5);
    record.leapSeconds = static_cast<uint8_t>(getBits(frame, 86, 8));

    // A frame that ends inside the list keeps the entries it holds whole.
    const uint32_t endBit = payloadEndBit(frame);
    uint32_t filled = 0;
    // An entry is read only if all its 29 bits fit. With endBit 136 the first ends at 123 and is
    // kept; the second would end at 152 and is left out.
    for (uint32_t pos = kFirstEntryBit; filled < announced && pos + kEntryBits <= endBit;
         ++filled, pos += kEntryBits) {
        AnnouncedMessage& entry = record.messages[filled];
        entry.messageNumber = static_cast<uint16_t>(getBits(frame, pos, 12));
        entry.synchronous = static_cast<uint8_t>(getBits(frame, pos + 12, 1));
        entry.intervalTenths = static_cast<uint16_t>(getBits(frame, pos + 13, 16));
    }
    record.messageCount = static_cast<uint8_t>(filled);
    return true;
}

}  // namespace sarnel::rtcm
