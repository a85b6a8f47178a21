// Test helpers: feed bytes to a decoder of the test's own, take every record
// out, and build the frames and sentences of the maker's and UBX protocols
// from their fields (the helpers compute the check values).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "decoder/core/stream_decoder.h"
#include "decoder/include/sarnel.h"

namespace sarneltest {

// Records taken from a decoder; released when the object goes.
class Records {
public:
    Records() = default;
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;
    Records(Records&& other) noexcept : msgs_(std::move(other.msgs_)) { other.msgs_.clear(); }
    Records& operator=(Records&& other) noexcept {
        if (this != &other) {
            release();
            msgs_ = std::move(other.msgs_);
            other.msgs_.clear();
        }
        return *this;
    }
    ~Records() { release(); }
    void add(const GNSSMSG& m) { msgs_.push_back(m); }
    std::size_t size() const { return msgs_.size(); }
    const GNSSMSG& operator[](std::size_t i) const { return msgs_[i]; }
    template <typename T>
    const T& as(std::size_t i) const {
        return *static_cast<const T*>(msgs_[i].data);
    }
    std::size_t count(std::uint32_t id) const {
        std::size_t n = 0;
        for (const GNSSMSG& m : msgs_) n += m.id == id ? 1 : 0;
        return n;
    }
    std::vector<std::size_t> indexesOf(std::uint32_t id) const {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < msgs_.size(); ++i)
            if (msgs_[i].id == id) out.push_back(i);
        return out;
    }

private:
    void release() {
        for (GNSSMSG& m : msgs_) {
            GNSSFreeMem(&m);
        }
        msgs_.clear();
    }
    std::vector<GNSSMSG> msgs_;
};

inline void drainInto(sarnel::StreamDecoder& d, Records& out) {
    GNSSMSG m{};
    while (d.getMsg(&m, 0) == 0) {
        out.add(m);
        m = GNSSMSG{};
    }
}

inline Records feed(sarnel::StreamDecoder& d, const std::string& bytes) {
    Records out;
    d.putData(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
    drainInto(d, out);
    return out;
}

// Feeds in chunks of the given sizes (cycled), draining after every chunk.
inline Records feedInChunks(sarnel::StreamDecoder& d, const std::string& bytes, const std::vector<std::size_t>& sizes) {
    Records out;
    std::size_t at = 0;
    std::size_t k = 0;
    while (at < bytes.size()) {
        std::size_t n = sizes[k++ % sizes.size()];
        if (n > bytes.size() - at) n = bytes.size() - at;
        d.putData(reinterpret_cast<const std::uint8_t*>(bytes.data() + at), static_cast<std::uint32_t>(n));
        drainInto(d, out);
        at += n;
    }
    return out;
}

inline Records feedFresh(const std::string& bytes) {
    auto d = std::make_unique<sarnel::StreamDecoder>();
    return feed(*d, bytes);
}

// "$" body "*" checksum CR LF.
inline std::string sentence(const std::string& body) {
    unsigned sum = 0;
    for (unsigned char c : body) sum ^= c;
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// A UBX frame of class, id and payload with its Fletcher checksum.
inline std::string ubxFrame(std::uint8_t cls, std::uint8_t id, const std::vector<std::uint8_t>& payload) {
    std::string f;
    f.push_back(static_cast<char>(0xB5));
    f.push_back(0x62);
    f.push_back(static_cast<char>(cls));
    f.push_back(static_cast<char>(id));
    f.push_back(static_cast<char>(payload.size() & 0xFF));
    f.push_back(static_cast<char>(payload.size() >> 8));
    f.append(payload.begin(), payload.end());
    std::uint8_t a = 0, b = 0;
    for (std::size_t i = 2; i < f.size(); ++i) {
        a = static_cast<std::uint8_t>(a + static_cast<std::uint8_t>(f[i]));
        b = static_cast<std::uint8_t>(b + a);
    }
    f.push_back(static_cast<char>(a));
    f.push_back(static_cast<char>(b));
    return f;
}

// A 0x55 0xAA frame of total length frameLength (payload n = frameLength - 7)
// with the version word (u32 at 10) set; fields are written with put, then
// sealed.
class Bin55Frame {
public:
    Bin55Frame(std::uint32_t frameLength, std::uint32_t versionWord) : bytes_(frameLength, 0) {
        bytes_[0] = 0x55;
        bytes_[1] = 0xAA;
        put<std::uint32_t>(2, frameLength - 7);
        put<std::uint32_t>(10, versionWord);
    }
    template <typename T>
    Bin55Frame& put(std::size_t offset, T v) {
        std::memcpy(bytes_.data() + offset, &v, sizeof v);
        return *this;
    }
    std::string sealed() const {
        std::string f(bytes_.begin(), bytes_.end());
        unsigned sum = 0;
        for (std::size_t i = 2; i + 1 < f.size(); ++i) sum += static_cast<std::uint8_t>(f[i]);
        f.back() = static_cast<char>(sum & 0xFF);
        return f;
    }

private:
    std::string bytes_;
};

// Little-endian writer of a payload.
class Payload {
public:
    explicit Payload(std::size_t n) : bytes_(n, 0) {}
    template <typename T>
    Payload& put(std::size_t offset, T v) {
        std::memcpy(bytes_.data() + offset, &v, sizeof v);
        return *this;
    }
    std::vector<std::uint8_t>& bytes() { return bytes_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// Text of a record by structDataToStr (flag as given).
inline std::string textOf(const GNSSMSG& m, int flag = 0) {
    std::vector<char> buf(SARNEL_MIN_TEXT_BYTES, '\x7f');
    structDataToStr(&m, buf.data(), flag);
    return std::string(buf.data());
}

}  // namespace sarneltest
