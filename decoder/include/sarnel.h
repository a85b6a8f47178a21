/*
 * Sarnel: stream decoding library for GNSS receivers.
 *
 * Feed a receiver's byte stream in chunks of any size with GNSSPutData; NMEA
 * sentences (also behind a tag block), RTCM 3 messages, UBX messages, 0x55 0xAA
 * frames and receiver logs come out as fixed-layout records, oldest first, from
 * GNSSGetMsg. The message id of a GNSSMSG fixes the layout of its payload.
 *
 * Ownership: a payload handed out by GNSSGetMsg with result 0 belongs to the
 * caller, who gives it back with GNSSFreeMem (never with free/delete).
 *
 * One decoder per process, ready when the library is loaded. The library has no
 * threads and no locks: a caller that uses it from several threads serialises
 * every call.
 *
 * Buffers without a size argument must have at least the sizes below; the
 * library never writes past them. The *N variants take the size instead.
 */
#ifndef SARNEL_H
#define SARNEL_H

#include <stdint.h>

#if defined(__GNUC__)
#define SARNEL_API __attribute__((visibility("default")))
#else
#define SARNEL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Minimum number of entries of the id array given to GNSSGetMsgs. */
#define SARNEL_MIN_ID_ENTRIES 256
/* Minimum size in bytes of the text buffer given to structDataToStr. */
#define SARNEL_MIN_TEXT_BYTES 65536
/* Minimum size in bytes of the buffer given to GNSSSysIdToName and
 * GNSSSigIdToName (longest name 6 characters and its NUL). */
#define SARNEL_MIN_NAME_BYTES 7
/* Minimum size in bytes of the buffers given to TimeManager::getGPSTStr and
 * TimeManager::getHMSStr. */
#define SARNEL_MIN_TIME_TEXT_BYTES 32

/* Protocol bits of GNSSSetMsgTypes. */
#define SARNEL_PROTO_NMEA 0x01u     /* "$" sentences */
#define SARNEL_PROTO_TAGBLOCK 0x02u /* sentences behind a "\s:....\" tag block */
#define SARNEL_PROTO_RTCM3 0x04u    /* 0xD3 frames */
#define SARNEL_PROTO_UBX 0x08u      /* 0xB5 0x62 frames */
#define SARNEL_PROTO_BIN55 0x20u    /* 0x55 0xAA frames */

/*
 * Message ids and what the payload of each is:
 *   1-9        NMEA GGA, RMC, GSA, GSV (satellites in view of one group), GLL,
 *              GST, GBS, VTG, ZDA; 21-29 the same behind a tag block
 *   30-33, 35, 36, 41-46, 50
 *              the maker's sentences NAVPOS, NAVVEL, NAVTIME, NAVACC, PNAVMSG,
 *              CWOUT, GYOACC, SNRSTAT, IMURAW, NAVATT, INSPVA, IMUVEH, GYOACC-V
 *   53, 54     RTCM 1005, 1013
 *   55-59      RTCM ephemerides 1019 (GPS), 1020 (GLONASS), 1046 (Galileo),
 *              1042 (BDS), 1044 (QZSS)
 *   61-65      RTCM MSM4 to MSM7 observations of GPS, GLONASS, Galileo, BDS, QZSS
 *   71-75      the maker's RTCM 4074 sub-types 11 to 15 (layouts of 41, 42, 44,
 *              43, 45); 77-82 sub-types 243, 249, 251, 253, 254, 255
 *   83, 85, 86 the maker's RTCM 910 sub-types 17, 33, 34; 106 RTCM 999 sub-type 21
 *   90         a 0x55 0xAA frame
 *   101-105    UBX NAV-PL, NAV-PVT, NAV-SAT, RXM-RAWX, NAV-ATT; 151 a UBX frame
 *              with a bad checksum
 *   receiver logs (board type 7): the log's own number (42 BESTPOS, 43 RANGE,
 *              7 GPSEPHEM, 241 BESTXYZ, ...), which may equal an id above.
 *
 * Telling a receiver-log record from the others: its envelope's kind is
 * SARNEL_KIND_RECEIVER_LOG; every other record has SARNEL_KIND_RECORD. The id
 * alone does not tell them apart (a BESTPOS record and an SNRSTAT record both
 * come as id 42). Keep the kind when copying an envelope.
 *
 * Texts (structDataToStr): ids 1-9, 21-29, 30-33, 35, 36, 41-46, 50, 71-76 and
 * 79-82 have a text. Every other id has none and gives -1 with "", among them
 * the RTCM station, ephemeris and observation records (53-59, 61-65), 77, 78,
 * 83-86, 90, 101-106 and 151, and every receiver-log record (whatever its id:
 * such a record is never formatted as the text of another kind).
 */
#define SARNEL_KIND_RECORD 0u
#define SARNEL_KIND_RECEIVER_LOG 0x474F4C52u /* "RLOG" */

/* The record envelope (16 bytes): message id, kind and the payload. */
typedef struct GNSSMSG {
    uint32_t id;
    uint32_t kind; /* SARNEL_KIND_RECORD or SARNEL_KIND_RECEIVER_LOG */
    void* data;
} GNSSMSG;

/* GPS time: time of week in milliseconds (0xFFFFFFFF unknown), week (0xFFFF unknown). */
typedef struct GPSTIME {
    uint32_t tow;
    uint16_t week;
    uint8_t reserved[2];
} GPSTIME;

/* UTC calendar time; 0xFFFF / 0xFF mark unknown parts. */
typedef struct UTCTIME {
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second; /* 60 during an inserted leap second */
    uint8_t reserved;
    uint16_t millisecond;
} UTCTIME;

typedef struct HMSTimeType {
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t reserved;
    uint16_t millisecond;
} HMSTimeType;

/* Does nothing: the decoder is ready as soon as the library is loaded. */
SARNEL_API void GNSSInit(void);
/* Enabled protocols, SARNEL_PROTO_* bits; all by default. */
SARNEL_API void GNSSSetMsgTypes(uint32_t mask);
/* Receiver board type. 7 is a receiver that sends its own logs: whatever the
 * protocol mask, the stream is then framed as receiver logs:
 *   "#NAME,header;body*" + 8 hex CRC-32 digits + CR LF: a text log, parsed into
 *       the byte image of its binary form when its name has a parser, queued
 *       under the log's id;
 *   AA 44 12 (header of byte 3 bytes, at least 28) or AA 44 B5 (24-byte header)
 *       + body + CRC-32: a binary log, queued as received under its message id
 *       (followed by zero bytes up to 4096 when the id is below 256);
 *   "$" lines: consumed up to nine bytes past their "*" (never past their line
 *       feed, nor past a zero byte), no record (no NMEA records with this
 *       board type).
 * Receiver log records have the envelope kind SARNEL_KIND_RECEIVER_LOG and no
 * text, pass no output-id filter, carry no time stamp and are not reported by
 * GNSSGetMsgs. Other bytes (command echoes such as "<OK" or "[COM1]") are
 * skipped. */
SARNEL_API void GNSSSetBoardType(uint32_t type);
/* Output-id filter: 0 queues every record, otherwise only that id and its twins. */
SARNEL_API void GNSSSetOutMsgID(uint32_t id);
/* Appends length bytes (a chunk that does not fit the 16 MiB buffer is dropped
 * whole) and decodes every complete frame; gives the number of queued records. */
SARNEL_API uint32_t GNSSPutData(const void* data, uint32_t length);
/* Takes the oldest record. -1 with msg untouched when the queue is empty; 0 when
 * wanted is 0 or the record's id (the caller owns msg->data); otherwise the record
 * is discarded, msg->data becomes NULL, msg->id tells its id, and -1. */
SARNEL_API int32_t GNSSGetMsg(GNSSMSG* msg, uint32_t wanted);
/* Writes the distinct ids seen since the last call (at most
 * SARNEL_MIN_ID_ENTRIES; any further ids stay for the next call) and gives their
 * number. */
SARNEL_API uint32_t GNSSGetMsgs(uint32_t* ids);
/* The same with the array's capacity in entries. */
SARNEL_API uint32_t GNSSGetMsgsN(uint32_t* ids, uint32_t capacity);
/* Releases msg->data and sets it to NULL; nothing when it is NULL already. */
SARNEL_API void GNSSFreeMem(GNSSMSG* msg);
/* Formats a record as text (several lines for some ids) into a buffer of at
 * least SARNEL_MIN_TEXT_BYTES; 0 when the record's kind and id have a text (see
 * the id list above), else -1 and "". A nonzero low byte of flag puts the GPS
 * time first where the id allows it. */
SARNEL_API int32_t structDataToStr(const GNSSMSG* msg, char* text, int32_t flag);
/* The same with the buffer's size in bytes; a longer text is cut. */
SARNEL_API int32_t structDataToStrN(const GNSSMSG* msg, char* text, uint32_t size, int32_t flag);
/* Short name of an NMEA system id; writes nothing and gives 0 for an unknown id. */
SARNEL_API uint32_t GNSSSysIdToName(int32_t systemId, char* text);
/* Short name of an NMEA signal id of a system; nothing and 0 when unknown. */
SARNEL_API uint32_t GNSSSigIdToName(int32_t systemId, uint32_t signalId, char* text);

#ifdef __cplusplus
}

/* The decoder's clock, exported so that callers can keep their own clocks. All
 * members are public; a caller's object is independent of the decoder's. Time
 * texts are kept to their first SARNEL_MIN_TIME_TEXT_BYTES - 1 characters. */
class SARNEL_API TimeManager {
public:
    TimeManager();
    TimeManager(const TimeManager& other);
    TimeManager(TimeManager&& other) noexcept;
    TimeManager& operator=(const TimeManager& other);
    TimeManager& operator=(TimeManager&& other) noexcept;
    ~TimeManager();

    void UTC2GPSTime(UTCTIME& utc, GPSTIME& gpst);
    void date2Week(UTCTIME& utc, unsigned short& week, int leapSeconds);
    void setLeap(int n);
    void setHMS(HMSTimeType& t, const char* text);
    void updateHMS(HMSTimeType& t, const char* text);
    void setDate(UTCTIME& utc);
    void updateDate(UTCTIME& utc);
    void setDateTime(UTCTIME& utc, const char* text);
    void updateDateTime(UTCTIME& utc, const char* text);
    void updateTime(UTCTIME& utc, const char* text);
    void setTOW(unsigned& tow);
    void setWeek(unsigned short& week);
    void setGPST(GPSTIME& gpst);
    void updateTOW(unsigned& tow);
    void updateGPST(GPSTIME& gpst);
    void updateWeek(unsigned short& week);
    void getGPST(GPSTIME& gpst);
    unsigned int getTOW();
    unsigned short getWeek();
    /* Both write at most SARNEL_MIN_TIME_TEXT_BYTES bytes. */
    void getGPSTStr(char* text);
    void getHMSStr(char* const text);
    void clearTime(bool restore);

    char timeText[SARNEL_MIN_TIME_TEXT_BYTES]; /* NUL-terminated */
    GPSTIME gpsTime;
    UTCTIME utcTime;
    uint8_t utcExtra; /* the byte that follows a record's UTCTIME, taken along */
    int32_t leapSeconds;
    uint32_t leapMilliseconds;
    uint32_t leapPending;
    GPSTIME resetGpsTime; /* the values of a new object, restored by clearTime(true) */
    UTCTIME resetUtcTime;
};
#endif

#endif /* SARNEL_H */
