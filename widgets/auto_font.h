// CAutoFont: a font object that keeps the full description it was made from,
// changes it one field at a time (each change remakes the font object, so the
// object is always usable for drawing), carries a text colour, saves itself
// as one line of text and reads itself back, and lets the user pick it in the
// font dialog.
//
// The one-line text form is
//     height,width,escapement,orientation,weight,italic,underline,strikeout,
//     charset,outprecision,clipprecision,quality,pitchandfamily,face,colour
// e.g. "-12,0,0,0,400,0,0,0,1,0,0,2,18,Times New Roman,0" for the default font.
//
// Ownership: the device context given to SetDC belongs to the caller; it must
// outlive its use by SetFontColor.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/ui/cstring.h"
#include "platform/ui/gdi_objects.h"

class CWnd;

class CAutoFont : public CFont {
public:
    CAutoFont();
    explicit CAutoFont(CString faceName);
    explicit CAutoFont(LOGFONTA& description);
    // Reads the font's description; the new object makes a font of its own,
    // so it does not depend on the font passed in. (Fonts cannot be copied
    // here, so the font comes by reference and stays the caller's.)
    explicit CAutoFont(const CFont& font);
    ~CAutoFont() override;

    // ---- setters: each remakes the font and returns the field's previous value ----
    LONG SetHeight(LONG height);
    LONG SetHeightA(LONG height);  // a positive height is stored negated (character height)
    LONG SetWidth(LONG width);
    LONG SetEscapement(LONG escapement);
    LONG SetOrientation(LONG orientation);
    LONG SetWeight(LONG weight);
    BYTE SetCharset(BYTE charset);
    BYTE SetOutPrecision(BYTE precision);
    BYTE SetClipPrecision(BYTE precision);
    BYTE SetQuality(BYTE quality);
    BYTE SetPitchAndFamily(BYTE pitchAndFamily);
    int SetItalic(int italic);
    int SetUnderline(int underline);
    int SetStrikeOut(int strikeOut);
    int SetBold(int bold);  // 1 when the weight was 500 or more before
    const char* SetFaceName(const char* faceName);  // the stored (new) name
    CString SetFaceName(CString faceName);          // the previous name
    void SetLogFont(LOGFONTA& description);
    void SetFontColor(COLORREF color);  // also the text colour of the context given to SetDC
    void SetDC(HDC dc);

    // ---- getters ----
    LONG GetHeight();
    LONG GetWidth();
    LONG GetEscapement();
    LONG GetOrientation();
    LONG GetWeight();
    BYTE GetCharset();
    BYTE GetOutPrecision();
    BYTE GetClipPrecision();
    BYTE GetQuality();
    BYTE GetPitchAndFamily();
    int GetItalic();
    int GetUnderline();
    int GetStrikeOut();
    int GetBold();
    const char* GetFaceName();
    COLORREF GetFontColor();

    // ---- text form ----
    CString ContractFont();
    // Reads a text made by ContractFont; the text is consumed. A missing field
    // reads as 0 (an empty face name), the colour is read from what is left.
    void ExtractFont(CString& text);

    // Opens the font dialog with `font`'s description (the object's own when
    // null) and the object's colour; on OK takes the chosen font and colour.
    // `color` is neither read nor written.
    void GetFontFromDialog(CFont* font = nullptr, COLORREF* color = nullptr, CDC* printer = nullptr,
                           CWnd* parent = nullptr);

private:
    CString GetToken(CString& text, const char* separator);
    void Remake();
    template <class Field, class Value>
    Field Change(Field& field, Value value);

    LOGFONTA m_lf;
    COLORREF m_crColor = 0;
    HDC m_hDC = nullptr;
};
