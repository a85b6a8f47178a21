// Check values of receiver log lines: the CRC-32 of "#" and "%" lines and of
// binary frames, the NMEA-0183 checksum, and the three line tests that the
// engine and the pages run on every line before they use it.
//
// Plain functions without state. Every function reads only the bytes it is
// given: a line need not end with a zero byte when its length is passed
// (mapped log files have none), and a zero byte inside the checked span ends
// the checked text as it always did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// CRC-32 as the receiver computes it: reflected polynomial 0xEDB88320,
// register starting at 0, no final inversion ("abc" gives 0xCA6598D0).
// Computed by libdeflate; same results as the one-table-per-byte loop.
std::uint32_t CalcCrc32(std::uint32_t length, const void* data);
std::uint32_t CalcCrc32(const void* data, std::uint32_t length);

// The one-table-per-byte loop itself, kept as the reference for tests and
// benchmarks.
std::uint32_t CalcCrc32Bytewise(std::uint32_t length, const void* data);

// Continues a CRC over further bytes (the register as it was left).
std::uint32_t UpdateCrc32(std::uint32_t crc, const void* data, std::size_t length);

// Exclusive-or of `length` bytes (0 for length 0 or less).
std::uint8_t NmeaChecksum(int length, const char* data);

// Work areas of the two star-position tests: longer checked parts fail.
inline constexpr int kLogCrcWorkArea = 30720;
inline constexpr int kNmeaLineLimit = 255;

// Test of a "#" or "%" line. `starPosition` is the index of the "*" that ends
// the checked part (callers pass the LAST "*" of the line). The CRC-32 of the
// characters from index 1 to starPosition - 1 (ending early at a zero byte)
// is compared with the hexadecimal number of at most eight digits after the
// FIRST "*" of the line (leading blanks skipped, either case, 0 when no
// digit follows). Star positions below 1 or of 30720 and above fail.
// Only the first `length` bytes of the line are read.
bool CheckLogCrc(const char* line, int length, int starPosition);

// The same test for a line known to hold no zero byte in its `length`
// bytes, whose first "*" the caller has found (`firstStar`, -1 when none):
// the same result without looking for zero bytes or for the first star again.
bool CheckLogCrcOfZeroFreeLine(const char* line, int length, int starPosition, int firstStar);

// Test of a "$" sentence: the exclusive-or of the characters between "$" and
// the star must equal the two characters after the star, all upper or all
// lower case ("AB" or "ab", never "Ab"). Star positions below 1 or above 255
// and lengths above 255 fail. Only the first `length` bytes are read.
bool CheckNmeaChecksum(const char* line, int length, int starPosition);

// Test of a "#" line that finds its own star among the last twelve characters
// (room for "*", eight digits and CR LF); the eight characters after it must
// all be hexadecimal digits and equal the CRC-32 of the characters between
// the first character and the star.
bool CheckLogLineCrc(std::string_view line);
bool CheckLogLineCrc(const char* line);  // zero-terminated line

// Index of the last "*" of the line, or -1 (the star position the callers
// pass to the tests above).
int FindLastStar(std::string_view line);
