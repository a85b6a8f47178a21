// NmeaEpochCollector gathers the NMEA sentences of one epoch (GGA, RMC and
// the GPS and BDS satellites-in-view sentences) into one record: time,
// position, fix quality, satellites, HDOP, height, speed, date and, per
// satellite, signal-to-noise ratio, elevation and azimuth. PrintNmeaEpoch
// writes such a record as three text lines.
//
// The "Nema" page carries one collector; nothing in the program feeds it,
// sets its epoch callback or opens its output files. Its tests feed it.
//
// Ownership: the collector does not own its three output streams.
#pragma once

#include <cstdio>
#include <string_view>

class NmeaEpochCollector {
public:
    NmeaEpochCollector();
    ~NmeaEpochCollector() = default;

    using EpochCallback = void (*)(NmeaEpochCollector& collector);

    static constexpr int kSlots = 32;
    static constexpr int kNoValue = -1;
    // Longest sentence read, and the most separators recorded.
    static constexpr int kCopyLength = 256;
    static constexpr int kMaxSeparators = 64;

    enum Flags : unsigned { kGga = 1, kRmc = 2, kGpsGsv = 4, kBdsGsv = 8 };

    // 1 when the sentence was of a known kind, 0 otherwise.
    int Feed(std::string_view sentence);
    // 1 GGA, 2 RMC, 10 "$GPGSV", 12 "$BDGSV", 0 anything else; records the
    // separator positions of the sentence.
    int Classify(std::string_view sentence);
    // Degrees of the latitude or longitude field between two separators,
    // negative south and west.
    double ParseLatLon(std::string_view sentence, int before, int after) const;
    // One satellite block of four fields starting after separator `first`.
    void ParseGsvBlock(std::string_view sentence, int first, bool bds);

    double m_time = 0;  // seconds of day
    double m_latitude = 0, m_longitude = 0;
    double m_height = 0;
    double m_hdop = 0, m_speed = 0;
    int m_quality = 0;
    unsigned m_satellites = 0;
    int m_gpsSnr[kSlots], m_gpsElevation[kSlots], m_gpsAzimuth[kSlots];
    int m_bdsSnr[kSlots], m_bdsElevation[kSlots], m_bdsAzimuth[kSlots];
    int m_year = 0, m_month = 0, m_day = 0;
    unsigned m_flags = 0;
    EpochCallback m_callback = nullptr;
    int m_separatorCount = 0;
    int m_separators[kMaxSeparators] = {};
    std::FILE* m_epochFile = nullptr;
    std::FILE* m_gpsSnrFile = nullptr;
    std::FILE* m_bdsSnrFile = nullptr;

private:
    void newEpochTest(double time);
    std::string_view field(std::string_view sentence, int n) const;
    char copy_[kCopyLength + 1] = {};
};

// Writes the record: the epoch line, the 32 GPS SNR values, the first 12
// BDS SNR values (a missing stream is skipped).
void PrintNmeaEpoch(const NmeaEpochCollector& collector);
