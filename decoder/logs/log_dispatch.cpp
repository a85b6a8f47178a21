/*
 * Turns a log into a message for the stream decoder, driven by two constant tables. logNameToId
 * maps the opening name of a text line to a log id, and findLogParser maps an id to a parser and
 * the size of the record it fills. decodeLog takes the id from its caller: it copies a binary
 * frame as it stands, or runs the parser on a text line, and hands the resulting block to
 * pushLogMsg. Name and parser are joined by the id alone, so a text log needs a row in both tables
 * to be recognised by name and decoded.
 */
#include "decoder/logs/log_dispatch.h"

#include <algorithm>
#include <cstring>

#include "decoder/core/stream_decoder.h"
#include "decoder/logs/log_parsers.h"

namespace sarnel {
namespace {

// Searched in this order; a prefix that opens another one stands before it.
constexpr LogNameRow kNames[] = {
    {"$GPSTIME,", 2300}, {"$BDSTIME,", 2301}, {"$GALTIME,", 2302}, {"$GLOTIME,", 2303},
    {"$UTCTIME,", 2304}, {"$LSINFO,", 2305}, {"#PPSSTATUSA,", 9000}, {"%GYRATTSA,", 1443},
    {"#SPPNAVENUA,", 45}, {"#BD3IONA,", 21}, {"#BD3UTCA,", 22},
    {"#BESTNAVA,", 1026}, {"#BESTNAVHA,", 1026}, {"#PPPNAVA,", 1026}, {"#SPPNAVA,", 1026},
    {"#SPPNAVHA,", 1026}, {"#ADRNAVA,", 1026}, {"#ADRNAVHA,", 1026},
    {"#JAMSTATUSA,", 511}, {"#FREQJAMSTATUSA,", 519}, {"#JAMSTATUSDA,", 517}, {"#HWSTATUSDA,", 518},
    {"#SATINFOA,", 60079}, {"#SATSINFOA,", 2124}, {"#AGRICA,", 11276}, {"#SATXYZ2A,", 2114},
    {"#GPSEPHEMERISA,", 60014}, {"#BD3EPHEMA,", 3000}, {"#SATVIS2A,", 1043}, {"#INSPVAA,", 507},
    {"#FWINFOA,", 11277}, {"#ANTENNAA", 51}, {"#GALION", 60020}, {"#GALUTC", 60023},
    {"#RANGEA,", 43}, {"#BASERANGEA", 283}, {"#BASERANGE2", 286},
    {"#GPSEPHEMA", 7}, {"#PWTGPSEPH", 7}, {"#BD2EPHEMA", 1047}, {"#BDSEPHEMERISA", 1696},
    {"#GLOEPHEMERISA", 723},
    {"#PPPDOPA", 1025}, {"#STADOPA", 1025}, {"#SPPDOPA", 1025}, {"#ADRDOPA", 1025},
    {"#MPPPDOPA", 1025}, {"#STADOPHA", 1025}, {"#SPPDOPHA", 1025}, {"#ADRDOPHA", 1025},
    {"#PPPPOSA", 1024}, {"#MPPPPOSA", 2316}, {"#PSRPOSA", 47}, {"#PSRPOS2A", 2057},
    {"#MPSRPOSA", 3005}, {"#PSRVELA", 100}, {"#PSRVEL2A", 2058}, {"#PSRDOPA", 174},
    {"#PSRDOP2A", 2059}, {"#RTKPOSA", 141}, {"#RTKPOS2A", 2023}, {"#RTKVELA", 216},
    {"#RTKVEL2A", 2024}, {"#RTKDOPA", 952}, {"#RTKDOP2A", 2025}, {"#BESTPOSA", 42},
    {"#WLNAVSUBFRAME", 8029}, {"#BESTPOS2A", 2062}, {"#BESTVELA", 99}, {"#BESTVEL1A", 2061},
    {"#BESTVEL2A", 2063}, {"#BESTXYZA", 241},
    {"$GPGGA", 22223}, {"$GAGGA", 22222}, {"$GAGSV", 22222}, {"$GAGSA", 22222},
    {"$BDGGA", 237}, {"$GLGGA", 219}, {"$GNGGA", 244}, {"$BDGSA", 224}, {"$GLGSA", 226},
    {"$GNGSA", 222}, {"$GPGSV", 223}, {"$GLGSV", 231}, {"$BDGSV", 232}, {"$GBGSV", 232},
    {"$GPRMC", 225}, {"$BDRMC", 225}, {"$GNRMC", 225}, {"$GLRMC", 225},
    {"#VERSION", 37}, {"#TIMEA", 101}, {"#RECTIMEA", 102}, {"#SLANTSTATUSA", 513},
    {"#MATCHEDPOSA", 96}, {"#HEADINGA", 971}, {"#VRXHEADINGA", 972}, {"#VRXHEADING2A", 972},
    {"#HEADING2A", 1335}, {"$GPHDT", 1045}, {"$BDHDT", 1045}, {"$GLHDT", 1045}, {"$GNHDT", 1045},
    {"#RANGEHA", 6005}, {"#RANGEA_1", 6005}, {"#GYOACC", 57022}, {"#PVTSOL", 1023},
    {"#GALEPHEMERISA", 1122}, {"#OBSVMCMP", 138}, {"#OBSVHCMP", 139}, {"#OBSVH", 11},
    {"#OBSVM", 10}, {"#OBSVBASEA", 284}, {"#BASEINFOA", 176},
    {"#BD3EPHA,", 2999}, {"#GPSEPHA,", 60014}, {"#BDSEPHA,", 60015}, {"#GALEPHA,", 60016},
    {"#GLOEPHA,", 60017}, {"#GPSEPHEM,", 60014}, {"#BDSEPHEM", 60015}, {"#GALEPHEM", 60016},
    {"#GLOEPHEM", 60017}, {"#GPSION", 60018}, {"#GPSUTC", 60021}, {"#BDSION", 60019},
    {"#BDSUTC", 60022},
    // Names of logs whose parsers no name above reaches, searched last so that
    // they never shadow a name above.
    {"#SATVISA", 48}, {"#RAWIMUXA", 1461}, {"#MATCHEDPOSHA", 6006}, {"#TDIFPOSA", 57026},
    {"#RTKDATAA", 215},
};

// The size in a row is what decodeLog allocates, so it must cover the most its parser can write.
// Several ids may share one parser, as 42, 47, 96, 6006 and 57026 do with parseBestPosLog. The ids
// are unique, so the order of the rows does not affect the result.
constexpr LogParserRow kParsers[] = {
    {7, sizeof(GpsEphemRecord), parseGpsEphemLog},
    {10, sizeof(ObsvmRecord), parseObsvmLog},
    {42, sizeof(BestPosRecord), parseBestPosLog},
    {43, sizeof(RangeLogRecord), parseRangeLog},
    {47, sizeof(BestPosRecord), parseBestPosLog},
    {48, sizeof(SatVisLogRecord), parseSatVisLog},
    {52, sizeof(AntennaStatusRecord), parseAntennaLog},
    {96, sizeof(BestPosRecord), parseBestPosLog},
    {99, sizeof(BestVelRecord), parseBestVelLog},
    {100, sizeof(BestVelRecord), parseBestVelLog},
    {101, sizeof(TimeLogRecord), parseTimeLog},
    {174, sizeof(PsrDopRecord), parsePsrDopLog},
    {215, sizeof(RtkDataRecord), parseRtkDataLog},
    {241, sizeof(BestXyzRecord), parseBestXyzLog},
    {507, sizeof(InsPvaLogRecord), parseInsPvaLog},
    {723, sizeof(GloEphemerisRecord), parseGloEphemerisLog},
    {971, sizeof(HeadingRecord), parseHeadingLog},
    {1043, sizeof(SatVis2LogRecord), parseSatVis2Log},
    {1122, sizeof(GalEphemerisRecord), parseGalEphemerisLog},
    {1194, sizeof(SatStatusRecord), parseSatStatusLog},
    {1335, sizeof(HeadingRecord), parseHeading2Log},
    {1461, sizeof(RawImuxRecord), parseRawImuxLog},
    {2059, sizeof(PsrDopRecord), parsePsrDopLog},
    {2118, sizeof(BestNavRecord), parseBestNavLog},
    {6005, sizeof(RangeLogRecord), parseRangeLog},
    {6006, sizeof(BestPosRecord), parseBestPosLog},
    {11276, sizeof(AgricRecord), parseAgricLog},
    {11277, sizeof(FirmwareInfoRecord), parseFwInfoLog},
    {57026, sizeof(BestPosRecord), parseBestPosLog},
    {60015, sizeof(BdsEphemRecord), parseBdsEphemLog},
    {60018, sizeof(IonoParamsRecord), parseGpsIonoLog},
    {60019, sizeof(IonoParamsRecord), parseBdsIonoLog},
    {60020, sizeof(GalIonoRecord), parseGalIonoLog},
    {60021, sizeof(UtcParamsRecord), parseGpsUtcLog},
    {60022, sizeof(UtcParamsRecord), parseBdsUtcLog},
    {60023, sizeof(GalUtcRecord), parseGalUtcLog},
};

// The bound is exclusive: id 255 gets the padded payload, id 256 does not.
constexpr uint32_t kSharedIdLimit = 256;
constexpr size_t kSharedIdPayloadBytes = 4096;  // the largest such record (MSM: 3872 bytes) and more

}  // namespace

// Views of the tables above, not copies, so a reader sees the rows in the same order in which the
// searches below try them.
const std::span<const LogNameRow> kLogNames{kNames};
const std::span<const LogParserRow> kLogParsers{kParsers};

// Returns 0 when no prefix fits; no row uses 0 as its id, so the result is unambiguous.
ReceiverLogId logNameToId(std::string_view text) {
    for (const LogNameRow& row : kNames) {
        // The first fit wins, so a longer name must come before a shorter one that it begins with.
        // With #OBSVH ahead of #OBSVHCMP, a compressed line would get 11 instead of 139. The comma
        // in "#RANGEA," does the same job: it keeps "#RANGEA_1" from ending up as 43.
        if (text.starts_with(row.prefix)) return row.id;
    }
    return 0;
}

// The pointer refers to a row of the constant table, so the caller must not free it; null means
// that the id has no text parser.
const LogParserRow* findLogParser(ReceiverLogId id) {
    for (const LogParserRow& row : kParsers) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

// There is no result to check: an unknown mode, an id without a parser, a failed allocation or a
// refused text just ends without a message. Both binary modes take the same path and never look
// for a parser, even when the id has one.
void decodeLog(StreamDecoder& d, const uint8_t* frame, size_t length, ReceiverLogId id, int mode) {
    if (mode == kLogModeBinary28 || mode == kLogModeBinary24) {
        // A binary log's id may be one that the library's other records use
        // (NMEA, maker's, RTCM, UBX: all below 256), whose text formatter reads
        // that record's full size. The payload is the frame followed by zero
        // bytes up to that size, so that formatting never reads past it.
        const size_t bytes = id < kSharedIdLimit ? std::max(length, kSharedIdPayloadBytes) : length;
        // The limit is a minimum, not a cap: a 100-byte frame with id 42 gets 4096 bytes, a
        // 5000-byte one keeps 5000, and a 100-byte frame with id 971 gets 100. The copy below
        // fills only the first length bytes, so the zero tail depends on allocRecord handing out
        // zeroed memory.
        void* payload = allocRecord(bytes);
        if (payload == nullptr) return;
        std::memcpy(payload, frame, length);
        d.pushLogMsg(id, payload);
        return;
    }
    if (mode != kLogModeText) return;
    // Looked up before anything is allocated, so a name without a parser costs no memory.
    // #BESTNAVA, for example, maps to 1026, which has no row, and its text ends here.
    const LogParserRow* row = findLogParser(id);
    if (row == nullptr) return;
    void* record = allocRecord(row->recordBytes);
    if (record == nullptr) return;
    const char* text = reinterpret_cast<const char*>(frame);
    // strnlen ends the text at the first zero byte or at length, so the frame needs no terminator:
    // 120 bytes with a zero at offset 90 are parsed as 90 characters.
    if (row->parser(text, static_cast<int32_t>(strnlen(text, length)), record) != kLogParsed) {
        // A refused record has not been handed to the decoder, so it has to be released here.
        freeRecord(record);
        return;
    }
    // The message carries the id passed in, which can differ from the messageId in the record's
    // header: a #PWTGPSEPH line goes out as 7 with 111 in its header. After the push this function
    // no longer touches or frees the block.
    d.pushLogMsg(id, record);
}

}  // namespace sarnel
