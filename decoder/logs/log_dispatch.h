// Between the receiver log framer and the parsers: the log-name table that
// names a text log by its opening characters, and the dispatcher that turns a
// framed log into a queued record (a text log through its parser, a binary
// frame as received). Receiver log records pass no output-id filter, get no
// time stamp and do not enter the set of produced ids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "decoder/logs/log_header.h"

namespace sarnel {

class StreamDecoder;

// How a log was framed: 0 "#" text line, 1 binary frame with a 28-byte header,
// 2 binary frame with a 24-byte header, 3 "$" line.
enum LogFrameMode : int {
    kLogModeText = 0,
    kLogModeBinary28 = 1,
    kLogModeBinary24 = 2,
    kLogModeDollar = 3,
};

// Number of a log kind and message id of its record; 0 is an unknown log.
using ReceiverLogId = uint16_t;

struct LogNameRow {
    std::string_view prefix;  // compared over exactly its own length
    ReceiverLogId id;
};
// The name table, in the order it is searched.
extern const std::span<const LogNameRow> kLogNames;

// The first row whose prefix opens the text gives the id; 0 when none does.
ReceiverLogId logNameToId(std::string_view text);

struct LogParserRow {
    ReceiverLogId id;
    uint32_t recordBytes;
    LogParser parser;
};
// The dispatcher table of text logs (mode 0).
extern const std::span<const LogParserRow> kLogParsers;
const LogParserRow* findLogParser(ReceiverLogId id);

// Modes 1 and 2: queues a copy of the frame (bytes, length) under `id`, known
// or not. Mode 0: runs the parser of the id on the zero-terminated text and
// queues its record on success; ids without a parser give nothing. Mode 3:
// nothing.
void decodeLog(StreamDecoder& d, const uint8_t* frame, size_t length, ReceiverLogId id, int mode);

}  // namespace sarnel
