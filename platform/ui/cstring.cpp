/*
 * Carries the out-of-line string operations, which work byte by byte on one std::string member,
 * s_. Searches return a byte index or -1, extractions return a new string, and the trimming and
 * case calls edit s_ in place and return *this so that they can be chained. Positions and counts
 * given to the extraction and insertion calls are clamped to the text. Direct writing is a
 * two-step affair: GetBuffer exposes the bytes of s_, and ReleaseBuffer then settles the length.
 */
#include "platform/ui/cstring.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Tries a 256-byte stack buffer first and goes to the heap only when the result does not fit.
// vsnprintf returns the full length without the terminator, so 255 characters still fit, while 300
// lead to a 301-byte string that is cut back to 300. A formatting error gives an empty string.
std::string vformat(const char* format, va_list args) {
    va_list copy;
    // The first pass uses up the va_list it is given, so it runs on a copy and leaves args fresh
    // for a second pass.
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, args);
    big.resize(static_cast<size_t>(n));
    return big;
}

// strchr also finds the terminator of chars, so without the first test a NUL byte would count as a
// member of every set.
bool inSet(char c, const char* chars) { return c != '\0' && std::strchr(chars, c) != nullptr; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

int CString::Compare(const char* s) const { return std::strcmp(s_.c_str(), s ? s : ""); }
int CString::CompareNoCase(const char* s) const { return strcasecmp(s_.c_str(), s ? s : ""); }

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The result is built in a separate string before s_ changes, so an argument may point into
    // this string's own text.
    s_ = vformat(format, args);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    s_ += vformat(format, args);
    va_end(args);
}

CString CString::Left(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(s_.substr(0, static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(s_.substr(s_.size() - static_cast<size_t>(count)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
    // Clamping first keeps substr from throwing, and count is then limited to what remains: Mid(4,
    // 10) on "abcdef" becomes 4 and 2 and gives "ef".
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(s_.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

int CString::Find(char c, int start) const {
    if (start < 0 || start >= GetLength()) return -1;
    size_t p = s_.find(c, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const char* sub, int start) const {
    // Unlike the single-character search, start may equal the length here, so an empty sub is
    // found at the very end.
    if (!sub || start < 0 || start > GetLength()) return -1;
    size_t p = s_.find(sub, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char c) const {
    size_t p = s_.rfind(c);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const char* chars) const {
    size_t p = s_.find_first_of(chars ? chars : "");
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

// Case changes touch ASCII letters only: GBK bytes pass unchanged.
CString& CString::MakeUpper() {
    for (char& c : s_)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return *this;
}

CString& CString::MakeLower() {
    for (char& c : s_)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(s_.begin(), s_.end());
    return *this;
}

CString& CString::TrimLeft() {
    size_t i = 0;
    while (i < s_.size() && isSpace(s_[i])) ++i;
    s_.erase(0, i);
    return *this;
}
CString& CString::TrimRight() {
    while (!s_.empty() && isSpace(s_.back())) s_.pop_back();
    return *this;
}
CString& CString::TrimLeft(const char* chars) {
    size_t i = 0;
    while (i < s_.size() && inSet(s_[i], chars)) ++i;
    s_.erase(0, i);
    return *this;
}
CString& CString::TrimRight(const char* chars) {
    while (!s_.empty() && inSet(s_.back(), chars)) s_.pop_back();
    return *this;
}
CString& CString::TrimLeft(char c) {
    // A NUL as c makes an empty set, so nothing is trimmed.
    const char set[2] = {c, '\0'};
    return TrimLeft(set);
}
CString& CString::TrimRight(char c) {
    const char set[2] = {c, '\0'};
    return TrimRight(set);
}
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char c) { return TrimRight(c).TrimLeft(c); }
CString& CString::Trim(const char* chars) { return TrimRight(chars).TrimLeft(chars); }

int CString::Replace(char from, char to) {
    int n = 0;
    for (char& c : s_)
        if (c == from) {
            c = to;
            ++n;
        }
    return n;
}

int CString::Replace(const char* from, const char* to) {
    // An empty from would match at the same place forever, so it counts as no replacement.
    if (!from || !*from) return 0;
    std::string f = from, t = to ? to : "";
    int n = 0;
    std::string out;
    size_t i = 0;
    while (true) {
        size_t p = s_.find(f, i);
        if (p == std::string::npos) break;
        out.append(s_, i, p - i);
        out += t;
        // The search resumes behind the match in the old text, so inserted text is never scanned
        // again: replacing "aa" by "a" in "aaa" gives "aa" and returns 1.
        i = p + f.size();
        ++n;
    }
    if (n) {
        out.append(s_, i, std::string::npos);
        s_ = std::move(out);
    }
    return n;
}

int CString::Remove(char c) {
    size_t before = s_.size();
    s_.erase(std::remove(s_.begin(), s_.end(), c), s_.end());
    return static_cast<int>(before - s_.size());
}

int CString::Insert(int index, char c) {
    index = std::clamp(index, 0, GetLength());
    s_.insert(s_.begin() + index, c);
    return GetLength();
}

int CString::Insert(int index, const char* s) {
    index = std::clamp(index, 0, GetLength());
    s_.insert(static_cast<size_t>(index), s ? s : "");
    return GetLength();
}

int CString::Delete(int index, int count) {
    // An index outside the text changes nothing, while a count that runs past the end is cut short
    // by erase.
    if (index >= 0 && index < GetLength() && count > 0) s_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

// start is the caller's cursor and must be passed back unchanged between calls. Runs of delimiters
// are skipped, so empty fields do not appear: "a,,b" split at "," gives "a" with start 2, then "b"
// with start 4, then an empty string with start -1, which marks the end.
CString CString::Tokenize(const char* delimiters, int& start) const {
    if (start < 0) return CString();
    size_t i = static_cast<size_t>(start);
    while (i < s_.size() && inSet(s_[i], delimiters)) ++i;
    if (i >= s_.size()) {
        start = -1;
        return CString();
    }
    size_t e = i;
    while (e < s_.size() && !inSet(s_[e], delimiters)) ++e;
    start = static_cast<int>(e < s_.size() ? e + 1 : e);
    return CString(s_.substr(i, e - i));
}

CString CString::SpanIncluding(const char* chars) const {
    size_t i = 0;
    while (i < s_.size() && inSet(s_[i], chars)) ++i;
    return CString(s_.substr(0, i));
}

CString CString::SpanExcluding(const char* chars) const {
    size_t i = 0;
    while (i < s_.size() && !inSet(s_[i], chars)) ++i;
    return CString(s_.substr(0, i));
}

// Grows s_ with NUL bytes to at least minLength and never shortens it. The padding counts towards
// the length until ReleaseBuffer cuts it off.
char* CString::GetBuffer(int minLength) {
    size_t len = s_.size();
    if (minLength > 0 && static_cast<size_t>(minLength) > len) s_.resize(static_cast<size_t>(minLength), '\0');
    s_.reserve(s_.size() + 1);
    (void)len;
    return s_.data();
}

char* CString::GetBufferSetLength(int length) {
    s_.resize(static_cast<size_t>(length < 0 ? 0 : length), '\0');
    return s_.data();
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) {
        // A negative length means the text ends at the first NUL, which drops the padding left by
        // GetBuffer. An explicit length can only shorten the string; a larger one is ignored.
        size_t z = s_.find('\0');
        if (z != std::string::npos) s_.resize(z);
    } else if (static_cast<size_t>(newLength) <= s_.size()) {
        s_.resize(static_cast<size_t>(newLength));
    }
}
