/*
 * Turns header fields and body values into finished receiver lines, NMEA sentences and binary
 * frames. The text builders assemble everything up to the star and pass it to WithLogCrc or
 * WithNmeaChecksum, which leave the start character out of the check value. BinaryFrame lays out
 * its bytes itself, and its CRC covers the frame from the first sync byte. No state is kept
 * between calls.
 */
#include "tests/support/fixture_writer.h"

#include <cstdio>

namespace testsupport {

namespace {

std::string hex(std::uint32_t value, int digits, bool upperCase) {
    char text[16];
    std::snprintf(text, sizeof text, upperCase ? "%0*X" : "%0*x", digits, static_cast<unsigned>(value));
    return text;
}

// Lowest byte first: 0x1234 in two bytes becomes 34 12. Bits above the given width are dropped.
void putLe(std::string& out, std::uint64_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

}  // namespace

std::uint32_t FixtureCrc32(std::string_view bytes) {
    // With a register of 0, empty input gives 0 and leading zero bytes do not change the result.
    std::uint32_t crc = 0;
    for (unsigned char b : bytes) {
        crc ^= b;
        // The lowest bit leaves first, and the polynomial is mixed in when it was 1; the single
        // byte 0x01 gives 0x77073096.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

std::uint8_t FixtureNmeaXor(std::string_view bytes) {
    std::uint8_t x = 0;
    for (unsigned char b : bytes) x ^= b;
    return x;
}

std::string JoinFields(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        // An empty field keeps its place: "a", "" and "c" give "a,,c".
        if (k > 0) out += ',';
        out += fields[k];
    }
    return out;
}

std::string WithLogCrc(std::string_view text, std::string_view lineEnd, bool upperCase) {
    std::string out(text);
    // substr(1) would throw on an empty text, hence the guard.
    std::uint32_t crc = FixtureCrc32(text.empty() ? text : text.substr(1));
    out += '*';
    out += hex(crc, 8, upperCase);
    out += lineEnd;
    return out;
}

std::string WithNmeaChecksum(std::string_view text, std::string_view lineEnd, bool upperCase) {
    std::string out(text);
    // For "$GPGGA" alone the five letters XOR to 0x56, so the result ends in "*56".
    std::uint8_t sum = FixtureNmeaXor(text.empty() ? text : text.substr(1));
    out += '*';
    out += hex(sum, 2, upperCase);
    out += lineEnd;
    return out;
}

std::string LongHeaderLine(std::string_view name, const LongHeader& h, const std::vector<std::string>& body,
                           std::string_view lineEnd) {
    std::string text = "#";
    text += name;
    // The string fields go in as given, so the caller settles their decimals and padding.
    text += ',' + h.port + ',' + std::to_string(h.sequence) + ',' + h.idle + ',' + h.timeStatus + ',' +
            std::to_string(h.week) + ',' + h.seconds + ',' + h.receiverStatus + ',' + h.reserved + ',' + h.version;
    text += ';';
    text += JoinFields(body);
    return WithLogCrc(text, lineEnd);
}

std::string MillisecondHeaderLine(std::string_view name, const MillisecondHeader& h,
                                  const std::vector<std::string>& body, std::string_view lineEnd) {
    std::string text = "#";
    text += name;
    text += ',' + std::to_string(h.idle) + ',' + h.timeReference + ',' + h.timeStatus + ',' + std::to_string(h.week) +
            ',' + std::to_string(h.milliseconds);
    // Each further field brings its own comma, so an empty list leaves none before the ";".
    for (const std::string& f : h.further) text += ',' + f;
    text += ';';
    text += JoinFields(body);
    return WithLogCrc(text, lineEnd);
}

std::string ShortHeaderLine(std::string_view name, int week, long long milliseconds,
                            const std::vector<std::string>& body, std::string_view lineEnd) {
    std::string text = "%";
    text += name;
    text += ',' + std::to_string(week) + ',' + std::to_string(milliseconds) + ';';
    text += JoinFields(body);
    return WithLogCrc(text, lineEnd);
}

std::string NmeaSentence(const std::vector<std::string>& fields, std::string_view lineEnd, bool upperCase) {
    return WithNmeaChecksum("$" + JoinFields(fields), lineEnd, upperCase);
}

std::string BinaryFrame(const BinaryHeader& h, std::string_view message, bool corruptCrc) {
    std::string frame;
    frame += '\xAA';
    frame += '\x44';
    frame += '\x12';
    // The header length, 28 with the four sync bytes; it must match the fields written below.
    frame += '\x1C';
    putLe(frame, h.messageId, 2);
    putLe(frame, h.messageType, 1);
    putLe(frame, h.port, 1);
    // Counts the message alone, without header and trailer; the field holds up to 65535.
    putLe(frame, message.size(), 2);
    putLe(frame, h.sequence, 2);
    putLe(frame, h.idle, 1);
    putLe(frame, h.timeStatus, 1);
    putLe(frame, h.week, 2);
    putLe(frame, h.milliseconds, 4);
    putLe(frame, h.receiverStatus, 4);
    putLe(frame, h.reserved, 2);
    putLe(frame, h.version, 2);
    frame += message;
    std::uint32_t crc = FixtureCrc32(frame);
    // Adding 1 gives a different value even where it wraps to 0.
    if (corruptCrc) crc += 1;
    putLe(frame, crc, 4);
    return frame;
}

}  // namespace testsupport
