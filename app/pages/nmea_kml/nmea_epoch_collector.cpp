/*
 * Turns NMEA text, one sentence per call, into a running epoch record held in the object's public
 * members. Feed copies the sentence, has Classify record where its commas and stars lie, and then
 * reads fields by those positions, so the helpers depend on the separators of the sentence
 * classified last. A GGA or RMC sentence with a new time hands the finished record to the callback
 * before its own values overwrite it. GSV sentences carry no time and add satellite values to
 * whatever epoch is current. PrintNmeaEpoch can write the record out.
 */
#include "app/pages/nmea_kml/nmea_epoch_collector.h"

#include <cstdlib>
#include <cstring>
#include <string>

NmeaEpochCollector::NmeaEpochCollector() {
    // Marks each slot as having no value, so a satellite never reported prints as NaN rather than
    // as a number.
    for (int* values : {m_gpsSnr, m_gpsElevation, m_gpsAzimuth, m_bdsSnr, m_bdsElevation, m_bdsAzimuth})
        for (int i = 0; i < kSlots; ++i) values[i] = kNoValue;
}

int NmeaEpochCollector::Classify(std::string_view sentence) {
    m_separatorCount = 0;
    if (sentence.size() < 6 || sentence[0] != '$') return 0;
    for (std::size_t i = 0; i < sentence.size(); ++i) {
        if (sentence[i] != ',' && sentence[i] != '*') continue;
        // A sentence with more than 64 separators is rejected here, before the array could
        // overflow.
        if (m_separatorCount == kMaxSeparators) return 0;
        m_separators[m_separatorCount++] = static_cast<int>(i);
    }
    // The first separator must sit at index 6, right after "$", two talker characters and three
    // type characters.
    if (m_separatorCount == 0 || m_separators[0] != 6) return 0;
    const std::string_view type = sentence.substr(3, 3);
    const int n = m_separatorCount;
    if (type == "GGA") return n == 15 || n == 16 ? 1 : 0;
    if (type == "RMC") return n == 13 ? 2 : 0;
    // The star counts as a separator too: three commas, four per satellite and the star give 8 for
    // one satellite and 20 for four.
    const bool gsvCount = n == 8 || n == 12 || n == 16 || n == 20;
    if (sentence.substr(0, 6) == "$GPGSV") return gsvCount ? 10 : 0;
    if (sentence.substr(0, 6) == "$BDGSV") return gsvCount ? 12 : 0;
    return 0;
}

// Field n (1 = the sentence word): the text between separators n - 1 and n.
std::string_view NmeaEpochCollector::field(std::string_view sentence, int n) const {
    // Text after the last separator, such as the checksum digits, belongs to no field; a number
    // out of range gives an empty view.
    if (n < 1 || n > m_separatorCount) return {};
    const int from = n == 1 ? 0 : m_separators[n - 2] + 1;
    const int to = m_separators[n - 1];
    return sentence.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

namespace {
double Number(std::string_view text) { return std::atof(std::string(text).c_str()); }
int Integer(std::string_view text) { return std::atoi(std::string(text).c_str()); }
// Takes hhmmss with optional decimals: "123519.50" gives 43200 + 2100 + 19.5 = 45319.5. Text under
// six characters gives 0.
double TimeOfDay(std::string_view text) {
    if (text.size() < 6) return 0;
    return Integer(text.substr(0, 2)) * 3600.0 + Integer(text.substr(2, 2)) * 60.0 + Number(text.substr(4));
}
}  // namespace

double NmeaEpochCollector::ParseLatLon(std::string_view sentence, int before, int after) const {
    const std::string_view text = sentence.substr(static_cast<std::size_t>(before + 1),
                                                  static_cast<std::size_t>(after - before - 1));
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos || point < 2) return 0;
    // Minutes start two digits before the point and the digits ahead of them are degrees:
    // "3112.5000" gives 31 + 12.5 / 60, about 31.20833.
    const double minutes = Number(text.substr(point - 2));
    double degrees = 0;
    double scale = 1;
    // Gathers up to three degree digits from right to left, stopping at the start of the text or
    // at a non-digit.
    for (std::size_t k = 0; k < 3 && point >= 3 + k; ++k) {
        const char c = text[point - 3 - k];
        if (c < '0' || c > '9') break;
        degrees += (c - '0') * scale;
        scale *= 10;
    }
    double value = degrees + minutes / 60;
    // The hemisphere letter is the character straight after the field's closing separator.
    const std::size_t hemisphere = static_cast<std::size_t>(after) + 1;
    if (hemisphere < sentence.size() && (sentence[hemisphere] == 'W' || sentence[hemisphere] == 'S')) value = -value;
    return value;
}

void NmeaEpochCollector::ParseGsvBlock(std::string_view sentence, int first, bool bds) {
    // The block's four fields follow separators first .. first + 3.
    auto blockField = [&](int k) {
        const int from = m_separators[first + k] + 1;
        const int to = m_separators[first + k + 1];
        return sentence.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    };
    const int prn = Integer(blockField(0));
    int* snr = bds ? m_bdsSnr : m_gpsSnr;
    int* elevation = bds ? m_bdsElevation : m_gpsElevation;
    int* azimuth = bds ? m_bdsAzimuth : m_gpsAzimuth;
    int slot = bds ? prn - 161 : prn - 1;
    if (!bds && prn >= 101 && prn <= 112) {
        snr = m_bdsSnr, elevation = m_bdsElevation, azimuth = m_bdsAzimuth;
        slot = prn - 100;
    }
    // Drops numbers outside the arrays; an empty satellite field reads as 0 and ends here as well.
    if (slot < 0 || slot >= kSlots) return;
    elevation[slot] = Integer(blockField(1));
    azimuth[slot] = Integer(blockField(2));
    const std::string_view s = blockField(3);
    // An empty ratio is stored as 0, which keeps a listed satellite without a signal apart from
    // one not listed (kNoValue).
    snr[slot] = s.empty() ? 0 : Integer(s);
}

void NmeaEpochCollector::newEpochTest(double time) {
    // Must run before m_time or any other value is changed, since the callback reads the old epoch
    // from this object. Without a callback the flags are not cleared and keep accumulating.
    if (time != m_time && m_flags != 0 && m_callback != nullptr) {
        m_callback(*this);
        m_flags = 0;
    }
}

int NmeaEpochCollector::Feed(std::string_view text) {
    // Cutting to kCopyLength leaves room for the terminating zero in copy_.
    if (text.size() > kCopyLength) text = text.substr(0, kCopyLength);
    std::memcpy(copy_, text.data(), text.size());
    copy_[text.size()] = '\0';
    const std::string_view s(copy_, text.size());
    const int kind = Classify(s);
    if (kind == 0) return 0;
    if (kind == 1) {
        const double time = TimeOfDay(field(s, 2));
        newEpochTest(time);
        m_flags |= kGga;
        m_time = time;
        const std::string_view quality = field(s, 7);
        m_quality = !quality.empty() && quality[0] >= '0' && quality[0] <= '9' ? quality[0] - '0' : 0;
        // With quality 0 the position, satellite count, HDOP and height keep their earlier values.
        if (m_quality != 0) {
            m_latitude = ParseLatLon(s, m_separators[1], m_separators[2]);
            m_longitude = ParseLatLon(s, m_separators[3], m_separators[4]);
            m_satellites = static_cast<unsigned>(Integer(field(s, 8)));
            m_hdop = Number(field(s, 9));
            m_height = Number(field(s, 10));
            // Field 12 is the geoid separation; added to the altitude above mean sea level it
            // gives the height above the ellipsoid.
            if (!field(s, 12).empty()) m_height += Number(field(s, 12));
        }
    } else if (kind == 2) {
        const double time = TimeOfDay(field(s, 2));
        // An RMC with the time already held adds only speed and date, so the position from a GGA
        // of the same epoch stays.
        if (time != m_time) {
            newEpochTest(time);
            m_flags |= kRmc;
            m_time = time;
            m_latitude = ParseLatLon(s, m_separators[2], m_separators[3]);
            m_longitude = ParseLatLon(s, m_separators[4], m_separators[5]);
        }
        m_speed = Number(field(s, 8));
        const std::string_view date = field(s, 10);
        if (date.size() >= 6) {
            m_day = Integer(date.substr(0, 2));
            m_month = Integer(date.substr(2, 2));
            m_year = 2000 + Integer(date.substr(4, 2));
        }
    } else {
        const bool bds = kind == 12;
        m_flags |= bds ? kBdsGsv : kGpsGsv;
        // Field 3 is the message number within a GSV group; the first message clears the old
        // values, and later ones add to them.
        if (Integer(field(s, 3)) == 1) {
            int* arrays[] = {bds ? m_bdsSnr : m_gpsSnr, bds ? m_bdsElevation : m_gpsElevation,
                             bds ? m_bdsAzimuth : m_gpsAzimuth};
            for (int* values : arrays)
                for (int i = 0; i < kSlots; ++i) values[i] = kNoValue;
        }
        // Blocks of four fields after the satellite count (separator 3).
        for (int first = 3; first + 4 < m_separatorCount; first += 4) ParseGsvBlock(s, first, bds);
    }
    return 1;
}

void PrintNmeaEpoch(const NmeaEpochCollector& c) {
    if (c.m_epochFile != nullptr)
        std::fprintf(c.m_epochFile, "%9.3lf %12.8lf %13.8lf %10.3lf %7.3lf %8.3lf %1d %2d\n", c.m_time, c.m_latitude,
                     c.m_longitude, c.m_height, c.m_hdop, c.m_speed, c.m_quality, static_cast<int>(c.m_satellites));
    // The count limits how many slots are printed, so BDS slots from 12 up do not appear in its
    // line.
    auto line = [](std::FILE* file, const int* values, int count) {
        if (file == nullptr) return;
        for (int i = 0; i < count; ++i) {
            if (values[i] == NmeaEpochCollector::kNoValue) std::fputs("NaN ", file);
            else std::fprintf(file, "%3d ", values[i]);
        }
        std::fputc('\n', file);
    };
    line(c.m_gpsSnrFile, c.m_gpsSnr, NmeaEpochCollector::kSlots);
    line(c.m_bdsSnrFile, c.m_bdsSnr, 12);
}
