/*
 * Converts decimal degrees to marked degrees, minutes and seconds and back. Both directions treat
 * the parts as signed numbers to be added up, so a negative value needs no special case.
 */
#include "app/pages/accuracy/reference_positions.h"

#include <cmath>
#include <cstdlib>

namespace accuracy {

// A NaN becomes zero as well, because the negated comparison is true for it.
std::string DegreesToMarkedText(double value) {
    // Beyond the range of a 64-bit integer the parts are not meaningful; keep them defined.
    if (!(std::fabs(value) < 1e15)) value = 0.0;
    // The casts cut toward zero: -12.5125 gives d = -12, r = -30.75, m = -30 and s = -45.
    const double d = static_cast<double>(static_cast<long long>(value));
    const double r = (value - d) * 60;
    const double m = static_cast<double>(static_cast<long long>(r));
    const double s = (r - m) * 60;
    char text[128];
    std::snprintf(text, sizeof text, "%lld*%lld#%f&", static_cast<long long>(d), static_cast<long long>(m), s);
    return text;
}

std::string MarkedTextToDegrees(const std::string& text) {
    const auto star = text.rfind('*');
    const auto hash = text.rfind('#');
    const auto amp = text.rfind('&');
    double v = 0.0;
    // Marks that are missing or out of order send the whole text to atof, which reads the leading
    // number.
    if (star == std::string::npos || hash == std::string::npos || amp == std::string::npos || hash < star ||
        amp < hash) {
        v = std::atof(text.c_str());
    } else {
        const long long d = std::atoll(text.substr(0, star).c_str());
        const long long m = std::atoll(text.substr(star + 1, hash - star - 1).c_str());
        const double s = std::atof(text.substr(hash + 1, amp - hash - 1).c_str());
        // For "40*30#36&" the sum is 50000 + 1000, scaled to 0.51, so v = 40.51.
        v = static_cast<double>(d) + ((static_cast<double>(m * 100000)) / 60 + s * 100000 / 3600) * 0.00001;
    }
    char out[128];
    std::snprintf(out, sizeof out, "%.9f", v);
    return out;
}

bool HoldsMarkedText(const std::string& text) { return text.find_first_of("*#&") != std::string::npos; }

}  // namespace accuracy
