// Fixture pieces of the "RangePlot" tests: RANGEA and SATVISA lines built
// from fields (the fixture writer computes their CRC-32), tracking status
// words, and reading the files a run wrote.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/fixture_writer.h"

namespace rangetest {

// Status word: system (bits 16-18), signal type (bits 21-25), code lock
// (bit 12), phase lock (bit 10) and 4 in bits 13-15.
inline std::uint32_t Word(int system, int type) {
    return (static_cast<std::uint32_t>(type) << 21) | (static_cast<std::uint32_t>(system) << 16) | 0x9c04u;
}

struct Obs {
    int prn = 1;
    int frequency = 0;
    std::uint32_t status = 0;
    std::string lock = "1787.062";
    std::string pseudorange = "21491230.859";
    std::string carrierPhase = "-111560708.203125";
    std::string cn0 = "50.0";
};

inline std::string Hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", v);
    return text;
}

inline std::string RangeLine(int week, const std::string& seconds, const std::vector<Obs>& obs,
                             const std::string& timeStatus = "FINESTEERING", const std::string& name = "RANGEA") {
    testsupport::LongHeader h;
    h.week = week;
    h.seconds = seconds;
    h.timeStatus = timeStatus;
    std::vector<std::string> body = {std::to_string(obs.size())};
    for (const Obs& o : obs) {
        for (const std::string& f : {std::to_string(o.prn), std::to_string(o.frequency), o.pseudorange,
                                     std::string("0.050"), o.carrierPhase, std::string("0.006"),
                                     std::string("2814.695"), o.cn0, o.lock, Hex(o.status)}) {
            body.push_back(f);
        }
    }
    return testsupport::LongHeaderLine(name, h, body);
}

// One satellite of a SATVISA line: PRN, elevation, azimuth.
struct Vis {
    int prn;
    std::string elevation;
    std::string azimuth;
};

inline std::string SatVisLine(int week, const std::string& seconds, const std::vector<Vis>& sats) {
    testsupport::LongHeader h;
    h.week = week;
    h.seconds = seconds;
    std::vector<std::string> body = {"TRUE", "TRUE", std::to_string(sats.size())};
    for (const Vis& v : sats) {
        for (const std::string& f : {std::to_string(v.prn), std::string("0"), std::string("0"), v.elevation,
                                     v.azimuth, std::string("-1.5"), std::string("-1.6")}) {
            body.push_back(f);
        }
    }
    return testsupport::LongHeaderLine("SATVISA", h, body);
}

// The rows of a file written in text mode with "\r\n" row ends (CR CR LF
// on disk), without their ends.
inline std::vector<std::string> Rows(const std::string& bytes) {
    std::vector<std::string> rows;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = bytes.find("\r\r\n", start);
        if (end == std::string::npos) break;
        rows.push_back(bytes.substr(start, end - start));
        start = end + 3;
    }
    return rows;
}

}  // namespace rangetest
