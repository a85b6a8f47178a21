/*
 * Draws the track icons as PNG files in memory and returns them by file name. KmlIconFiles goes
 * through the colours and statuses; for each icon Png paints a 16 x 16 grid of palette indexes, a
 * rimmed disc with an optional digit over it, and wraps the grid in PNG chunks. The pixel data is
 * stored uncompressed, so no compression library is needed, but the lengths and both kinds of
 * checksum are worked out here.
 */
#include "tests/support/kml_icons.h"

#include <cstdint>
#include <vector>

namespace testsupport {

namespace {

struct Rgb {
    const char* name;
    std::uint8_t r, g, b;
};
// The track colours (the line colours of the tracks, as red, green, blue).
constexpr Rgb kColors[] = {
    {"green", 0x00, 0xff, 0x00}, {"orange", 0xff, 0x80, 0x00}, {"yellow", 0xff, 0xff, 0x00},
    {"blue", 0x00, 0x00, 0xff},  {"red", 0xff, 0x00, 0x33},    {"teal", 0xff, 0xcc, 0x33},
    {"pink", 0xff, 0xc0, 0xcb},  {"gray", 0xcc, 0xcc, 0xcc},   {"brown", 0xa5, 0x2a, 0x2a},
    {"black", 0x00, 0x00, 0x00}, {"white", 0xff, 0xff, 0xff},
};

constexpr int kSize = 16;

// Digits 0 to 9 in a 3 x 5 pixel font, one row a byte (bit 2 the left pixel).
constexpr std::uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial
        // is applied only when that bit is 1.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void Put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void Chunk(std::string& png, const char* type, const std::string& data) {
    Put32(png, static_cast<std::uint32_t>(data.size()));
    // The length written above counts the data alone, while the CRC covers the type and the data.
    const std::string body = std::string(type, 4) + data;
    png += body;
    Put32(png, Crc32(body));
}

// Palette image: 0 transparent, 1 the colour, 2 a dark rim, 3 the digit.
std::string Png(const Rgb& color, const std::string& digits) {
    std::vector<std::uint8_t> pixels(kSize * kSize, 0);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double dx = x + 0.5 - kSize / 2.0, dy = y + 0.5 - kSize / 2.0;
            const double r2 = dx * dx + dy * dy;
            // Distances run from pixel centres to the middle of the grid. At the edge, 7.5 and 0.5
            // give 56.5, above 56.25, so the outermost rows and columns stay transparent; one
            // pixel further in, 42.5 is at least 39.69 and becomes rim.
            if (r2 <= 7.5 * 7.5) pixels[static_cast<std::size_t>(y * kSize + x)] = r2 >= 6.3 * 6.3 ? 2 : 1;
        }
    }
    // The digits, side by side with a blank column between, centred.
    const int width = static_cast<int>(digits.size()) * 4 - 1;
    // One digit is 3 wide and starts at column 6. With no digits the loop below does not run.
    int left = (kSize - width) / 2;
    for (char d : digits) {
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (kDigits[d - '0'][row] & (4 >> col))
                    pixels[static_cast<std::size_t>((5 + row) * kSize + left + col)] = 3;
        left += 4;
    }
    // The digit in black on light colours, in white on dark ones.
    const int light = color.r * 299 + color.g * 587 + color.b * 114;
    const std::uint8_t ink = light > 128000 ? 0x00 : 0xff;

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    Put32(header, kSize);
    Put32(header, kSize);
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    header += std::string("\x08\x03\x00\x00\x00", 5);  // 8 bits, palette, deflate, no filter, no interlace
    Chunk(png, "IHDR", header);
    // The entries stand in the order of the pixel values 0 to 3, and so do the alpha values in
    // tRNS.
    const std::string palette = {0, 0, 0, static_cast<char>(color.r), static_cast<char>(color.g),
                                 static_cast<char>(color.b), 0x30, 0x30, 0x30, static_cast<char>(ink),
                                 static_cast<char>(ink), static_cast<char>(ink)};
    Chunk(png, "PLTE", palette);
    Chunk(png, "tRNS", std::string("\x00\xff\xff\xff", 4));
    // The rows, each with filter byte 0, in one stored deflate block.
    std::string raw;
    for (int y = 0; y < kSize; ++y) {
        raw.push_back(0);
        for (int x = 0; x < kSize; ++x) raw.push_back(static_cast<char>(pixels[static_cast<std::size_t>(y * kSize + x)]));
    }
    std::string zlib = "\x78\x01";
    zlib.push_back(1);  // final stored block
    // 16 rows of 17 bytes make 272, or 0x0110: the length goes out as 10 01 and its complement as
    // EF FE.
    const auto n = static_cast<std::uint16_t>(raw.size());
    zlib.push_back(static_cast<char>(n & 0xFF));
    zlib.push_back(static_cast<char>(n >> 8));
    zlib.push_back(static_cast<char>(~n & 0xFF));
    zlib.push_back(static_cast<char>((~n >> 8) & 0xFF));
    zlib += raw;
    // Adler-32 over the unpacked rows, which ends the zlib stream; unlike the block length it is
    // written high byte first.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Put32(zlib, (b << 16) | a);
    Chunk(png, "IDAT", zlib);
    Chunk(png, "IEND", "");
    return png;
}

}  // namespace

std::map<std::string, std::string> KmlIconFiles() {
    std::map<std::string, std::string> files;
    for (const Rgb& color : kColors) {
        for (int status = 0; status <= 9; ++status) {
            // Only the file name gets the extra zero, and only for 1 to 8: "green0.png",
            // "green01.png", "green9.png". The icon itself shows a single digit.
            const std::string digits = status >= 1 && status <= 8 ? "0" + std::to_string(status) : std::to_string(status);
            files[std::string(color.name) + digits + ".png"] = Png(color, std::to_string(status));
        }
        files[std::string(color.name) + ".png"] = Png(color, "");
    }
    return files;
}

}  // namespace testsupport
