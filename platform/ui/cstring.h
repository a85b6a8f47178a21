// CString: the 8-bit text of page code (GBK texts pass through as bytes).
// Formatting uses the C library in the "C" numeric locale, so "%.6f" always
// writes a point. Objects must be passed to Format's "%s" as GetString() or
// (LPCTSTR): a CString itself cannot travel through "...".
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/win_types.h"

// Keeps the text in one std::string and offers MFC's string interface over it. Lengths and
// positions count bytes, so a two-byte GBK character takes two places. The inline constructors,
// assignments, joins and equality tests shown here take a null C string as empty text. GetString
// and the implicit conversion lend a pointer into the object's own storage: it holds only until
// the text is changed or the object goes. Direct writing goes through GetBuffer, and ReleaseBuffer
// must follow before the length can be relied on.
class CString {
public:
    CString() = default;
    CString(const char* s) : s_(s ? s : "") {}
    // Takes exactly length bytes, zero bytes included, so s must have that many to read. A
    // negative length gives empty text instead of wrapping to a huge size_t.
    CString(const char* s, int length) : s_(s ? std::string(s, static_cast<size_t>(length < 0 ? 0 : length)) : "") {}
    CString(char c, int repeat = 1) : s_(static_cast<size_t>(repeat < 0 ? 0 : repeat), c) {}
    CString(const std::string& s) : s_(s) {}
    CString(std::string&& s) : s_(std::move(s)) {}
    CString(std::string_view s) : s_(s) {}

    int GetLength() const { return static_cast<int>(s_.size()); }
    BOOL IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    const char* GetString() const { return s_.c_str(); }
    operator const char*() const { return s_.c_str(); }
    const std::string& str() const { return s_; }

    // An index outside the text throws std::out_of_range; a negative one does too, as it turns
    // into a very large size_t. GetAt(GetLength()) also throws and does not give the terminating
    // zero.
    char GetAt(int i) const { return s_.at(static_cast<size_t>(i)); }
    char operator[](int i) const { return GetAt(i); }
    void SetAt(int i, char c) { s_.at(static_cast<size_t>(i)) = c; }

    CString& operator=(const char* s) { s_ = s ? s : ""; return *this; }
    CString& operator=(const std::string& s) { s_ = s; return *this; }
    CString& operator=(char c) { s_.assign(1, c); return *this; }
    CString& operator+=(const CString& o) { s_ += o.s_; return *this; }
    CString& operator+=(const char* s) { if (s) s_ += s; return *this; }
    CString& operator+=(char c) { s_ += c; return *this; }
    void Append(const char* s) { *this += s; }
    void AppendChar(char c) { s_ += c; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.s_ + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString(std::string(a ? a : "") + b.s_); }
    // The char overloads are needed beside the conversion to const char*: without them, text + 'x'
    // could equally mean pointer arithmetic and would be ambiguous.
    friend CString operator+(const CString& a, char b) { return CString(a.s_ + b); }
    friend CString operator+(char a, const CString& b) { return CString(std::string(1, a) + b.s_); }
    friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
    // Compares contents, not pointers, and a null b equals empty text.
    friend bool operator==(const CString& a, const char* b) { return a.s_ == (b ? b : ""); }
    friend bool operator==(const char* a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
    // Orders by unsigned byte value, so GBK lead bytes sort after ASCII letters. No locale is
    // involved.
    friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }

    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;

    // The hidden this counts as argument 1, so the format is argument 2 and the checked values
    // start at 3.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    BOOL LoadString(UINT id);  // from the string table (dialog_template.h)

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    int Find(char c, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char c) const;
    int FindOneOf(const char* chars) const;
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& Trim();
    CString& Trim(char c);
    CString& Trim(const char* chars);
    CString& TrimLeft();
    CString& TrimLeft(char c);
    CString& TrimLeft(const char* chars);
    CString& TrimRight();
    CString& TrimRight(char c);
    CString& TrimRight(const char* chars);
    int Replace(char from, char to);
    int Replace(const char* from, const char* to);
    int Remove(char c);
    int Insert(int index, char c);
    int Insert(int index, const char* s);
    int Delete(int index, int count = 1);
    CString Tokenize(const char* delimiters, int& start) const;
    CString SpanIncluding(const char* chars) const;
    CString SpanExcluding(const char* chars) const;

    // Direct access to a buffer of at least minLength characters; call
    // ReleaseBuffer after writing (the length is taken up to the first zero
    // byte, or the length given).
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

private:
    // May hold zero bytes. GetLength counts them, while code reading through GetString as a C
    // string stops at the first.
    std::string s_;
};
