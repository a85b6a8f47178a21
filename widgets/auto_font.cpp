/*
 * Keeps a LOGFONTA description and a GDI font object in step: a change goes into m_lf first, and
 * Remake then builds a new font from it. The numeric setters share Change, while updates of the
 * face name or the whole description write m_lf and call Remake themselves. The text colour lives
 * apart from the description, so changing it remakes nothing. The text form and the font dialog
 * both read and replace this same state.
 */
#include "widgets/auto_font.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ui/cwnd.h"
#include "platform/ui/user_dialogs.h"

namespace {

constexpr int kFaceChars = LF_FACESIZE - 1;  // the description holds at most 31 characters

// The memset gives 0 to the fields not set below, such as width, escapement and italic. The
// negative height asks GDI for a character height rather than a cell height.
LOGFONTA DefaultDescription() {
    LOGFONTA lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = 2;            // proof quality
    lf.lfPitchAndFamily = 18;    // variable pitch, Roman family
    std::strcpy(lf.lfFaceName, "Times New Roman");
    return lf;
}

// Copies at most 31 bytes of a face name. A longer name is cut, and never
// inside a UTF-8 sequence, so the stored name stays a whole text.
void CopyFaceName(char (&target)[LF_FACESIZE], const char* name) {
    // Clearing the array supplies the terminator, since at most 31 of its 32 bytes are written
    // below. It also means that name must not point into target, and that a null name gives an
    // empty face name.
    std::memset(target, 0, sizeof target);
    if (!name) return;
    size_t n = std::strlen(name);
    if (n > static_cast<size_t>(kFaceChars)) {
        // With a two-byte character at bytes 30 and 31, name[31] is a continuation byte, so n
        // drops from 31 to 30 and the character is left out whole.
        n = kFaceChars;
        // when the cut falls inside a sequence, cut before its lead byte
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(target, name, n);
}

// A signed 32-bit field of the text form: the leading number of the field,
// 0 when there is none, held to the 32-bit range when it is larger.
LONG ReadLongField(const char* text) {
    errno = 0;
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<LONG>(v);
}

// A byte field: the number cut to its low eight bits.
BYTE ReadByteField(const char* text) {
    // 300 becomes 44 and -1 becomes 255.
    return static_cast<BYTE>(static_cast<unsigned long long>(std::strtoll(text, nullptr, 10)) & 0xFFu);
}

}  // namespace

CAutoFont::CAutoFont() : m_lf(DefaultDescription()) { Remake(); }

CAutoFont::CAutoFont(CString faceName) : m_lf(DefaultDescription()) {
    CopyFaceName(m_lf.lfFaceName, faceName.GetString());
    Remake();
}

CAutoFont::CAutoFont(LOGFONTA& description) : m_lf(description) {
    // The caller's array may use all 32 characters without a terminator, but the name is read as a
    // C string later.
    m_lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    Remake();
}

CAutoFont::CAutoFont(const CFont& font) : m_lf(DefaultDescription()) {
    // Read into a local, so that a failed GetLogFont leaves the default description in place.
    LOGFONTA read;
    if (font.GetLogFont(&read) != 0) {
        m_lf = read;
        m_lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    }
    Remake();
}

CAutoFont::~CAutoFont() { DeleteObject(); }

// The handle changes here, so one taken before a setter call is stale afterwards. The old font
// goes first because this same object then takes the new handle.
void CAutoFont::Remake() {
    DeleteObject();
    CreateFontIndirect(&m_lf);
}

// ---- setters ----

// Puts `value` into one field of the description and remakes the font; the
// field's old value.
template <class Field, class Value>
Field CAutoFont::Change(Field& field, Value value) {
    // field must be a member of m_lf, the description Remake reads. The cast narrows to the
    // field's type, so a BYTE flag keeps just the low eight bits of an int.
    const Field old = field;
    field = static_cast<Field>(value);
    Remake();
    return old;
}

LONG CAutoFont::SetHeight(LONG height) { return Change(m_lf.lfHeight, height); }

LONG CAutoFont::SetHeightA(LONG height) {
    return SetHeight(height > 0 ? -height : height);
}

LONG CAutoFont::SetWidth(LONG width) { return Change(m_lf.lfWidth, width); }

LONG CAutoFont::SetEscapement(LONG escapement) { return Change(m_lf.lfEscapement, escapement); }

LONG CAutoFont::SetOrientation(LONG orientation) { return Change(m_lf.lfOrientation, orientation); }

LONG CAutoFont::SetWeight(LONG weight) { return Change(m_lf.lfWeight, weight); }

BYTE CAutoFont::SetCharset(BYTE charset) { return Change(m_lf.lfCharSet, charset); }

BYTE CAutoFont::SetOutPrecision(BYTE precision) { return Change(m_lf.lfOutPrecision, precision); }

BYTE CAutoFont::SetClipPrecision(BYTE precision) { return Change(m_lf.lfClipPrecision, precision); }

BYTE CAutoFont::SetQuality(BYTE quality) { return Change(m_lf.lfQuality, quality); }

BYTE CAutoFont::SetPitchAndFamily(BYTE pitchAndFamily) { return Change(m_lf.lfPitchAndFamily, pitchAndFamily); }

int CAutoFont::SetItalic(int italic) { return Change(m_lf.lfItalic, italic); }

int CAutoFont::SetUnderline(int underline) { return Change(m_lf.lfUnderline, underline); }

int CAutoFont::SetStrikeOut(int strikeOut) { return Change(m_lf.lfStrikeOut, strikeOut); }

int CAutoFont::SetBold(int bold) {
    // SetWeight hands back the old weight, so one call both writes and tests: clearing bold on a
    // weight of 600 stores 400 and returns 1.
    return SetWeight(bold ? FW_BOLD : FW_NORMAL) >= 500 ? 1 : 0;
}

const char* CAutoFont::SetFaceName(const char* faceName) {
    CopyFaceName(m_lf.lfFaceName, faceName);
    Remake();
    return m_lf.lfFaceName;
}

CString CAutoFont::SetFaceName(CString faceName) {
    // The old name must be copied out before CopyFaceName overwrites it.
    CString old(m_lf.lfFaceName);
    CopyFaceName(m_lf.lfFaceName, faceName.GetString());
    Remake();
    return old;
}

void CAutoFont::SetLogFont(LOGFONTA& description) {
    m_lf = description;
    m_lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    Remake();
}

// The colour is remembered even without a context. SetDC does not apply it, so a newly set context
// gets it with the next call here.
void CAutoFont::SetFontColor(COLORREF color) {
    m_crColor = color;
    if (m_hDC) ::SetTextColor(m_hDC, color);
}

void CAutoFont::SetDC(HDC dc) { m_hDC = dc; }

// ---- getters ----

LONG CAutoFont::GetHeight() { return m_lf.lfHeight; }
LONG CAutoFont::GetWidth() { return m_lf.lfWidth; }
LONG CAutoFont::GetEscapement() { return m_lf.lfEscapement; }
LONG CAutoFont::GetOrientation() { return m_lf.lfOrientation; }
LONG CAutoFont::GetWeight() { return m_lf.lfWeight; }
BYTE CAutoFont::GetCharset() { return m_lf.lfCharSet; }
BYTE CAutoFont::GetOutPrecision() { return m_lf.lfOutPrecision; }
BYTE CAutoFont::GetClipPrecision() { return m_lf.lfClipPrecision; }
BYTE CAutoFont::GetQuality() { return m_lf.lfQuality; }
BYTE CAutoFont::GetPitchAndFamily() { return m_lf.lfPitchAndFamily; }
int CAutoFont::GetItalic() { return m_lf.lfItalic; }
int CAutoFont::GetUnderline() { return m_lf.lfUnderline; }
int CAutoFont::GetStrikeOut() { return m_lf.lfStrikeOut; }
int CAutoFont::GetBold() { return m_lf.lfWeight >= 500 ? 1 : 0; }
const char* CAutoFont::GetFaceName() { return m_lf.lfFaceName; }
COLORREF CAutoFont::GetFontColor() { return m_crColor; }

// ---- text form ----

CString CAutoFont::ContractFont() {
    CString text;
    // The order of these fields must match the two arrays in ExtractFont, with the face name and
    // the colour after them.
    text.Format("%i,%i,%i,%i,%i,%i,%i,%i,%i,%i,%i,%i,%i,%s", m_lf.lfHeight, m_lf.lfWidth, m_lf.lfEscapement,
                m_lf.lfOrientation, m_lf.lfWeight, m_lf.lfItalic, m_lf.lfUnderline, m_lf.lfStrikeOut,
                m_lf.lfCharSet, m_lf.lfOutPrecision, m_lf.lfClipPrecision, m_lf.lfQuality, m_lf.lfPitchAndFamily,
                m_lf.lfFaceName);
    text.AppendFormat(",%u", m_crColor);
    return text;
}

// Cuts the first field off text: "400,0,1" returns "400" and leaves "0,1". The separator must be
// one character, as Mid skips just one. Without a separator, text stays as it is and the result is
// empty.
CString CAutoFont::GetToken(CString& text, const char* separator) {
    int at = text.Find(separator);
    if (at < 0) return CString();
    CString field = text.Left(at);
    text = text.Mid(at + 1);
    return field;
}

void CAutoFont::ExtractFont(CString& text) {
    LONG* longFields[] = {&m_lf.lfHeight, &m_lf.lfWidth, &m_lf.lfEscapement, &m_lf.lfOrientation, &m_lf.lfWeight};
    for (LONG* field : longFields) *field = ReadLongField(GetToken(text, ","));
    BYTE* byteFields[] = {&m_lf.lfItalic,       &m_lf.lfUnderline,      &m_lf.lfStrikeOut,
                          &m_lf.lfCharSet,      &m_lf.lfOutPrecision,   &m_lf.lfClipPrecision,
                          &m_lf.lfQuality,      &m_lf.lfPitchAndFamily};
    for (BYTE* field : byteFields) *field = ReadByteField(GetToken(text, ","));
    CopyFaceName(m_lf.lfFaceName, GetToken(text, ","));
    // One Remake serves all the fields, which were written straight into m_lf for that reason.
    Remake();
    // What is left is the colour, an unsigned 32-bit number (written with %u,
    // so it is read back unsigned: a colour above 0x7FFFFFFF round-trips).
    unsigned long long colour = std::strtoull(text.GetString(), nullptr, 10);
    m_crColor = static_cast<COLORREF>(colour > 0xFFFFFFFFull ? 0xFFFFFFFFull : colour);
}

void CAutoFont::GetFontFromDialog(CFont* font, COLORREF* color, CDC* printer, CWnd* parent) {
    (void)color;  // carries nothing in either direction
    // The dialog gets a copy, so m_lf keeps its values until OK. A given font supplies just the
    // starting choice; if it cannot be read, the object's own description serves.
    LOGFONTA start = m_lf;
    if (font) {
        LOGFONTA read;
        if (font->GetLogFont(&read) != 0) start = read;
    }
    CFontDialog dialog(&start, CF_SCREENFONTS | CF_EFFECTS, printer, parent);
    dialog.m_cf.rgbColors = m_crColor;
    if (dialog.DoModal() != IDOK) return;
    LOGFONTA chosen;
    dialog.GetCurrentFont(&chosen);
    SetLogFont(chosen);
    SetFontColor(dialog.m_cf.rgbColors);
}
