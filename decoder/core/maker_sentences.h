// Parsers of the maker's own sentences (records in maker_records.h). Each takes
// the sentence's fields and a pre-set record and fills what the sentence
// carries; a field without value leaves its record field as pre-set. The
// dispatch of these sentences (filter, clock, stamping, queueing) is
// decodeMakerSentence (framer_hooks.h).
#pragma once

#include <cstddef>

#include "decoder/core/maker_records.h"
#include "decoder/core/nmea_fields.h"

namespace sarnel {

// PNAVMSG and CWOUT are decoded only with exactly this many fields (name
// included); otherwise their records keep the pre-set values.
inline constexpr int kPnavMsgFieldCount = 18;
inline constexpr int kCwOutFieldCount = 10;

void parsePNAVMSG(const NmeaFields& f, PnavMsgRecord& r);
void parseCWOUT(const NmeaFields& f, CwOutRecord& r);
void parseGYOACC(const NmeaFields& f, GyoAccRecord& r);
void parseSNRSTAT(const NmeaFields& f, SnrStatRecord& r);
void parseIMURAW(const NmeaFields& f, ImuRawRecord& r);
void parseNAVATT(const NmeaFields& f, NavAttRecord& r);
void parseINSPVA(const NmeaFields& f, InsPvaRecord& r);
void parseIMUVEH(const NmeaFields& f, ImuVehRecord& r);
// allocatedBytes: the size of the record's allocation; a field 1 of 16
// characters or more is kept behind the record inside it (kNavPosAllocationBytes).
void parseNAVPOS(const NmeaFields& f, NavPosRecord& r, std::size_t allocatedBytes);
void parseNAVVEL(const NmeaFields& f, NavVelRecord& r, std::size_t allocatedBytes);
void parseNAVTIME(const NmeaFields& f, NavTimeRecord& r);
void parseNAVACC(const NmeaFields& f, NavAccRecord& r);

}  // namespace sarnel
