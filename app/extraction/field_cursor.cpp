#include "app/extraction/field_cursor.h"

#include <charconv>
#include <climits>

void FieldCursor::skipBlanks() {
    while (p_ < end_ && (*p_ == ' ' || (*p_ >= '\t' && *p_ <= '\r'))) ++p_;
}

bool FieldCursor::literal(char c) {
    if (p_ < end_ && *p_ == c) {
        ++p_;
        return true;
    }
    return false;
}

bool FieldCursor::skipField() {
    const char* start = p_;
    while (p_ < end_ && *p_ != ',') ++p_;
    return p_ > start;
}

bool FieldCursor::skipCommas(int count) {
    const char* p = p_;
    for (int k = 0; k < count; ++k) {
        while (p < end_ && *p != ',') ++p;
        if (p >= end_) return false;
        ++p;
    }
    p_ = p;
    return true;
}

bool FieldCursor::readInteger(long long& value, int base) {
    const char* start = p_;
    skipBlanks();
    bool negative = false;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) {
        negative = *p_ == '-';
        ++p_;
    }
    if (base == 0) {
        if (p_ + 1 < end_ && p_[0] == '0' && (p_[1] == 'x' || p_[1] == 'X')) {
            base = 16;
            p_ += 2;
        } else if (p_ < end_ && p_[0] == '0') {
            base = 8;
        } else {
            base = 10;
        }
    } else if (base == 16 && p_ + 2 < end_ && p_[0] == '0' && (p_[1] == 'x' || p_[1] == 'X')) {
        p_ += 2;
    }
    unsigned long long magnitude = 0;
    auto r = std::from_chars(p_, end_, magnitude, base);
    if (r.ptr == p_) {
        p_ = start;
        return false;
    }
    if (r.ec == std::errc::result_out_of_range) magnitude = ULLONG_MAX;
    p_ = r.ptr;
    value = negative ? static_cast<long long>(0ull - magnitude) : static_cast<long long>(magnitude);
    return true;
}

bool FieldCursor::readInt(int& value) {
    long long v = 0;
    if (!readInteger(v, 10)) return false;
    value = static_cast<int>(v);
    return true;
}

bool FieldCursor::readAutoInt(int& value) {
    long long v = 0;
    if (!readInteger(v, 0)) return false;
    value = static_cast<int>(v);
    return true;
}

bool FieldCursor::readHex(std::uint32_t& value) {
    long long v = 0;
    if (!readInteger(v, 16)) return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

bool FieldCursor::readFloat(float& value) {
    const char* start = p_;
    skipBlanks();
    if (p_ < end_ && *p_ == '+') ++p_;
    float v = 0;
    auto r = std::from_chars(p_, end_, v);
    if (r.ptr == p_ || (p_ > start && p_[-1] == '+' && p_ < end_ && *p_ == '-')) {
        p_ = start;
        return false;
    }
    p_ = r.ptr;
    value = v;
    return true;
}

bool FieldCursor::readDouble(double& value) {
    const char* start = p_;
    skipBlanks();
    if (p_ < end_ && *p_ == '+') ++p_;
    double v = 0;
    auto r = std::from_chars(p_, end_, v);
    if (r.ptr == p_ || (p_ > start && p_[-1] == '+' && p_ < end_ && *p_ == '-')) {
        p_ = start;
        return false;
    }
    p_ = r.ptr;
    value = v;
    return true;
}
