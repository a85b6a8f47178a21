// Builds receiver log fixtures from fields, with correct check values, so no
// test hand-computes a CRC or checksum:
//   - "#" lines with a long or millisecond header and "%" short lines, ending
//     in "*" + eight hexadecimal CRC-32 digits + a line end;
//   - NMEA sentences ending in "*" + two checksum digits + a line end;
//   - binary frames AA 44 12 1C + 28-byte header + message + CRC-32 trailer.
// The check values are computed here, independently of the extraction code
// (a plain bit-by-bit CRC), so a fault there cannot hide in both.
// All functions return the bytes as a std::string (binary bytes included).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// CRC-32 of the receiver (reflected 0xEDB88320, register 0, no inversion),
// computed bit by bit.
std::uint32_t FixtureCrc32(std::string_view bytes);

// XOR of the bytes.
std::uint8_t FixtureNmeaXor(std::string_view bytes);

// Fields joined with ",".
std::string JoinFields(const std::vector<std::string>& fields);

// Appends "*" + the CRC-32 of everything after the first character of
// `text` (as eight hexadecimal digits) + the line end. `text` is the whole
// line up to the star: "#NAME,...;body".
std::string WithLogCrc(std::string_view text, std::string_view lineEnd = "\r\n", bool upperCase = false);

// Appends "*" + the checksum of everything after the "$" + the line end.
std::string WithNmeaChecksum(std::string_view text, std::string_view lineEnd = "\r\n", bool upperCase = true);

// Fields of a long header (the receiver's classic ASCII logs).
struct LongHeader {
    std::string port = "COM1";
    int sequence = 0;
    std::string idle = "55.0";
    std::string timeStatus = "FINESTEERING";
    int week = 2200;
    std::string seconds = "123456.000";
    std::string receiverStatus = "02000000";
    std::string reserved = "5103";
    std::string version = "16248";
};

// "#" + name + "," + the ten header fields + ";" + body + "*" + CRC + line end.
// `name` is given without the "#" ("BESTPOSA").
std::string LongHeaderLine(std::string_view name, const LongHeader& header,
                           const std::vector<std::string>& body, std::string_view lineEnd = "\r\n");

// Fields of a millisecond header (the receiver's newer logs).
struct MillisecondHeader {
    int idle = 55;
    std::string timeReference = "GPS";
    std::string timeStatus = "FINE";
    int week = 2200;
    long long milliseconds = 123456000;
    std::vector<std::string> further = {"0", "0", "18", "0"};
};

std::string MillisecondHeaderLine(std::string_view name, const MillisecondHeader& header,
                                  const std::vector<std::string>& body, std::string_view lineEnd = "\r\n");

// "%" + name + "," + week + "," + milliseconds + ";" + body + "*" + CRC + line end.
std::string ShortHeaderLine(std::string_view name, int week, long long milliseconds,
                            const std::vector<std::string>& body, std::string_view lineEnd = "\r\n");

// "$" + fields joined + "*" + checksum + line end; the first field is the
// sentence word without "$" ("GPGGA").
std::string NmeaSentence(const std::vector<std::string>& fields, std::string_view lineEnd = "\r\n",
                         bool upperCase = true);

// Header of a binary frame.
struct BinaryHeader {
    std::uint16_t messageId = 42;
    std::uint8_t messageType = 0;
    std::uint8_t port = 0x20;
    std::uint16_t sequence = 0;
    std::uint8_t idle = 100;
    std::uint8_t timeStatus = 180;  // fine steering
    std::uint16_t week = 2200;
    std::uint32_t milliseconds = 123456000;
    std::uint32_t receiverStatus = 0;
    std::uint16_t reserved = 0;
    std::uint16_t version = 0;
};

// AA 44 12 1C, the header (little-endian), the message, the CRC-32 trailer.
// With `corruptCrc` the trailer is off by one.
std::string BinaryFrame(const BinaryHeader& header, std::string_view message, bool corruptCrc = false);

}  // namespace testsupport
