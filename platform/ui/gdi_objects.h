// The few drawing objects the window model itself needs: solid brushes (a
// dialog's background colour), font descriptions (a control's font) and the
// device context type that colour handlers receive. Drawing proper lives in
// platform/gdi.
#pragma once

#include <cstring>

#include "platform/ui/win_types.h"

class CDC;  // drawing surface (platform/gdi); colour handlers may get a null one

constexpr int LF_FACESIZE = 32;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE GB2312_CHARSET = 134;

struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};
using LOGFONT = LOGFONTA;
using LPLOGFONT = LOGFONTA*;

class CGdiObject {
public:
    virtual ~CGdiObject() = default;
    virtual BOOL DeleteObject() = 0;
};

// A solid brush. The handle stays valid until DeleteObject or destruction.
class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    ~CBrush() override { DeleteObject(); }
    CBrush(const CBrush&) = delete;
    CBrush& operator=(const CBrush&) = delete;

    BOOL CreateSolidBrush(COLORREF color) {
        if (handle_) return FALSE;
        handle_ = new HBRUSH__{color};
        return TRUE;
    }
    BOOL DeleteObject() override {
        if (!handle_) return FALSE;
        delete handle_;
        handle_ = nullptr;
        return TRUE;
    }
    HBRUSH GetSafeHandle() const { return handle_; }
    operator HBRUSH() const { return handle_; }

private:
    HBRUSH handle_ = nullptr;
};

// A font description. Pixel heights follow 96 dots per inch: a point size of
// p tenths is a height of -(p * 96 / 720) pixels.
class CFont : public CGdiObject {
public:
    CFont() { std::memset(&lf_, 0, sizeof lf_); }
    ~CFont() override = default;
    BOOL CreatePointFont(int pointSizeTimes10, LPCTSTR faceName, CDC* dc = nullptr) {
        (void)dc;
        std::memset(&lf_, 0, sizeof lf_);
        lf_.lfHeight = -(pointSizeTimes10 * 96 + 360) / 720;
        lf_.lfWeight = FW_NORMAL;
        lf_.lfCharSet = DEFAULT_CHARSET;
        if (faceName) std::strncpy(lf_.lfFaceName, faceName, LF_FACESIZE - 1);
        created_ = true;
        return TRUE;
    }
    BOOL CreateFontIndirect(const LOGFONTA* lf) {
        if (!lf) return FALSE;
        lf_ = *lf;
        lf_.lfFaceName[LF_FACESIZE - 1] = '\0';
        created_ = true;
        return TRUE;
    }
    int GetLogFont(LOGFONTA* lf) const {
        if (!created_ || !lf) return 0;
        *lf = lf_;
        return static_cast<int>(sizeof lf_);
    }
    BOOL DeleteObject() override {
        BOOL was = created_;
        created_ = false;
        return was;
    }
    // Detaching leaves the description where it is (nothing to free here).
    CFont* Detach() { return this; }
    BOOL IsCreated() const { return created_; }
    // Point size in tenths, from the height.
    int PointsTimes10() const { return lf_.lfHeight < 0 ? (-lf_.lfHeight * 720 + 48) / 96 : lf_.lfHeight * 10; }

private:
    LOGFONTA lf_;
    bool created_ = false;
};
