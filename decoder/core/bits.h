// Bit readers for binary frames: fields are read most significant bit first,
// bit 0 being the top bit of the frame's first byte. The caller keeps
// position + width within the frame it reads (the frame buffer holds 30720
// bytes).
#pragma once

#include <cstdint>

namespace sarnel {

// Unsigned field of 1 to 32 bits (0 gives 0).
uint32_t getBits(const uint8_t* frame, uint32_t position, uint32_t width);
// Unsigned field of 1 to 64 bits, for fields wider than 32 bits (38-bit ECEF).
uint64_t getBits64(const uint8_t* frame, uint32_t position, uint32_t width);
// Two's complement field of 1 to 32 bits, sign-extended from its top bit.
int32_t getBitsSigned(const uint8_t* frame, uint32_t position, uint32_t width);
// Two's complement field of 1 to 64 bits.
int64_t getBitsSigned64(const uint8_t* frame, uint32_t position, uint32_t width);
// Sign-magnitude field: the bit at position is the sign, the next width - 1 bits
// (at most 32) the magnitude. A set sign with zero magnitude gives -0.0.
double getBitsSignMag(const uint8_t* frame, uint32_t position, uint32_t width);
// Sign-magnitude field with a magnitude of up to 63 bits.
double getBitsSignMag64(const uint8_t* frame, uint32_t position, uint32_t width);

}  // namespace sarnel
