// The maker's 0x55 0xAA binary frames: framer (8-bit sum) and the decoder
// that spreads the navigation fields of a frame over the 3104-byte
// Bin55Record (id 90). Angles become radians, integer positions radians,
// times seconds; some fields move with the version number the frame carries.
//
// The record is a fixed byte image read by offset: the tables in bin55.cpp
// name, for every offset, the frame field and the conversion that fill it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sarnel {

inline constexpr std::uint32_t kIdBin55 = 90;

struct Bin55Record {
    alignas(8) std::uint8_t bytes[3104];
};
static_assert(sizeof(Bin55Record) == 3104);

// Frame lengths that produce a record: base part only, base and extension,
// base and block, base, extension and block.
inline constexpr std::uint32_t kBin55BaseFrame = 231;
inline constexpr std::uint32_t kBin55ExtensionFrame = 271;
inline constexpr std::uint32_t kBin55BlockFrame = 427;
inline constexpr std::uint32_t kBin55FullFrame = 467;

// Record offsets that carry meaning of their own.
inline constexpr std::size_t kBin55Version = 0;        // u32: u32 at 10 / 100
inline constexpr std::size_t kBin55TimeOfWeek = 16;    // f64 seconds
inline constexpr std::size_t kBin55StatusWord = 3072;  // u32
inline constexpr std::size_t kBin55VersionMinor = 3088;  // u16: u32 at 10 mod 100

// Sum of bytes 2 to n + 5 of a frame of payload length n, modulo 256.
std::uint8_t bin55Checksum(const std::uint8_t* frame, std::uint32_t payloadLength);

// Fills a zeroed record from a checked frame of 231, 271, 427 or 467 bytes.
void decodeBin55Msg(const std::uint8_t* frame, std::uint32_t frameLength, Bin55Record& r);

// Reads a field of the record image (any alignment).
template <typename T>
T bin55Field(const Bin55Record& r, std::size_t offset);

}  // namespace sarnel

#include <cstring>

template <typename T>
T sarnel::bin55Field(const Bin55Record& r, std::size_t offset) {
    T v;
    std::memcpy(&v, r.bytes + offset, sizeof v);
    return v;
}
