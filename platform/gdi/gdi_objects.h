// The drawing objects: pens, brushes (solid, hatched, pattern), fonts,
// bitmaps and regions, each a CGdiObject that owns one handle record. They
// are complete in this header (plain records, no library calls), so the
// window model can keep brushes and fonts without the drawing library;
// device contexts (platform/gdi/dc.h) do the drawing with them.
#pragma once

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/gdi/gdi_types.h"

class CDC;

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject() { DeleteObject(); }
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject = nullptr;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }

    // Takes a handle over: deleting this object deletes the handle. FALSE
    // when this object already holds one or the handle is null.
    BOOL Attach(HGDIOBJ object) {
        if (m_hObject || !object) return FALSE;
        if (object->owner && object->owner != this) object->owner->m_hObject = nullptr;
        m_hObject = object;
        object->owner = this;
        return TRUE;
    }
    // Gives the handle up without deleting it.
    HGDIOBJ Detach() {
        HGDIOBJ h = m_hObject;
        if (h && h->owner == this) h->owner = nullptr;
        m_hObject = nullptr;
        return h;
    }
    // Deletes the handle (a stock object is only let go). A handle still
    // selected into a device context goes when the context lets it go.
    BOOL DeleteObject();
    int GetObject(int count, void* buffer) const { return Describe(m_hObject, count, buffer); }
    // The description of a handle (LOGPEN, LOGBRUSH, LOGFONTA, BITMAP) as
    // GetObject gives it: the bytes written, the size needed when buffer is
    // null, 0 when the buffer is too small.
    static int Describe(HGDIOBJ object, int count, void* buffer);
    UINT GetObjectType() const { return m_hObject ? m_hObject->type : 0; }
    BOOL UnrealizeObject() { return m_hObject != nullptr; }
    // Makes this object borrow a stock object (platform/gdi/dc.h: GetStockObject).
    BOOL CreateStockObject(int index);

    // The object that stands for a handle: its owner, else a borrowed
    // object kept with the handle. Null for null.
    static CGdiObject* FromHandle(HGDIOBJ object);

protected:
    bool borrowed_ = false;  // a FromHandle object: never deletes the handle
    template <class T>
    static T* fromHandleAs(HGDIOBJ object);
    friend struct HGDIOBJ__;
};

inline HGDIOBJ__::~HGDIOBJ__() {
    if (owner) owner->m_hObject = nullptr;
    if (wrapper) {
        wrapper->m_hObject = nullptr;
        delete wrapper;
    }
}

// The free function on handles: deletes a record that is not stock and not
// selected; a selected one goes when it is let go.
inline BOOL DeleteObject(HGDIOBJ object) {
    if (!object || object->stock) return FALSE;
    if (object->selections > 0) {
        object->deletePending = true;
        if (object->owner) {
            object->owner->m_hObject = nullptr;
            object->owner = nullptr;
        }
        return TRUE;
    }
    delete object;
    return TRUE;
}

inline BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    HGDIOBJ h = m_hObject;
    if (borrowed_ || h->stock) {
        m_hObject = nullptr;
        if (h->owner == this) h->owner = nullptr;
        return FALSE;
    }
    if (h->owner == this) h->owner = nullptr;
    m_hObject = nullptr;
    return ::DeleteObject(h);
}

// An empty object of the class that suits a handle's type (a pen handle
// gets a CPen ...): the borrowed object of a handle is of that class however
// it was first asked for, so a CGdiObject* that SelectStockObject hands back
// may be taken as the CBrush* or CPen* it is.
CGdiObject* NewObjectOfType(DWORD type);

template <class T>
T* CGdiObject::fromHandleAs(HGDIOBJ object) {
    if (!object) return nullptr;
    if (object->owner) return static_cast<T*>(object->owner);
    if (!object->wrapper) {
        CGdiObject* w = NewObjectOfType(object->type);
        w->m_hObject = object;
        w->borrowed_ = true;
        object->wrapper = w;
    }
    return static_cast<T*>(object->wrapper);
}

inline CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) { return fromHandleAs<CGdiObject>(object); }

// ---- pens ----
class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color) {
        if (m_hObject) return FALSE;
        auto* p = new HPEN__;
        p->style = style & PS_STYLE_MASK;
        p->width = width < 0 ? 0 : width;
        p->color = color & 0xFFFFFF;
        return Attach(p);
    }
    BOOL CreatePenIndirect(const LOGPEN* lp) {
        return lp ? CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : FALSE;
    }
    int GetLogPen(LOGPEN* lp) const { return GetObject(sizeof(LOGPEN), lp); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN pen) { return fromHandleAs<CPen>(pen); }
};

// ---- brushes ----
class CBitmap;

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    CBrush(int hatchIndex, COLORREF color) { CreateHatchBrush(hatchIndex, color); }
    explicit CBrush(CBitmap* bitmap) { CreatePatternBrush(bitmap); }

    BOOL CreateSolidBrush(COLORREF color) {
        if (m_hObject) return FALSE;
        auto* b = new HBRUSH__;
        b->style = BS_SOLID;
        b->color = color & 0xFFFFFF;
        return Attach(b);
    }
    BOOL CreateHatchBrush(int index, COLORREF color) {
        if (m_hObject || index < HS_HORIZONTAL || index > HS_DIAGCROSS) return FALSE;
        auto* b = new HBRUSH__;
        b->style = BS_HATCHED;
        b->hatch = index;
        b->color = color & 0xFFFFFF;
        return Attach(b);
    }
    // The brush keeps a copy of the bitmap's pixels; a monochrome bitmap
    // draws its 0 bits in the text colour and its 1 bits in the background
    // colour of the context it is used in.
    inline BOOL CreatePatternBrush(CBitmap* bitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* lb) {
        if (!lb || m_hObject) return FALSE;
        if (lb->lbStyle == BS_SOLID) return CreateSolidBrush(lb->lbColor);
        if (lb->lbStyle == BS_HATCHED) return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
        if (lb->lbStyle == BS_NULL) {
            auto* b = new HBRUSH__;
            b->style = BS_NULL;
            return Attach(b);
        }
        return FALSE;
    }
    int GetLogBrush(LOGBRUSH* lb) const { return GetObject(sizeof(LOGBRUSH), lb); }
    HBRUSH GetSafeHandle() const { return static_cast<HBRUSH>(CGdiObject::GetSafeHandle()); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH brush) { return fromHandleAs<CBrush>(brush); }
};

// ---- fonts ----
// A font is its description; device contexts make the real typeface from it
// (faces that Linux lacks, such as "MS Shell Dlg", "Arial" or "宋体", map to
// installed ones). Pixel heights follow 96 dots per inch: a point size of p
// tenths is a height of -(p * 96 / 720) pixels.
class CFont : public CGdiObject {
public:
    CFont() = default;

    BOOL CreateFontIndirect(const LOGFONTA* lf) {
        if (!lf || m_hObject) return FALSE;
        auto* f = new HFONT__;
        f->lf = *lf;
        f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
        return Attach(f);
    }
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, LPCTSTR faceName) {
        LOGFONTA lf{};
        lf.lfHeight = height;
        lf.lfWidth = width;
        lf.lfEscapement = escapement;
        lf.lfOrientation = orientation;
        lf.lfWeight = weight;
        lf.lfItalic = italic;
        lf.lfUnderline = underline;
        lf.lfStrikeOut = strikeOut;
        lf.lfCharSet = charSet;
        lf.lfOutPrecision = outPrecision;
        lf.lfClipPrecision = clipPrecision;
        lf.lfQuality = quality;
        lf.lfPitchAndFamily = pitchAndFamily;
        if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
        return CreateFontIndirect(&lf);
    }
    BOOL CreatePointFont(int pointSizeTimes10, LPCTSTR faceName, CDC* dc = nullptr) {
        (void)dc;
        LOGFONTA lf{};
        lf.lfHeight = -(pointSizeTimes10 * 96 + 360) / 720;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
        return CreateFontIndirect(&lf);
    }
    BOOL CreatePointFontIndirect(const LOGFONTA* lf, CDC* dc = nullptr) {
        (void)dc;
        if (!lf) return FALSE;
        LOGFONTA copy = *lf;
        copy.lfHeight = -(lf->lfHeight * 96 + 360) / 720;
        return CreateFontIndirect(&copy);
    }
    int GetLogFont(LOGFONTA* lf) const {
        if (!m_hObject || !lf) return 0;
        *lf = static_cast<HFONT__*>(m_hObject)->lf;
        return static_cast<int>(sizeof(LOGFONTA));
    }
    BOOL IsCreated() const { return m_hObject != nullptr; }
    // Point size in tenths, from the height.
    int PointsTimes10() const {
        if (!m_hObject) return 0;
        LONG h = static_cast<HFONT__*>(m_hObject)->lf.lfHeight;
        return h < 0 ? (-h * 720 + 48) / 96 : h * 10;
    }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT font) { return fromHandleAs<CFont>(font); }
};

// ---- bitmaps ----
class CBitmap : public CGdiObject {
public:
    CBitmap() = default;

    // bits: rows of bitsPerPixel-bit pixels, each row padded to 16 bits (as
    // device-dependent bitmaps are); 1 bit per pixel (1 = white) or 32
    // (0x00RRGGBB words); null leaves the bitmap black.
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
        if (m_hObject || width < 0 || height < 0 || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32))
            return FALSE;
        auto* b = new HBITMAP__;
        b->width = width;
        b->height = height;
        b->bitsPixel = static_cast<int>(bitsPerPixel);
        b->pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
        Attach(b);
        if (bits) SetBitmapBits(static_cast<DWORD>(height) * static_cast<DWORD>(WidthBytes(width, bitsPerPixel)), bits);
        return TRUE;
    }
    BOOL CreateBitmapIndirect(const BITMAP* bm) {
        return bm ? CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits) : FALSE;
    }
    // A bitmap in the context's format (32 bits; a monochrome one for a
    // memory context that still holds its first, monochrome bitmap).
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    // From a bitmap resource registered with platform::gdi::RegisterBitmapResource.
    BOOL LoadBitmap(UINT resourceId);

    int GetBitmap(BITMAP* bm) const { return GetObject(sizeof(BITMAP), bm); }
    CSize GetBitmapDimension() const {
        auto* b = static_cast<HBITMAP__*>(m_hObject);
        return b ? CSize(b->width, b->height) : CSize();
    }
    // Kept out of line: inlined into a caller that passes a small monochrome
    // array, the optimiser warns about the 32-bit branch it can never take.
    __attribute__((noinline)) DWORD SetBitmapBits(DWORD count, const void* bits) {
        auto* b = static_cast<HBITMAP__*>(m_hObject);
        if (!b || !bits) return 0;
        const auto* in = static_cast<const BYTE*>(bits);
        const int rowBytes = WidthBytes(b->width, static_cast<UINT>(b->bitsPixel));
        DWORD used = 0;
        for (int y = 0; y < b->height; ++y) {
            if (used + static_cast<DWORD>(rowBytes) > count) break;
            const BYTE* row = in + static_cast<std::size_t>(y) * static_cast<std::size_t>(rowBytes);
            std::uint32_t* out = b->row(y);
            for (int x = 0; x < b->width; ++x) {
                if (b->bitsPixel == 1)
                    out[x] = ((row[x / 8] >> (7 - x % 8)) & 1) ? 0xFFFFFFu : 0u;
                else {
                    std::uint32_t v;
                    std::memcpy(&v, row + x * 4, 4);
                    out[x] = v & 0xFFFFFFu;
                }
            }
            used += static_cast<DWORD>(rowBytes);
        }
        return used;
    }
    DWORD GetBitmapBits(DWORD count, void* bits) const {
        auto* b = static_cast<HBITMAP__*>(m_hObject);
        if (!b || !bits) return 0;
        auto* out = static_cast<BYTE*>(bits);
        const int rowBytes = WidthBytes(b->width, static_cast<UINT>(b->bitsPixel));
        DWORD used = 0;
        for (int y = 0; y < b->height; ++y) {
            if (used + static_cast<DWORD>(rowBytes) > count) break;
            BYTE* row = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(rowBytes);
            std::memset(row, 0, static_cast<std::size_t>(rowBytes));
            const std::uint32_t* in = b->row(y);
            for (int x = 0; x < b->width; ++x) {
                if (b->bitsPixel == 1) {
                    if (in[x] & 0xFFFFFFu) row[x / 8] = static_cast<BYTE>(row[x / 8] | (0x80 >> (x % 8)));
                } else {
                    std::memcpy(row + x * 4, &in[x], 4);
                }
            }
            used += static_cast<DWORD>(rowBytes);
        }
        return used;
    }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP bitmap) { return fromHandleAs<CBitmap>(bitmap); }

    // Bytes of one row of a device-dependent bitmap: padded to 16 bits.
    static int WidthBytes(int width, UINT bitsPerPixel) {
        return ((width * static_cast<int>(bitsPerPixel) + 15) / 16) * 2;
    }
};

inline BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
    if (m_hObject || !bitmap || !bitmap->m_hObject) return FALSE;
    auto* src = static_cast<HBITMAP__*>(bitmap->m_hObject);
    if (src->width <= 0 || src->height <= 0) return FALSE;
    auto* b = new HBRUSH__;
    b->style = BS_PATTERN;
    b->patternWidth = src->width;
    b->patternHeight = src->height;
    b->patternMonochrome = src->bitsPixel == 1;
    b->pattern = src->pixels;
    return Attach(b);
}

// ---- regions (rectangles and unions of rectangles) ----
class CRgn : public CGdiObject {
public:
    CRgn() = default;
    BOOL CreateRectRgn(int left, int top, int right, int bottom) {
        if (m_hObject) return FALSE;
        auto* r = new HRGN__;
        if (right > left && bottom > top) r->rects.push_back(RECT{left, top, right, bottom});
        return Attach(r);
    }
    BOOL CreateRectRgnIndirect(LPCRECT rect) {
        return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
    }
    // RGN_COPY, RGN_OR and RGN_AND (of two rectangle lists); others give ERROR.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    BOOL PtInRegion(int x, int y) const {
        auto* r = static_cast<HRGN__*>(m_hObject);
        if (!r) return FALSE;
        for (const RECT& q : r->rects)
            if (x >= q.left && x < q.right && y >= q.top && y < q.bottom) return TRUE;
        return FALSE;
    }
    int GetRgnBox(LPRECT rect) const {
        auto* r = static_cast<HRGN__*>(m_hObject);
        if (!r || !rect) return ERROR;
        if (r->rects.empty()) {
            *rect = RECT{0, 0, 0, 0};
            return NULLREGION;
        }
        RECT box = r->rects.front();
        for (const RECT& q : r->rects) {
            box.left = std::min(box.left, q.left);
            box.top = std::min(box.top, q.top);
            box.right = std::max(box.right, q.right);
            box.bottom = std::max(box.bottom, q.bottom);
        }
        *rect = box;
        return r->rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
    }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    static CRgn* FromHandle(HRGN region) { return fromHandleAs<CRgn>(region); }
};

inline CGdiObject* NewObjectOfType(DWORD type) {
    switch (type) {
        case OBJ_PEN: return new CPen;
        case OBJ_BRUSH: return new CBrush;
        case OBJ_FONT: return new CFont;
        case OBJ_BITMAP: return new CBitmap;
        case OBJ_REGION: return new CRgn;
        default: return new CGdiObject;
    }
}

inline int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    auto* self = static_cast<HRGN__*>(m_hObject);
    if (!self || !a || !a->m_hObject) return ERROR;
    std::vector<RECT> ra = static_cast<HRGN__*>(a->m_hObject)->rects;
    std::vector<RECT> out;
    if (mode == RGN_COPY) {
        out = ra;
    } else {
        if (!b || !b->m_hObject) return ERROR;
        const std::vector<RECT>& rb = static_cast<HRGN__*>(b->m_hObject)->rects;
        if (mode == RGN_OR) {
            out = ra;
            out.insert(out.end(), rb.begin(), rb.end());
        } else if (mode == RGN_AND) {
            for (const RECT& p : ra)
                for (const RECT& q : rb) {
                    RECT i{std::max(p.left, q.left), std::max(p.top, q.top), std::min(p.right, q.right),
                           std::min(p.bottom, q.bottom)};
                    if (i.right > i.left && i.bottom > i.top) out.push_back(i);
                }
        } else {
            return ERROR;
        }
    }
    self->rects = std::move(out);
    if (self->rects.empty()) return NULLREGION;
    return self->rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

inline int CGdiObject::Describe(HGDIOBJ h, int count, void* buffer) {
    if (!h) return 0;
    auto fill = [&](const void* src, int size) {
        if (!buffer) return size;
        if (count < size) return 0;
        std::memcpy(buffer, src, static_cast<std::size_t>(size));
        return size;
    };
    switch (h->type) {
        case OBJ_PEN: {
            auto* p = static_cast<HPEN__*>(h);
            LOGPEN lp{static_cast<UINT>(p->style), POINT{p->width, 0}, p->color};
            return fill(&lp, sizeof lp);
        }
        case OBJ_BRUSH: {
            auto* b = static_cast<HBRUSH__*>(h);
            LOGBRUSH lb{b->style, b->color, static_cast<std::uintptr_t>(b->hatch)};
            return fill(&lb, sizeof lb);
        }
        case OBJ_FONT: return fill(&static_cast<HFONT__*>(h)->lf, sizeof(LOGFONTA));
        case OBJ_BITMAP: {
            auto* b = static_cast<HBITMAP__*>(h);
            BITMAP bm{0, b->width, b->height, CBitmap::WidthBytes(b->width, static_cast<UINT>(b->bitsPixel)), 1,
                      static_cast<WORD>(b->bitsPixel), b->dibSection ? static_cast<void*>(b->pixels.data()) : nullptr};
            return fill(&bm, sizeof bm);
        }
        default: return 0;
    }
}

// Free functions on handles, for code written against the plain interface.
inline HBRUSH CreateSolidBrush(COLORREF color) {
    auto* b = new HBRUSH__;
    b->color = color & 0xFFFFFF;
    return b;
}
inline HBRUSH CreateHatchBrush(int index, COLORREF color) {
    auto* b = new HBRUSH__;
    b->style = BS_HATCHED;
    b->hatch = index;
    b->color = color & 0xFFFFFF;
    return b;
}
inline HPEN CreatePen(int style, int width, COLORREF color) {
    auto* p = new HPEN__;
    p->style = style & PS_STYLE_MASK;
    p->width = width < 0 ? 0 : width;
    p->color = color & 0xFFFFFF;
    return p;
}
inline HFONT CreateFontIndirect(const LOGFONTA* lf) {
    if (!lf) return nullptr;
    auto* f = new HFONT__;
    f->lf = *lf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    return f;
}
inline HFONT CreateFontIndirectA(const LOGFONTA* lf) { return CreateFontIndirect(lf); }
inline int GetObject(HGDIOBJ object, int count, void* buffer) {
    return CGdiObject::Describe(object, count, buffer);
}
inline int GetObjectA(HGDIOBJ object, int count, void* buffer) { return GetObject(object, count, buffer); }
inline DWORD GetObjectType(HGDIOBJ object) { return object ? object->type : 0; }
