// Decoders of the maker's RTCM message 4074 by sub-type (frame bits 36 to 47).
//
// Every decoder reads only the frame (from its preamble byte) and writes only
// the record the dispatcher allocated and pre-set. A frame whose payload is
// shorter than the sub-type's fixed fields gives kRefusedShort and leaves the
// record as it was; lists are cut where the payload or the record's room ends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decoder/rtcm/rtcm_records.h"

namespace sarnel::rtcm {

constexpr int kRefusedShort = -1;

// Payload bytes (L) each sub-type's fixed fields need.
constexpr uint32_t kMinPayload243 = 11;
constexpr uint32_t kMinPayload249 = 53;
constexpr uint32_t kMinPayload251 = 12;
constexpr uint32_t kMinPayload253 = 5;
constexpr uint32_t kMinPayload254 = 14;
constexpr uint32_t kMinPayload255 = 149;

// Pre-sets of the dispatcher (each on any record; they set every byte).
void initProp243Record(Prop243Record& record);
void initProp249Record(Prop249Record& record);
void initKlobucharRecord(KlobucharRecord& record);
void initProp253Record(Prop253Record& record);
void initProp254Record(Prop254Record& record);
void initProp255Record(Prop255Record& record);

// 0 when decoded.
int decodeProp243(const uint8_t* frame, Prop243Record& record);
// 0 when decoded.
int decodeProp249(const uint8_t* frame, Prop249Record& record);
// 0 when decoded with the message's length of 12, 1 for a system code above 1
// (nothing stored) or another length (coefficients stored).
int decodeBinKlobuchar(const uint8_t* frame, KlobucharRecord& record);
// 1 for a system code above 5 (no list), else 0.
int decodeProp253(const uint8_t* frame, Prop253Record& record);
// 0 when decoded.
int decodeProp254(const uint8_t* frame, Prop254Record& record);
// 0 when decoded.
int decodeProp255(const uint8_t* frame, Prop255Record& record);

}  // namespace sarnel::rtcm

// ---- sub-types 11 to 15: the RTCM form of the maker's inertial sentences ----
//
// They fill the records of the GYOACC, SNRSTAT, NAVATT, IMURAW and INSPVA
// sentences (decoder/core/maker_records.h), pre-set by the dispatcher with
// their no-values and a source flag of 1. The time of day comes as hour,
// minute and milliseconds of the minute, stored as second and millisecond.

namespace sarnel {
struct GyoAccRecord;
struct SnrStatRecord;
struct NavAttRecord;
struct ImuRawRecord;
struct InsPvaRecord;
}  // namespace sarnel

namespace sarnel::rtcm {

constexpr uint32_t kMinPayload11 = 42;
constexpr uint32_t kMinPayload12 = 7;
constexpr uint32_t kMinPayload13 = 32;
constexpr uint32_t kMinPayload14 = 37;
constexpr uint32_t kMinPayload15 = 55;

// Each gives 0 when decoded, kRefusedShort for a payload too short.
int decodeBinGYOACC(const uint8_t* frame, GyoAccRecord& record);
int decodeBinSNRSTAT(const uint8_t* frame, SnrStatRecord& record);
int decodeBinNAVATT(const uint8_t* frame, NavAttRecord& record);
int decodeBinIMURAW(const uint8_t* frame, ImuRawRecord& record);
int decodeBinINSPVA(const uint8_t* frame, InsPvaRecord& record);

// The ddmmyy text of a date into a field of `size` bytes: two digits of the
// year for any year (year - 2000 for 2000 to 2099).
void writeDateText(char* field, size_t size, const UTCTIME& utc);

}  // namespace sarnel::rtcm
