// NMEA sentence checks, naming and dispatch, and the clock rules by which a
// sentence's record moves the decoder's clock. The maker's sentence decoders
// use the stamping helpers and clock rules from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "decoder/core/nmea_epoch.h"
#include "decoder/core/nmea_fields.h"
#include "decoder/include/sarnel.h"

namespace sarnel {

class StreamDecoder;

// Message ids of the NMEA sentences (plain; behind a tag block add 20 for 1-9).
enum NmeaId : uint32_t {
    kIdUnknownSentence = 0,
    kIdGga = 1,
    kIdRmc = 2,
    kIdGsa = 3,
    kIdGsv = 4,
    kIdGll = 5,
    kIdGst = 6,
    kIdGbs = 7,
    kIdVtg = 8,
    kIdZda = 9,
    kIdTaggedOffset = 20,
    kIdTxt = 34,
};

// "$...*hh": XOR of the characters between "$" and "*" against two upper-case
// hexadecimal digits.
bool checkNmeaChecksum(std::string_view sentence);
// Message id of a sentence by its type (table in nmea_dispatch.cpp).
uint32_t nmeaSentenceId(std::string_view sentence, bool tagged);
// Splits, names and decodes one checked sentence; queues its records.
void decodeNmeaSentence(StreamDecoder& d, std::string_view sentence, bool tagged);

// Stamping: copies the clock's 8-byte GPS time, or its time text (cut to the
// field's size), to a byte offset of a record.
void stampGpsTime(const TimeManager& clock, void* record, size_t offset);
void stampTimeText(const TimeManager& clock, void* record, size_t offset, size_t fieldSize);

// Clock rules. `utcInRecord` points at the record's UTCTIME (the byte after it
// is taken along when the clock takes the whole UTCTIME); `text` is the record's
// time text.
void clockRuleA(TimeManager& clock, const uint8_t* utcInRecord, const char* text);
void clockRuleB(TimeManager& clock, const uint8_t* utcInRecord, const char* text);
void clockRuleZ(TimeManager& clock, const uint8_t* utcInRecord, const char* text);
void clockRuleC(TimeManager& clock, const uint8_t* utcInRecord, const char* text);
// Rule D; for IMURAW and INSPVA (rewriteText) the record's text is first written
// as hhmmss.hh into textField of textFieldSize bytes; forGyoAcc adds rule A's
// second and millisecond test.
void clockRuleD(TimeManager& clock, const uint8_t* utcInRecord, char* textField,
                size_t textFieldSize, bool rewriteText, bool forGyoAcc);

// Sentence parsers of the standard sentences.
int parseGGA(NmeaEpochState& state, const NmeaFields& fields, GgaRecord& r);
int parseRMC(NmeaEpochState& state, const NmeaFields& fields, RmcRecord& r);
void parseGLL(const NmeaFields& fields, GllRecord& r);
void parseGSA(NmeaEpochState& state, const NmeaFields& fields, GsaRecord& r);
void parseGSV(NmeaEpochState& state, const NmeaFields& fields, const GPSTIME& gpsTime,
              const char* timeText);
void parseVTG(const NmeaFields& fields, VtgRecord& r);
void parseGBS(const NmeaFields& fields, GbsRecord& r);
void parseGST(const NmeaFields& fields, GstRecord& r);
void parseZDA(const NmeaFields& fields, ZdaRecord& r);

}  // namespace sarnel
